#include "uPrincipal.h"

#include "LanguageTexts.h"
#include "uDados.h"

#include "catalogue/ObjectListPages.h"
#include "data/TAbaDados.h"
#include "connections/ConnectionsPanel.h"

#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QSplitter>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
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

// Step failures that end creation with their own box; anything else ends it silently.
struct StepFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

TfrmInicial::TfrmInicial(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmInicial"));
    setMinimumSize(900, 620);
    resize(1100, 720);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    buildMenus();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildPages();
    pgBancosEsquemasConexoes = new ConnectionsPanel(this);
    DivisorBancos = new QSplitter(Qt::Horizontal, central);
    DivisorBancos->setObjectName(QStringLiteral("DivisorBancos"));
    DivisorBancos->setHandleWidth(10);
    DivisorBancos->setChildrenCollapsible(false);
    DivisorBancos->addWidget(pgBancosEsquemasConexoes);
    DivisorBancos->addWidget(PageControl1);
    DivisorBancos->setStretchFactor(1, 1);
    DivisorBancos->setSizes({ 250, 850 });
    layout->addWidget(DivisorBancos, 1);
    if (auto *start = qobject_cast<QGridLayout *>(AbaInicio->layout()))
        start->addWidget(pgBancosEsquemasConexoes->PainelInfo, 1, 0, 1, 2);
    Bevel1 = new QFrame(central);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);
    buildStatusArea();
    layout->addWidget(Panel1);
    setCentralWidget(central);

    FormCreate();
}

TfrmInicial::~TfrmInicial()
{
    FormDestroy();
}

void TfrmInicial::buildMenus()
{
    MenuPrincipal = new QMenuBar(this);
    MenuPrincipal->setObjectName(QStringLiteral("MenuPrincipal"));
    setMenuBar(MenuPrincipal);

    MenuItem3 = MenuPrincipal->addMenu(QStringLiteral("Ferramentas"));
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    MenuItem20 = MenuItem3->addMenu(QStringLiteral("Linguagem"));
    MenuItem20->setObjectName(QStringLiteral("MenuItem20"));

    mChines = addLanguageItem("mChines", QStringLiteral("Chinês"), &TfrmInicial::mChinesClick);
    mIngles = addLanguageItem("mIngles", QStringLiteral("Inglês"), &TfrmInicial::mInglesClick);
    mAlemao = addLanguageItem("mAlemao", QStringLiteral("Alemão"), &TfrmInicial::mAlemaoClick);
    mJapones = addLanguageItem("mJapones", QStringLiteral("Japonês"), &TfrmInicial::mJaponesClick);
    mPortugues
        = addLanguageItem("mPortugues", QStringLiteral("Português"), &TfrmInicial::mPortuguesClick);
    mRusso = addLanguageItem("mRusso", QStringLiteral("Russo"), &TfrmInicial::mRussoClick);
    mEspanhol
        = addLanguageItem("mEspanhol", QStringLiteral("Espanhol"), &TfrmInicial::mEspanholClick);
    mFrances = addLanguageItem("mFrances", QStringLiteral("Francês"), &TfrmInicial::mFrancesClick);
    mItaliano
        = addLanguageItem("mItaliano", QStringLiteral("Italiano"), &TfrmInicial::mItalianoClick);
    // French and Italian come into force only as a saved language.
    mFrances->setVisible(false);
    mItaliano->setVisible(false);
    m_checkedLanguage = mPortugues;
    showLanguageCheck();
}

QAction *TfrmInicial::addLanguageItem(
    const char *objectName, const QString &caption, void (TfrmInicial::*handler)())
{
    QAction *item = MenuItem20->addAction(caption);
    item->setObjectName(QString::fromLatin1(objectName));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void TfrmInicial::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);

    AbaInicio = new QWidget(PageControl1);
    AbaInicio->setObjectName(QStringLiteral("AbaInicio"));
    AbaInicio->setAutoFillBackground(true);
    QPalette page = AbaInicio->palette();
    page.setColor(QPalette::Window, Qt::white);
    AbaInicio->setPalette(page);

    Image7 = new QLabel(AbaInicio);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setFixedSize(225, 109);
    Image10 = new QLabel(AbaInicio);
    Image10->setObjectName(QStringLiteral("Image10"));
    Image10->setFixedSize(743, 120);

    auto *layout = new QGridLayout(AbaInicio);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image7, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(Image10, 0, 1, Qt::AlignRight | Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    layout->setColumnMinimumWidth(0, 245);
    Image7->setContentsMargins(20, 0, 0, 0);
    Image7->setFixedSize(245, 120);

    PageControl1->addTab(AbaInicio, QString());
    buildObjectPages();
}

void TfrmInicial::buildObjectPages()
{
    AbaDados = new TAbaDados(PageControl1);
    objectLists = new ObjectListPages(PageControl1, AbaDados, this);
    PageControl1->setTabVisible(PageControl1->addTab(AbaDados, QString()), false);
}

void TfrmInicial::applyPageTexts()
{
    objectLists->applyTexts();
    AbaDados->applyTexts();
    PageControl1->setTabText(PageControl1->indexOf(AbaDados), textOf(u"dados"));
}

void TfrmInicial::buildStatusArea()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(26);
    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);

    auto label = [this, layout](QLabel *&member, const char *name) {
        member = new QLabel(Panel1);
        member->setObjectName(QString::fromLatin1(name));
        layout->addWidget(member);
        return member;
    };
    // Server, user and database show only while connected.
    label(ImgServidor, "ImgServidor")->hide();
    label(lbServidor, "lbServidor")->hide();
    label(ImgUsuario, "ImgUsuario")->hide();
    label(lbUsuario, "lbUsuario")->hide();
    label(lbStatusInicial, "lbStatusInicial")->setAlignment(Qt::AlignCenter);
    layout->setStretchFactor(lbStatusInicial, 1);

    SepStatus1 = new QFrame(Panel1);
    SepStatus1->setObjectName(QStringLiteral("SepStatus1"));
    SepStatus1->setFrameShape(QFrame::VLine);
    SepStatus1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(SepStatus1);

    label(ImgBanco, "ImgBanco")->hide();
    label(lbBanco, "lbBanco")->hide();
    ProgressCarga = new QProgressBar(Panel1);
    ProgressCarga->setObjectName(QStringLiteral("ProgressCarga"));
    ProgressCarga->setMaximumWidth(200);
    ProgressCarga->hide();
    layout->addWidget(ProgressCarga);
    label(lbCarga, "lbCarga")->hide();
    // While the centred hint is hidden, the free room stays at the right end.
    layout->addStretch();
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

        setWindowTitle(QGuiApplication::applicationDisplayName());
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
        QCoreApplication::processEvents();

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
            dm->dbVexaAdmin->connect();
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
        mConexoes = std::make_unique<Query>(dm->dbVexaAdmin.get());
        mConexoes->setObjectName(QStringLiteral("mConexoes"));
        mConexoes->setSql(QStringLiteral("select * from hosts order by nome, tipo"));
        mConexoes->setReadOnly(true);
        mConexoes->setFilter(hostsFilter);
        mConexoes->setFiltered(true);
        mConexoes->open();
        pgBancosEsquemasConexoes->attachSavedConnections();
        applyPageTexts();
        QCoreApplication::processEvents();
    } catch (...) {
        requestApplicationEnd();
    }
}

void TfrmInicial::FormDestroy()
{
    mConexoes.reset();
    if (Conexao)
        Conexao->disconnect();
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

void TfrmInicial::showLanguageCheck()
{
    for (QAction *item : MenuItem20->actions())
        item->setChecked(item == m_checkedLanguage);
}

void TfrmInicial::switchLanguage(QAction *item)
{
    const Language *language = languageByMenuItem(item->objectName());
    if (language && loadLanguage(*language)) {
        m_checkedLanguage = item;
        applyPageTexts();
    }
    else
        Dialogs::messageBox(u"nao_possivel_carregar_idioma", u"atencao", QMessageBox::Warning);
    showLanguageCheck();
    pgBancosEsquemasConexoes->translateTexts();

    // During start-up the saved language is only put in force, not saved again.
    if (Tag == 0 || !language)
        return;
    if (!dm->GravaConfig(QStringLiteral("idioma_atual"), QString::fromLatin1(language->savedName)))
        Dialogs::messageBox(u"nao_possivel_salvar_conf_idioma", u"atencao", QMessageBox::Warning);
    if (!Dialogs::confirm(u"msg_at_conf_reg_idioma_at"))
        return;
    bool restored = true;
    for (const FormatSettings::RegionalKey &key : FormatSettings::regionalKeys()) {
        if (!dm->GravaConfig(QString::fromLatin1(key.settingsKey), textOf(key.languageKey))) {
            restored = false;
            break;
        }
    }
    if (!restored || !dm->applyRegionalFormats(Tdm::BadNumber::Fail))
        Dialogs::messageBox(u"nao_possivel_rest_conf_reg_idioma", u"atencao", QMessageBox::Warning);
}

void TfrmInicial::mPortuguesClick()
{
    switchLanguage(mPortugues);
}
void TfrmInicial::mInglesClick()
{
    switchLanguage(mIngles);
}
void TfrmInicial::mEspanholClick()
{
    switchLanguage(mEspanhol);
}
void TfrmInicial::mAlemaoClick()
{
    switchLanguage(mAlemao);
}
void TfrmInicial::mRussoClick()
{
    switchLanguage(mRusso);
}
void TfrmInicial::mFrancesClick()
{
    switchLanguage(mFrances);
}
void TfrmInicial::mItalianoClick()
{
    switchLanguage(mItaliano);
}
void TfrmInicial::mJaponesClick()
{
    switchLanguage(mJapones);
}
void TfrmInicial::mChinesClick()
{
    switchLanguage(mChines);
}
