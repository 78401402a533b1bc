#pragma once

#include <QObject>

class ObjectListPages;
class QAction;
class QMenu;

// The pop-up menus of the six object lists. Each grid opens its menu on a right click and
// the page's menu button drops the same menu down. The refresh and show/hide items run the
// pages' own actions, and the tables' data, export and print items act on the list's current
// row; the schema, script and help items are actions of other windows and subsystems, which
// the frame wires, and stay disabled until it does.
// Which items an engine family gets is decided each time a menu opens.
class ObjectListMenus : public QObject
{
    Q_OBJECT

public:
    explicit ObjectListMenus(ObjectListPages &pages);

    // Captions in the current language (the SQL words of the script sub-menus stay as they
    // are).
    void applyTexts();

    // Shows and hides the items that depend on `TipoBanco`.
    void PopupTabelasPopup();
    void PopupVisoesPopup();
    void PopupGatilhosPopup();

    QMenu *PopupTabelas = nullptr;
    QMenu *PopupVisoes = nullptr;
    QMenu *PopupRotinas = nullptr;
    QMenu *PopupGatilhos = nullptr;
    QMenu *PopupEventos = nullptr;
    QMenu *PopupUsuarios = nullptr;

    // Tables.
    QAction *MenuItem39 = nullptr;
    QAction *MenuItem237 = nullptr;
    QAction *MenuItem238 = nullptr;
    QAction *MenuItem239 = nullptr;
    QMenu *mTabelaNovoGatilhoMDB = nullptr;
    QAction *MenuItem40 = nullptr;
    QAction *MenuItem41 = nullptr;
    QAction *MenuItem45 = nullptr;
    QAction *MenuItem43 = nullptr;
    QAction *MenuItem44 = nullptr;
    QMenu *MenuItem49 = nullptr;
    QMenu *MenuItem50 = nullptr;
    QAction *MenuItem52 = nullptr;
    QAction *MenuItem248 = nullptr;
    QAction *MenuItem199 = nullptr; // the separator before the help item
    QAction *MenuItem200 = nullptr;

    // Views.
    QAction *MenuItem120 = nullptr;
    QAction *MenuItem122 = nullptr;
    QAction *MenuItem124 = nullptr;
    QAction *MenuItem135 = nullptr;
    QAction *MenuItem126 = nullptr;
    QAction *MenuItem127 = nullptr;
    QAction *MenuItem128 = nullptr;
    QMenu *MenuItem130 = nullptr;
    QMenu *MenuItem138 = nullptr;
    QAction *MenuItem147 = nullptr;

    // Routines.
    QAction *MenuItem136 = nullptr;
    QAction *MenuItem143 = nullptr;
    QAction *MenuItem150 = nullptr;
    QAction *MenuItem149 = nullptr;
    QAction *MenuItem151 = nullptr;
    QAction *MenuItem152 = nullptr;
    QMenu *MenuItem154 = nullptr;
    QMenu *MenuItem159 = nullptr;
    QAction *MenuItem202 = nullptr;

    // Triggers.
    QAction *MenuItem145 = nullptr;
    QAction *MenuItem158 = nullptr;
    QAction *MenuItem164 = nullptr;
    QAction *MenuItem165 = nullptr;
    QAction *MenuItem166 = nullptr;
    QAction *MenuItem167 = nullptr;
    QMenu *MenuItem169 = nullptr;
    QMenu *MenuItem172 = nullptr;

    // Events.
    QAction *MenuItem176 = nullptr;
    QAction *MenuItem178 = nullptr;
    QAction *MenuItem182 = nullptr;
    QAction *MenuItem183 = nullptr;
    QAction *MenuItem184 = nullptr;
    QAction *MenuItem185 = nullptr;
    QMenu *MenuItem187 = nullptr;
    QMenu *MenuItem190 = nullptr;

    // Users.
    QAction *MenuItem181 = nullptr;
    QAction *MenuItem194 = nullptr;
    QAction *MenuItem197 = nullptr;
    QAction *MenuItem198 = nullptr;
};
