// The main window's menus and tool bar: building them, the tool bar's modes and hints, and
// the menu handlers that only open a document or switch a view.
#include "uPrincipal.h"

#include "connections/ConnectionsPanel.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/os/Desktop.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

const QString homePageAddress = QStringLiteral("https://vexaadmin.org/");
const QString forumAddress = QStringLiteral("https://vexaadmin.org/forum/");
// The manual is an HTML document beside the program.
const QString manualFileName = QStringLiteral("manual/index.html");

// Launchers of windows the program does not have yet: they stay disabled whatever the
// connect code does with the creation buttons and the server items, so that no item offers
// an action that does nothing.
constexpr const char *launchersToCome[] = {
    "MenuItem254", // visual query builder
    "MenuItem255", // database dump
    "MenuItem253", // server monitor
    "MenuItem19", // general options
    "MenuItem81", // notes
    "MenuItem82", // new-version check
    "MenuItem14", // about box
    "btNbanco", "MenuItem261", // create database
    "MenuItem86", // drop databases
    "btNtabela", "MenuItem262", // multi-table window
    "btNusuario", "MenuItem267", // users editor
};

bool isLauncherToCome(const QObject *object)
{
    const QString name = object->objectName();
    for (const char *launcher : launchersToCome) {
        if (name == QLatin1StringView(launcher))
            return true;
    }
    return false;
}

constexpr QSize largeButton(100, 70);
constexpr QSize smallButton(32, 32);
constexpr QSize largeIcon(32, 32);
constexpr QSize smallIcon(24, 24);

} // namespace

void TfrmInicial::buildToolBar()
{
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, ToolBar2);

    auto button = [this](QToolButton *&member, const char *name, Icons::Picture picture) {
        member = new QToolButton(ToolBar2);
        member->setObjectName(QString::fromLatin1(name));
        member->setAutoRaise(true);
        member->setIcon(Icons::icon(picture));
        member->installEventFilter(this);
        ToolBar2->addWidget(member);
        return member;
    };
    button(btConDesc, "btConDesc", Icons::Picture::Connections);
    connect(btConDesc, &QToolButton::clicked, this,
        [this] { pgBancosEsquemasConexoes->btConDescClick(); });
    ToolBar2->addSeparator();
    button(btScript, "btScript", Icons::Picture::ScriptEditor);
    connect(btScript, &QToolButton::clicked, this, &TfrmInicial::btScriptClick);
    ToolBar2->addSeparator();
    button(btNbanco, "btNbanco", Icons::Picture::NewDatabase);
    button(btNtabela, "btNtabela", Icons::Picture::NewTable);
    button(btNvisao, "btNvisao", Icons::Picture::NewView);
    button(btNrotina, "btNrotina", Icons::Picture::NewRoutine);
    button(btNgatilho, "btNgatilho", Icons::Picture::NewTrigger);
    button(btNevento, "btNevento", Icons::Picture::NewEvent);
    button(btNusuario, "btNusuario", Icons::Picture::NewUser);

    LabelGTK = new QLabel(ToolBar2);
    LabelGTK->setObjectName(QStringLiteral("LabelGTK"));
    ToolBar2->addWidget(LabelGTK)->setVisible(false);
}

void TfrmInicial::buildMenus()
{
    MenuPrincipal = new QMenuBar(this);
    MenuPrincipal->setObjectName(QStringLiteral("MenuPrincipal"));
    setMenuBar(MenuPrincipal);

    auto menu = [](QWidget *parent, QMenu *&member, const char *name) {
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
    item(MenuItem1, MenuItem259, "MenuItem259");
    connect(MenuItem259, &QAction::triggered, this,
        [this] { pgBancosEsquemasConexoes->MenuItem204Click(); });
    MenuItem1->addSeparator();
    menu(MenuItem1, MenuItem258, "MenuItem258");
    item(MenuItem258, MenuItem261, "MenuItem261");
    item(MenuItem258, MenuItem262, "MenuItem262");
    item(MenuItem258, MenuItem263, "MenuItem263");
    item(MenuItem258, MenuItem264, "MenuItem264");
    item(MenuItem258, MenuItem265, "MenuItem265");
    item(MenuItem258, MenuItem266, "MenuItem266");
    item(MenuItem258, MenuItem267, "MenuItem267");
    MenuItem1->addSeparator();
    item(MenuItem1, MenuItem86, "MenuItem86");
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
    item(MenuItem26, MenuItem35, "MenuItem35")->setCheckable(true);
    connect(MenuItem35, &QAction::triggered, this, &TfrmInicial::MenuItem35Click);
    item(MenuItem26, MenuItem34, "MenuItem34")->setCheckable(true);
    connect(MenuItem34, &QAction::triggered, this, &TfrmInicial::MenuItem34Click);
    item(MenuItem26, MenuItem36, "MenuItem36")->setCheckable(true);
    MenuItem36->setChecked(true);
    connect(MenuItem36, &QAction::triggered, this, &TfrmInicial::MenuItem36Click);

    menu(MenuPrincipal, MenuItem3, "MenuItem3");
    item(MenuItem3, MenuItem19, "MenuItem19");
    MenuItem19->setIcon(Icons::icon(Icons::Picture::Options));
    MenuItem3->addSeparator();
    item(MenuItem3, MenuItem16, "MenuItem16");
    MenuItem16->setIcon(Icons::icon(Icons::Picture::ScriptEditor));
    connect(MenuItem16, &QAction::triggered, this, &TfrmInicial::btScriptClick);
    item(MenuItem3, MenuItem254, "MenuItem254");
    item(MenuItem3, MenuItem255, "MenuItem255");
    item(MenuItem3, MenuItem253, "MenuItem253");
    item(MenuItem3, MenuItem81, "MenuItem81");
    MenuItem3->addSeparator();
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
    m_checkedLanguage = mPortugues;
    showLanguageCheck();

    menu(MenuPrincipal, MenuItem4, "MenuItem4");
    item(MenuItem4, MenuItem8, "MenuItem8");
    MenuItem8->setIcon(Icons::icon(Icons::Picture::Manual));
    connect(MenuItem8, &QAction::triggered, this, &TfrmInicial::SpeedButton43Click);
    MenuItem4->addSeparator();
    item(MenuItem4, MenuItem11, "MenuItem11");
    MenuItem11->setIcon(Icons::icon(Icons::Picture::WebSite));
    connect(MenuItem11, &QAction::triggered, this, &TfrmInicial::MenuItem11Click);
    item(MenuItem4, MenuItem12, "MenuItem12");
    MenuItem12->setIcon(Icons::icon(Icons::Picture::Forum));
    connect(MenuItem12, &QAction::triggered, this, &TfrmInicial::SpeedButton42Click);
    item(MenuItem4, MenuItem82, "MenuItem82");
    MenuItem4->addSeparator();
    item(MenuItem4, MenuItem14, "MenuItem14");
    MenuItem14->setIcon(Icons::icon(Icons::Picture::About));
}

void TfrmInicial::keepLaunchersToComeDisabled()
{
    for (QAction *action : findChildren<QAction *>()) {
        if (!isLauncherToCome(action))
            continue;
        action->setEnabled(false);
        connect(action, &QAction::changed, this, [action] {
            if (action->isEnabled())
                action->setEnabled(false);
        });
    }
    for (QToolButton *button : ToolBar2->findChildren<QToolButton *>()) {
        if (isLauncherToCome(button))
            button->setEnabled(false); // the event filter keeps it so
    }
}

bool TfrmInicial::eventFilter(QObject *watched, QEvent *event)
{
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
        case QEvent::EnabledChange:
            if (button->isEnabled() && isLauncherToCome(button))
                button->setEnabled(false);
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmInicial::showConnectionPicture()
{
    const bool connected = Conectado == u"sim";
    const QIcon picture
        = Icons::icon(connected ? Icons::Picture::Disconnect : Icons::Picture::Connections);
    btConDesc->setIcon(picture);
}

void TfrmInicial::setToolBarMode(bool reduced)
{
    m_reducedToolBar = reduced;
    ToolBar2->setIconSize(reduced ? smallIcon : largeIcon);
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
        if (button != btConDesc)
            button->setToolTip(button->text());
    }
    if (reduced && Conectado == u"sim")
        btConDesc->setToolTip(btConDesc->text());
    ToolBar2->setFixedHeight((reduced ? smallButton : largeButton).height() + 4);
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
    MenuItem36->setChecked(show);
    pgBancosEsquemasConexoes->setVisible(show);
}

void TfrmInicial::MenuItem27Click()
{
    close();
}

void TfrmInicial::MenuItem11Click()
{
    openAddress(QUrl(homePageAddress));
}

void TfrmInicial::SpeedButton42Click()
{
    openAddress(QUrl(forumAddress));
}

void TfrmInicial::SpeedButton43Click()
{
    openAddress(QUrl::fromLocalFile(programFolder() + manualFileName));
}
