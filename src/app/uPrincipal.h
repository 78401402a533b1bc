#pragma once

#include "core/uDados.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class ObjectActions;
class ObjectListPages;
class ConnectionsPanel;
class StatusArea;
class Query;
class QSplitter;
class TAbaDados;
class TableActions;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

// The main window: the frame that holds the tool bar, the menus, the side panel, the page
// area and the status bar, and the launchers of the other windows. Creating it puts the
// user's settings in force (language file, settings database, saved language, regional
// formats, the saved connections); destroying it frees the shared server objects.
class TfrmInicial : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmInicial(QWidget *parent = nullptr);
    ~TfrmInicial() override;

    void FormCreate();
    void FormDestroy();

    // Exit: closes the window through its close protocol.
    void MenuItem27Click();
    // Tool bar modes: normal (large buttons with captions) and reduced (small buttons whose
    // captions show as hints).
    void MenuItem35Click();
    void MenuItem34Click();
    // Side panel on or off.
    void MenuItem36Click();
    // The product's home page, its support forum and the manual, in the desktop's viewers.
    void MenuItem11Click();
    // Opens the SQL script window (one at most), or brings it back when it is open.
    void btScriptClick();
    // The database dump wizard on the current database (the main menu's and the connections
    // panel's dump items).
    void MenuItem231Click();
    void btNtabelaClick();
    // The visual query builder on the current database; the statement the user accepts goes
    // to a new page of the script window.
    void MenuItem254Click();
    void SpeedButton42Click();
    void SpeedButton43Click();
    // The users editor: a new account, the users list's current account, and dropping the
    // accounts chosen in the users list; the list is read again after a change.
    void btNusuarioClick();
    void ToolButton42Click();
    void ToolButton43Click();
    // The general options, the About box and the new-version check, each modal; a new notes
    // panel on every click.
    void MenuItem19Click();
    void MenuItem14Click();
    void MenuItem81Click();
    void MenuItem82Click();
    // Opens the server monitor (one at most), or brings it back when it is open.
    void MenuItem253Click();

    // The language menu; each item runs the one switching procedure with its language.
    void mPortuguesClick();
    void mInglesClick();
    void mEspanholClick();
    void mAlemaoClick();
    void mRussoClick();
    void mFrancesClick();
    void mItalianoClick();
    void mJaponesClick();
    void mChinesClick();

    // The gate of the launchers whose windows work on the server: false, after the box
    // "precisa_conexao", while no connection is open.
    static bool connectionOpen();

    // Whether this window asked the application to end (the message loop then ends as soon
    // as it runs).
    bool endRequested() const { return m_endRequested; }

    // 0 until the end of the first show, then 1: only then does a language switch save the
    // choice and offer the language's regional formats.
    int Tag = 0;

    // Main tool bar.
    QToolBar *ToolBar2 = nullptr;
    QLabel *LabelGTK = nullptr;
    QToolButton *btConDesc = nullptr;
    QToolButton *btScript = nullptr;
    QToolButton *btNbanco = nullptr;
    QToolButton *btNtabela = nullptr;
    QToolButton *btNvisao = nullptr;
    QToolButton *btNrotina = nullptr;
    QToolButton *btNgatilho = nullptr;
    QToolButton *btNevento = nullptr;
    QToolButton *btNusuario = nullptr;
    QFrame *Bevel2 = nullptr;

    // Main menu.
    QMenuBar *MenuPrincipal = nullptr;
    QMenu *MenuItem1 = nullptr;
    QAction *MenuItem17 = nullptr;
    QAction *MenuItem259 = nullptr;
    QMenu *MenuItem258 = nullptr;
    QAction *MenuItem261 = nullptr;
    QAction *MenuItem262 = nullptr;
    QAction *MenuItem263 = nullptr;
    QAction *MenuItem264 = nullptr;
    QAction *MenuItem265 = nullptr;
    QAction *MenuItem266 = nullptr;
    QAction *MenuItem267 = nullptr;
    QAction *MenuItem86 = nullptr;
    QAction *MenuItem256 = nullptr;
    QAction *MenuItem257 = nullptr;
    QAction *MenuItem27 = nullptr;
    QMenu *MenuItem26 = nullptr;
    QAction *MenuItem32 = nullptr;
    QAction *MenuItem35 = nullptr;
    QAction *MenuItem34 = nullptr;
    QAction *MenuItem36 = nullptr;
    QMenu *MenuItem3 = nullptr;
    QAction *MenuItem19 = nullptr;
    QAction *MenuItem16 = nullptr;
    QAction *MenuItem254 = nullptr;
    QAction *MenuItem255 = nullptr;
    QAction *MenuItem253 = nullptr;
    QAction *MenuItem81 = nullptr;
    QMenu *MenuItem20 = nullptr;
    QAction *mChines = nullptr;
    QAction *mIngles = nullptr;
    QAction *mAlemao = nullptr;
    QAction *mJapones = nullptr;
    QAction *mPortugues = nullptr;
    QAction *mRusso = nullptr;
    QAction *mEspanhol = nullptr;
    QAction *mFrances = nullptr;
    QAction *mItaliano = nullptr;
    QMenu *MenuItem4 = nullptr;
    QAction *MenuItem8 = nullptr;
    QAction *MenuItem11 = nullptr;
    QAction *MenuItem12 = nullptr;
    QAction *MenuItem82 = nullptr;
    QAction *MenuItem14 = nullptr;

    // Page area and start page.
    QTabWidget *PageControl1 = nullptr;
    QWidget *AbaInicio = nullptr;
    QLabel *Image10 = nullptr;
    QLabel *Image7 = nullptr;
    QWidget *PainelRecursos = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *Label17 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton42 = nullptr;
    QToolButton *SpeedButton43 = nullptr;

    // Status bar.
    QFrame *Bevel1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *ImgServidor = nullptr;
    QLabel *lbServidor = nullptr;
    QLabel *ImgUsuario = nullptr;
    QLabel *lbUsuario = nullptr;
    QLabel *lbStatusInicial = nullptr;
    QFrame *SepStatus1 = nullptr;
    QLabel *ImgBanco = nullptr;
    QLabel *lbBanco = nullptr;
    QProgressBar *ProgressCarga = nullptr;
    QLabel *lbCarga = nullptr;
    QLabel *lbTransacao = nullptr; // shown while a transaction is open on the session
    // The status bar as the connection code shows progress, server and user on it.
    std::unique_ptr<StatusArea> statusArea;

    // The pictures of the pages and the object rows, by their fixed indexes (1 tables ...).
    PictureList ImgsAbas { QSize(16, 16) };

    // The side panel: the server's databases and the saved connections, with the connect
    // and disconnect code; the splitter between it and the pages.
    ConnectionsPanel *pgBancosEsquemasConexoes = nullptr;
    QSplitter *DivisorBancos = nullptr;
    // Widens the side panel to show its captions whole in the language now chosen.
    void fitSidePanel();

    // The saved connections the connections grid shows (same rows and order as
    // dm->tbHosts).
    std::unique_ptr<Query> mConexoes;

    // The object list pages (tables … users) and the data tab, in PageControl1 after the
    // start page.
    ObjectListPages *objectLists = nullptr;
    TAbaDados *AbaDados = nullptr;
    // The schema dialogs the lists open on their current table.
    TableActions *tableActions = nullptr;
    // The new-object, edit and drop actions on views, routines, triggers and events.
    ObjectActions *objectActions = nullptr;

protected:
    // First show and every show.
    void showEvent(QShowEvent *event) override;
    // The close protocol: the monitor, the multi-table window and the script window first;
    // either editor window may keep the main window open.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void buildToolBar();
    void buildMenus();
    void buildPages();
    void buildStartPage();
    void buildObjectPages();
    void wireTableScripts();
    void buildStatusArea();
    // The frame composes: the side panel's connect, database change and disconnect reach the
    // object lists, the data tab and the frame's own controls through what is wired here.
    void wireConnectionsPanel();
    void wireUsersEditor();
    // The launchers, buttons and menu items of the view, routine, trigger and event actions.
    void wireObjectActions();
    void showServerPages();
    void showConnected();
    void showDisconnected();
    // Whether a transaction is open on the session the script pages share, and where.
    void showOpenTransaction();
    void setConnectionActionsEnabled(bool enabled);
    void setPageTabVisible(QWidget *page, bool visible);
    void showPictures();
    void setToolBarMode(bool reduced);
    void showConnectionPicture();
    QAction *addLanguageItem(
        const char *objectName, const QString &caption, void (TfrmInicial::*handler)());
    void switchLanguage(QAction *item);
    void showLanguageCheck();
    void takeLanguageRegionalFormats();
    void requestApplicationEnd();

    QAction *m_checkedLanguage = nullptr;
    bool m_endRequested = false;
    bool m_reducedToolBar = false;
};

// Puts the current language into the main window: the month and day names of the regional
// formats, then every caption and hint of the window's table of texts; a reduced tool bar is
// laid out again for the new captions.
void TraduzInterface(TfrmInicial *window);

extern QPointer<TfrmInicial> frmInicial;
