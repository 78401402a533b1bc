/*
 * Exercises the Firebird/InterBase create-database dialog and the helpers behind it. Checks of the
 * character-set lists and of the CREATE DATABASE text run without a server. The dialog tests start
 * the program against the Firebird test server and answer its message boxes through queued
 * answers. They then read the new database back from the server and inspect the saved connections.
 * init skips server and program setup for the two pure tests, and cleanup closes the program,
 * tears the fixture down, restores the secret store and removes every file handed out by newFile.
 */
#include "app/uPrincipal.h"
#include "connections/ConnectSteps.h"
#include "connections/DatabaseStatements.h"
#include "connections/uCriarBancoFirebirdInterbase.h"
#include "connections/SavedConnections.h"
#include "connections/uCriarBancoMysql.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"
#include "support/SecretStoreSwitch.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Where the dialog's administrator password setting is kept in the secret store.
const QString settingName = QStringLiteral("administrator password");
// Used together with settingName as the key handed to forgetPassword.
const QString settingType = QStringLiteral("Firebird/Interbase");

// What the server reports about a database file, compared against what the dialog was told to
// create.
struct CreatedDatabase
{
    QString charset;
    QString collation;
    qlonglong pageSize = 0;
    qlonglong dialect = 0;
};

// Opens a connection of its own to the file and reads, in one row, the default character set, that
// set's default collation, the page size and the SQL dialect. The LEFT JOIN keeps the row when the
// set has no entry in RDB$CHARACTER_SETS, leaving the collation empty. TRIM strips the padding
// Firebird keeps in CHAR columns. RDB$DATABASE holds a single row, so first() has a row to take.
CreatedDatabase describeDatabase(const QString &file)
{
    const auto connection = FirebirdTestServer::connect(file);
    const Row row
        = heldSession(*connection)
              .query(QStringLiteral(
                  "SELECT TRIM(D.RDB$CHARACTER_SET_NAME), TRIM(C.RDB$DEFAULT_COLLATE_NAME), "
                  "M.MON$PAGE_SIZE, M.MON$SQL_DIALECT FROM RDB$DATABASE D "
                  "CROSS JOIN MON$DATABASE M LEFT JOIN RDB$CHARACTER_SETS C "
                  "ON C.RDB$CHARACTER_SET_NAME = D.RDB$CHARACTER_SET_NAME"))
              .rows.first();
    // The order of the fields follows the column order of the SELECT above.
    return { row[0].toString(), row[1].toString(), row[2].toLongLong(), row[3].toLongLong() };
}

} // namespace

// The Firebird/InterBase create-database dialog against the Firebird test server and the
// program's own settings file, and its administrator password setting in the throwaway
// secret store.
class TestCreateFirebirdDatabase : public QObject
{
    Q_OBJECT

private slots:
    // The secret store is set up once for the whole run, while cleanup restores it after each
    // test.
    void initTestCase() { m_secrets.setUp(); }
    void init();
    void cleanup();

    void characterSetsAndCollations();
    void createStatement_data();
    void createStatement();

    void dialogCreatesAndRegisters_data();
    void dialogCreatesAndRegisters();
    void failureKeepsDialogOpen_data();
    void failureKeepsDialogOpen();
    void administratorPasswordIsASecretSetting();

private:
    // Hands out a fresh path in the server's data folder and records it so that cleanup deletes
    // it.
    QString newFile(const QString &name);

    // Prepared in init and torn down in cleanup for every test except the two pure ones.
    ProgramFixture m_program;
    SecretStoreSwitch m_secrets;
    // Filled by startProgram in init; stays null for the tests that return early, which cleanup
    // checks.
    std::unique_ptr<TfrmInicial> m_window;
    // Every file handed out by newFile, removed in cleanup whether or not the test created it.
    QStringList m_files;
};

void TestCreateFirebirdDatabase::init()
{
    // The names compared here must match the slot names; a renamed pure test would otherwise start
    // the program and require the server.
    const QByteArray function = QTest::currentTestFunction();
    if (function == "characterSetsAndCollations" || function == "createStatement")
        return;
    // The server check comes before the program is started.
    REQUIRE_FIREBIRD_TEST_SERVER();
    m_program.setUp();
    // The settings file is prepared before the program starts.
    FIXTURE_STEP(m_program.prepareSettingsFile());
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

void TestCreateFirebirdDatabase::cleanup()
{
    // Null for the pure tests, so there is nothing to close.
    if (m_window)
        ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
    // Runs after the program fixture is torn down, whatever switchOff did during the test.
    m_secrets.restore();
    // std::as_const keeps the range-for from detaching the QStringList.
    for (const QString &file : std::as_const(m_files))
        QFile::remove(file);
    m_files.clear();
}

QString TestCreateFirebirdDatabase::newFile(const QString &name)
{
    // The file lives in the server's data folder so that the server itself can create it.
    const QString file = FirebirdTestServer::dataFolder() + u'/' + name;
    // A leftover from an earlier run is removed first, because creating over an existing file
    // fails, as failureKeepsDialogOpen relies on.
    QFile::remove(file);
    m_files.append(file);
    return file;
}

// Pairs read "SET=COLLATION", so "NONE=" is the set NONE with no collation. The set list keeps
// duplicates: NONE appears twice, first and again right after NEXT.
void TestCreateFirebirdDatabase::characterSetsAndCollations()
{
    const QStringList &pairs = firebirdCharsetPairs();
    QCOMPARE(pairs.size(), 149);
    QCOMPARE(pairs.first(), QStringLiteral("NONE="));
    const QStringList sets = firebirdCharacterSets(pairs);
    QCOMPARE(sets.size(), 53);
    QCOMPARE(sets.first(), QStringLiteral("NONE"));
    QCOMPARE(sets.count(QStringLiteral("NONE")), 2);
    QCOMPARE(sets.at(sets.indexOf(QStringLiteral("NEXT")) + 1), QStringLiteral("NONE"));
    QCOMPARE(firebirdCollations(pairs, QStringLiteral("UTF8")),
        QStringList(
            { QStringLiteral("UCS_BASIC"), QStringLiteral("UNICODE"), QStringLiteral("UNICODE_CI"),
                QStringLiteral("UNICODE_CI_AI"), QStringLiteral("UTF8") }));
    // For NONE the collation list holds NONE itself, even though its pair carries nothing after
    // the '='.
    QVERIFY(firebirdCollations(pairs, QStringLiteral("NONE")) == QStringList { u"NONE"_qs });

    // The dialog: the sets, the first chosen, the collations only once a set is chosen.
    TfCriarBancoFbIb dialog;
    // The dialog fills its combo from the same pairs, and the collation combo stays empty until a
    // set is chosen.
    QCOMPARE(dialog.cbCharset->count(), 53);
    QCOMPARE(dialog.cbCharset->currentText(), QStringLiteral("NONE"));
    QCOMPARE(dialog.cbCollation->count(), 0);
    QCOMPARE(ListaCharsetsFb.size(), 149);
    dialog.cbCharset->setCurrentText(QStringLiteral("UTF8"));
    // Six entries: a blank first item followed by the five UTF8 collations listed above.
    QCOMPARE(dialog.cbCollation->count(), 6);
    QCOMPARE(dialog.cbCollation->itemText(0), QString());
    QCOMPARE(dialog.cbCollation->itemText(1), QStringLiteral("UCS_BASIC"));
    // These are the dialog's defaults, which dialogCreatesAndRegisters overrides for the page size
    // only.
    QCOMPARE(dialog.cbPagina->currentText(), QStringLiteral("16384"));
    QCOMPARE(dialog.cbDialeto->currentText(), QStringLiteral("3"));

    // CheckBox2 follows CheckBox1: unchecking CheckBox1 clears and disables CheckBox2, and
    // checking CheckBox1 again enables it.
    dialog.CheckBox1->setChecked(false);
    QVERIFY(!dialog.CheckBox2->isChecked());
    QVERIFY(!dialog.CheckBox2->isEnabled());
    dialog.CheckBox1->setChecked(true);
    QVERIFY(dialog.CheckBox2->isEnabled());
}

// The rows show that NONE adds no character-set clause, that COLLATION comes only after a set, and
// that a single quote in the path is doubled inside the SQL literal.
void TestCreateFirebirdDatabase::createStatement_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("statement");

    QTest::newRow("no character set, no collation")
        << "/data/shop.fdb"
        << "NONE"
        << ""
        << "CREATE DATABASE '/data/shop.fdb' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 4096";
    QTest::newRow("character set without collation")
        << "/data/shop.fdb"
        << "UTF8"
        << ""
        << "CREATE DATABASE '/data/shop.fdb' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 4096 "
           "DEFAULT CHARACTER SET UTF8";
    QTest::newRow("character set and collation")
        << "/data/shop.fdb"
        << "WIN1252"
        << "PXW_INTL"
        << "CREATE DATABASE '/data/shop.fdb' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 4096 "
           "DEFAULT CHARACTER SET WIN1252 COLLATION PXW_INTL";
    QTest::newRow("quote in the path doubled")
        << "/data/o'neil.fdb"
        << "NONE"
        << ""
        << "CREATE DATABASE '/data/o''neil.fdb' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 4096";
}

// The options are, in order: file, user, password, page size as text, character set and collation.
void TestCreateFirebirdDatabase::createStatement()
{
    QFETCH(QString, file);
    QFETCH(QString, charset);
    QFETCH(QString, collation);
    QFETCH(QString, statement);
    const FirebirdDatabaseOptions options { file, QStringLiteral("SYSDBA"), QStringLiteral("pw"),
        QStringLiteral("4096"), charset, collation };
    QCOMPARE(createFirebirdDatabaseStatement(options), statement);
}

// Only firebird-2.5 takes the connection way; every other protocol goes through the client call,
// as throughConnection below decides.
void TestCreateFirebirdDatabase::dialogCreatesAndRegisters_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("keepPassword");

    QTest::newRow("through the connection, registered with its password")
        << "Firebird 2.5"
        << "firebird-2.5" << true << true;
    QTest::newRow("through the client call, registered without password")
        << "Firebird 2.1"
        << "firebird-2.1" << true << false;
    QTest::newRow("through the client call, not registered") << "Interbase 6"
                                                             << "interbase-6" << false << false;
}

// Opened as the connection manager opens it, on the test server's own port (never the
// default): both ways must reach it.
void TestCreateFirebirdDatabase::dialogCreatesAndRegisters()
{
    QFETCH(QString, label);
    QFETCH(QString, protocol);
    QFETCH(bool, registered);
    QFETCH(bool, keepPassword);

    // With the secret store switched off, a kept password can only be held for this session, which
    // adds a fourth message box.
    m_secrets.switchOff(m_program.homeFolder());
    const QString file = newFile(QStringLiteral("dialog 'made'.fdb"));
    const bool throughConnection = protocol == u"firebird-2.5";
    // Taken before the dialog runs, so that the count after it shows whether exactly one row was
    // added.
    const int rowsBefore = m_program.savedConnections().size();

    // Provides the ConexaoAuxiliar the dialog works through for the length of the test.
    const AuxiliaryConnection auxiliary;
    TipoConexao = label;
    ConexaoAuxiliar->setProtocol(protocol);
    int result = -1;
    // The callback runs in place of the dialog's exec. A failing QVERIFY or QCOMPARE inside it
    // returns only from the lambda, so result then stays -1 and the check after the call fails.
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = qobject_cast<TfCriarBancoFbIb *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(),
            QStringLiteral("Assistente para Criar Novo Banco de Dados Firebird ou Interbase"));
        QCOMPARE(dialog->edLogin->text(), QStringLiteral("SYSDBA"));
        QCOMPARE(dialog->edPorta->text(), QStringLiteral("3050"));
        QCOMPARE(dialog->edSenha->echoMode(), QLineEdit::Password);
        // Nothing has connected yet; the dialog opens the auxiliary connection only while
        // creating.
        QVERIFY(!ConexaoAuxiliar->isOpen());

        // No path: a message, and the dialog stays.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        // With no path entered, one queued OK answers the message and the dialog is neither
        // accepted nor closed.
        dialog->BitBtn1->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));

        dialog->edHost->setText(FirebirdTestServer::host());
        // The leading space tests that the port is trimmed: the check at the end of the callback
        // expects the bare number.
        dialog->edPorta->setText(u' ' + QString::number(FirebirdTestServer::port()));
        dialog->edSenha->setText(FirebirdTestServer::password());
        dialog->edNome->setText(file);
        dialog->cbCharset->setCurrentText(QStringLiteral("UTF8"));
        dialog->cbCollation->setCurrentText(QStringLiteral("UNICODE_CI"));
        dialog->cbPagina->setCurrentText(QStringLiteral("8192"));
        dialog->CheckBox1->setChecked(registered);
        dialog->CheckBox2->setChecked(keepPassword);
        // One OK answers the success box; registering with the password kept adds the session-only
        // notice, which needs a second OK.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        if (registered && keepPassword)
            DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->BitBtn1->click();
        result = dialog->result();
        QCOMPARE(dialog->edPorta->text(), QString::number(FirebirdTestServer::port()));
    });
    // Picks the dialog from TipoConexao and shows it, which runs the queued callback.
    openCreateDatabaseDialog(TipoConexao);

    // Every queued answer was used, so exactly the expected boxes appeared.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(result, int(QDialog::Accepted));
    // Index 0 is the dialog itself, so the message boxes start at index 1.
    const auto boxes = DialogSeamTesting::shown();
    // The dialog, its two boxes, and, with no secret store to take the password kept, the word
    // that it is kept for this session only.
    QCOMPARE(boxes.size(), registered && keepPassword ? 4 : 3);
    QCOMPARE(boxes[1].text, QStringLiteral("Digite o caminho e o nome para o banco de dados!"));
    QCOMPARE(boxes[1].caption, QStringLiteral("Mensagem"));
    QCOMPARE(boxes[2].text, QStringLiteral("Banco de dados criado com sucesso!"));
    QCOMPARE(boxes[2].icon, QMessageBox::Information);
    if (boxes.size() == 4)
        QCOMPARE(boxes[3].text, textOf("dcmdb_senha_sessao"));

    const CreatedDatabase created = describeDatabase(file);
    QCOMPARE(created.charset, QStringLiteral("UTF8"));
    // The client call takes no collation; the statement of the connection way does.
    QCOMPARE(created.collation,
        throughConnection ? QStringLiteral("UNICODE_CI") : QStringLiteral("UTF8"));
    // 8192 was chosen in the dialog in place of the default 16384.
    QCOMPARE(created.pageSize, 8192);
    // Dialect 3 is the dialog's default and was not changed.
    QCOMPARE(created.dialect, 3);
    QVERIFY(!ConexaoAuxiliar->isOpen());

    const auto rows = m_program.savedConnections();
    QCOMPARE(rows.size(), rowsBefore + (registered ? 1 : 0));
    if (registered) {
        const auto &row = rows.constLast();
        // A registered connection is named "FB/IB - " followed by the file path.
        QCOMPARE(row.nome, QStringLiteral("FB/IB - ") + file);
        QCOMPARE(row.tipo, label);
        QCOMPARE(row.host, FirebirdTestServer::host());
        QCOMPARE(row.porta, QString::number(FirebirdTestServer::port()));
        QCOMPARE(row.login, QStringLiteral("SYSDBA"));
        // The password is never written in clear: without a secret store it is kept for this
        // session only.
        QCOMPARE(row.senha, QString());
        // The session-only password is looked up by connection name and type.
        QCOMPARE(sessionOnlyPassword({ row.nome, label }),
            keepPassword ? FirebirdTestServer::password() : QString());
        QCOMPARE(row.charset, QStringLiteral("UTF8"));
        // The saved row records the chosen collation on both ways, even when the client call
        // created the database with UTF8's default one.
        QCOMPARE(row.collation, QStringLiteral("UNICODE_CI"));
        QCOMPARE(row.banco, file);
        QCOMPARE(row.status, QStringLiteral("salvo"));
    }
}

void TestCreateFirebirdDatabase::failureKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::newRow("through the connection") << "firebird-2.5";
    QTest::newRow("through the client call") << "firebird-2.1";
}

// The dialog is built directly rather than through openCreateDatabaseDialog. Pointing it at the
// test server's own database makes the creation fail on either way, and one queued OK answers the
// error box.
void TestCreateFirebirdDatabase::failureKeepsDialogOpen()
{
    QFETCH(QString, protocol);
    m_secrets.switchOff(m_program.homeFolder());
    const int rowsBefore = m_program.savedConnections().size();
    const AuxiliaryConnection auxiliary;
    // The label stays fixed while the protocol alone chooses the way of creating.
    TipoConexao = QStringLiteral("Firebird 2.5");
    ConexaoAuxiliar->setProtocol(protocol);
    TfCriarBancoFbIb dialog;
    dialog.edHost->setText(FirebirdTestServer::host());
    dialog.edPorta->setText(QString::number(FirebirdTestServer::port()));
    dialog.edSenha->setText(FirebirdTestServer::password());
    // The test database exists already.
    dialog.edNome->setText(FirebirdTestServer::database());
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dialog.BitBtn1->click();

    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].caption, textOf("rserro"));
    // The message starts with the program's own text and carries the server's SQL error after it.
    QVERIFY(boxes[0].text.startsWith(textOf("rsnofoipossvelcon")));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("SQL Error: ")), qPrintable(boxes[0].text));
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY(!ConexaoAuxiliar->isOpen());
    QCOMPARE(m_program.savedConnections().size(), rowsBefore);
    // The test database is still there and whole.
    QCOMPARE(describeDatabase(FirebirdTestServer::database()).charset, QStringLiteral("UTF8"));
}

// The factory password is where the setting starts; the dialog shows the setting masked and
// neither it nor the password a creation used lands in the settings file.
void TestCreateFirebirdDatabase::administratorPasswordIsASecretSetting()
{
    // Needs a real secret service, because the setting is read and written there.
    if (!m_secrets.available())
        QSKIP("no secret service here: run under scripts/with-secret-service (the test command "
              "does)");
    // The setting is forgotten before the test and again on leaving it, by the scope guard, so it
    // starts from the factory password and leaves nothing behind.
    forgetPassword(settingName, settingType);
    const auto forgetAfter = qScopeGuard([] { forgetPassword(settingName, settingType); });
    const QString factory = firebirdAdministratorPassword();
    // The factory password has nine characters; it is used below as one of the secrets that must
    // not reach the settings file.
    QCOMPARE(factory.size(), 9);
    {
        // Each dialog sits in its own block, so it is destroyed before the next one reads the
        // setting.
        TfCriarBancoFbIb dialog;
        QCOMPARE(dialog.edSenha->text(), factory);
        QCOMPARE(dialog.edSenha->echoMode(), QLineEdit::Password);
    }
    // Returns whether the secret store accepted the new value.
    QVERIFY(setFirebirdAdministratorPassword(QStringLiteral("set by the user")));
    {
        TfCriarBancoFbIb dialog;
        QCOMPARE(dialog.edSenha->text(), QStringLiteral("set by the user"));
    }

    // A creation with another password makes it the setting.
    const QString file = newFile(QStringLiteral("setting.fdb"));
    const AuxiliaryConnection auxiliary;
    TipoConexao = QStringLiteral("Firebird 2.1");
    ConexaoAuxiliar->setProtocol(QStringLiteral("firebird-2.1"));
    TfCriarBancoFbIb dialog;
    dialog.edHost->setText(FirebirdTestServer::host());
    dialog.edPorta->setText(QString::number(FirebirdTestServer::port()));
    dialog.edSenha->setText(FirebirdTestServer::password());
    dialog.edNome->setText(file);
    // CheckBox2 is unchecked so the password is not kept with a saved connection, and the single
    // queued OK answers only the success box.
    dialog.CheckBox2->setChecked(false);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dialog.BitBtn1->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // A successful creation with another password replaced the stored setting.
    QCOMPARE(firebirdAdministratorPassword(), FirebirdTestServer::password());

    QFile settings(m_program.settingsFile());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    // The raw bytes of the settings file are searched for each of the three passwords in UTF-8.
    for (const QString &secret :
        { factory, QStringLiteral("set by the user"), FirebirdTestServer::password() })
        QVERIFY2(!stored.contains(secret.toUtf8()), qPrintable(secret));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCreateFirebirdDatabase)
#include "tst_create_firebird_database.moc"
