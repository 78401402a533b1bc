/*
 * Builds and runs the Firebird/InterBase create-database window, and keeps the administrator
 * password setting in the secret store. FormCreate fills the password field from that setting and
 * rebuilds the shared character set table, which cbCharsetChange then reads to list collations.
 * BitBtn1Click checks the path and normalises the port. It then creates the database either by
 * connecting `ConexaoAuxiliar` with a create property or through the client library, chosen by
 * that connection's protocol. On success it stores a changed password, registers the database when
 * asked and closes the window as Accepted.
 */
#include "uCriarBancoFirebirdInterbase.h"

#include "BannerDialog.h"
#include "DatabaseStatements.h"
#include "uConectar.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/FirebirdServer.h"
#include "platform/db/SqlError.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Written by FormCreate and read by cbCharsetChange, so the collations offered always come from
// the same table the character set box was filled from.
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

// An empty stored value counts as nothing saved, so the field never starts blank; it starts with
// the factory password instead.
QString firebirdAdministratorPassword()
{
    const QString saved = savedPassword(settingName, settingType);
    return saved.isEmpty() ? factoryPassword : saved;
}

// The fixed name and type keep this entry apart from the passwords saved for connections.
bool setFirebirdAdministratorPassword(const QString &password)
{
    return storePassword(settingName, settingType, password);
}

TfCriarBancoFbIb::TfCriarBancoFbIb(QWidget *parent)
    : CreateDatabaseDialog("fCriarBancoFbIb", parent)
{
    buildWindow();
    FormCreate();
}

void TfCriarBancoFbIb::buildWindow()
{
    QVBoxLayout *body = buildFrame(Label13, "Label13",
        QStringLiteral("Criar Banco de Dados Firebird ou Interbase"),
        QStringLiteral("Especifique as propriedades para criação do novo banco de dados"));
    addWelcome(this, body, textOf("dcfbdb_boas_vindas"));

    auto *fields = new QFormLayout;
    // Defaults are user SYSDBA and port 3050, followed by the captions of the host, user, password
    // and port fields.
    addServerFields(this, fields,
        { QStringLiteral("SYSDBA"), QStringLiteral("3050"), QStringLiteral("Host"),
            QStringLiteral("Usuário"), QStringLiteral("Senha"), QStringLiteral("Porta") });

    Label8 = named(new QLabel(QStringLiteral("Caminho e Nome do Banco de Dados"), this), "Label8");
    auto *path = new QHBoxLayout;
    edNome = named(new QLineEdit(this), "edNome");
    btProcurar = named(new QPushButton(QStringLiteral("..."), this), "btProcurar");
    btProcurar->setAutoDefault(false);
    path->addWidget(edNome, 1);
    path->addWidget(btProcurar);
    fields->addRow(Label8, path);

    // Takes the member pointers by reference, so each call both creates the label and box and sets
    // the dialog's fields before adding them as one form row.
    auto list = [&](QLabel *&label, const char *labelName, const QString &caption, QComboBox *&box,
                    const char *boxName) {
        label = named(new QLabel(caption, this), labelName);
        box = named(new QComboBox(this), boxName);
        fields->addRow(label, box);
    };
    list(Label9, "Label9", QStringLiteral("Tab. de Caracteres"), cbCharset, "cbCharset");
    list(Label10, "Label10", QStringLiteral("Colação"), cbCollation, "cbCollation");
    list(Label11, "Label11", QStringLiteral("Tanho de Página"), cbPagina, "cbPagina");
    list(Label12, "Label12", QStringLiteral("Dialeto"), cbDialeto, "cbDialeto");
    cbCharset->setMaxVisibleItems(20);
    cbCollation->setMaxVisibleItems(20);
    cbPagina->addItems({ QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
        QStringLiteral("8192"), QStringLiteral("16384") });
    // New databases default to 16384-byte pages and dialect 3 unless the user picks otherwise.
    cbPagina->setCurrentText(QStringLiteral("16384"));
    cbDialeto->addItems({ QStringLiteral("1"), QStringLiteral("3") });
    cbDialeto->setCurrentText(QStringLiteral("3"));

    addRegisterChecks(this, fields, QStringLiteral("Registrar depois de criar"),
        QStringLiteral("Salvar senha junto"));
    body->addLayout(fields);
    body->addStretch(1);
    addButtons(body, QStringLiteral("Criar"), textOf("dcmdb_b2"), [this] { BitBtn1Click(); });

    connect(btProcurar, &QPushButton::clicked, this, [this] {
        // The filter is pipe-separated caption/pattern pairs: .fdb and .gdb files, then all files.
        // A cancelled dialog returns an empty name, which leaves the path field as it was.
        const QString chosen = Dialogs::saveFileName(Label8->text(), edNome->text(),
            QStringLiteral("Firebird/Interbase|*.fdb;*.gdb|") + textOf("todos")
                + QStringLiteral("|*.*"),
            edNome->text());
        if (!chosen.isEmpty())
            edNome->setText(chosen);
    });
    connect(cbCharset, &QComboBox::currentIndexChanged, this, [this] { cbCharsetChange(); });
}

void TfCriarBancoFbIb::FormCreate()
{
    setWindowTitle(
        QStringLiteral("Assistente para Criar Novo Banco de Dados Firebird ou Interbase"));
    edSenha->setText(firebirdAdministratorPassword());
    ListaCharsetsFb = firebirdCharsetPairs();
    {
        // The collation list stays empty until a character set is chosen.
        const QSignalBlocker quiet(cbCharset);
        // The signal blocker keeps these changes from running cbCharsetChange, so the collation
        // box is not filled here.
        cbCharset->clear();
        cbCharset->addItems(firebirdCharacterSets(ListaCharsetsFb));
        cbCharset->setCurrentIndex(0);
    }
}

void TfCriarBancoFbIb::FormShow()
{
    edNome->setFocus();
}

void TfCriarBancoFbIb::cbCharsetChange()
{
    cbCollation->clear();
    // The empty first entry lets the user create the database with no explicit collation.
    cbCollation->addItem(QString());
    cbCollation->addItems(firebirdCollations(ListaCharsetsFb, cbCharset->currentText()));
}

void TfCriarBancoFbIb::BitBtn1Click()
{
    // A path of only spaces counts as empty, so nothing is sent to the server.
    if (edNome->text().trimmed().isEmpty()) {
        Dialogs::messageBoxText(QStringLiteral("Digite o caminho e o nome para o banco de dados!"),
            message, QMessageBox::Information);
        return;
    }
    // Writing the normalised text back means the toInt calls below read exactly what the field
    // shows; for example, "30a" becomes "0".
    edPorta->setText(normalisedPort(edPorta->text()));
    // With no auxiliary connection the protocol is empty, so creation goes through the client
    // library.
    const QString protocol = ConexaoAuxiliar ? ConexaoAuxiliar->protocol() : QString();
    const bool throughConnection = protocol == u"firebird-2.5" || protocol == u"firebirdd-2.5";
    try {
        if (throughConnection)
            createThroughConnection();
        else
            createThroughClient();
    } catch (const SqlError &error) {
        // After a failed attempt through the connection, the session is disconnected so the shared
        // connection is not left open.
        if (throughConnection)
            waitForServer(*ConexaoAuxiliar, [](Session &session) { session.disconnect(); });
        Dialogs::messageBox(u"rsmensagemdosi", u"rserro", QMessageBox::Critical, QMessageBox::Ok,
            Dialogs::errorArguments(error.message(), textOf("rsnofoipossvelcon")));
        return;
    }
    // The password that created the database is the administrator's: the next dialog offers it.
    if (edSenha->text() != firebirdAdministratorPassword())
        setFirebirdAdministratorPassword(edSenha->text());
    // The saved password is updated before this point, so the next time the dialog opens it offers
    // the password that just worked.
    Dialogs::messageBoxText(
        QStringLiteral("Banco de dados criado com sucesso!"), message, QMessageBox::Information);
    // Registered under the name "FB/IB - " plus the path, with the chosen character set and
    // collation.
    if (CheckBox1->isChecked())
        registerNewDatabase(QStringLiteral("FB/IB - ") + edNome->text(), cbCharset->currentText(),
            cbCollation->currentText(), edNome->text());
    done(QDialog::Accepted);
}

void TfCriarBancoFbIb::createThroughConnection()
{
    Connection &server = *ConexaoAuxiliar;
    // Starts from a closed session, so the connect below is a fresh one made with the settings
    // written next.
    waitForServer(server, [](Session &session) { session.disconnect(); });
    server.setHostName(edHost->text());
    server.setUser(edLogin->text());
    server.setPassword(edSenha->text());
    server.setPort(edPorta->text().toInt());
    server.setDatabase(edNome->text());
    const FirebirdDatabaseOptions options { edNome->text(), edLogin->text(), edSenha->text(),
        cbPagina->currentText(), cbCharset->currentText(), cbCollation->currentText() };
    // The connect both creates and opens the database, using the create statement built from the
    // fields and the chosen dialect.
    server.setProperties({ QStringLiteral("CreateNewDatabase=")
            + createFirebirdDatabaseStatement(options),
        QStringLiteral("Dialect=") + cbDialeto->currentText(), QStringLiteral("hard_commit=yes") });
    server.setIsolation(Connection::Isolation::ReadCommitted);
    WaitCursor wait;
    waitForServer(server, [](Session &session) {
        session.connect();
        session.disconnect();
    });
    // Clears the create statement and dialect, so they do not stay on the shared connection for
    // its next connect.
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
    // A NONE character set leaves characterSet unset. This path never passes the collation box's
    // value.
    if (cbCharset->currentText() != u"NONE")
        database.characterSet = cbCharset->currentText();
    database.dialect = cbDialeto->currentText().toInt();
    database.pageSize = cbPagina->currentText().toInt();
    WaitCursor wait;
    createFirebirdDatabase(database);
}
