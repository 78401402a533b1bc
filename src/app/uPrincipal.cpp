#include "uPrincipal.h"

#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPages.h"
#include "connections/ConnectionsPanel.h"
#include "connections/uInsEditarUsuariosMariaDB.h"
#include "catalogue/ObjectListMenus.h"
#include "core/EditorWindows.h"
#include "core/ErrorHandler.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/OpenTransaction.h"
#include "core/UserTransaction.h"
#include "data/TAbaDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LongStep.h"
#include "scripts/uDatabaseDumpSQL.h"
#include "schema/uCriarMultiTabelas.h"
#include "querybuilder/QBEZEOS.h"
#include "scripts/uScriptsFormMain.h"
#include "core/ApplicationTitle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProxyStyle>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

QPointer<TfrmInicial> frmInicial;

namespace {

const QString settingsFolderName = QStringLiteral(".vexaadmin");
const QString settingsFileName = QStringLiteral("vexaamdb.db");
const QString hostsFilter = QStringLiteral("tipo like 'MySQL*'");

// Hints show at once, without the usual pause.
class ImmediateHintStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Step failures that end creation with their own box; anything else is reported by the
// error handling before the program ends.
struct StepFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

QAction *toolBarPlaceOf(QToolBar *bar, QWidget *widget)
{
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == widget)
            return action;
    }
    return nullptr;
}

} // namespace

TfrmInicial::TfrmInicial(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmInicial"));
    Icons::installTheme();
    setMinimumSize(900, 620);
    resize(1100, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    buildMenus();
    buildToolBar();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Bevel2 = new QFrame(central);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel2);
    buildPages();
    buildStatusArea();
    pgBancosEsquemasConexoes = new ConnectionsPanel(*statusArea, this);
    wireConnectionsPanel();
    wireUsersEditor();
    wireObjectActions();
    DivisorBancos = new QSplitter(Qt::Horizontal, central);
    DivisorBancos->setObjectName(QStringLiteral("DivisorBancos"));
    DivisorBancos->setHandleWidth(10);
    DivisorBancos->setChildrenCollapsible(false);
    DivisorBancos->setOpaqueResize(false); // drawn as a line while dragging
    DivisorBancos->addWidget(pgBancosEsquemasConexoes);
    DivisorBancos->addWidget(PageControl1);
    DivisorBancos->setStretchFactor(1, 1);
    pgBancosEsquemasConexoes->setMinimumWidth(50);
    DivisorBancos->setSizes({ 250, 756 });
    layout->addWidget(DivisorBancos, 1);
    if (auto *start = qobject_cast<QGridLayout *>(AbaInicio->layout()))
        start->addWidget(pgBancosEsquemasConexoes->PainelInfo, 1, 0, 1, 2);
    Bevel1 = new QFrame(central);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);
    layout->addWidget(Panel1);
    setCentralWidget(central);

    showPictures();
    MenuItem32->setVisible(false); // an elevated restart has no counterpart here
    setToolBarMode(false);

    FormCreate();
}

TfrmInicial::~TfrmInicial()
{
    FormDestroy();
}

void TfrmInicial::btNusuarioClick()
{
    if (runNewAccountEditor(*objectLists->mUsuarios))
        objectLists->btAtualizarUsuarios->click();
}

void TfrmInicial::ToolButton42Click()
{
    if (runAccountEditor(*objectLists->mUsuarios))
        objectLists->btAtualizarUsuarios->click();
}

void TfrmInicial::ToolButton43Click()
{
    if (dropSelectedAccounts(*objectLists->GridUsuarios, *objectLists->mUsuarios))
        objectLists->btAtualizarUsuarios->click();
}

void TfrmInicial::showServerPages()
{
    // Enabled with the other controls that need a server, at the end of the connect.
    for (QToolButton *button : { btNrotina, btNevento, btNusuario })
        button->setVisible(true);
    setPageTabVisible(objectLists->AbaVisoes, true);
    setPageTabVisible(objectLists->AbaRotinas, true);
    setPageTabVisible(objectLists->AbaGatilhos, true);
    setPageTabVisible(objectLists->AbaEventos, serverHasEvents(VersaoDoServidor));
    setPageTabVisible(objectLists->AbaUsuarios, true);
    setPageTabVisible(objectLists->AbaTabelas, true);
    setPageTabVisible(AbaDados, true);
    PainelRecursos->hide();
    PageControl1->tabBar()->show();
}

void TfrmInicial::showConnected()
{
    btConDesc->setText(textOf("desconectar"));
    btConDesc->setToolTip(QString());
    btConDesc->setEnabled(true);
    setConnectionActionsEnabled(true);
}

void TfrmInicial::showOpenTransaction()
{
    const OpenTransaction &transaction = OpenTransaction::instance();
    const QString origin = transaction.origin();
    lbTransacao->setText(origin.isEmpty() ? textOf(u"transacao_aberta_status")
                                          : textOf(u"transacao_aberta_status_pagina").arg(origin));
    lbTransacao->setToolTip(origin.isEmpty()
            ? textOf(u"transacao_aberta_sessao")
            : textOf(u"transacao_aberta_sessao_pagina").arg(origin));
    lbTransacao->setVisible(transaction.isOpen());
}

void TfrmInicial::showDisconnected()
{
    // The session went without a statement to say so.
    OpenTransaction::instance().check();
    btConDesc->setText(textOf("gerenciar"));
    btConDesc->setToolTip(textOf("gerenciar_hint"));
    // A load that failed half way disabled the button; without a connection it manages them.
    btConDesc->setEnabled(true);
    PainelRecursos->show();
    PageControl1->setCurrentIndex(0);
    PageControl1->tabBar()->hide();
    setPageTabVisible(objectLists->AbaRotinas, false);
    setPageTabVisible(objectLists->AbaEventos, false);
    setPageTabVisible(objectLists->AbaUsuarios, false);
    setConnectionActionsEnabled(false);
}

void TfrmInicial::setConnectionActionsEnabled(bool enabled)
{
    // The creation buttons and the menu items that need a server.
    for (QWidget *button :
        { btScript, btNtabela, btNvisao, btNrotina, btNgatilho, btNevento, btNusuario })
        button->setEnabled(enabled);
    for (QAction *item :
        { MenuItem16, MenuItem254, MenuItem255, MenuItem253, MenuItem86, MenuItem256, MenuItem257,
            MenuItem262, MenuItem263, MenuItem264, MenuItem265, MenuItem266, MenuItem267 })
        item->setEnabled(enabled);
}

void TfrmInicial::setPageTabVisible(QWidget *page, bool visible)
{
    const int index = PageControl1->indexOf(page);
    if (index >= 0)
        PageControl1->setTabVisible(index, visible);
}

void TfrmInicial::showPictures()
{
    Icons::fillTabPictures(ImgsAbas);
    const std::pair<QWidget *, int> pages[] = {
        { objectLists->AbaTabelas, 1 },
        { objectLists->AbaVisoes, 2 },
        { objectLists->AbaRotinas, 3 },
        { objectLists->AbaGatilhos, 4 },
        { objectLists->AbaEventos, 5 },
        { objectLists->AbaUsuarios, 6 },
        { AbaDados, 1 },
    };
    for (const auto &[page, picture] : pages)
        PageControl1->setTabIcon(PageControl1->indexOf(page), ImgsAbas.picture(picture));
    // The list refresh buttons that have no picture of their own get the common one.
    for (QToolButton *button : { objectLists->btAtualizaTabelas, objectLists->btAtualizaVisoes,
             objectLists->btAtualizaRotinas, objectLists->btAtualizarGatilhos,
             objectLists->btAtualizarEventos, objectLists->btAtualizarUsuarios }) {
        if (button->icon().isNull()) {
            button->setIcon(ImgsAbas.picture(20));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
}

void TfrmInicial::requestApplicationEnd()
{
    // The current handler finishes first; the message loop ends as soon as it runs.
    m_endRequested = true;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TfrmInicial::FormCreate()
{
    try {
        Image10->setPixmap(dm->imgFundo.picture(0));
        Image7->setPixmap(dm->imgLogo.picture(0));
        Icons::fillStatusPictures(dm->IconesStatus);

        QApplication::setStyle(new ImmediateHintStyle(QApplication::style()->name()));

        if (!Traducoes
            || !Traducoes->loadFromFile(
                programFolder() + QStringLiteral("linguagens/") + QStringLiteral("ingles.dat"))) {
            Dialogs::messageBoxText(
                QStringLiteral("Language file missing, corrupt or renamed. Reinstalling the "
                               "application may solve the problems. The application will "
                               "close."),
                QStringLiteral("Fatal error"), QMessageBox::Critical);
            requestApplicationEnd();
        }

        setWindowTitle(applicationTitle());
        // Every window of the program, this one first, shows the program's picture.
        QApplication::setWindowIcon(Icons::programIcon());
        SepStatus1->setFixedWidth(0);
        PageControl1->tabBar()->hide();

        // Settings folder: hidden by its leading dot and readable by its owner only.
        const QString folder = PastaUsuario + settingsFolderName;
        if (!QDir(folder).exists()) {
            if (!QDir().mkdir(folder)
                || !QFile::setPermissions(
                    folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
                Dialogs::messageBox(u"erro_criar_dir_conf", u"atencao", QMessageBox::Warning);
                requestApplicationEnd();
            }
        }
        repaintNow();

        // Settings database, copied from the template on first run.
        const QString file = folder + QLatin1Char('/') + settingsFileName;
        const bool firstRun = !QFile::exists(file);
        try {
            if (firstRun) {
                if (!QFile::copy(programFolder() + QStringLiteral("vexaadmin.db"), file))
                    throw StepFailure("the settings template could not be copied");
                // The copy keeps the template's mode; the settings are the user's alone.
                if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner))
                    throw StepFailure("the settings file could not be made private");
            }
            dm->dbVexaAdmin->setDatabase(file);
            waitForServer(*dm->dbVexaAdmin, [](Session &session) { session.connect(); });
            dm->tbConfigs->open();
            dm->tbHosts->open();
            if (firstRun) {
                if (!dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais"))
                    || !dm->GravaConfig(QStringLiteral("idioma_atual"), QStringLiteral("ingles")))
                    throw StepFailure("the settings file could not be written");
            }
        } catch (...) {
            if (firstRun) {
                // A half-made settings file would fail the same way on every later start:
                // leave none, so the next start copies the template again.
                dm->tbConfigs->close();
                dm->tbHosts->close();
                dm->dbVexaAdmin->disconnect();
                QFile::remove(file);
            }
            Dialogs::messageBox(u"erro_criar_arq_conf", u"atencao", QMessageBox::Warning);
            requestApplicationEnd();
        }

        // The window's own texts are the English ones until a saved language replaces them.
        TraduzInterface(this);

        // The saved language, compared exactly and in this order.
        dm->SelecionaGrupoConfig(QStringLiteral("opcoes_gerais"));
        const QString language = dm->LeConfig(QStringLiteral("idioma_atual"), false);
        const std::pair<const char *, QAction *> items[] = {
            { "russo", mRusso },
            { "portugues", mPortugues },
            { "japones", mJapones },
            { "italiano", mItaliano },
            { "ingles", mIngles },
            { "frances", mFrances },
            { "espanhol", mEspanhol },
            { "chines", mChines },
            { "alemao", mAlemao },
        };
        for (const auto &[savedName, item] : items) {
            if (language == QLatin1String(savedName)) {
                item->trigger();
                break;
            }
        }

        dm->applyRegionalFormats(Tdm::BadNumber::UseDefault);

        dm->tbHosts->setFilter(hostsFilter);
        dm->tbHosts->setFiltered(true);
        if (!dm->tbHosts->isActive())
            dm->tbHosts->open();
        mConexoes = std::make_unique<Query>(*dm->dbVexaAdmin);
        mConexoes->setObjectName(QStringLiteral("mConexoes"));
        mConexoes->setSql(QStringLiteral("select * from hosts order by nome, tipo"));
        mConexoes->setReadOnly(true);
        mConexoes->setFilter(hostsFilter);
        mConexoes->setFiltered(true);
        mConexoes->open();
        pgBancosEsquemasConexoes->attachSavedConnections(mConexoes.get());
        repaintNow();
    } catch (...) {
        // A step that already ended the program said why in its own box; any other failure
        // is reported before the program ends, not swallowed.
        if (!m_endRequested)
            VexaApplication::handleException(this, std::current_exception());
        requestApplicationEnd();
    }
}

void TfrmInicial::FormDestroy()
{
    mConexoes.reset();
    Traducoes.reset();
    // The processor and the queries may still point at the connection: detach them before
    // it goes.
    if (ProcessadorScript)
        ProcessadorScript->setConnection(nullptr);
    if (qrMetadados)
        qrMetadados->setConnection(nullptr);
    if (qrAuxiliar)
        qrAuxiliar->setConnection(nullptr);
    Conexao.reset();
    ProcessadorScript.reset();
    qrMetadados.reset();
    qrAuxiliar.reset();
}

void TfrmInicial::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TfrmInicial::FormShow()
{
    if (Tag == 0) {
        installErrorHandler(this);
        MenuItem35->trigger();
        for (int page = 1; page <= 6 && page < PageControl1->count(); ++page)
            PageControl1->setTabVisible(page, false);
        PageControl1->setTabVisible(0, true);
        PageControl1->setCurrentIndex(0);
        if (pgBancosEsquemasConexoes->isVisibleTo(this)) {
            pgBancosEsquemasConexoes->setTabVisible(
                pgBancosEsquemasConexoes->indexOf(pgBancosEsquemasConexoes->TabSheet3), false);
            pgBancosEsquemasConexoes->setTabVisible(
                pgBancosEsquemasConexoes->indexOf(pgBancosEsquemasConexoes->TabSheet7), true);
            pgBancosEsquemasConexoes->setCurrentWidget(pgBancosEsquemasConexoes->TabSheet7);
        }
        setWindowState(windowState() | Qt::WindowMaximized);
        Tag = 1;
    }
    LabelGTK->hide();
    // A tool bar places its buttons through their actions.
    for (QToolButton *button : { btNrotina, btNevento, btNusuario }) {
        if (QAction *place = toolBarPlaceOf(ToolBar2, button))
            place->setVisible(true);
        button->setVisible(true);
    }
}

void TfrmInicial::closeEvent(QCloseEvent *event)
{
    // The data tab's cached edits are asked about first, as before a disconnect; staying keeps
    // them and every window as it was, and so does a commit that fails.
    if (!AbaDados->confirmPendingEdits()) {
        event->ignore();
        return;
    }
    // The monitor holds nothing of the user's: it goes first, whatever the questions bring.
    if (fMonitorMariaDB)
        fMonitorMariaDB->close();
    // Either editor window may hold unsaved work the user wants to keep (the script window
    // asks about its pages' text and their results' cached edits), and the end of the program
    // ends the session, whose open transaction is committed or rolled back as the user says.
    // Everything is asked before anything closes: a refusal keeps every window as it was,
    // the kept window in front.
    if (!closeEditorWindowsForEndOfSession(true)) {
        event->ignore();
        return;
    }
    event->accept();
    requestApplicationEnd();
}

void TfrmInicial::btScriptClick()
{
    if (!connectionOpen())
        return;
    TfScriptSQL::showFromMainWindow(this, statusArea->connectionStatus());
}

void TfrmInicial::MenuItem231Click()
{
    if (!connectionOpen())
        return;
    // The database's defaults as the connections panel shows them ("  :  utf8mb4").
    const auto shown = [this](int row) {
        const QTableWidgetItem *cell = pgBancosEsquemasConexoes->StringGrid1->item(row, 1);
        QString text = cell ? cell->text() : QString();
        if (const qsizetype colon = text.indexOf(u':'); colon >= 0)
            text.remove(colon, 1);
        return text.trimmed();
    };
    TfDatabaseDumpSQL wizard(this);
    fDatabaseDumpSQL = &wizard;
    wizard.ConjCaracBanco = shown(1);
    wizard.ColacaoBanco = shown(2);
    Dialogs::execDialog(wizard);
}

void TfrmInicial::btNtabelaClick()
{
    if (!connectionOpen())
        return;
    TfCriarMultiTabelas::btNtabelaClick(this);
    // The tables the window writes show in the tables list at once.
    if (auto *window = qobject_cast<TfCriarMultiTabelas *>(fCriarMultiTabelas.data()))
        connect(window, &TfCriarMultiTabelas::tablesWritten, objectLists,
            &ObjectListPages::tablesWrittenElsewhere, Qt::UniqueConnection);
}

void TfrmInicial::MenuItem254Click()
{
    if (!connectionOpen())
        return;
    TOQBEngineZEOS engine;
    TOQBuilderDialog dialog;
    engine.setConnection(Conexao.get());
    dialog.setOQBEngine(&engine);
    engine.setDatabaseName(Conexao->database());
    engine.ShowSystemTables = false;
    if (dialog.Execute())
        TfScriptSQL::novaAbaComTexto(btScript, dialog.ResultSQL.join(QStringLiteral("\r\n")));
}

bool TfrmInicial::connectionOpen()
{
    if (!Conexao || !Conexao->isOpen()) {
        Dialogs::messageBox(u"precisa_conexao", u"mensagem", QMessageBox::Information);
        return false;
    }
    try {
        renewLostSession();
    } catch (const SqlError &error) {
        Dialogs::errorBox(u"nao_possivel_conectar", error.message());
        return false;
    }
    return true;
}
