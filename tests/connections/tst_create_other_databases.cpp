/*
 * Tests the PostgreSQL and SQLite create-database dialogs and the PostgreSQL drop dialog, along
 * with checks of the CREATE DATABASE builder and the connection-limit parser that need no server.
 * init skips all setup for those two checks, requires the PostgreSQL test server for every test
 * whose name starts with "postgres", then prepares the settings file and starts the program;
 * cleanup closes it again. The secret store is off for the whole run, so a kept password can only
 * be held for the session. Tests that touch the server create their databases there and drop them
 * through scope guards.
 */
#include "app/uPrincipal.h"
#include "connections/ConnectSteps.h"
#include "connections/DatabaseStatements.h"
#include "connections/SavedConnections.h"
#include "connections/uCriarBancoMysql.h"
#include "connections/uCriarBancoPostgresql.h"
#include "connections/uCriarBancoSqlite.h"
#include "connections/uExcluirBancos.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Set as TipoConexao to pick the PostgreSQL dialog, and expected as the type of the saved
// connection.
const QString postgresLabel = QStringLiteral("PostgreSQL 9.x");
// The space in the name means it only works when quoted as an identifier.
const QString plainName = QStringLiteral("vexa_created pg");
// Closing the quote early would drop another database if the name were pasted in as it is.
const QString hostileName = QStringLiteral("vexa\"; DROP DATABASE victim; --");

// Opens a fresh server connection for each call; IF EXISTS lets it run when the database is
// absent, and the name is quoted whole as an identifier.
void dropPostgresDatabase(const QString &name)
{
    heldSession(*PostgresTestServer::connect())
        .executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ")
            + quoteIdentifier(name, QStringLiteral("postgresql")));
}

} // namespace

// The create-database dialogs of PostgreSQL and SQLite, the PostgreSQL one against the real
// PostgreSQL test server and the program's own settings file (the Firebird one has a test of
// its own).
class TestCreateOtherDatabases : public QObject
{
    Q_OBJECT

private slots:
    // Applies to every test in this class, so a kept password can only be held for the session.
    void initTestCase() { ProgramFixture::withoutSecretStore(); }
    void init();
    void cleanup();

    void postgresStatement_data();
    void postgresStatement();
    void connectionLimitTakesOnlyWholeNumbers_data();
    void connectionLimitTakesOnlyWholeNumbers();

    void postgresDialogCreatesAndRegisters_data();
    void postgresDialogCreatesAndRegisters();
    void postgresFailedConnectStaysOnFirstPage();
    void postgresDropDialogDropsTheTicked();
    void sqliteDialogOnlyCloses();

private:
    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestCreateOtherDatabases::init()
{
    const QByteArray function = QTest::currentTestFunction();
    // The two builder and parser checks need neither the server nor the program.
    if (function == "postgresStatement" || function == "connectionLimitTakesOnlyWholeNumbers")
        return;
    // sqliteDialogOnlyCloses still starts the program but needs no server.
    if (function.startsWith("postgres"))
        REQUIRE_POSTGRES_TEST_SERVER();
    m_program.setUp();
    FIXTURE_STEP(m_program.prepareSettingsFile());
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

void TestCreateOtherDatabases::cleanup()
{
    if (m_window)
        ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

// -2 marks "no limit given", because -1 is a real value that PostgreSQL reads as no limit. Each
// clause sits on its own line ending in CRLF, and the statement ends with ";" on a line of its
// own.
void TestCreateOtherDatabases::postgresStatement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("limit"); // -2: none
    QTest::addColumn<QString>("tablespace");
    QTest::addColumn<QString>("statement");

    QTest::newRow("name only") << "shop"
                               << ""
                               << ""
                               << "" << -2 << ""
                               << "CREATE DATABASE \"shop\"\r\n;";
    QTest::newRow("owner without encoding has no WITH")
        << "shop"
        << ""
        << "bob"
        << "" << -2 << ""
        << "CREATE DATABASE \"shop\"\r\n  OWNER=\"bob\"\r\n;";
    QTest::newRow("every option, in order")
        << "shop"
        << "UTF8"
        << "bob"
        << "template0" << 25 << "pg_default"
        << "CREATE DATABASE \"shop\"\r\n  WITH ENCODING='UTF8'\r\n  OWNER=\"bob\"\r\n"
           "  TEMPLATE=\"template0\"\r\n  CONNECTION LIMIT=25\r\n  TABLESPACE=\"pg_default\"\r\n;";
    // Each inner double quote is doubled inside its quoted identifier: t" becomes "t""".
    QTest::newRow("inner double quotes doubled everywhere")
        << "a\"b"
        << ""
        << "o\"w"
        << "t\"" << -1 << "\"s"
        << "CREATE DATABASE \"a\"\"b\"\r\n  OWNER=\"o\"\"w\"\r\n  TEMPLATE=\"t\"\"\"\r\n"
           "  CONNECTION LIMIT=-1\r\n  TABLESPACE=\"\"\"s\"\r\n;";
}

void TestCreateOtherDatabases::postgresStatement()
{
    QFETCH(QString, name);
    QFETCH(QString, encoding);
    QFETCH(QString, owner);
    QFETCH(QString, templateName);
    QFETCH(int, limit);
    QFETCH(QString, tablespace);
    QFETCH(QString, statement);

    // A connection that is never opened, with only its protocol set, is enough for the builder to
    // pick its quoting.
    Connection unconnected;
    unconnected.setProtocol(QStringLiteral("postgresql-9"));
    PostgresDatabaseOptions options { name, encoding, owner, templateName, std::nullopt,
        tablespace };
    // Any other value replaces the std::nullopt given above.
    if (limit != -2)
        options.connectionLimit = limit;
    QCOMPARE(createPostgresDatabaseStatement(unconnected, options), statement);
}

// Surrounding blanks are trimmed, and a blank entry is valid with no limit. -1 is accepted, while
// lower numbers, fractions, trailing text and numbers too large for an int are refused with no
// value.
void TestCreateOtherDatabases::connectionLimitTakesOnlyWholeNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("limit"); // -2: none

    QTest::newRow("blank") << "  " << true << -2;
    QTest::newRow("number") << " 12 " << true << 12;
    QTest::newRow("no limit") << "-1" << true << -1;
    QTest::newRow("below no limit") << "-2" << false << -2;
    QTest::newRow("fraction") << "1.5" << false << -2;
    QTest::newRow("statement after a number") << "5; DROP DATABASE postgres" << false << -2;
    QTest::newRow("too large") << "99999999999" << false << -2;
}

void TestCreateOtherDatabases::connectionLimitTakesOnlyWholeNumbers()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(int, limit);
    bool isValid = false;
    const std::optional<int> read = connectionLimitOf(typed, &isValid);
    QCOMPARE(isValid, valid);
    // value_or(-2) turns "no value" into the same sentinel as the data column.
    QCOMPARE(read.value_or(-2), limit);
}

void TestCreateOtherDatabases::postgresDialogCreatesAndRegisters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("keepPassword");

    QTest::newRow("registered with its password") << plainName << true << true;
    QTest::newRow("hostile name, registered without password") << hostileName << true << false;
    QTest::newRow("not registered") << plainName << false << false;
}

// Opened as the connection manager opens it; nothing reaches a server before "Conectar".
void TestCreateOtherDatabases::postgresDialogCreatesAndRegisters()
{
    QFETCH(QString, name);
    QFETCH(bool, registered);
    QFETCH(bool, keepPassword);

    // victim is recreated so the hostile name can show it is not dropped, and it is dropped first
    // in case a previous run left it.
    dropPostgresDatabase(QStringLiteral("victim"));
    heldSession(*PostgresTestServer::connect())
        .executeDirect(QStringLiteral("CREATE DATABASE victim"));
    dropPostgresDatabase(name);
    // Runs on leaving the test, whichever check fails, so neither database outlives it.
    const auto dropAfter = qScopeGuard([&] {
        dropPostgresDatabase(name);
        dropPostgresDatabase(QStringLiteral("victim"));
    });
    // The quote, backslash and non-BMP character check that the comment reaches the server
    // unchanged.
    const QString comment = QStringLiteral("it's a \\ comment 😀");
    const int rowsBefore = m_program.savedConnections().size();

    const AuxiliaryConnection auxiliary;
    TipoConexao = postgresLabel;
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = qobject_cast<TfCriarBancoPostgresql *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->TipoServidor, postgresLabel);
        QCOMPARE(dialog->windowTitle(),
            QStringLiteral("Assistente para Criar Novo Banco de Dados PostgreSQL"));
        // The dialog opens on its connect page, with BitBtn1 labelled for connecting and BitBtn3
        // hidden.
        QCOMPARE(dialog->Notebook1->currentWidget(), dialog->Page1);
        QCOMPARE(dialog->BitBtn1->text(), QStringLiteral("Conectar"));
        QVERIFY(dialog->BitBtn3->isHidden());
        QCOMPARE(dialog->edLogin->text(), QStringLiteral("postgres"));
        QCOMPARE(dialog->edPorta->text(), QStringLiteral("5432"));
        QVERIFY(dialog->edSenha->text().isEmpty());
        QVERIFY(!ConexaoAuxiliar->isOpen());

        dialog->edHost->setText(PostgresTestServer::host());
        dialog->edPorta->setText(QString::number(PostgresTestServer::port()));
        dialog->edLogin->setText(PostgresTestServer::user());
        dialog->edSenha->setText(PostgresTestServer::password());
        // A successful connect moves to Page2 and fills the owner, template and tablespace lists
        // from the server; findText above 0 means each entry is present and is not the first item.
        dialog->BitBtn1->click();
        QCOMPARE(dialog->Notebook1->currentWidget(), dialog->Page2);
        QCOMPARE(dialog->BitBtn1->text(), QStringLiteral("Criar"));
        QVERIFY(!dialog->BitBtn3->isHidden());
        QVERIFY(dialog->cbProprietario->findText(PostgresTestServer::user()) > 0);
        QVERIFY(dialog->cbModelo->findText(QStringLiteral("template0")) > 0);
        QVERIFY(dialog->cbEspaco->findText(QStringLiteral("pg_default")) > 0);
        QCOMPARE(dialog->cbEncoding->count(), 43);

        dialog->edNome->setText(name);
        dialog->cbEncoding->setCurrentText(QStringLiteral("UTF8"));
        dialog->cbProprietario->setCurrentText(PostgresTestServer::user());
        dialog->cbModelo->setCurrentText(QStringLiteral("template0"));
        dialog->edComentario->setPlainText(comment);
        dialog->CheckBox1->setChecked(registered);
        dialog->CheckBox2->setChecked(keepPassword);
        // A limit that is not a whole number is refused before anything is sent.
        dialog->edLimite->setText(QStringLiteral("5; DROP DATABASE victim"));
        // One OK answers the invalid-limit message; the dialog stays open on Page2.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->BitBtn1->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(dialog->Notebook1->currentWidget(), dialog->Page2);

        dialog->edLimite->setText(QStringLiteral("7"));
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        if (registered && keepPassword)
            DialogSeamTesting::queueButton(QMessageBox::Ok);
        // With a valid limit, one OK answers the success box, plus one more for the session-only
        // notice when the password is kept.
        dialog->BitBtn1->click();
    });
    openCreateDatabaseDialog(TipoConexao);

    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto boxes = DialogSeamTesting::shown();
    // The dialog, its two boxes, and, with no secret store to take the password kept, the
    // word that it is kept for this session only.
    QCOMPARE(boxes.size(), registered && keepPassword ? 4 : 3);
    // boxes[1] is the refused limit and boxes[2] the success, both shown by the same dialog.
    QCOMPARE(boxes[1].text, textOf("dcpgdb_limite_invalido"));
    QCOMPARE(boxes[2].text, textOf("dcmdb_c3"));
    if (boxes.size() == 4)
        QCOMPARE(boxes[3].text, textOf("dcmdb_senha_sessao"));

    const auto server = PostgresTestServer::connect();
    // The name goes in as a quoted literal. ORDER BY datname = 'victim' sorts false first, so the
    // new database is row 0 and victim is row 1.
    const ResultSet created = heldSession(*server).query(
        QStringLiteral("SELECT datconnlimit, pg_encoding_to_char(encoding), "
                       "shobj_description(oid, 'pg_database'), datname FROM pg_database "
                       "WHERE datname IN (%1, 'victim') ORDER BY datname = 'victim'")
            .arg(quoteLiteral(*server, name)));
    QCOMPARE(created.rows.size(), 2); // the new database, and the other one untouched
    QCOMPARE(created.rows[0][0], QVariant(qlonglong(7)));
    QCOMPARE(created.rows[0][1], QVariant(QStringLiteral("UTF8")));
    // The comment reads back exactly as typed.
    QCOMPARE(created.rows[0][2], QVariant(comment));
    QCOMPARE(created.rows[0][3], QVariant(name));

    const auto rows = m_program.savedConnections();
    QCOMPARE(rows.size(), rowsBefore + (registered ? 1 : 0));
    if (registered) {
        const auto &row = rows.constLast();
        // A registered PostgreSQL connection is named after the database and the host, joined by
        // '@'.
        QCOMPARE(row.nome, name + u'@' + PostgresTestServer::host());
        QCOMPARE(row.tipo, postgresLabel);
        QCOMPARE(row.host, PostgresTestServer::host());
        QCOMPARE(row.porta, QString::number(PostgresTestServer::port()));
        QCOMPARE(row.login, PostgresTestServer::user());
        // The password is never written in clear: without a secret store it is kept for this
        // session only.
        QCOMPARE(row.senha, QString());
        QCOMPARE(sessionOnlyPassword({ row.nome, postgresLabel }),
            keepPassword ? PostgresTestServer::password() : QString());
        QCOMPARE(row.charset, QStringLiteral("UTF8"));
        QCOMPARE(row.banco, name);
        QCOMPARE(row.status, QStringLiteral("salvo"));
    }
}

// Only host and port are set, leaving the login at its default and the password blank. The queued
// text answers the masked password prompt, and the queued OK answers the connect error. After the
// failure the dialog stays on Page1, and the prompt's answer is not written back into edSenha.
void TestCreateOtherDatabases::postgresFailedConnectStaysOnFirstPage()
{
    const AuxiliaryConnection auxiliary;
    TipoConexao = postgresLabel;
    TfCriarBancoPostgresql dialog;
    dialog.edHost->setText(PostgresTestServer::host());
    dialog.edPorta->setText(QString::number(PostgresTestServer::port()));
    // A blank password is asked for; a wrong one is refused by the server.
    DialogSeamTesting::queueText(QStringLiteral("not the password"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dialog.BitBtn1->click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes[0].masked);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QVERIFY(boxes[1].text.contains(textOf("erro_conectar")));
    QVERIFY(boxes[1].text.contains(QStringLiteral("password authentication failed")));
    QCOMPARE(dialog.Notebook1->currentWidget(), dialog.Page1);
    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("Conectar"));
    QVERIFY(dialog.edSenha->text().isEmpty());
}

// DROP DATABASE refuses to run inside a transaction block: the drop script leaves the one the
// connection keeps open, and each ticked database goes, its name quoted whole.
void TestCreateOtherDatabases::postgresDropDialogDropsTheTicked()
{
    // One name has a space and the other a double quote, so each must be quoted whole.
    const QStringList ticked { QStringLiteral("vexa_pg_drop one"),
        QStringLiteral("vexa_pg_drop\"two") };
    const QString kept = QStringLiteral("vexa_pg_drop_kept");
    // Used both before the test and through the scope guard after it, so the fixtures are gone on
    // either side.
    const auto dropFixtures = [&] {
        for (const QString &name : ticked + QStringList { kept })
            dropPostgresDatabase(name);
    };
    dropFixtures();
    const auto dropAfterwards = qScopeGuard(dropFixtures);
    const auto server = PostgresTestServer::connect();
    for (const QString &name : ticked + QStringList { kept })
        heldSession(*server).executeDirect(QStringLiteral("CREATE DATABASE ")
            + quoteIdentifier(name, QStringLiteral("postgresql")));

    // The program's connection is swapped for one to the test server, and the script processor is
    // pointed at it. The guard puts the program's connection back and clears TipoBanco whatever
    // happens.
    TipoBanco = QStringLiteral("postgresql");
    std::unique_ptr<Connection> programConnection
        = std::exchange(Conexao, PostgresTestServer::connect());
    ProcessadorScript->setConnection(Conexao.get());
    const auto restore = qScopeGuard([&programConnection] {
        Conexao = std::move(programConnection);
        ProcessadorScript->setConnection(Conexao.get());
        TipoBanco.clear();
    });

    // The list is filled by hand, with every database ticked except the kept one.
    TfExcluirBancos dialog;
    for (const QString &name : ticked + QStringList { kept }) {
        auto *item = new QListWidgetItem(name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(name == kept ? Qt::Unchecked : Qt::Checked);
        dialog.CheckListBox1->addItem(item);
    }
    // Yes confirms the drop and OK answers the closing message.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dialog.BitBtn1->click();

    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("ddbexc_6"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The connection is back in autocommit after the drop script left its transaction.
    QVERIFY(Conexao->autoCommit());
    QStringList left;
    // The underscores are escaped with PostgreSQL's default LIKE escape, the backslash, so they
    // match only a literal underscore.
    for (const Row &row :
        heldSession(*server)
            .query(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE "
                                  "'vexa\\_pg\\_drop%' ORDER BY datname"))
            .rows)
        left << row.value(0).toString();
    // Only the unticked database is left of the three.
    QCOMPARE(left, QStringList { kept });
}

// The dialog is accepted, yet it creates no file and saves no connection. The temporary folder and
// anything in it go when the test ends.
void TestCreateOtherDatabases::sqliteDialogOnlyCloses()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("new.db"));
    const int rowsBefore = m_program.savedConnections().size();
    const AuxiliaryConnection auxiliary;
    TipoConexao = QStringLiteral("SQLite 3");
    int result = -1;
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = qobject_cast<TfCriarBancoSqlite *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(),
            QStringLiteral("Assistente para Criar Novo Banco de Dados SQLite"));
        // CheckBox1 starts checked, and the test clicks BitBtn1 without changing it.
        QVERIFY(dialog->CheckBox1->isChecked());
        dialog->FileNameEdit1->setText(file);
        dialog->BitBtn1->click();
        result = dialog->result();
    });
    openCreateDatabaseDialog(TipoConexao);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(m_program.savedConnections().size(), rowsBefore);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCreateOtherDatabases)
#include "tst_create_other_databases.moc"
