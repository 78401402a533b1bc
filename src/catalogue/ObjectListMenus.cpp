/*
 * Builds the pop-up menus of the six object lists: tables, views, routines, triggers, events and
 * users. Each menu is parented to its grid and attached both to the grid's right click and to the
 * page's menu button. Items made by laterItem are disabled placeholders. Items made by acting call
 * a refresh slot of ObjectListPages, and items made by onTables pass the list's dataset to a
 * DataTabLink handler. A few actions owned by the pages are only added here. applyTexts gives the
 * items their captions from textOf, and the aboutToShow handlers hide items according to TipoBanco
 * each time a menu opens.
 */
#include "ObjectListMenus.h"

#include "ObjectListPages.h"

#include "core/GridPrint.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/DataTabLink.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DataGrid.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <initializer_list>

namespace {

QAction *named(QAction *action, const char *name)
{
    // A null name leaves the object name as it was; the action is returned so the call can wrap
    // the one that makes it.
    if (name)
        action->setObjectName(QString::fromLatin1(name));
    return action;
}

// An item whose action is still to come: there, captioned, and not clickable.
QAction *laterItem(QMenu *menu, const char *name)
{
    // The caption starts empty; applyTexts or fixedItems sets it.
    QAction *item = named(menu->addAction(QString()), name);
    item->setEnabled(false);
    return item;
}

QMenu *subMenu(QMenu *menu, const char *name)
{
    // A sub-menu's caption is the text of its menuAction, which applyTexts sets.
    QMenu *sub = menu->addMenu(QString());
    sub->setObjectName(QString::fromLatin1(name));
    return sub;
}

struct FixedItem
{
    // In fixedItems a null name produces a separator and the caption is ignored.
    const char *name; // nullptr: a separator
    const char *caption;
};

// A sub-menu of items with fixed captions (SQL words, not translated), all still to come.
void fixedItems(QMenu *sub, std::initializer_list<FixedItem> items)
{
    for (const FixedItem &item : items) {
        if (!item.name) {
            sub->addSeparator();
            continue;
        }
        // laterItem leaves the item disabled, so these captions show but cannot be clicked.
        laterItem(sub, item.name)->setText(QString::fromLatin1(item.caption));
    }
}

// The menu opens from the grid's right click (the grid has made the row under the pointer
// current by then) and drops down from the button, whose body opens it as its arrow does.
void attach(QMenu *menu, DataGrid *grid, QToolButton *button)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll-area grid the requested point is in viewport coordinates, so it is mapped
    // through the viewport, not the grid.
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
        [menu, grid](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    // The button shares the same menu object, so items hidden by the aboutToShow handlers are
    // hidden whichever way the menu opens.
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// The tables list through the grid template, titled with the database and the server as
// the main window's server label names it.
void printTableList(ObjectListPages &lists)
{
    // Nothing is printed when the tables dataset is closed or has no rows.
    if (!lists.mTabelas->isActive() || lists.mTabelas->isEmpty())
        return;
    // The server label is looked up by object name in the grid's top-level window; if it is
    // absent, the title ends after the separator.
    const auto *server
        = lists.GridTabelas->window()->findChild<QLabel *>(QStringLiteral("lbServidor"));
    // With no connection in Conexao the database part is empty, so the title begins with the
    // separator.
    const QString database = Conexao ? Conexao->database() : QString();
    printGrid(*lists.GridTabelas,
        database + QStringLiteral(" ::: ") + (server ? server->text() : QString()),
        lists.GridTabelas->window());
}

} // namespace

ObjectListMenus::ObjectListMenus(ObjectListPages &pages)
    : QObject(&pages)
{
    setObjectName(QStringLiteral("objectListMenus"));
    ObjectListPages *lists = &pages;
    // The new menu is stored in the member through the reference before any items are added, and
    // then returned for local use.
    auto menu = [](QMenu *&member, const char *name, QWidget *parent) {
        member = new QMenu(parent);
        member->setObjectName(QString::fromLatin1(name));
        return member;
    };
    // The pages object is the receiver, so each item's connection ends when the pages are
    // destroyed.
    auto acting = [lists](QMenu *in, const char *name, void (ObjectListPages::*handler)()) {
        QAction *item = named(in->addAction(QString()), name);
        connect(item, &QAction::triggered, lists, handler);
        return item;
    };

    QMenu *tables = menu(PopupTabelas, "PopupTabelas", pages.GridTabelas);
    MenuItem39 = laterItem(tables, "MenuItem39");
    MenuItem237 = laterItem(tables, "MenuItem237");
    MenuItem238 = laterItem(tables, "MenuItem238");
    MenuItem239 = laterItem(tables, "MenuItem239");
    mTabelaNovoGatilhoMDB = subMenu(tables, "mTabelaNovoGatilhoMDB");
    // The new-trigger sub-menu has the three BEFORE and the three AFTER timings, split by a
    // separator.
    fixedItems(mTabelaNovoGatilhoMDB,
        { { "NovoGatilhoTabela", "BEFORE INSERT" }, { "MenuItem242", "BEFORE UPDATE" },
            { "MenuItem243", "BEFORE DELETE" }, { nullptr, nullptr },
            { "MenuItem245", "AFTER INSERT" }, { "MenuItem246", "AFTER UPDATE" },
            { "MenuItem247", "AFTER DELETE" } });
    tables->addSeparator();
    MenuItem40 = acting(tables, "MenuItem40", &ObjectListPages::btAtualizaTabelasClick);
    // MenuItem42 is an action owned by the pages, only added here, so it can also appear
    // elsewhere.
    tables->addAction(pages.MenuItem42);
    // Show data and empty table act on the list's current row through the data tab.
    auto onTables = [lists](QMenu *in, const char *name, void (DataTabLink::*handler)(Dataset &),
                        MemDataset *list) {
        QAction *item = named(in->addAction(QString()), name);
        // The handler is resolved through dataTab() at click time and receives the list's dataset,
        // whose current row the right click has already set.
        connect(item, &QAction::triggered, lists,
            [lists, handler, list] { (lists->dataTab()->*handler)(*list); });
        return item;
    };
    MenuItem41
        = onTables(tables, "MenuItem41", &DataTabLink::MenuItem41Click, pages.mTabelas.get());
    tables->addSeparator();
    MenuItem45 = laterItem(tables, "MenuItem45");
    MenuItem43 = laterItem(tables, "MenuItem43");
    MenuItem44
        = onTables(tables, "MenuItem44", &DataTabLink::MenuItem44Click, pages.mTabelas.get());
    tables->addSeparator();
    // The two script sub-menus carry the same CREATE, DROP, SELECT, INSERT, UPDATE and DELETE
    // entries; applyTexts captions one with script_para_editor and the other with
    // script_para_area.
    MenuItem49 = subMenu(tables, "MenuItem49");
    fixedItems(MenuItem49,
        { { "MenuItem53", "CREATE" }, { "MenuItem56", "DROP" }, { nullptr, nullptr },
            { "MenuItem58", "SELECT" }, { "MenuItem59", "INSERT" }, { "MenuItem60", "UPDATE" },
            { "MenuItem61", "DELETE" } });
    MenuItem50 = subMenu(tables, "MenuItem50");
    fixedItems(MenuItem50,
        { { "MenuItem54", "CREATE" }, { "MenuItem63", "DROP" }, { nullptr, nullptr },
            { "MenuItem65", "SELECT" }, { "MenuItem66", "INSERT" }, { "MenuItem67", "UPDATE" },
            { "MenuItem68", "DELETE" } });
    tables->addSeparator();
    MenuItem52
        = onTables(tables, "MenuItem52", &DataTabLink::MenuItem52Click, pages.mTabelas.get());
    MenuItem248 = named(tables->addAction(QString()), "MenuItem248");
    // The lambda captures the pages pointer, so printing always uses the current state of the
    // tables list.
    connect(MenuItem248, &QAction::triggered, lists, [lists] { printTableList(*lists); });
    // The separator is named and kept so PopupTabelasPopup can hide it together with the export
    // item.
    MenuItem199 = named(tables->addSeparator(), "MenuItem199");
    MenuItem200 = laterItem(tables, "MenuItem200");

    // The views menu follows the tables one without the field, key, relation and trigger entries;
    // its show-data item reads the views dataset mVisoes.
    QMenu *views = menu(PopupVisoes, "PopupVisoes", pages.GridVisoes);
    MenuItem120 = laterItem(views, "MenuItem120");
    views->addSeparator();
    MenuItem122 = acting(views, "MenuItem122", &ObjectListPages::btAtualizaVisoesClick);
    views->addAction(pages.MenuItem123);
    MenuItem124
        = onTables(views, "MenuItem124", &DataTabLink::MenuItem124Click, pages.mVisoes.get());
    views->addSeparator();
    MenuItem135 = laterItem(views, "MenuItem135");
    MenuItem126 = laterItem(views, "MenuItem126");
    MenuItem127 = laterItem(views, "MenuItem127");
    MenuItem128 = laterItem(views, "MenuItem128");
    views->addSeparator();
    MenuItem130 = subMenu(views, "MenuItem130");
    // View scripts offer only CREATE, DROP and SELECT.
    fixedItems(MenuItem130,
        { { "MenuItem131", "CREATE" }, { "MenuItem132", "DROP" }, { nullptr, nullptr },
            { "MenuItem134", "SELECT" } });
    MenuItem138 = subMenu(views, "MenuItem138");
    fixedItems(MenuItem138,
        { { "MenuItem139", "CREATE" }, { "MenuItem140", "DROP" }, { nullptr, nullptr },
            { "MenuItem142", "SELECT" } });
    views->addSeparator();
    MenuItem147 = laterItem(views, "MenuItem147");

    // Routines have no show-data item, and their script sub-menus hold only CREATE and DROP.
    QMenu *routines = menu(PopupRotinas, "PopupRotinas", pages.GridRotinas);
    MenuItem136 = laterItem(routines, "MenuItem136");
    routines->addSeparator();
    MenuItem143 = acting(routines, "MenuItem143", &ObjectListPages::btAtualizaRotinasClick);
    routines->addAction(pages.MenuItem144);
    routines->addSeparator();
    MenuItem150 = laterItem(routines, "MenuItem150");
    MenuItem149 = laterItem(routines, "MenuItem149");
    MenuItem151 = laterItem(routines, "MenuItem151");
    MenuItem152 = laterItem(routines, "MenuItem152");
    routines->addSeparator();
    MenuItem154 = subMenu(routines, "MenuItem154");
    fixedItems(MenuItem154, { { "MenuItem155", "CREATE" }, { "MenuItem156", "DROP" } });
    MenuItem159 = subMenu(routines, "MenuItem159");
    fixedItems(MenuItem159, { { "MenuItem160", "CREATE" }, { "MenuItem161", "DROP" } });
    routines->addSeparator();
    MenuItem202 = laterItem(routines, "MenuItem202");

    // Triggers follow the routines' pattern; PopupGatilhosPopup decides whether the comment item
    // is shown.
    QMenu *triggers = menu(PopupGatilhos, "PopupGatilhos", pages.GridGatilhos);
    MenuItem145 = laterItem(triggers, "MenuItem145");
    triggers->addSeparator();
    MenuItem158 = acting(triggers, "MenuItem158", &ObjectListPages::btAtualizarGatilhosClick);
    triggers->addAction(pages.MenuItem162);
    triggers->addSeparator();
    MenuItem164 = laterItem(triggers, "MenuItem164");
    MenuItem165 = laterItem(triggers, "MenuItem165");
    MenuItem166 = laterItem(triggers, "MenuItem166");
    MenuItem167 = laterItem(triggers, "MenuItem167");
    triggers->addSeparator();
    MenuItem169 = subMenu(triggers, "MenuItem169");
    fixedItems(MenuItem169, { { "MenuItem170", "CREATE" }, { "MenuItem171", "DROP" } });
    MenuItem172 = subMenu(triggers, "MenuItem172");
    fixedItems(MenuItem172, { { "MenuItem173", "CREATE" }, { "MenuItem174", "DROP" } });

    // Events have the same shape as triggers but no handler on opening.
    QMenu *events = menu(PopupEventos, "PopupEventos", pages.GridEventos);
    MenuItem176 = laterItem(events, "MenuItem176");
    events->addSeparator();
    MenuItem178 = acting(events, "MenuItem178", &ObjectListPages::btAtualizarEventosClick);
    events->addAction(pages.MenuItem179);
    events->addSeparator();
    MenuItem182 = laterItem(events, "MenuItem182");
    MenuItem183 = laterItem(events, "MenuItem183");
    MenuItem184 = laterItem(events, "MenuItem184");
    MenuItem185 = laterItem(events, "MenuItem185");
    events->addSeparator();
    MenuItem187 = subMenu(events, "MenuItem187");
    fixedItems(MenuItem187, { { "MenuItem188", "CREATE" }, { "MenuItem189", "DROP" } });
    MenuItem190 = subMenu(events, "MenuItem190");
    fixedItems(MenuItem190, { { "MenuItem191", "CREATE" }, { "MenuItem192", "DROP" } });

    // The users' refresh item does what the page's refresh button does; creating, editing
    // and dropping accounts come with the users editor.
    QMenu *users = menu(PopupUsuarios, "PopupUsuarios", pages.GridUsuarios);
    MenuItem181 = laterItem(users, "MenuItem181");
    users->addSeparator();
    // Besides this refresh item, the users menu has only disabled placeholders.
    MenuItem194 = acting(users, "MenuItem194", &ObjectListPages::btAtualizarUsuariosClick);
    users->addSeparator();
    MenuItem197 = laterItem(users, "MenuItem197");
    MenuItem198 = laterItem(users, "MenuItem198");

    // Only the tables, views and triggers menus change items on opening; the other three stay as
    // built.
    connect(PopupTabelas, &QMenu::aboutToShow, this, &ObjectListMenus::PopupTabelasPopup);
    connect(PopupVisoes, &QMenu::aboutToShow, this, &ObjectListMenus::PopupVisoesPopup);
    connect(PopupGatilhos, &QMenu::aboutToShow, this, &ObjectListMenus::PopupGatilhosPopup);

    // Each menu is attached to the grid it is parented to and to that list's menu button.
    attach(PopupTabelas, pages.GridTabelas, pages.btMenuTabelas);
    attach(PopupVisoes, pages.GridVisoes, pages.btMenuVisoes);
    attach(PopupRotinas, pages.GridRotinas, pages.btMenuRotinas);
    attach(PopupGatilhos, pages.GridGatilhos, pages.btMenuGatilhos);
    attach(PopupEventos, pages.GridEventos, pages.btMenuEventos);
    attach(PopupUsuarios, pages.GridUsuarios, pages.btMenuUsuarios);
}

void ObjectListMenus::applyTexts()
{
    // Sub-menus are captioned through their menuAction; keys such as refrescar recur across the
    // lists.
    const std::pair<QAction *, const char *> items[] = {
        { MenuItem39, "nova_tabela" },
        { MenuItem237, "novo_campo" },
        { MenuItem238, "nova_chave" },
        { MenuItem239, "novo_relac" },
        { mTabelaNovoGatilhoMDB->menuAction(), "novo_gatilho" },
        { MenuItem40, "refrescar" },
        { MenuItem41, "mostrar_dados" },
        { MenuItem45, "editar_opcoes" },
        { MenuItem43, "excluir_tabelas" },
        { MenuItem44, "excluir_dados" },
        { MenuItem49->menuAction(), "script_para_editor" },
        { MenuItem50->menuAction(), "script_para_area" },
        { MenuItem52, "exportar" },
        { MenuItem248, "imprimir" },
        { MenuItem200, "ajuda" },
        { MenuItem120, "nova_visao" },
        { MenuItem122, "refrescar" },
        { MenuItem124, "mostrar_dados" },
        { MenuItem135, "editar_visao" },
        { MenuItem126, "excluir_visao" },
        { MenuItem127, "renomear" },
        { MenuItem128, "edit_coment" },
        { MenuItem130->menuAction(), "script_para_editor" },
        { MenuItem138->menuAction(), "script_para_area" },
        { MenuItem147, "ajuda" },
        { MenuItem136, "nova_rotina" },
        { MenuItem143, "refrescar" },
        { MenuItem150, "editar_rotina" },
        { MenuItem149, "excluir_rotinas" },
        { MenuItem151, "renomear" },
        { MenuItem152, "edit_coment" },
        { MenuItem154->menuAction(), "script_para_editor" },
        { MenuItem159->menuAction(), "script_para_area" },
        { MenuItem202, "ajuda" },
        { MenuItem145, "novo_gatilho" },
        { MenuItem158, "refrescar" },
        { MenuItem164, "editar_gatilho" },
        { MenuItem165, "excluir_gatilhos" },
        { MenuItem166, "renomear" },
        { MenuItem167, "edit_coment" },
        { MenuItem169->menuAction(), "script_para_editor" },
        { MenuItem172->menuAction(), "script_para_area" },
        { MenuItem176, "novo_evento" },
        { MenuItem178, "refrescar" },
        { MenuItem182, "editar_evento" },
        { MenuItem183, "excluir_eventos" },
        { MenuItem184, "renomear" },
        { MenuItem185, "edit_coment" },
        { MenuItem187->menuAction(), "script_para_editor" },
        { MenuItem190->menuAction(), "script_para_area" },
        { MenuItem181, "novo_usuario" },
        { MenuItem194, "refrescar" },
        { MenuItem197, "editar_usuario" },
        { MenuItem198, "excluir_usuarios" },
    };
    // Every pointer in the table is dereferenced, so this must run after the constructor has built
    // all the items.
    for (const auto &[item, key] : items)
        item->setText(textOf(QLatin1StringView(key)));
}

void ObjectListMenus::PopupTabelasPopup()
{
    // This runs on each opening, so a change of TipoBanco shows the next time the menu opens; for
    // firebird and sqlite the export item and its separator are hidden.
    const bool exports = TipoBanco != u"firebird" && TipoBanco != u"sqlite";
    MenuItem52->setVisible(exports);
    MenuItem199->setVisible(exports);
}

void ObjectListMenus::PopupVisoesPopup()
{
    // The comment-edit item for views is hidden when TipoBanco is mysql or sqlite and shown for
    // any other value.
    MenuItem128->setVisible(TipoBanco != u"mysql" && TipoBanco != u"sqlite");
}

void ObjectListMenus::PopupGatilhosPopup()
{
    // Same rule as for views, applied to the trigger comment-edit item.
    MenuItem167->setVisible(TipoBanco != u"mysql" && TipoBanco != u"sqlite");
}
