/*
 * Drives the main window's connect and disconnect through a saved connection, against a live
 * MySQL/MariaDB test server. initTestCase builds two databases and two accounts once for the whole
 * run. init and cleanup give each test function a fresh program fixture, and
 * startWithSavedConnection writes one saved row into the settings file before starting the window,
 * so every test begins from a one-row list. Dialogs go through DialogSeamTesting: answers are
 * queued before the action that shows them, and the shown list is read afterwards.
 * verifyDisconnectedWindow gathers the checks for the empty window, shared by the disconnect,
 * wrong-password, kept-work and failed-load cases.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/ObjectListPages.h"
#include "connections/ConnectionsPanel.h"
#include "connections/uConectar.h"
#include "scripts/uScriptsFormMain.h"
#include "core/EditorWindows.h"
#include "data/TAbaDados.h"
#include "support/FixtureStep.h"
#include "support/Components.h"
#include "support/ListContents.h"
#include "support/LateServer.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"
#include "support/UnsavedWorkWindow.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <chrono>

namespace {

// Built in initTestCase with one table, view, procedure, trigger and event, so each object list
// has one known name to look for after a connect.
const QString fixtureDatabase = QStringLiteral("vexa_connect_fixture");
// Views but no table: the data tab's box must start with the first view.
const QString viewsOnlyDatabase = QStringLiteral("vexa_connect_views_only");
// The type text a saved row carries; after a connect TipoConexao must equal it, while TipoBanco
// reads "mysql".
const QString mysqlLabel = QStringLiteral("MySQL 5.x / MariaDB 5.x");
// An account that may read the fixture database and nothing more: no server-wide privilege.
const QString plainUser = QStringLiteral("vexa_connect_plain");
// Put into the saved row's login and senha by connectLeavesServerSettingsAlone for the
// unprivileged case.
const QString plainPassword = QStringLiteral("plain-password");
// An account whose hour's allowance of statements can run out in the middle of a connect.
const QString rationedUser = QStringLiteral("vexa_rationed");
// Used both in the saved row and by the manager fields in failedLoadLeavesConnectButtonWorking, so
// both paths log in as the rationed account.
const QString rationedPassword = QStringLiteral("rationed-pw");

// Both parts are quoted as string literals, with the test server's host as the account's host
// part; create, grant, allowance and drop all call this, so they name the same account.
QString rationedAccount()
{
    return quoteLiteral(rationedUser) + u"@"_qs + quoteLiteral(TestServer::host());
}

} // namespace

// Connecting from a saved connection, the loading of the server's data into the main window,
// the way back to the empty window, and the failures on the way, with the program started
// as it starts for a user (own home folder, settings file holding the saved connection).
class TestConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void doubleClickConnectsAndDisconnectEmpties_data();
    void doubleClickConnectsAndDisconnectEmpties();
    void wrongPasswordLeavesWindowDisconnectedAndUsable_data();
    void wrongPasswordLeavesWindowDisconnectedAndUsable();
    void editorWindowKeepingWorkStopsDisconnect_data();
    void editorWindowKeepingWorkStopsDisconnect();
    void connectLeavesServerSettingsAlone_data();
    void connectLeavesServerSettingsAlone();
    void scriptWindowRepeatsTheStatusBar();
    void failedLoadLeavesConnectButtonWorking_data();
    void failedLoadLeavesConnectButtonWorking();
    void slowServerKeepsTheWindowPaintingAndTheConnectionToTheConnect_data();
    void slowServerKeepsTheWindowPaintingAndTheConnectionToTheConnect();

private:
    void startWithSavedConnection(const QString &password, const QString &database);
    void startWithSavedConnection(const ProgramFixture::SavedConnection &row);
    // Acts on the first saved row in the connections panel, the only one startWithSavedConnection
    // leaves there.
    void doubleClickSavedConnection() { ProgramFixture::doubleClickSavedConnection(*m_window); }
    // The connections panel, holding the saved-connection list, the databases list mBancos and the
    // server and start tabs checked below.
    ConnectionsPanel *panel() const { return m_window->pgBancosEsquemasConexoes; }
    // Looks up a child of the main window by object name, such as "StringGrid1" or "MenuItem203",
    // so m_window must already be started.
    template<typename T> T *find(const char *name) const
    {
        return component<T>(m_window.get(), QString::fromLatin1(name));
    }
    // Shared by every path that must end without a connection; callable only after
    // startWithSavedConnection.
    void verifyDisconnectedWindow();

    // Owns the home folder and settings file; set up in init and torn down in cleanup for each
    // test function.
    ProgramFixture m_program;
    // Null until startWithSavedConnection or startProgram creates the window; cleanup closes it
    // through closeProgram.
    std::unique_ptr<TfrmInicial> m_window;
};

void TestConnect::initTestCase()
{
    // Passwords come from the saved row here, never from a desktop secret store.
    ProgramFixture::withoutSecretStore();
    // The fixture objects are only built when a server answers; the per-test check for a missing
    // server sits in init.
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    const QString db = quoteIdentifier(fixtureDatabase);
    // Dropping first lets a database left by an earlier run give way, so CREATE does not fail on a
    // second run.
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + db);
    // The character set and collation are not checked as written; the connect test reads them back
    // from the server and compares the start page with those values.
    heldSession(*server).executeDirect(
        u"CREATE DATABASE "_qs + db + u" CHARACTER SET latin1 COLLATE latin1_swedish_ci"_qs);
    // The CREATE statements that follow name no database, so they land in the one selected here.
    heldSession(*server).executeDirect(u"USE "_qs + db);
    heldSession(*server).executeDirect(
        u"CREATE TABLE orders (id INT PRIMARY KEY, closed TINYINT NOT NULL DEFAULT 0, stamp DATETIME)"_qs);
    heldSession(*server).executeDirect(
        u"CREATE VIEW open_orders AS SELECT id FROM orders WHERE closed = 0"_qs);
    heldSession(*server).executeDirect(
        u"CREATE PROCEDURE close_order(IN order_id INT) UPDATE orders SET closed = 1 WHERE id = order_id"_qs);
    heldSession(*server).executeDirect(
        u"CREATE TRIGGER orders_stamp BEFORE INSERT ON orders FOR EACH ROW SET NEW.stamp = NOW()"_qs);
    // Created DISABLE, so the event does not run during the tests and the orders table keeps what
    // it was built with.
    heldSession(*server).executeDirect(
        u"CREATE EVENT orders_cleanup ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM orders WHERE closed = 1"_qs);

    // No USE here, so each view name is qualified with this database.
    const QString viewsOnly = quoteIdentifier(viewsOnlyDatabase);
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + viewsOnly);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + viewsOnly);
    heldSession(*server).executeDirect(
        u"CREATE VIEW "_qs + viewsOnly + u".first_view AS SELECT 1 AS one"_qs);
    heldSession(*server).executeDirect(
        u"CREATE VIEW "_qs + viewsOnly + u".second_view AS SELECT 2 AS two"_qs);

    const QString plain = quoteLiteral(plainUser) + u"@"_qs + quoteLiteral(TestServer::host());
    // The account is dropped and created again so a rerun starts from the same password and
    // grants.
    heldSession(*server).executeDirect(u"DROP USER IF EXISTS "_qs + plain);
    heldSession(*server).executeDirect(
        u"CREATE USER "_qs + plain + u" IDENTIFIED BY "_qs + quoteLiteral(plainPassword));
    // SELECT on the fixture database only: enough to connect and list its tables, with no global
    // privilege that would let a session change server-wide variables.
    heldSession(*server).executeDirect(u"GRANT SELECT ON "_qs + db + u".* TO "_qs + plain);
    // Every right, so only the allowance can stop it.
    heldSession(*server).executeDirect(u"DROP USER IF EXISTS "_qs + rationedAccount());
    heldSession(*server).executeDirect(u"CREATE USER "_qs + rationedAccount()
        + u" IDENTIFIED BY "_qs + quoteLiteral(rationedPassword));
    // The statements-per-hour limit is set later by failedLoadLeavesConnectButtonWorking, not
    // here.
    heldSession(*server).executeDirect(u"GRANT ALL PRIVILEGES ON *.* TO "_qs + rationedAccount());
}

void TestConnect::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    // Both fixture databases and both accounts go, leaving the server without anything this test
    // added.
    for (const QString &database : { fixtureDatabase, viewsOnlyDatabase })
        heldSession(*server).executeDirect(
            u"DROP DATABASE IF EXISTS "_qs + quoteIdentifier(database));
    heldSession(*server).executeDirect(u"DROP USER IF EXISTS "_qs + quoteLiteral(plainUser)
        + u"@"_qs + quoteLiteral(TestServer::host()));
    heldSession(*server).executeDirect(u"DROP USER IF EXISTS "_qs + rationedAccount());
}

void TestConnect::init()
{
    REQUIRE_TEST_SERVER();
    // A new home folder for each test function, so settings saved by one test never reach the
    // next.
    m_program.setUp();
}

void TestConnect::cleanup()
{
    // The window is closed before the fixture removes the folder it was started in.
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestConnect::startWithSavedConnection(const QString &password, const QString &database)
{
    // Fills a row for the test server with the given password and database; an empty password
    // makes the connect ask for one.
    startWithSavedConnection(ProgramFixture::testServerConnection(password, database));
}

void TestConnect::startWithSavedConnection(const ProgramFixture::SavedConnection &row)
{
    FIXTURE_STEP(m_program.prepareSettingsFile());
    m_program.saveConnection(row);
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
    // One row in the saved-connection dataset, so doubleClickSavedConnection can only pick this
    // connection.
    QCOMPARE(m_window->mConexoes->recordCount(), 1);
}

void TestConnect::verifyDisconnectedWindow()
{
    QVERIFY(!Conectado);
    // Conexao stays allocated after a disconnect; it is closed and emptied of protocol and host,
    // not freed.
    QVERIFY(Conexao && !Conexao->isConnected());
    QVERIFY(Conexao->protocol().isEmpty() && Conexao->hostName().isEmpty());
    // The script processor keeps pointing at the emptied Conexao, while the metadata query and the
    // data tab's dataset let go of it.
    QCOMPARE(ProcessadorScript->connection(), Conexao.get());
    QCOMPARE(qrMetadados->connection(), nullptr);
    QCOMPARE(m_window->AbaDados->tbDados->connection(), nullptr);

    ObjectListPages *lists = m_window->objectLists;
    // Each list must be inactive and have no fields, that is closed and not merely emptied of
    // rows; the object name in the message tells which one failed.
    for (const MemDataset *list : { lists->mTabelas.get(), lists->mVisoes.get(),
             lists->mRotinas.get(), lists->mGatilhos.get(), lists->mEventos.get(),
             lists->mUsuarios.get(), panel()->mBancos.get() }) {
        QVERIFY2(!list->isActive() && list->fieldCount() == 0, qPrintable(list->objectName()));
    }
    QVERIFY(m_window->lbUsuario->text().isEmpty() && !m_window->lbUsuario->isVisible());
    QVERIFY(m_window->lbServidor->text().isEmpty() && !m_window->lbServidor->isVisible());
    QVERIFY(m_window->lbStatusInicial->isVisible());
    QVERIFY(!m_window->ProgressCarga->isVisible() && !m_window->lbCarga->isVisible());
    // The second column of both start-page grids holds the database and server values after a
    // connect; here it must be blank again.
    QVERIFY(cellText(find<QTableWidget>("StringGrid1"), 0, 1).isEmpty());
    QVERIFY(cellText(find<QTableWidget>("StringGrid2"), 0, 1).isEmpty());
    QVERIFY(!find<QWidget>("PainelInfo")->isVisible());
    // The server tab is hidden and TabSheet7 is in front again, as before any connect.
    QVERIFY(!panel()->isTabVisible(panel()->indexOf(panel()->TabSheet3)));
    QCOMPARE(panel()->currentWidget(), panel()->TabSheet7);
    QVERIFY(!m_window->PageControl1->tabBar()->isVisible());
    QCOMPARE(m_window->PageControl1->currentIndex(), 0);
    // MenuItem203 is the disconnect item; without a connection there is nothing for it to
    // disconnect.
    QVERIFY(!find<QAction>("MenuItem203")->isEnabled());
    // The data tab's limit, page and row-count fields are back at their starting values; the
    // connect test sets 25 and 4 first so these checks show a reset.
    QCOMPARE(m_window->AbaDados->edLimiteReg->text(), QStringLiteral("100"));
    QCOMPARE(m_window->AbaDados->edPaginaGridDados->text(), QStringLiteral("1"));
    QCOMPARE(m_window->AbaDados->lbLinhasTotal->text(), QStringLiteral("000000"));
}

void TestConnect::doubleClickConnectsAndDisconnectEmpties_data()
{
    QTest::addColumn<bool>("passwordSaved");
    QTest::addColumn<QString>("savedDatabase");
    QTest::addColumn<QString>("database");

    QTest::newRow("saved password") << true << fixtureDatabase << fixtureDatabase;
    QTest::newRow("password typed at the prompt") << false << fixtureDatabase << fixtureDatabase;
    // A database of only blanks counts as none; the connection then reports information_schema as
    // its database.
    QTest::newRow("blank database")
        << true << QStringLiteral("  ") << QStringLiteral("information_schema");
    // No table to start the data tab's box with, so the box must open on the first view.
    QTest::newRow("views but no tables") << true << viewsOnlyDatabase << viewsOnlyDatabase;
}

void TestConnect::doubleClickConnectsAndDisconnectEmpties()
{
    QFETCH(bool, passwordSaved);
    QFETCH(QString, savedDatabase);
    QFETCH(QString, database);

    // With passwordSaved false the row is saved without a password, which makes the connect ask
    // for one at a prompt.
    startWithSavedConnection(passwordSaved ? TestServer::password() : QString(), savedDatabase);
    // The pressed picture panel of the data tab must be released by the disconnect.
    m_window->AbaDados->btCampoImagem->setChecked(true);
    if (!passwordSaved)
        DialogSeamTesting::queueText(TestServer::password());
    FIXTURE_STEP(doubleClickSavedConnection());

    const auto shown = DialogSeamTesting::shown();
    // A saved password shows no dialog at all; a missing one shows exactly the password prompt,
    // which must mask its text.
    QCOMPARE(shown.size(), passwordSaved ? 0 : 1);
    if (!passwordSaved) {
        QCOMPARE(shown[0].kind, DialogSeamTesting::Kind::InputPrompt);
        QVERIFY(shown[0].masked);
        QCOMPARE(shown[0].caption, textOf("Senha"));
        QCOMPARE(shown[0].text, textOf("digite_senha"));
    }
    QVERIFY(Conectado);
    QCOMPARE(TipoBanco, QStringLiteral("mysql"));
    QCOMPARE(TipoConexao, mysqlLabel);
    QVERIFY(Conexao->isConnected());
    QCOMPARE(Conexao->database(), database);
    // The session's idle timeout stays at 28800 seconds after the connect.
    QCOMPARE(heldSession(*Conexao)
                 .query(QStringLiteral("SELECT @@session.wait_timeout"))
                 .rows[0][0]
                 .toInt(),
        28800);
    QCOMPARE(qrMetadados->connection(), Conexao.get());
    QCOMPARE(qrAuxiliar->connection(), Conexao.get());
    QCOMPARE(ProcessadorScript->connection(), Conexao.get());
    QCOMPARE(m_window->AbaDados->tbDados->connection(), Conexao.get());

    // The server's data.
    QVERIFY(listHolds(panel()->mBancos.get(), fixtureDatabase));
    // Expected server version text: version comment, " - ", then version. The first query reads
    // both columns but uses only the comment.
    const QString version = heldSession(*Conexao)
                                .query(QStringLiteral("SELECT @@version_comment, @@version"))
                                .rows[0][0]
                                .toString()
        + u" - "_qs
        + heldSession(*Conexao).query(QStringLiteral("SELECT @@version")).rows[0][0].toString();
    QCOMPARE(VersaoDoServidor, version);
    ObjectListPages *lists = m_window->objectLists;
    // Every object list is open after a connect, even when, as with information_schema, the test
    // looks for none of its names.
    for (const MemDataset *list :
        { lists->mTabelas.get(), lists->mVisoes.get(), lists->mRotinas.get(),
            lists->mGatilhos.get(), lists->mEventos.get(), lists->mUsuarios.get() })
        QVERIFY2(list->isActive(), qPrintable(list->objectName()));
    if (database == fixtureDatabase) {
        QVERIFY(listHolds(lists->mTabelas.get(), QStringLiteral("orders")));
        QVERIFY(listHolds(lists->mVisoes.get(), QStringLiteral("open_orders")));
        QVERIFY(listHolds(lists->mRotinas.get(), QStringLiteral("close_order")));
        QVERIFY(listHolds(lists->mGatilhos.get(), QStringLiteral("orders_stamp")));
        QVERIFY(listHolds(lists->mEventos.get(), QStringLiteral("orders_cleanup")));
        QComboBox *tables = m_window->AbaDados->cbTabelas;
        // The data tab's box lists tables before views: orders, then open_orders, with
        // UltimoIndiceTabela on the first table at index 0.
        QCOMPARE(tables->count(), 2);
        QCOMPARE(tables->itemText(0), QStringLiteral("orders"));
        QCOMPARE(tables->itemText(1), QStringLiteral("open_orders"));
        QCOMPARE(m_window->AbaDados->UltimoIndiceTabela, 0);
    }
    if (database == viewsOnlyDatabase) {
        QComboBox *tables = m_window->AbaDados->cbTabelas;
        QStringList entries;
        for (int item = 0; item < tables->count(); ++item)
            entries << tables->itemText(item);
        // With only views, the box still lists them in order, but UltimoIndiceTabela is -1, since
        // no table exists.
        QCOMPARE(entries, QStringList({ u"first_view"_qs, u"second_view"_qs }));
        QCOMPARE(m_window->AbaDados->UltimoIndiceTabela, -1);
    }
    // The users list is read from the server and must include the account the test connected with.
    QVERIFY(listHolds(lists->mUsuarios.get(), TestServer::user()));

    // Start page information and status bar.
    auto *database1 = find<QTableWidget>("StringGrid1");
    auto *server2 = find<QTableWidget>("StringGrid2");
    QCOMPARE(cellText(database1, 0, 0), textOf("nome"));
    // Each value cell starts with "  :  " before the value.
    QCOMPARE(cellText(database1, 0, 1), u"  :  "_qs + database);
    // Column order used below: [0] and [1] are the database's character set and collation for
    // StringGrid1, [2] and [3] the connection's for StringGrid2; [2] also fills ConjCaracConexao.
    const auto charsets
        = heldSession(*Conexao)
              .query(QStringLiteral("SELECT @@character_set_database, @@collation_database, "
                                    "@@character_set_connection, "
                                    "@@collation_connection"))
              .rows[0];
    QCOMPARE(cellText(database1, 1, 1), u"  :  "_qs + charsets[0].toString());
    QCOMPARE(cellText(database1, 2, 1), u"  :  "_qs + charsets[1].toString());
    QCOMPARE(cellText(server2, 0, 1), u"  :  "_qs + VersaoDoServidor);
    QCOMPARE(cellText(server2, 1, 1), u"  :  "_qs + charsets[2].toString());
    QCOMPARE(cellText(server2, 2, 1), u"  :  "_qs + charsets[3].toString());
    QCOMPARE(ConjCaracConexao, charsets[2].toString());
    QVERIFY(find<QWidget>("PainelInfo")->isVisible());
    QCOMPARE(m_window->lbUsuario->text(), textOf("usuario") + u": "_qs + TestServer::user());
    QVERIFY(m_window->lbUsuario->isVisible());
    // Server label is host, "@", then the same version text kept in VersaoDoServidor.
    QCOMPARE(m_window->lbServidor->text(), TestServer::host() + u'@' + VersaoDoServidor);
    QVERIFY(!m_window->ImgServidor->pixmap().isNull());
    QCOMPARE(m_window->lbBanco->text(), database);
    QVERIFY(m_window->lbBanco->isVisible());
    QVERIFY(!m_window->ImgBanco->pixmap().isNull());
    // The separator between status parts only takes width once the connection's labels are shown.
    QVERIFY(m_window->findChild<QFrame *>(u"SepStatus1"_qs)->width() > 0);
    QVERIFY(!m_window->lbStatusInicial->isVisible());
    QVERIFY(!m_window->ProgressCarga->isVisible() && !m_window->lbCarga->isVisible());

    // Layout: the server tab in front, the object tabs showing (a current server has events).
    QCOMPARE(panel()->currentWidget(), panel()->TabSheet3);
    QVERIFY(m_window->PageControl1->tabBar()->isVisible());
    for (QWidget *page :
        { lists->AbaTabelas, lists->AbaVisoes, lists->AbaRotinas, lists->AbaGatilhos,
            lists->AbaEventos, lists->AbaUsuarios, static_cast<QWidget *>(m_window->AbaDados) })
        QVERIFY2(m_window->PageControl1->isTabVisible(m_window->PageControl1->indexOf(page)),
            qPrintable(page->objectName()));
    QVERIFY(find<QAction>("MenuItem203")->isEnabled());
    // The data grid's column-enter handler is hooked up by the connect.
    QVERIFY(m_window->AbaDados->GridDadosOnColEnter);

    // Values other than the defaults, so verifyDisconnectedWindow's checks for 100 and 1 prove the
    // disconnect reset them.
    m_window->AbaDados->edLimiteReg->setText(QStringLiteral("25"));
    m_window->AbaDados->edPaginaGridDados->setText(QStringLiteral("4"));
    find<QAction>("MenuItem203")->trigger();
    verifyDisconnectedWindow();
    QVERIFY(!m_window->AbaDados->btCampoImagem->isChecked());
    // The disconnect adds no dialog: the count stays at what the connect showed.
    QVERIFY(DialogSeamTesting::shown().size() == (passwordSaved ? 0 : 1));
}

void TestConnect::wrongPasswordLeavesWindowDisconnectedAndUsable_data()
{
    QTest::addColumn<bool>("userKeepsScript");

    QTest::newRow("script window kept") << true;
    QTest::newRow("script window let go") << false;
}

void TestConnect::wrongPasswordLeavesWindowDisconnectedAndUsable()
{
    QFETCH(bool, userKeepsScript);

    // The saved row holds a wrong password, so the server refuses the login.
    startWithSavedConnection(u"not the password"_qs, fixtureDatabase);
    // A window with unsaved work that answers a close request by keeping its work or letting go,
    // as the flag says; set as fScriptSQL, it is asked to close by the failed connect.
    auto *script = new UnsavedWorkWindow(userKeepsScript);
    fScriptSQL = script;
    script->show();

    // One Ok queued for the single error box the refused login shows.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    FIXTURE_STEP(doubleClickSavedConnection());

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, textOf("erro"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    // The connect box: "erro_conectar" leads, the server's message follows.
    const QString upToMessage = Dialogs::formatText(
        textOf("men_sistema"), Dialogs::errorArguments(u"@"_qs, textOf("erro_conectar")))
                                    .chopped(1);
    QVERIFY2(shown[0].text.startsWith(upToMessage), qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains(u"Access denied"_qs), qPrintable(shown[0].text));
    verifyDisconnectedWindow();
    // The script window was asked, not torn down.
    if (userKeepsScript) {
        // Asked exactly once, and kept open because it said so.
        QCOMPARE(script->closeRequests, 1);
        QVERIFY(fScriptSQL && fScriptSQL->isVisible());
    } else {
        // fScriptSQL is a guarded pointer, null only once the window is destroyed; QTRY_VERIFY
        // waits through the event loop for that.
        QTRY_VERIFY(fScriptSQL.isNull());
    }

    // Still usable: with the saved password put right, the same row connects.
    Connection settings;
    settings.setProtocol(QStringLiteral("sqlite-3"));
    settings.setDatabase(m_program.settingsFile());
    heldSession(settings).connect();
    heldSession(settings).executeDirect(
        QStringLiteral("update hosts set senha = %1")
            .arg(quoteLiteral(TestServer::password(), QStringLiteral("sqlite"))));
    // MenuItem205 is triggered between the change to the file and the retry, which only connects
    // if the program uses the new senha.
    find<QAction>("MenuItem205")->trigger();
    // Cleared so the empty check below covers only the retry.
    DialogSeamTesting::clearShown();
    FIXTURE_STEP(doubleClickSavedConnection());
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(Conectado);
    QVERIFY(listHolds(m_window->objectLists->mTabelas.get(), QStringLiteral("orders")));
}

void TestConnect::editorWindowKeepingWorkStopsDisconnect_data()
{
    QTest::addColumn<bool>("multiTable"); // else the script window
    QTest::addColumn<bool>("userKeepsWork");
    QTest::addColumn<bool>("byDoubleClick"); // else the disconnect menu item

    QTest::newRow("multi-table kept, reconnect") << true << true << true;
    QTest::newRow("script kept, disconnect") << false << true << false;
    QTest::newRow("script kept, reconnect") << false << true << true;
    QTest::newRow("multi-table let go, disconnect") << true << false << false;
    QTest::newRow("script let go, reconnect") << false << false << true;
}

void TestConnect::editorWindowKeepingWorkStopsDisconnect()
{
    QFETCH(bool, multiTable);
    QFETCH(bool, userKeepsWork);
    QFETCH(bool, byDoubleClick);

    startWithSavedConnection(TestServer::password(), fixtureDatabase);
    FIXTURE_STEP(doubleClickSavedConnection());
    QVERIFY(Conectado);
    // Kept to show later that a kept window leaves the very same connection object in place, not a
    // new one.
    const Connection *connected = Conexao.get();

    auto *window = new UnsavedWorkWindow(userKeepsWork);
    (multiTable ? fCriarMultiTabelas : fScriptSQL) = window;
    // Hidden first, so isVisible afterwards tells whether asking brought the window to the front.
    window->hide();
    if (byDoubleClick)
        FIXTURE_STEP(doubleClickSavedConnection());
    else
        find<QAction>("MenuItem203")->trigger();

    if (userKeepsWork) {
        // Nothing changed: the same connection stays open, the window in front with its work.
        QCOMPARE(window->closeRequests, 1);
        QVERIFY(Conectado);
        QCOMPARE(Conexao.get(), connected);
        QVERIFY(Conexao->isConnected());
        QVERIFY(m_window->objectLists->mTabelas->isActive());
        // The disconnect item asks the script window without bringing it to the front.
        QCOMPARE(window->isVisible(), multiTable || byDoubleClick);
    } else {
        // A window that lets go is destroyed; then the double-click reconnects while the menu item
        // ends disconnected.
        QTRY_VERIFY((multiTable ? fCriarMultiTabelas : fScriptSQL).isNull());
        if (byDoubleClick) {
            QVERIFY(Conectado);
            QVERIFY(Conexao->isConnected());
        } else {
            verifyDisconnectedWindow();
        }
    }
    // In no row does a message box appear: the window answers the question itself.
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

void TestConnect::connectLeavesServerSettingsAlone_data()
{
    QTest::addColumn<bool>("privileged");

    QTest::newRow("account allowed to change server settings") << true;
    QTest::newRow("account without that privilege") << false;
}

void TestConnect::connectLeavesServerSettingsAlone()
{
    QFETCH(bool, privileged);

    // Values of our own, unlike anything a connect could set, so a change shows whatever
    // earlier connects left behind; the server gets its own values back on every way out.
    const auto admin = TestServer::connect();
    const QString readGlobals
        = QStringLiteral("SELECT @@GLOBAL.max_allowed_packet, @@GLOBAL.wait_timeout");
    const auto original = heldSession(*admin).query(readGlobals).rows[0];
    const auto restore = qScopeGuard([&] {
        heldSession(*admin).executeDirect(
            QStringLiteral("SET GLOBAL max_allowed_packet=%1, wait_timeout=%2")
                .arg(original[0].toString(), original[1].toString()));
    });
    heldSession(*admin).executeDirect(
        QStringLiteral("SET GLOBAL max_allowed_packet=67108864, wait_timeout=3600"));
    // Read back after the SET, so the comparison below uses the server's own form of these values.
    const auto before = heldSession(*admin).query(readGlobals).rows[0];

    ProgramFixture::SavedConnection row
        = ProgramFixture::testServerConnection(TestServer::password(), fixtureDatabase);
    // The plain account holds no global privilege, so this row checks that a connect succeeds
    // without one.
    if (!privileged) {
        row.login = plainUser;
        row.senha = plainPassword;
    }
    startWithSavedConnection(row);
    // Connecting again while connected is where the family is already known: both must
    // leave the server alone.
    for (const char *step : { "connect", "connect again" }) {
        FIXTURE_STEP(doubleClickSavedConnection());
        const auto shown = DialogSeamTesting::shown();
        // On failure the message names the step and the first dialog's text.
        QVERIFY2(shown.isEmpty(), qPrintable(step + u": "_qs + shown.value(0).text));
        QVERIFY(Conectado);
        // The session runs as the account in the row: the test server's user or the plain one, at
        // the test server's host.
        QCOMPARE(heldSession(*Conexao)
                     .query(QStringLiteral("SELECT CURRENT_USER()"))
                     .rows[0][0]
                     .toString(),
            (privileged ? TestServer::user() : plainUser) + u"@"_qs + TestServer::host());
        QVERIFY(listHolds(m_window->objectLists->mTabelas.get(), QStringLiteral("orders")));
        // The session keeps its own eight hours of idle time.
        QCOMPARE(heldSession(*Conexao)
                     .query(QStringLiteral("SELECT @@SESSION.wait_timeout"))
                     .rows[0][0]
                     .toInt(),
            28800);
        // The global values still equal what was read after our SET, after the first connect and
        // again after the second.
        QCOMPARE(heldSession(*admin).query(readGlobals).rows[0], before);
    }
}

void TestConnect::scriptWindowRepeatsTheStatusBar()
{
    startWithSavedConnection(TestServer::password(), fixtureDatabase);
    FIXTURE_STEP(doubleClickSavedConnection());
    QVERIFY(Conectado);
    // btScript opens the script window and stores it in fScriptSQL; the cast fails if it is not a
    // TfScriptSQL.
    find<QToolButton>("btScript")->click();
    auto *script = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    QVERIFY(script);

    for (const char *name : { "ImgServidor", "ImgUsuario", "ImgBanco" }) {
        const auto *shown = find<QLabel>(name);
        const auto *repeated = component<QLabel>(script, QString::fromLatin1(name));
        // Equal cache keys mean the script window shows the same pixmap data as the main window,
        // not a redrawn copy.
        QCOMPARE(repeated->pixmap().cacheKey(), shown->pixmap().cacheKey());
        QCOMPARE(repeated->isHidden(), shown->isHidden());
    }
    for (const char *name : { "lbServidor", "lbUsuario", "lbBanco" }) {
        const auto *shown = find<QLabel>(name);
        const auto *repeated = component<QLabel>(script, QString::fromLatin1(name));
        QCOMPARE(repeated->text(), shown->text());
        QCOMPARE(repeated->isHidden(), shown->isHidden());
    }
    QVERIFY(!script->lbServidor->text().isEmpty() && !script->lbUsuario->isHidden());
    QCOMPARE(script->lbBanco->text(), fixtureDatabase);
    QVERIFY(!script->lbBanco->isHidden() && !script->ImgBanco->pixmap().isNull());
    const auto *separator = find<QFrame>("SepStatus1");
    QCOMPARE(script->SepStatus1->isHidden(), separator->isHidden());
    // The script window's separator is capped at the main separator's width but at least 2: a main
    // width of 0 gives 2, a width of 5 gives 5.
    QCOMPARE(script->SepStatus1->maximumWidth(), std::max(separator->width(), 2));
}

void TestConnect::failedLoadLeavesConnectButtonWorking_data()
{
    QTest::addColumn<bool>("fromManager"); // else from the saved connection

    QTest::newRow("saved connection") << false;
    QTest::newRow("connection manager") << true;
}

// The connect reached the server and started loading its lists when the account's allowance
// ran out: the window goes back to its state without a connection, and its manage/disconnect
// button works again (the load had disabled it).
void TestConnect::failedLoadLeavesConnectButtonWorking()
{
    QFETCH(bool, fromManager);

    const auto server = TestServer::connect();
    const QString allowance
        = u"GRANT USAGE ON *.* TO "_qs + rationedAccount() + u" WITH MAX_QUERIES_PER_HOUR "_qs;
    // Granting an allowance also starts the account's count afresh.
    heldSession(*server).executeDirect(allowance + u"100000"_qs);
    FIXTURE_STEP(m_program.prepareSettingsFile());
    m_program.saveConnection(
        { u"rationed"_qs, mysqlLabel, TestServer::host(), QString::number(TestServer::port()),
            rationedUser, rationedPassword, QString(), QString(), fixtureDatabase, QString() });
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));
    // The first statement of the load still runs; the next one is refused.
    connect(panel(), &ConnectionsPanel::connecting, this,
        [&] { heldSession(*server).executeDirect(allowance + u"1"_qs); });

    auto *button = find<QToolButton>("btConDesc");
    if (fromManager) {
        // Runs when the main window opens the manager modally: fills its fields with the rationed
        // account and clicks Connect inside the dialog.
        DialogSeamTesting::queueExec([](QDialog &dialog) {
            auto *manager = qobject_cast<TfConectar *>(&dialog);
            QVERIFY(manager);
            manager->edHost->setText(TestServer::host());
            manager->edPorta->setText(QString::number(TestServer::port()));
            manager->edLogin->setText(rationedUser);
            manager->edSenha->setText(rationedPassword);
            manager->cbBanco->setEditText(fixtureDatabase);
            manager->btConectar->click();
        });
        DialogSeamTesting::queueButton(QMessageBox::Ok); // the manager's "connected"
        DialogSeamTesting::queueButton(QMessageBox::Ok); // the failure
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        FIXTURE_STEP(doubleClickSavedConnection());
    }
    // The allowance is raised again straight after the connect, before any check can leave the
    // function, so later statements by this account are not refused.
    heldSession(*server).executeDirect(allowance + u"100000"_qs);

    const auto shown = DialogSeamTesting::shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().caption, textOf("erro"));
    // The error box carries the server's refusal, which names max_queries_per_hour.
    QVERIFY2(shown.last().text.contains(u"max_queries_per_hour"_qs), qPrintable(shown.last().text));
    verifyDisconnectedWindow();
    QVERIFY(button->isEnabled());
    // The button reads "gerenciar" again, as it does with no connection.
    QCOMPARE(button->text(), textOf("gerenciar"));

    // The button opens the manager again.
    DialogSeamTesting::clearShown();
    // The manager is answered Rejected at once: exactly one modal dialog opens and no connect
    // follows.
    DialogSeamTesting::queueExecResult(QDialog::Rejected);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(DialogSeamTesting::shown()[0].kind, DialogSeamTesting::Kind::ModalDialog);
    QVERIFY(!Conectado);
}

void TestConnect::slowServerKeepsTheWindowPaintingAndTheConnectionToTheConnect_data()
{
    QTest::addColumn<bool>("fromManager");
    QTest::newRow("saved connection") << false;
    QTest::newRow("connection manager") << true;
}

// The connect waits for the server's greeting on a worker: meanwhile the UI thread's timers
// fire, and one that tries a statement on the connection being opened is refused without
// anything sent. The connect then goes through as usual.
void TestConnect::slowServerKeepsTheWindowPaintingAndTheConnectionToTheConnect()
{
    QFETCH(bool, fromManager);
    // Holds the server's greeting for 400 ms before passing the connection on to the real server;
    // a port of 0 would mean it is not listening.
    const LateServer late(std::chrono::milliseconds(400), TestServer::host(), TestServer::port());
    QVERIFY(late.port() > 0);
    const QString port = QString::number(late.port());
    FIXTURE_STEP(m_program.prepareSettingsFile());
    m_program.saveConnection({ u"late"_qs, mysqlLabel, u"127.0.0.1"_qs, port, TestServer::user(),
        TestServer::password(), QString(), QString(), fixtureDatabase, QString() });
    FIXTURE_STEP(ProgramFixture::startProgram(m_window));

    int ticksWhileHeld = 0;
    bool inUseWhileHeld = true;
    bool ran = false;
    int refusals = 0;
    QTimer probe;
    // Ticks are only counted while the greeting is held back; before and after, the handler does
    // nothing.
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!late.holding())
            return;
        ++ticksWhileHeld;
        // Stays true only if Conexao reported itself in use at every counted tick.
        inUseWhileHeld = inUseWhileHeld && Conexao->inUse();
        try {
            // Each attempt must throw SqlError before the callback runs; ran would turn true if
            // any statement got through.
            waitForServer(*Conexao, [&](Session &) { ran = true; });
        } catch (const SqlError &) {
            ++refusals;
        }
    });
    // A 10 ms interval gives about 40 chances during a 400 ms hold, but only if the UI thread's
    // event loop keeps running while the connect waits.
    probe.start(10);
    if (fromManager) {
        DialogSeamTesting::queueExec([port](QDialog &dialog) {
            auto *manager = qobject_cast<TfConectar *>(&dialog);
            QVERIFY(manager);
            manager->edHost->setText(u"127.0.0.1"_qs);
            manager->edPorta->setText(port);
            manager->edLogin->setText(TestServer::user());
            manager->edSenha->setText(TestServer::password());
            manager->cbBanco->setEditText(fixtureDatabase);
            manager->btConectar->click();
        });
        DialogSeamTesting::queueButton(QMessageBox::Ok); // the manager's "connected"
        QTest::mouseClick(find<QToolButton>("btConDesc"), Qt::LeftButton);
    } else {
        FIXTURE_STEP(doubleClickSavedConnection());
    }
    probe.stop();

    // At least 3 ticks show the window kept processing events; the count is printed on failure.
    QVERIFY2(ticksWhileHeld >= 3, qPrintable(QString::number(ticksWhileHeld)));
    QVERIFY(inUseWhileHeld);
    QVERIFY(!ran);
    // Every tick during the hold was refused, none let through.
    QCOMPARE(refusals, ticksWhileHeld);
    QVERIFY(Conectado);
    // Once connected, the connection is no longer marked in use and its current database is the
    // saved one.
    QVERIFY(Conexao->isConnected() && !Conexao->inUse());
    QCOMPARE(heldSession(*Conexao).currentDatabase(), fixtureDatabase);
}

QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
