// The main window's menus and tool bar: building them, the tool bar's modes and hints, and
// the menu handlers that only open a document or switch a view.
#include "uPrincipal.h"

#include "uAbout.h"
#include "uNewVersion.h"
#include "uOpcoesGerais.h"
#include "core/OpenDocument.h"
#include "uPainelAnotacoes.h"

#include "connections/ConnectionsPanel.h"
#include "connections/uMonitorMariaDB.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

const QString homePageAddress = QStringLiteral("https://vexaadmin.org/");
const QString forumAddress = QStringLiteral("https://vexaadmin.org/forum/");
// The manual is an HTML document beside the program.
const QString manualFileName = QStringLiteral("manual/index.html");

// Large and small tool bar sizes used by setToolBarMode: a normal button is at least 100 by 70
// with a 32-pixel icon, and a reduced one is exactly 32 by 32 with a 24-pixel icon.
constexpr QSize largeButton(100, 70);
constexpr QSize smallButton(32, 32);
constexpr QSize largeIcon(32, 32);
constexpr QSize smallIcon(24, 24);

// A window without owner still opens over the main window.
void centreOn(QWidget *window, const QWidget *owner)
{
    // The size is settled first so that rect() already has the final size its centre is taken
    // from. Example: an owner centre at (500, 400) and a 300 by 200 window, whose rect centre is
    // (149, 99), put the window's corner at (351, 301).
    window->adjustSize();
    window->move(owner->frameGeometry().center() - window->rect().center());
}

// Creates a modal window without owner into its global, runs it and frees it; the global is
// null again afterwards, also when the window's code failed.
template<typename Window>
void runModal(QPointer<Window> &global, const std::function<void(Window &)> &prepare)
{
    // The unique_ptr destroys the window on any exit from this scope, normal or by exception, and
    // the QPointer global follows that destruction back to null.
    const std::unique_ptr<Window> window = std::make_unique<Window>();
    // The global is set before prepare runs and before the dialog runs, so code reached from
    // either can find the open window through it.
    global = window.get();
    prepare(*window);
    Dialogs::execDialog(*window);
}

} // namespace

void TfrmInicial::buildToolBar()
{
    // ToolBar2 stays where it is put: it cannot be moved or floated, and its hidden view action
    // keeps it out of the tool bar context menu, so it cannot be switched off there.
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ToolBar2);

    // Each button gets this window as its event filter, which is how eventFilter sees its hint
    // events. The buttons not connected here are connected in wireObjectActions and
    // wireUsersEditor.
    auto button = [this](QToolButton *&member, const char *name, Icons::Picture picture) {
        member = new QToolButton(ToolBar2);
        member->setObjectName(QString::fromLatin1(name));
        member->setAutoRaise(true);
        member->setIcon(Icons::icon(picture));
        member->installEventFilter(this);
        ToolBar2->addWidget(member);
        return member;
    };
    // The connection button and the new-database button forward to the connections panel's own
    // handlers, which do the work.
    button(btConDesc, "btConDesc", Icons::Picture::Connections);
    connect(btConDesc, &QToolButton::clicked, this,
        [this] { pgBancosEsquemasConexoes->btConDescClick(); });
    ToolBar2->addSeparator();
    button(btScript, "btScript", Icons::Picture::ScriptEditor);
    connect(btScript, &QToolButton::clicked, this, &TfrmInicial::btScriptClick);
    ToolBar2->addSeparator();
    button(btNbanco, "btNbanco", Icons::Picture::NewDatabase);
    connect(btNbanco, &QToolButton::clicked, this,
        [this] { pgBancosEsquemasConexoes->btNbancoClick(); });
    button(btNtabela, "btNtabela", Icons::Picture::NewTable);
    connect(btNtabela, &QToolButton::clicked, this, &TfrmInicial::btNtabelaClick);
    button(btNvisao, "btNvisao", Icons::Picture::NewView);
    button(btNrotina, "btNrotina", Icons::Picture::NewRoutine);
    button(btNgatilho, "btNgatilho", Icons::Picture::NewTrigger);
    button(btNevento, "btNevento", Icons::Picture::NewEvent);
    button(btNusuario, "btNusuario", Icons::Picture::NewUser);

    // LabelGTK sits in the tool bar but stays hidden: a widget added to a tool bar is shown or
    // hidden through the action that addWidget returns.
    LabelGTK = new QLabel(ToolBar2);
    LabelGTK->setObjectName(QStringLiteral("LabelGTK"));
    ToolBar2->addWidget(LabelGTK)->setVisible(false);
}

void TfrmInicial::buildMenus()
{
    MenuPrincipal = new QMenuBar(this);
    MenuPrincipal->setObjectName(QStringLiteral("MenuPrincipal"));
    setMenuBar(MenuPrincipal);

    // Each lambda creates a menu or action, gives it its object name, stores it in the member
    // passed by reference and returns it, so a call can chain a setter, as for MenuItem256 or
    // MenuItem35. Menus and items are created with empty captions.
    auto menu = [](QWidget *parent, QMenu *&member, const char *name) {
        // A top-level menu hangs on the menu bar; any other parent is taken as a QMenu by
        // static_cast, so only a QMenuBar or a QMenu may be passed.
        if (auto *bar = qobject_cast<QMenuBar *>(parent))
            member = bar->addMenu(QString());
        else
            member = static_cast<QMenu *>(parent)->addMenu(QString());
        member->setObjectName(QString::fromLatin1(name));
        return member;
    };
    auto item = [](QMenu *menu, QAction *&member, const char *name) {
        member = menu->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        return member;
    };

    menu(MenuPrincipal, MenuItem1, "MenuItem1");
    item(MenuItem1, MenuItem17, "MenuItem17");
    connect(MenuItem17, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->MenuItem17Click(); });
    // The first menu's items forward to the connections panel's handlers, the same ones its own
    // menus use.
    item(MenuItem1, MenuItem259, "MenuItem259");
    connect(MenuItem259, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->MenuItem204Click(); });
    MenuItem1->addSeparator();
    menu(MenuItem1, MenuItem258, "MenuItem258");
    item(MenuItem258, MenuItem261, "MenuItem261");
    connect(MenuItem261, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->btNbancoClick(); });
    item(MenuItem258, MenuItem262, "MenuItem262");
    connect(MenuItem262, &QAction::triggered, this, &TfrmInicial::btNtabelaClick);
    item(MenuItem258, MenuItem263, "MenuItem263");
    // MenuItem263 to MenuItem267 are connected in wireObjectActions and wireUsersEditor, which
    // leave the items under MenuItem258 disabled.
    item(MenuItem258, MenuItem264, "MenuItem264");
    item(MenuItem258, MenuItem265, "MenuItem265");
    item(MenuItem258, MenuItem266, "MenuItem266");
    item(MenuItem258, MenuItem267, "MenuItem267");
    MenuItem1->addSeparator();
    item(MenuItem1, MenuItem86, "MenuItem86");
    connect(MenuItem86, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->btExcluirBancosClick(); });
    // Both items start disabled, and nothing in buildMenus enables them.
    item(MenuItem1, MenuItem256, "MenuItem256")->setEnabled(false);
    connect(MenuItem256, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->MenuItem211bClick(); });
    item(MenuItem1, MenuItem257, "MenuItem257")->setEnabled(false);
    connect(MenuItem257, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->MenuItem212Click(); });
    MenuItem1->addSeparator();
    item(MenuItem1, MenuItem27, "MenuItem27");
    MenuItem27->setIcon(Icons::icon(Icons::Picture::Exit));
    connect(MenuItem27, &QAction::triggered, this, &TfrmInicial::MenuItem27Click);

    menu(MenuPrincipal, MenuItem26, "MenuItem26");
    item(MenuItem26, MenuItem32, "MenuItem32");
    MenuItem26->addSeparator();
    // MenuItem35 and MenuItem34 work as a pair for the normal and the reduced tool bar:
    // setToolBarMode checks one and unchecks the other, so clicking the one already checked only
    // applies its mode again.
    item(MenuItem26, MenuItem35, "MenuItem35")->setCheckable(true);
    connect(MenuItem35, &QAction::triggered, this, &TfrmInicial::MenuItem35Click);
    item(MenuItem26, MenuItem34, "MenuItem34")->setCheckable(true);
    connect(MenuItem34, &QAction::triggered, this, &TfrmInicial::MenuItem34Click);
    // MenuItem36 starts checked to match the side panel, which starts visible; MenuItem36Click
    // reads the panel again rather than relying on this check.
    item(MenuItem26, MenuItem36, "MenuItem36")->setCheckable(true);
    MenuItem36->setChecked(true);
    connect(MenuItem36, &QAction::triggered, this, &TfrmInicial::MenuItem36Click);

    menu(MenuPrincipal, MenuItem3, "MenuItem3");
    item(MenuItem3, MenuItem19, "MenuItem19");
    MenuItem19->setIcon(Icons::icon(Icons::Picture::Options));
    connect(MenuItem19, &QAction::triggered, this, &TfrmInicial::MenuItem19Click);
    MenuItem3->addSeparator();
    item(MenuItem3, MenuItem16, "MenuItem16");
    MenuItem16->setIcon(Icons::icon(Icons::Picture::ScriptEditor));
    connect(MenuItem16, &QAction::triggered, this, &TfrmInicial::btScriptClick);
    item(MenuItem3, MenuItem254, "MenuItem254");
    connect(MenuItem254, &QAction::triggered, this, &TfrmInicial::MenuItem254Click);
    // MenuItem255 shares MenuItem231Click with the connections panel's MenuItem231, which is wired
    // in wireConnectionsPanel.
    item(MenuItem3, MenuItem255, "MenuItem255");
    connect(MenuItem255, &QAction::triggered, this, &TfrmInicial::MenuItem231Click);
    item(MenuItem3, MenuItem253, "MenuItem253");
    connect(MenuItem253, &QAction::triggered, this, &TfrmInicial::MenuItem253Click);
    item(MenuItem3, MenuItem81, "MenuItem81");
    connect(MenuItem81, &QAction::triggered, this, &TfrmInicial::MenuItem81Click);
    MenuItem3->addSeparator();
    // MenuItem20 holds only the language items: showLanguageCheck walks all of its actions and
    // would uncheck any other action placed in it.
    menu(MenuItem3, MenuItem20, "MenuItem20");

    // One check among the languages: a switch moves it, a failed load leaves it.
    mChines = addLanguageItem("mChines", QString(), &TfrmInicial::mChinesClick);
    mIngles = addLanguageItem("mIngles", QString(), &TfrmInicial::mInglesClick);
    mAlemao = addLanguageItem("mAlemao", QString(), &TfrmInicial::mAlemaoClick);
    mJapones = addLanguageItem("mJapones", QString(), &TfrmInicial::mJaponesClick);
    mPortugues = addLanguageItem("mPortugues", QString(), &TfrmInicial::mPortuguesClick);
    mRusso = addLanguageItem("mRusso", QString(), &TfrmInicial::mRussoClick);
    mEspanhol = addLanguageItem("mEspanhol", QString(), &TfrmInicial::mEspanholClick);
    mFrances = addLanguageItem("mFrances", QString(), &TfrmInicial::mFrancesClick);
    mItaliano = addLanguageItem("mItaliano", QString(), &TfrmInicial::mItalianoClick);
    // French and Italian come into force only as a saved language.
    mFrances->setVisible(false);
    mItaliano->setVisible(false);
    // Portuguese holds the check until another language is switched in; switchLanguage moves the
    // check only after a successful load.
    m_checkedLanguage = mPortugues;
    showLanguageCheck();

    menu(MenuPrincipal, MenuItem4, "MenuItem4");
    item(MenuItem4, MenuItem8, "MenuItem8");
    MenuItem8->setIcon(Icons::icon(Icons::Picture::Manual));
    // The manual item and the start page's manual button share SpeedButton43Click, just as the
    // forum item and the forum button share SpeedButton42Click.
    connect(MenuItem8, &QAction::triggered, this, &TfrmInicial::SpeedButton43Click);
    MenuItem4->addSeparator();
    item(MenuItem4, MenuItem11, "MenuItem11");
    MenuItem11->setIcon(Icons::icon(Icons::Picture::WebSite));
    connect(MenuItem11, &QAction::triggered, this, &TfrmInicial::MenuItem11Click);
    item(MenuItem4, MenuItem12, "MenuItem12");
    MenuItem12->setIcon(Icons::icon(Icons::Picture::Forum));
    connect(MenuItem12, &QAction::triggered, this, &TfrmInicial::SpeedButton42Click);
    item(MenuItem4, MenuItem82, "MenuItem82");
    connect(MenuItem82, &QAction::triggered, this, &TfrmInicial::MenuItem82Click);
    MenuItem4->addSeparator();
    item(MenuItem4, MenuItem14, "MenuItem14");
    MenuItem14->setIcon(Icons::icon(Icons::Picture::About));
    connect(MenuItem14, &QAction::triggered, this, &TfrmInicial::MenuItem14Click);
}

bool TfrmInicial::eventFilter(QObject *watched, QEvent *event)
{
    // Only the tool bar's own buttons are handled here; events for any other watched object go
    // straight to QMainWindow's filter.
    auto *button = qobject_cast<QToolButton *>(watched);
    if (button && button->parent() == ToolBar2) {
        switch (event->type()) {
        case QEvent::ToolTip:
            // The normal tool bar shows its captions; only the connection button's own
            // hint shows there.
            if (!m_reducedToolBar && button != btConDesc)
                return true;
            break;
        case QEvent::ToolTipChange:
            // The connect and disconnect code sets the button's hint for the new state.
            if (button == btConDesc)
                showConnectionPicture();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmInicial::showConnectionPicture()
{
    // The icon shows what the button does next: the disconnect picture while Conectado is set, the
    // connections picture otherwise.
    const bool connected = Conectado;
    const QIcon picture
        = Icons::icon(connected ? Icons::Picture::Disconnect : Icons::Picture::Connections);
    btConDesc->setIcon(picture);
}

void TfrmInicial::setToolBarMode(bool reduced)
{
    // eventFilter reads m_reducedToolBar to decide whether button hints may show.
    m_reducedToolBar = reduced;
    ToolBar2->setIconSize(reduced ? smallIcon : largeIcon);
    // Only these nine buttons change their style; LabelGTK and the separators are left as they
    // are.
    const QList<QToolButton *> buttons = { btConDesc, btScript, btNbanco, btNtabela, btNvisao,
        btNrotina, btNgatilho, btNevento, btNusuario };
    for (QToolButton *button : buttons) {
        button->setToolButtonStyle(reduced ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        button->setIconSize(reduced ? smallIcon : largeIcon);
        if (reduced) {
            button->setFixedSize(smallButton);
        } else {
            // The large size is the least: a longer caption widens its button instead of
            // being cut.
            button->setMinimumSize(largeButton);
            button->setMaximumSize(QWIDGETSIZE_MAX, largeButton.height());
            button->setFixedHeight(largeButton.height());
        }
        // Each other button's hint is its caption, which is what the reduced bar offers in place
        // of text. btConDesc keeps the hint the connect code gave it, except when the bar is
        // reduced while connected.
        if (button != btConDesc)
            button->setToolTip(button->text());
    }
    if (reduced && Conectado)
        btConDesc->setToolTip(btConDesc->text());
    // The tool bar gets four pixels of room over the button height: 36 when reduced, 74 otherwise.
    ToolBar2->setFixedHeight((reduced ? smallButton : largeButton).height() + 4);
    // Setting btConDesc's hint above already goes through ToolTipChange into
    // showConnectionPicture; this call covers the case where the hint was not touched.
    showConnectionPicture();
    MenuItem35->setChecked(!reduced);
    MenuItem34->setChecked(reduced);
    ToolBar2->updateGeometry();
}

void TfrmInicial::MenuItem35Click()
{
    setToolBarMode(false);
}

void TfrmInicial::MenuItem34Click()
{
    setToolBarMode(true);
}

void TfrmInicial::MenuItem36Click()
{
    // The splitter's handle comes and goes with the panel, always on the panel's right.
    const bool show = !pgBancosEsquemasConexoes->isVisibleTo(this);
    // isVisibleTo(this) judges the panel relative to the main window, so the toggle also reads
    // correctly while the main window itself is hidden; the check is set from the new state, not
    // from the click.
    MenuItem36->setChecked(show);
    pgBancosEsquemasConexoes->setVisible(show);
}

void TfrmInicial::MenuItem27Click()
{
    // close() goes through the main window's normal close handling.
    close();
}

void TfrmInicial::MenuItem11Click()
{
    openDocument(QUrl(homePageAddress));
}

void TfrmInicial::SpeedButton42Click()
{
    openDocument(QUrl(forumAddress));
}

void TfrmInicial::SpeedButton43Click()
{
    // The manual's path is programFolder() followed by manualFileName, opened as a local-file
    // address.
    openDocument(QUrl::fromLocalFile(programFolder() + manualFileName));
}

void TfrmInicial::MenuItem19Click()
{
    // The options window is centred on the main window before it runs.
    runModal<TfOpcoesGerais>(
        fOpcoesGerais, [this](TfOpcoesGerais &window) { centreOn(&window, this); });
}

void TfrmInicial::MenuItem14Click()
{
    // The about window gets picture 0 of dm's imgAbertura before it is centred, so adjustSize
    // takes the picture into account.
    runModal<TfAbout>(fAbout, [this](TfAbout &window) {
        window.Image1->setPixmap(dm->imgAbertura.picture(0));
        centreOn(&window, this);
    });
}

void TfrmInicial::MenuItem81Click()
{
    // The notes panel is shown without being made modal, so the method returns at once;
    // fPainelAnotacoes is set to it, and nothing here frees it.
    auto *panel = new TfPainelAnotacoes;
    fPainelAnotacoes = panel;
    panel->setWindowTitle(textOf("panotacoes"));
    centreOn(panel, this);
    panel->show();
}

void TfrmInicial::MenuItem82Click()
{
    // The new-version window needs no preparation, so it is not centred on the main window.
    runModal<TfNewVersion>(fNewVersion, [](TfNewVersion &) {});
}

void TfrmInicial::MenuItem253Click()
{
    // Without an open connection, the monitor is not opened and nothing is shown from here.
    if (!connectionOpen())
        return;
    TfMonitorMariaDB::showFromMainWindow(this);
}
