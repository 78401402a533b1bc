/*
 * Tests create and drop databases through the program's dialogs against a live test server and a
 * real settings file, plus two table tests of the statement builders that need neither. init sets
 * up the fixture and removes a leftover created database before each server test, start writes
 * saved connections into a prepared settings file before launching the main window, and cleanup
 * closes the window, tears the fixture down and restores the secret store. Dialog interaction is
 * scripted ahead through DialogSeamTesting: queueExec runs a lambda inside a dialog once it is
 * shown, queueButton and queueText answer the following boxes and prompts in the order they
 * appear, and shown() records every box for later checks. Fixture databases are created and
 * dropped with quoteIdentifier, so names holding backticks or blanks stay single identifiers.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "connections/ConnectionsPanel.h"
#include "connections/DatabaseStatements.h"
#include "connections/uConectar.h"
#include "connections/uCriarBancoMysql.h"
#include "connections/uExcluirBancos.h"
#include "data/TAbaDados.h"
#include "support/FixtureStep.h"
#include "support/Components.h"
#include "support/ListContents.h"
#include "support/ProgramFixture.h"
#include "support/SecretStoreSwitch.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QSet>
#include <QtTest>

namespace {

// Skip message for the tests that need the throwaway secret store when it is not available.
const char noSecretService[]
    = "no secret service here: run under scripts/with-secret-service (the test command does)";

const QString mysqlLabel = QStringLiteral("MySQL 5.x / MariaDB 5.x");
// The inner space checks that the name is quoted as one identifier wherever it is used.
const QString createdDatabase = QStringLiteral("vexa_created db");
// The backtick and semicolon would end the identifier and start a second statement if the name
// were not quoted; the fixtures "a" and "victim" are the databases such a split statement would
// touch, and they must survive the drop.
const QString hostileDatabase = QStringLiteral("a`;DROP DATABASE `victim");
const QStringList hostileFixtures
    = { QStringLiteral("a"), QStringLiteral("victim"), hostileDatabase };
const QStringList threeDatabases = { QStringLiteral("vexa_drop_one"),
    QStringLiteral("vexa_drop_two"), QStringLiteral("vexa_drop_three") };
const QString currentDatabase = QStringLiteral("vexa_drop_current");
const QString otherDatabase = QStringLiteral("vexa_drop_other");

using HostRow = ProgramFixture::SavedConnection;

// IF EXISTS lets this run both before creating a fixture and during cleanup, where the database
// may already be gone.
void dropDatabase(Connection &server, const QString &name)
{
    heldSession(server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + quoteIdentifier(name));
}

// Reads through a fresh server connection, not the program's session, so it reports what the
// server holds whatever state the window is in.
QStringList databasesOnServer()
{
    QStringList names;
    for (const Row &row : heldSession(*TestServer::connect()).query(u"SHOW DATABASES"_qs).rows)
        names << row.at(0).toString();
    return names;
}

} // namespace

// Creating a database from the main window (and registering it as a saved connection) and
// dropping databases from the server's database list, on the real server and settings file.
class TestCreateDropDatabases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void createStatement_data();
    void createStatement();
    void dropScript_data();
    void dropScript();
    void collationsFollowTheCharacterSet();

    void createAndRegister_data();
    void createAndRegister();
    void registrationKeepsTheSecretOfASavedName();
    void createFromConnectedWindowIsPrefilled();
    void createFromConnectionManager();
    void hostileNameDropsOnlyItself();
    void dropThreeAtOnce();
    void failedDropKeepsTheDialogOpen();
    void droppingTheShownDatabaseMovesToTheDefaultOne();
    void serverDatabasesAreNotOffered();

private:
    void start(const QList<HostRow> &saved = {});
    void connectTo(const QString &database);
    QList<HostRow> hostRows() const;
    // Off: no store answers for the rest of the test. On: whether the throwaway store is
    // here; the test function skips when it is not, since a skip only leaves the function
    // it is written in.
    bool useSecretStore(bool on);
    // Opens the drop dialog from the database panel, ticks `names` and presses drop with a Yes.
    void dropThroughDialog(const QStringList &names);
    ConnectionsPanel *panel() const { return m_window->pgBancosEsquemasConexoes; }

    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
    SecretStoreSwitch m_secrets;
};

void TestCreateDropDatabases::initTestCase()
{
    m_secrets.setUp();
}

// Removes every fixture database a test here may have created; with no server, none was created
// and nothing is done.
void TestCreateDropDatabases::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    for (const QString &name : hostileFixtures + threeDatabases
            + QStringList { createdDatabase, currentDatabase, otherDatabase })
        dropDatabase(*server, name);
}

void TestCreateDropDatabases::init()
{
    // The statement tables need neither the server nor the program.
    const QByteArray function = QTest::currentTestFunction();
    // The names must match the slot names exactly; every other test here requires the server and a
    // set-up program.
    if (function == "createStatement" || function == "dropScript")
        return;
    REQUIRE_TEST_SERVER();
    m_program.setUp();
    // A database left over by an earlier failed run would make the create tests fail, since they
    // expect the name to be free.
    dropDatabase(*TestServer::connect(), createdDatabase);
}

void TestCreateDropDatabases::cleanup()
{
    // The window is closed before the fixture whose settings file and home folder it uses is torn
    // down, and the secret store is then restored from any switch-off.
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
    m_secrets.restore();
}

bool TestCreateDropDatabases::useSecretStore(bool on)
{
    if (on)
        return m_secrets.available();
    // Switching off uses the fixture's home folder, so the fixture must already be set up, as init
    // does before each test.
    m_secrets.switchOff(m_program.homeFolder());
    return true;
}

void TestCreateDropDatabases::start(const QList<HostRow> &saved)
{
    // Saved rows are written after the settings file is prepared and before the program starts, so
    // the window reads them at start.
    FIXTURE_STEP(m_program.prepareSettingsFile());
    for (const HostRow &row : saved)
        m_program.saveConnection(row);
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
}

void TestCreateDropDatabases::connectTo(const QString &database)
{
    // Connects as a user would: a single saved row naming the database, opened by a double click,
    // then the program's global connection is checked to be up and on that database.
    start({ ProgramFixture::testServerConnection(TestServer::password(), database) });
    FIXTURE_STEP(ProgramFixture::doubleClickSavedConnection(*m_window));
    QVERIFY(Conectado);
    QCOMPARE(Conexao->database(), database);
}

QList<HostRow> TestCreateDropDatabases::hostRows() const
{
    // Ordering by rowid puts the earliest saved row first and a newly registered one last, which
    // registrationKeepsTheSecretOfASavedName relies on.
    return m_program.savedConnections(u"rowid"_qs);
}

void TestCreateDropDatabases::createStatement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<QString>("statement");

    // The "default" character set adds no clause, and an empty collation adds none either.
    QTest::newRow("default, no collation")
        << u"shop"_qs << u"default"_qs << QString() << u"CREATE DATABASE `shop`;"_qs;
    QTest::newRow("character set only")
        << u"shop"_qs << u"utf8"_qs << QString()
        << u"CREATE DATABASE `shop` DEFAULT CHARACTER SET = 'utf8';"_qs;
    QTest::newRow("both") << u"shop"_qs << u"latin1"_qs << u"latin1_german2_ci"_qs
                          << u"CREATE DATABASE `shop` DEFAULT CHARACTER SET = 'latin1' "
                             "DEFAULT COLLATE = 'latin1_german2_ci';"_qs;
    // A collation without a chosen character set still gives its own COLLATE clause.
    QTest::newRow("collation alone")
        << u"shop"_qs << u"default"_qs << u"utf8mb4_bin"_qs
        << u"CREATE DATABASE `shop` DEFAULT COLLATE = 'utf8mb4_bin';"_qs;
    // The name is one identifier whatever it holds, without the blanks around it.
    QTest::newRow("blanks trimmed, inner kept")
        << u"  my shop \t"_qs << u"default"_qs << QString() << u"CREATE DATABASE `my shop`;"_qs;
    // The backtick is doubled inside the quotes, so the whole text remains one name and the
    // statement a single CREATE DATABASE; only the trailing blank is trimmed.
    QTest::newRow("backtick and semicolon")
        << u"x`; DROP DATABASE victim; -- "_qs << u"default"_qs << QString()
        << u"CREATE DATABASE `x``; DROP DATABASE victim; --`;"_qs;
}

void TestCreateDropDatabases::createStatement()
{
    QFETCH(QString, name);
    QFETCH(QString, charset);
    QFETCH(QString, collation);
    QFETCH(QString, statement);
    // A default-constructed, unconnected Connection suffices, since the statement is built without
    // asking the server.
    const Connection unconnected;
    QCOMPARE(createDatabaseStatement(unconnected, name, charset, collation), statement);
}

void TestCreateDropDatabases::dropScript_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("script");

    // Names are dropped in the order given, not sorted, and each statement ends with CR LF.
    QTest::newRow("two in list order") << QStringList { u"b"_qs, u"a"_qs } << u"mysql"_qs
                                       << u"DROP DATABASE `b`;\r\nDROP DATABASE `a`;\r\n"_qs;
    QTest::newRow("a backtick in the name")
        << QStringList { hostileDatabase } << u"mysql"_qs
        << u"DROP DATABASE `a``;DROP DATABASE ``victim`;\r\n"_qs;
    // The PostgreSQL script starts with END TRANSACTION and quotes names in double quotes,
    // doubling an inner one: x"y becomes "x""y".
    QTest::newRow("postgresql") << QStringList { u"x\"y"_qs } << u"postgresql"_qs
                                << u"END TRANSACTION;\r\nDROP DATABASE \"x\"\"y\";\r\n"_qs;
}

void TestCreateDropDatabases::dropScript()
{
    QFETCH(QStringList, names);
    QFETCH(QString, family);
    QFETCH(QString, script);
    QCOMPARE(dropDatabasesScript(names, family), script);
}

void TestCreateDropDatabases::collationsFollowTheCharacterSet()
{
    start();
    TfCriarBancoMysql dialog;
    QCOMPARE(dialog.cbCharset->count(), 40);
    QCOMPARE(dialog.cbCharset->currentText(), u"default"_qs);
    QCOMPARE(dialog.cbCollation->count(), 0);
    int pairs = 0;
    for (const CharacterSetCollations &entry : characterSetTable())
        pairs += std::max<qsizetype>(1, collationsOf(QString::fromUtf16(entry.charset)).size());
    QCOMPARE(pairs, 196);

    dialog.cbCharset->setCurrentText(u"armscii8"_qs);
    QStringList offered;
    for (int item = 0; item < dialog.cbCollation->count(); ++item)
        offered << dialog.cbCollation->itemText(item);
    // The collation list begins with an empty entry, which is selected, so no COLLATE clause is
    // sent unless a collation is picked.
    QCOMPARE(offered, (QStringList { QString(), u"armscii8_bin"_qs, u"armscii8_general_ci"_qs }));
    QCOMPARE(dialog.cbCollation->currentText(), QString());
    dialog.cbCharset->setCurrentText(u"default"_qs);
    // Going back to "default" leaves only the empty entry.
    QCOMPARE(dialog.cbCollation->count(), 1);

    // Registering only: the password box follows the register box.
    dialog.CheckBox1->setChecked(false);
    QVERIFY(!dialog.CheckBox2->isChecked() && !dialog.CheckBox2->isEnabled());
    dialog.CheckBox1->setChecked(true);
    QVERIFY(dialog.CheckBox2->isEnabled());
}

void TestCreateDropDatabases::createAndRegister_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("collation");
    QTest::addColumn<bool>("keepPassword");
    QTest::addColumn<bool>("secretStore");

    QTest::newRow("charset and collation, secret store")
        << u"latin1"_qs << u"latin1_german2_ci"_qs << true << true;
    QTest::newRow("default charset, secret store") << u"default"_qs << QString() << true << true;
    QTest::newRow("default charset, no secret store")
        << u"default"_qs << QString() << true << false;
    QTest::newRow("password not kept") << u"utf8mb4"_qs << QString() << false << true;
}

// Created from the main window while disconnected, registered, and then connected through
// the registered row as a user would.
void TestCreateDropDatabases::createAndRegister()
{
    QFETCH(QString, charset);
    QFETCH(QString, collation);
    QFETCH(bool, keepPassword);
    QFETCH(bool, secretStore);

    if (!useSecretStore(secretStore))
        QSKIP(noSecretService);
    // The leading blanks check that both the created database and the saved row use the trimmed
    // name.
    const QString name = u"  "_qs + createdDatabase;
    // The saved name is database@host; the scope guard forgets any password stored under it
    // however the test ends.
    const QString savedName = createdDatabase + u'@' + TestServer::host();
    const auto forget = qScopeGuard([&] { forgetPassword(savedName, mysqlLabel); });
    start();
    QVERIFY(m_window->btNbanco->isEnabled());

    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = qobject_cast<TfCriarBancoMysql *>(&shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->edHost->text(), u"localhost"_qs);
        QCOMPARE(dialog->edLogin->text(), u"root"_qs);
        QCOMPARE(dialog->edPorta->text(), u"3306"_qs);
        QCOMPARE(dialog->cbCharset->currentText(), u"default"_qs);
        // A blank name is refused before anything is sent.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->edNome->setText(u"   "_qs);
        dialog->BitBtn1->click();
        QVERIFY(dialog->isVisible());

        dialog->edNome->setText(name);
        dialog->edHost->setText(TestServer::host());
        dialog->edPorta->setText(QString::number(TestServer::port()));
        dialog->edLogin->setText(TestServer::user());
        dialog->edSenha->setText(TestServer::password());
        dialog->cbCharset->setCurrentText(charset);
        dialog->cbCollation->setCurrentText(collation);
        dialog->CheckBox2->setChecked(keepPassword);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        // Without a secret store, keeping the password shows one more box saying it is kept for
        // this session only, which needs its own Ok.
        if (keepPassword && !secretStore)
            DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->BitBtn1->click();
    });
    QTest::mouseClick(m_window->btNbanco, Qt::LeftButton);
    // No answers left over shows that every expected box did appear.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto boxes = DialogSeamTesting::shown();
    // The dialog, then its two boxes, and the word that the password is kept for this
    // session only where no secret store took it.
    QCOMPARE(boxes.size(), keepPassword && !secretStore ? 4 : 3);
    // boxes[0] is the dialog itself; the next two are its confirmation boxes.
    QCOMPARE(boxes[1].text, textOf("dcmdb_c1"));
    QCOMPARE(boxes[2].text, textOf("dcmdb_c3"));
    if (boxes.size() == 4)
        QCOMPARE(boxes[3].text, textOf("dcmdb_senha_sessao"));

    // The database as named without its leading blanks, with its defaults.
    const auto schema
        = heldSession(*TestServer::connect())
              .query(u"SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM "
                     "information_schema.SCHEMATA WHERE SCHEMA_NAME = "_qs
                  + quoteLiteral(createdDatabase));
    QCOMPARE(schema.rows.size(), 1);
    // With the default character set or an empty collation the server chooses the value, so it is
    // not checked.
    if (charset != u"default")
        QCOMPARE(schema.rows[0][0].toString(), charset);
    if (!collation.isEmpty())
        QCOMPARE(schema.rows[0][1].toString(), collation);

    const QList<HostRow> rows = hostRows();
    QCOMPARE(rows.size(), 1);
    const HostRow &row = rows[0];
    QCOMPARE(row.nome, savedName);
    QCOMPARE(row.tipo, mysqlLabel);
    QCOMPARE(row.host, TestServer::host());
    QCOMPARE(row.porta, QString::number(TestServer::port()));
    QCOMPARE(row.login, TestServer::user());
    QCOMPARE(row.charset, charset);
    QCOMPARE(row.collation, collation);
    QCOMPARE(row.banco, createdDatabase);
    QCOMPARE(row.status, u"salvo"_qs);
    // The password is never written in clear: in the secret store, or for this session only.
    QCOMPARE(row.senha, QString());
    // When the password is not kept, the store must give an empty result for the saved name.
    if (secretStore)
        QCOMPARE(savedPassword(savedName, mysqlLabel),
            keepPassword ? TestServer::password() : QString());
    // The saved connections list shows it at once, and it connects.
    QCOMPARE(m_window->mConexoes->recordCount(), 1);
    // A row without a kept password asks for one on connecting, answered here through queueText.
    if (!keepPassword)
        DialogSeamTesting::queueText(TestServer::password());
    DialogSeamTesting::clearShown();
    FIXTURE_STEP(ProgramFixture::doubleClickSavedConnection(*m_window));
    QVERIFY(Conectado);
    QCOMPARE(heldSession(*Conexao).currentDatabase(), createdDatabase);
}

void TestCreateDropDatabases::registrationKeepsTheSecretOfASavedName()
{
    if (!useSecretStore(true))
        QSKIP(noSecretService);
    const QString savedName = createdDatabase + u'@' + TestServer::host();
    const auto forget = qScopeGuard([&] { forgetPassword(savedName, mysqlLabel); });
    // A password stored earlier under the same saved name must survive the registration of a
    // second row with that name.
    QVERIFY(storePassword(savedName, mysqlLabel, u"kept secret"_qs));
    start({ { savedName, mysqlLabel, TestServer::host(), QString::number(TestServer::port()),
        TestServer::user(), QString(), QString(), QString(), createdDatabase, u"salvo"_qs } });

    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = static_cast<TfCriarBancoMysql *>(&shown);
        dialog->edNome->setText(createdDatabase);
        dialog->edHost->setText(TestServer::host());
        dialog->edPorta->setText(QString::number(TestServer::port()));
        dialog->edLogin->setText(TestServer::user());
        dialog->edSenha->setText(TestServer::password());
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->BitBtn1->click();
    });
    m_window->MenuItem261->trigger();
    // The new row comes last by rowid and carries no password in clear.
    QCOMPARE(hostRows().size(), 2);
    QCOMPARE(savedPassword(savedName, mysqlLabel), u"kept secret"_qs);
    QVERIFY(hostRows()[1].senha.isEmpty());
}

void TestCreateDropDatabases::createFromConnectedWindowIsPrefilled()
{
    connectTo(TestServer::database());
    QVERIFY(!listHolds(panel()->mBancos.get(), createdDatabase));

    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = static_cast<TfCriarBancoMysql *>(&shown);
        QCOMPARE(dialog->edHost->text(), TestServer::host());
        QCOMPARE(dialog->edLogin->text(), TestServer::user());
        QCOMPARE(dialog->edSenha->text(), TestServer::password());
        QCOMPARE(dialog->edPorta->text(), QString::number(TestServer::port()));
        // The character set and collation are taken from the connection's current settings.
        QCOMPARE(dialog->cbCharset->currentText(), ConjCaracConexao);
        QCOMPARE(dialog->cbCollation->currentText(), ColacaoConexao);
        dialog->edNome->setText(createdDatabase);
        // With registering off no saved row is added, which the row count of 1 below checks.
        dialog->CheckBox1->setChecked(false);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->BitBtn1->click();
    });
    panel()->MenuItem222->trigger();
    QVERIFY(databasesOnServer().contains(createdDatabase));
    QVERIFY(listHolds(panel()->mBancos.get(), createdDatabase));
    QVERIFY(hostRows().size() == 1);
    // The program's own session was never touched.
    QCOMPARE(heldSession(*Conexao).currentDatabase(), TestServer::database());
}

// The manager's button opens the dialog with its own defaults; a registered database shows in
// the manager's list at once, whatever row was being entered there.
void TestCreateDropDatabases::createFromConnectionManager()
{
    // With the store off, registering keeps the password for this session only, so the lambda
    // queues a second Ok for that box.
    useSecretStore(false);
    start();
    TfConectar manager;
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    // The manager opens with a new row being inserted; after registering, the table must be back
    // to browsing with the single registered row.
    QCOMPARE(dm->tbHosts->state(), Dataset::State::Insert);
    DialogSeamTesting::queueExec([](QDialog &shown) {
        auto &dialog = static_cast<TfCriarBancoMysql &>(shown);
        QCOMPARE(dialog.edHost->text(), u"localhost"_qs);
        dialog.edNome->setText(createdDatabase);
        dialog.edHost->setText(TestServer::host());
        dialog.edPorta->setText(QString::number(TestServer::port()));
        dialog.edLogin->setText(TestServer::user());
        dialog.edSenha->setText(TestServer::password());
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        DialogSeamTesting::queueButton(QMessageBox::Ok); // kept for this session only
        dialog.BitBtn1->click();
    });
    manager.btCriarBanco->click();
    QVERIFY(databasesOnServer().contains(createdDatabase));
    QCOMPARE(dm->tbHosts->state(), Dataset::State::Browse);
    QCOMPARE(dm->tbHosts->recordCount(), 1);
    // The manager's fields show the registered row, including its session password.
    QCOMPARE(manager.edNome->text(), createdDatabase + u'@' + TestServer::host());
    QCOMPARE(manager.edSenha->text(), TestServer::password());
}

void TestCreateDropDatabases::dropThroughDialog(const QStringList &names)
{
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = qobject_cast<TfExcluirBancos *>(&shown);
        QVERIFY(dialog);
        // The dialog must be reachable through the global while shown, and the global must be
        // cleared once it closes, as checked after the click.
        QCOMPARE(fExcluirBancos.data(), dialog);
        for (const QString &name : names) {
            // An exact match counted once ticks each named database and no similar name.
            const auto found = dialog->CheckListBox1->findItems(name, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found[0]->setCheckState(Qt::Checked);
        }
        // Yes answers the drop question and Ok the result box that follows.
        DialogSeamTesting::queueButton(QMessageBox::Yes);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog->BitBtn1->click();
    });
    QTest::mouseClick(panel()->btExcluirBancos, Qt::LeftButton);
    QVERIFY(!fExcluirBancos);
    // The question names the ticked databases, one a line.
    const QString asked = textOf("ddbexc_5") + u"\r\n\r\n"_qs;
    bool named = false;
    for (const auto &box : DialogSeamTesting::shown()) {
        if (!box.text.startsWith(asked))
            continue;
        const QStringList lines = box.text.mid(asked.size()).split(u"\r\n"_qs);
        named = QSet<QString>(lines.begin(), lines.end())
            == QSet<QString>(names.begin(), names.end());
        // Nothing of them comes back: Enter keeps them.
        QCOMPARE(box.defaultButton, QMessageBox::No);
    }
    QVERIFY2(named, "the question does not name the ticked databases");
}

void TestCreateDropDatabases::hostileNameDropsOnlyItself()
{
    {
        const auto server = TestServer::connect();
        for (const QString &name : hostileFixtures) {
            dropDatabase(*server, name);
            heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + quoteIdentifier(name));
        }
    }
    connectTo(TestServer::database());
    dropThroughDialog({ hostileDatabase });
    // The last box shown must be the success text.
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("ddbexc_6"));
    const QStringList left = databasesOnServer();
    QVERIFY(!left.contains(hostileDatabase));
    QVERIFY(left.contains(u"a"_qs));
    QVERIFY(left.contains(u"victim"_qs));
    QVERIFY(!listHolds(panel()->mBancos.get(), hostileDatabase));
    QVERIFY(listHolds(panel()->mBancos.get(), u"victim"_qs));
}

void TestCreateDropDatabases::dropThreeAtOnce()
{
    {
        const auto server = TestServer::connect();
        for (const QString &name : threeDatabases) {
            dropDatabase(*server, name);
            heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + quoteIdentifier(name));
        }
    }
    connectTo(TestServer::database());
    QVERIFY(m_window->MenuItem86->isEnabled());
    QVERIFY(panel()->MenuItem229->isEnabled());

    // Nothing ticked: said so, nothing sent, the dialog stays.
    DialogSeamTesting::queueExec([](QDialog &shown) {
        // Ok answers the box about nothing being ticked; BitBtn2 then closes the dialog.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        static_cast<TfExcluirBancos *>(&shown)->BitBtn1->click();
        QVERIFY(shown.isVisible());
        static_cast<TfExcluirBancos *>(&shown)->BitBtn2->click();
    });
    m_window->MenuItem86->trigger();
    // shown() holds the drop dialog at index 0 and the box about nothing ticked at index 1.
    QCOMPARE(DialogSeamTesting::shown().at(1).text, textOf("ddbexc_4"));

    dropThroughDialog(threeDatabases);
    const QStringList left = databasesOnServer();
    for (const QString &name : threeDatabases) {
        QVERIFY(!left.contains(name));
        QVERIFY(!listHolds(panel()->mBancos.get(), name));
    }
    // After the drops the program's session must still have auto-commit on and still be on its own
    // database.
    QVERIFY(Conexao->autoCommit());
    QCOMPARE(heldSession(*Conexao).currentDatabase(), TestServer::database());
}

// The second of three drops fails: the first stays dropped, the dialog stays open with its
// ticks, and cancelling leaves the database list as it was read.
void TestCreateDropDatabases::failedDropKeepsTheDialogOpen()
{
    {
        const auto server = TestServer::connect();
        for (const QString &name : threeDatabases) {
            dropDatabase(*server, name);
            heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + quoteIdentifier(name));
        }
    }
    connectTo(TestServer::database());
    QStringList ticked; // in the list's order, which is the server's
    DialogSeamTesting::queueExec([&ticked](QDialog &shown) {
        auto &dialog = static_cast<TfExcluirBancos &>(shown);
        for (int row = 0; row < dialog.CheckListBox1->count(); ++row) {
            QListWidgetItem *item = dialog.CheckListBox1->item(row);
            if (threeDatabases.contains(item->text())) {
                item->setCheckState(Qt::Checked);
                ticked << item->text();
            }
        }
        QCOMPARE(ticked.size(), 3);
        // Dropping the second ticked database outside the dialog makes the dialog's own drop of it
        // fail on the server.
        dropDatabase(*TestServer::connect(), ticked[1]);
        DialogSeamTesting::queueButton(QMessageBox::Yes);
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        dialog.BitBtn1->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Critical);
        QVERIFY(DialogSeamTesting::shown().last().text.contains(textOf("ddbexc_7")));
        // droppedDatabases reports what was dropped before the failure, here only the first.
        QCOMPARE(dialog.droppedDatabases(), QStringList { ticked[0] });
        dialog.BitBtn2->click();
    });
    panel()->MenuItem229->trigger();
    QCOMPARE(ticked.size(), 3);
    const QStringList left = databasesOnServer();
    QVERIFY(!left.contains(ticked[0]));
    // The third database is never attempted once the second fails.
    QVERIFY(left.contains(ticked[2]));
    QVERIFY(Conexao->autoCommit());
    // Cancelling does not re-read the panel's list, so the dropped first database still shows.
    QVERIFY(listHolds(panel()->mBancos.get(), ticked[0]));
}

// The session must not stay on a database that is gone: the window moves to the
// connection's default database, and everything after works as before.
void TestCreateDropDatabases::droppingTheShownDatabaseMovesToTheDefaultOne()
{
    {
        const auto server = TestServer::connect();
        // Each database gets a notes table with two rows, so opening one later can be checked by
        // its record count.
        for (const QString &name : { currentDatabase, otherDatabase }) {
            dropDatabase(*server, name);
            heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + quoteIdentifier(name));
            heldSession(*server).executeDirect(
                u"CREATE TABLE %1.notes (id INT PRIMARY KEY)"_qs.arg(quoteIdentifier(name)));
            heldSession(*server).executeDirect(
                u"INSERT INTO %1.notes VALUES (1), (2)"_qs.arg(quoteIdentifier(name)));
        }
    }
    connectTo(currentDatabase);
    dropThroughDialog({ currentDatabase });

    // information_schema is the blank database of the MySQL family, as defaultDatabaseFor gives
    // for this label.
    QCOMPARE(Conexao->database(), u"information_schema"_qs);
    QCOMPARE(heldSession(*Conexao).currentDatabase(), u"information_schema"_qs);
    QVERIFY(!listHolds(m_window->objectLists->mTabelas.get(), u"notes"_qs));
    // A reconnect names the database the window shows, which is there.
    DialogSeamTesting::clearShown();
    // The reconnect must show no boxes, since the database it names exists.
    panel()->MenuItem211bClick();
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(Conexao->isConnected());

    // Another database's table opens.
    DataGrid *grid = panel()->GridBancos;
    const auto *list = panel()->mBancos.get();
    int row = -1;
    // Finds the other database's row by its value; the last match wins, and database names are
    // unique on a server.
    for (int record = 0; record < list->recordCount(); ++record) {
        if (list->valueAt(record, 0).toString() == otherDatabase)
            row = record;
    }
    QVERIFY(row >= 0);
    panel()->mBancos->moveTo(row);
    panel()->GridBancosDblClick();
    QCOMPARE(heldSession(*Conexao).currentDatabase(), otherDatabase);
    TAbaDados *tab = m_window->AbaDados;
    const int index = tab->cbTabelas->findText(u"notes"_qs, Qt::MatchExactly);
    QVERIFY(index >= 0);
    tab->cbTabelas->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the test emits it itself to open the table as a
    // user's pick would.
    emit tab->cbTabelas->activated(index);
    QVERIFY(tab->tbDados->isActive());
    QCOMPARE(tab->tbDados->recordCount(), 2);
    QVERIFY(grid->isVisible());
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

// The server's own databases are not in the drop list; the others are.
void TestCreateDropDatabases::serverDatabasesAreNotOffered()
{
    connectTo(TestServer::database());
    QStringList offered;
    DialogSeamTesting::queueExec([&](QDialog &shown) {
        auto *dialog = qobject_cast<TfExcluirBancos *>(&shown);
        QVERIFY(dialog);
        for (int row = 0; row < dialog->CheckListBox1->count(); ++row)
            offered << dialog->CheckListBox1->item(row)->text();
        dialog->reject();
    });
    QTest::mouseClick(panel()->btExcluirBancos, Qt::LeftButton);
    QVERIFY(offered.contains(TestServer::database()));
    // The QVERIFY2 message names the server database that was offered.
    for (const char *system : { "mysql", "sys", "information_schema", "performance_schema" })
        QVERIFY2(!offered.contains(QString::fromLatin1(system)), system);
}

QTEST_MAIN(TestCreateDropDatabases)
#include "tst_create_drop_databases.moc"
