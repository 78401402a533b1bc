#include "uCriarBancoFirebirdInterbase.h"

#include "BannerDialog.h"
#include "DatabaseStatements.h"
#include "SavedConnections.h"
#include "uConectar.h"

#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/FirebirdServer.h"
#include "platform/db/SqlError.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList ListaCharsetsFb;

namespace {

// Where the administrator password setting lives in the secret store: the entry of this name
// under the service of this type (no saved connection has such a type).
const QString settingType = QStringLiteral("Firebird/Interbase");
const QString settingName = QStringLiteral("administrator password");
// The setting's value until the user saves another: the server family's factory password, as
// a fresh server installation has it.
const QString factoryPassword = QStringLiteral("quillorbe");

const QString message = QStringLiteral("Mensagem");

} // namespace

QString firebirdAdministratorPassword()
{
    const QString saved = savedPassword(settingName, settingType);
    return saved.isEmpty() ? factoryPassword : saved;
}

bool setFirebirdAdministratorPassword(const QString &password)
{
    return storePassword(settingName, settingType, password);
}

TfCriarBancoFbIb::TfCriarBancoFbIb(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fCriarBancoFbIb"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    buildWindow();
    FormCreate();
}

void TfCriarBancoFbIb::buildWindow()
{
    QVBoxLayout *body = bannerDialogBody(this, Image3, "Image3");
    addBannerHeader(this, body, Label2, "Label2", Label13, "Label13",
        QStringLiteral("Criar Banco de Dados Firebird ou Interbase"),
        QStringLiteral("Especifique as propriedades para criação do novo banco de dados"));
    Label1 = named(new QLabel(textOf("dcfbdb_boas_vindas"), this), "Label1");
    Label1->setWordWrap(true);
    body->addWidget(Label1);
    body->addSpacing(6);

    auto *fields = new QFormLayout;
    auto labelled = [&](QLabel *&label, const char *labelName, const QString &caption, auto *&edit,
                        const char *editName) {
        label = named(new QLabel(caption, this), labelName);
        edit = named(new std::remove_reference_t<decltype(*edit)>(this), editName);
        fields->addRow(label, edit);
    };
    labelled(Label4, "Label4", QStringLiteral("Host"), edHost, "edHost");
    labelled(Label5, "Label5", QStringLiteral("Usuário"), edLogin, "edLogin");
    labelled(Label6, "Label6", QStringLiteral("Senha"), edSenha, "edSenha");
    labelled(Label7, "Label7", QStringLiteral("Porta"), edPorta, "edPorta");
    edHost->setText(QStringLiteral("localhost"));
    edLogin->setText(QStringLiteral("SYSDBA"));
    edSenha->setEchoMode(QLineEdit::Password);
    edPorta->setText(QStringLiteral("3050"));

    Label8 = named(new QLabel(QStringLiteral("Caminho e Nome do Banco de Dados"), this), "Label8");
    auto *path = new QHBoxLayout;
    edNome = named(new QLineEdit(this), "edNome");
    btProcurar = named(new QPushButton(QStringLiteral("..."), this), "btProcurar");
    btProcurar->setAutoDefault(false);
    path->addWidget(edNome, 1);
    path->addWidget(btProcurar);
    fields->addRow(Label8, path);

    labelled(Label9, "Label9", QStringLiteral("Tab. de Caracteres"), cbCharset, "cbCharset");
    labelled(Label10, "Label10", QStringLiteral("Colação"), cbCollation, "cbCollation");
    labelled(Label11, "Label11", QStringLiteral("Tanho de Página"), cbPagina, "cbPagina");
    labelled(Label12, "Label12", QStringLiteral("Dialeto"), cbDialeto, "cbDialeto");
    cbCharset->setMaxVisibleItems(20);
    cbCollation->setMaxVisibleItems(20);
    cbPagina->addItems({ QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
        QStringLiteral("8192"), QStringLiteral("16384") });
    cbPagina->setCurrentText(QStringLiteral("16384"));
    cbDialeto->addItems({ QStringLiteral("1"), QStringLiteral("3") });
    cbDialeto->setCurrentText(QStringLiteral("3"));

    CheckBox1
        = named(new QCheckBox(QStringLiteral("Registrar depois de criar"), this), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("Salvar senha junto"), this), "CheckBox2");
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    fields->addRow(QString(), CheckBox1);
    fields->addRow(QString(), CheckBox2);
    body->addLayout(fields);
    body->addStretch(1);

    auto *bar = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(QStringLiteral("Criar"), this), "BitBtn1");
    BitBtn2 = named(new QPushButton(textOf("dcmdb_b2"), this), "BitBtn2");
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    body->addLayout(bar);

    connect(btProcurar, &QPushButton::clicked, this, [this] {
        const QString chosen = Dialogs::saveFileName(Label8->text(), edNome->text(),
            QStringLiteral("Firebird/Interbase|*.fdb;*.gdb|") + textOf("todos")
                + QStringLiteral("|*.*"),
            edNome->text());
        if (!chosen.isEmpty())
            edNome->setText(chosen);
    });
    connect(cbCharset, &QComboBox::currentIndexChanged, this, [this] { cbCharsetChange(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Change(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        try {
            BitBtn1Click();
        } catch (...) {
            VexaApplication::handleException(this, std::current_exception());
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TfCriarBancoFbIb::FormCreate()
{
    setWindowTitle(
        QStringLiteral("Assistente para Criar Novo Banco de Dados Firebird ou Interbase"));
    if (dm)
        Image3->setPixmap(dm->imgVbanner.picture(0));
    edSenha->setText(firebirdAdministratorPassword());
    ListaCharsetsFb = firebirdCharsetPairs();
    {
        // The collation list stays empty until a character set is chosen.
        const QSignalBlocker quiet(cbCharset);
        cbCharset->clear();
        cbCharset->addItems(firebirdCharacterSets(ListaCharsetsFb));
        cbCharset->setCurrentIndex(0);
    }
}

void TfCriarBancoFbIb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfCriarBancoFbIb::FormShow()
{
    edNome->setFocus();
}

void TfCriarBancoFbIb::cbCharsetChange()
{
    cbCollation->clear();
    cbCollation->addItem(QString());
    cbCollation->addItems(firebirdCollations(ListaCharsetsFb, cbCharset->currentText()));
}

void TfCriarBancoFbIb::CheckBox1Change()
{
    if (!CheckBox1->isChecked())
        CheckBox2->setChecked(false);
    CheckBox2->setEnabled(CheckBox1->isChecked());
}

void TfCriarBancoFbIb::BitBtn2Click()
{
    done(QDialog::Rejected);
}

void TfCriarBancoFbIb::BitBtn1Click()
{
    if (edNome->text().trimmed().isEmpty()) {
        Dialogs::messageBoxText(QStringLiteral("Digite o caminho e o nome para o banco de dados!"),
            message, QMessageBox::Information);
        return;
    }
    edPorta->setText(normalisedPort(edPorta->text()));
    const QString protocol = ConexaoAuxiliar ? ConexaoAuxiliar->protocol() : QString();
    const bool throughConnection = protocol == u"firebird-2.5" || protocol == u"firebirdd-2.5";
    try {
        if (throughConnection)
            createThroughConnection();
        else
            createThroughClient();
    } catch (const SqlError &error) {
        if (throughConnection)
            ConexaoAuxiliar->disconnect();
        Dialogs::messageBox(u"rsmensagemdosi", u"rserro", QMessageBox::Critical, QMessageBox::Ok,
            Dialogs::errorArguments(error.message(), textOf("rsnofoipossvelcon")));
        return;
    }
    // The password that created the database is the administrator's: the next dialog offers it.
    if (edSenha->text() != firebirdAdministratorPassword())
        setFirebirdAdministratorPassword(edSenha->text());
    Dialogs::messageBoxText(
        QStringLiteral("Banco de dados criado com sucesso!"), message, QMessageBox::Information);
    if (CheckBox1->isChecked())
        registerConnection();
    done(QDialog::Accepted);
}

void TfCriarBancoFbIb::createThroughConnection()
{
    Connection &server = *ConexaoAuxiliar;
    server.disconnect();
    server.setHostName(edHost->text());
    server.setUser(edLogin->text());
    server.setPassword(edSenha->text());
    server.setPort(edPorta->text().toInt());
    server.setDatabase(edNome->text());
    const FirebirdDatabaseOptions options { edNome->text(), edLogin->text(), edSenha->text(),
        cbPagina->currentText(), cbCharset->currentText(), cbCollation->currentText() };
    server.setProperties({ QStringLiteral("CreateNewDatabase=")
            + createFirebirdDatabaseStatement(options),
        QStringLiteral("Dialect=") + cbDialeto->currentText(), QStringLiteral("hard_commit=yes") });
    server.setIsolation(Connection::Isolation::ReadCommitted);
    WaitCursor wait;
    waitForServer(server, [&server] {
        server.connect();
        server.disconnect();
    });
    server.setProperties({});
}

void TfCriarBancoFbIb::createThroughClient()
{
    FirebirdNewDatabase database;
    database.host = edHost->text();
    database.port = edPorta->text().toInt();
    database.user = edLogin->text();
    database.password = edSenha->text();
    database.file = edNome->text();
    if (cbCharset->currentText() != u"NONE")
        database.characterSet = cbCharset->currentText();
    database.dialect = cbDialeto->currentText().toInt();
    database.pageSize = cbPagina->currentText().toInt();
    WaitCursor wait;
    createFirebirdDatabase(database);
}

void TfCriarBancoFbIb::registerConnection()
{
    if (!dm)
        return;
    registerCreatedDatabase(*dm->tbHosts, *dm->dbVexaAdmin,
        { TipoConexao, QStringLiteral("FB/IB - ") + edNome->text(), edHost->text(), edPorta->text(),
            edLogin->text(), CheckBox2->isChecked() ? edSenha->text() : QString(),
            cbCharset->currentText(), cbCollation->currentText(), edNome->text() });
}
