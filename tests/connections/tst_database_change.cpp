/*
 * Drives the program, started as for a user and connected to the test server, through changing the
 * current database by double-clicking a row of the server's database list, through refreshing that
 * list and through reconnecting. After each action it checks the connection, the object lists, the
 * data tab, the dialogs shown and the window's labels. initTestCase creates three fixture
 * databases, each holding a table, view, procedure, function, trigger and event named after its
 * prefix; cleanupTestCase drops them, and cleanup drops the database a test creates. Each test
 * begins with startConnectedTo, and verifyListsDescribe and verifyFlagOn are the shared checks
 * that the window now describes one database. Dialog answers are queued through DialogSeamTesting
 * before the action that shows them, and killProgramSession makes the server end the program's
 * session and refuse a new one.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "catalogue/DefinitionPane.h"
#include "catalogue/ObjectListPages.h"
#include "connections/ConnectionsPanel.h"
#include "core/EditorWindows.h"
#include "core/TextUtils.h"
#include "data/TAbaDados.h"
#include "support/FixtureStep.h"
#include "support/GridPixels.h"
#include "support/ListContents.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"
#include "support/UnsavedWorkWindow.h"
#include "scripts/uScriptsFormMain.h"
#include "platform/editor/SqlHighlighter.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

const QString firstDatabase = QStringLiteral("vexa_change_first");
const QString secondDatabase = QStringLiteral("vexa_change_second");
// A backtick, a quote and a semicolon: any of them unquoted breaks the statement.
const QString oddDatabase = QStringLiteral("vexa`change'odd;name");
// Created and then dropped behind the program's back, so the database list still shows it when the
// change is tried.
const QString droppedDatabase = QStringLiteral("vexa_change_dropped");
// Created by a test after the program has loaded its list; cleanup drops it after every test.
const QString createdDatabase = QStringLiteral("vexa_change_created");

// Each fixture database holds one object of every kind, named after the database's prefix.
struct Fixture
{
    QString database;
    QString prefix;
    QString charset;
    QString collation;
};
// first and second differ in character set and collation, so the info grid's charset and collation
// rows visibly change when switching between them.
const Fixture fixtures[] = {
    { firstDatabase, QStringLiteral("first"), QStringLiteral("utf8mb4"),
        QStringLiteral("utf8mb4_unicode_ci") },
    { secondDatabase, QStringLiteral("second"), QStringLiteral("latin1"),
        QStringLiteral("latin1_swedish_ci") },
    { oddDatabase, QStringLiteral("odd"), QStringLiteral("utf8mb4"),
        QStringLiteral("utf8mb4_bin") },
};

// Linear search by exact database name. A name not in fixtures ends the whole run through qFatal
// instead of returning, so callers may pass only the three fixture databases.
const Fixture &fixtureOf(const QString &database)
{
    for (const Fixture &fixture : fixtures) {
        if (fixture.database == database)
            return fixture;
    }
    qFatal("no fixture %s", qPrintable(database));
}

// Compares column 0 of each record with the name exactly and returns the first matching index, or
// -1 when nothing matches or the list is empty; callers turn -1 into a failed check.
int rowOf(const Dataset *list, const QString &name)
{
    for (int row = 0; row < list->recordCount(); ++row) {
        if (list->valueAt(row, 0).toString() == name)
            return row;
    }
    return -1;
}

// quoteIdentifier lets the odd name be dropped too, and IF EXISTS keeps the statement from failing
// on a database that is already gone, which the cleanup steps rely on.
void dropDatabase(Connection &server, const QString &name)
{
    heldSession(server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + quoteIdentifier(name));
}

} // namespace

// Changing the current database from the server's database list and refreshing that list,
// with the program started as for a user and connected to the test server.
class TestDatabaseChange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void changeReloadsEveryListAndResetsDataTab_data();
    void changeReloadsEveryListAndResetsDataTab();
    void changeWithDefinitionPanesShown_data();
    void changeWithDefinitionPanesShown();
    void droppedDatabaseGivesErrorAndLeavesWindowUsable();
    void failingListLoaderRestoresProgressAndColumnHandler();
    void openEditorWindowsFollowTheChange_data();
    void openEditorWindowsFollowTheChange();
    void refreshShowsDatabaseCreatedMeanwhile_data();
    void refreshShowsDatabaseCreatedMeanwhile();
    void failingRefreshDisconnectsAndAsksEditorWindows_data();
    void failingRefreshDisconnectsAndAsksEditorWindows();
    void reconnectOpensANewSessionOnTheShownDatabase_data();
    void reconnectOpensANewSessionOnTheShownDatabase();
    void refusedReconnectOverALostSessionKeepsTheConnection();

private:
    void startConnectedTo(const QString &database);
    void doubleClickDatabase(const QString &name);
    void verifyListsDescribe(const QString &database);
    void verifyFlagOn(const QString &database);
    void killProgramSession();
    // The connections panel, holding the database grid GridBancos and its dataset mBancos.
    ConnectionsPanel *panel() const { return m_window->pgBancosEsquemasConexoes; }

    ProgramFixture m_program;
    // The started program's main window; cleanup closes it through ProgramFixture::closeProgram
    // before the fixture is torn down.
    std::unique_ptr<TfrmInicial> m_window;
};

void TestDatabaseChange::initTestCase()
{
    // Called before the server check, so it takes effect even when no server is available.
    ProgramFixture::withoutSecretStore();
    // With no test server nothing is created; init checks for the server again before each test.
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    for (const Fixture &fixture : fixtures) {
        const QString db = quoteIdentifier(fixture.database);
        // Dropping first means databases left by an earlier run do not make CREATE DATABASE fail.
        dropDatabase(*server, fixture.database);
        heldSession(*server).executeDirect(u"CREATE DATABASE %1 CHARACTER SET %2 COLLATE %3"_qs.arg(
            db, fixture.charset, fixture.collation));
        // The object names below are unqualified, so USE makes them land in this database.
        heldSession(*server).executeDirect(u"USE "_qs + db);
        const QString p = fixture.prefix;
        // The view, procedure, trigger and event all refer to this table, so it is created before
        // them.
        heldSession(*server).executeDirect(
            u"CREATE TABLE %1_table (id INT PRIMARY KEY, done TINYINT NOT NULL DEFAULT 0)"_qs.arg(
                p));
        heldSession(*server).executeDirect(
            u"CREATE VIEW %1_view AS SELECT id FROM %1_table WHERE done = 0"_qs.arg(p));
        heldSession(*server).executeDirect(
            u"CREATE PROCEDURE %1_routine() UPDATE %1_table SET done = 1"_qs.arg(p));
        heldSession(*server).executeDirect(
            u"CREATE FUNCTION %1_function() RETURNS INT DETERMINISTIC RETURN 1"_qs.arg(p));
        heldSession(*server).executeDirect(
            u"CREATE TRIGGER %1_trigger BEFORE INSERT ON %1_table FOR EACH ROW SET NEW.done = 0"_qs
                .arg(p));
        // DISABLE keeps the daily DELETE from running while the tests use the table.
        heldSession(*server).executeDirect(
            u"CREATE EVENT %1_event ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM %1_table"_qs.arg(
                p));
    }
}

void TestDatabaseChange::cleanupTestCase()
{
    if (!TestServer::available())
        return;
    const auto server = TestServer::connect();
    for (const Fixture &fixture : fixtures)
        dropDatabase(*server, fixture.database);
    // These two are dropped as well in case a test stopped before its own cleanup of them.
    dropDatabase(*server, droppedDatabase);
    dropDatabase(*server, createdDatabase);
}

void TestDatabaseChange::init()
{
    REQUIRE_TEST_SERVER();
    m_program.setUp();
}

void TestDatabaseChange::cleanup()
{
    // The window closes before tearDown; then createdDatabase is dropped so the next test starts
    // without it.
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
    if (TestServer::available())
        dropDatabase(*TestServer::connect(), createdDatabase);
}

void TestDatabaseChange::startConnectedTo(const QString &database)
{
    // Besides starting the program, the checks below require it to report itself connected, its
    // connection open on the requested database, and no dialog shown on the way.
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, database));
    QVERIFY(Conectado);
    QVERIFY(Conexao->isConnected());
    QCOMPARE(Conexao->database(), database);
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

void TestDatabaseChange::doubleClickDatabase(const QString &name)
{
    DataGrid *grid = panel()->GridBancos;
    QVERIFY(grid->isVisible());
    // The row is looked up in the grid's dataset by the name in column 0.
    const int row = rowOf(grid->dataset(), name);
    QVERIFY2(row >= 0, qPrintable(name));
    const QModelIndex index = grid->model()->index(row, 0);
    // Scrolling first makes visualRect return a rectangle that lies in the viewport.
    grid->scrollTo(index);
    // The name column is very wide: aim at its beginning, which is on screen.
    const QRect rect = grid->visualRect(index);
    // 30 pixels in from the cell's left edge at mid-height: a point on the cell whatever the
    // column's width.
    const QPoint at(rect.left() + 30, rect.center().y());
    // A plain click comes before the double click, as a user's would.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void TestDatabaseChange::verifyListsDescribe(const QString &database)
{
    // For secondDatabase the prefix is "second": every list must hold second_table, second_view
    // and so on, and none may hold first_table or odd_table.
    const QString p = fixtureOf(database).prefix;
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY(listHolds(lists->mTabelas.get(), p + u"_table"_qs));
    QVERIFY(listHolds(lists->mVisoes.get(), p + u"_view"_qs));
    QVERIFY(listHolds(lists->mRotinas.get(), p + u"_routine"_qs));
    QVERIFY(listHolds(lists->mGatilhos.get(), p + u"_trigger"_qs));
    QVERIFY(listHolds(lists->mEventos.get(), p + u"_event"_qs));
    // The user list does not depend on the database, so it only has to be open and not empty.
    QVERIFY(lists->mUsuarios->isActive() && !lists->mUsuarios->isEmpty());
    for (const Fixture &other : fixtures) {
        if (other.database == database)
            continue;
        QVERIFY(!listHolds(lists->mTabelas.get(), other.prefix + u"_table"_qs));
        QVERIFY(!listHolds(lists->mVisoes.get(), other.prefix + u"_view"_qs));
        QVERIFY(!listHolds(lists->mRotinas.get(), other.prefix + u"_routine"_qs));
        QVERIFY(!listHolds(lists->mGatilhos.get(), other.prefix + u"_trigger"_qs));
        QVERIFY(!listHolds(lists->mEventos.get(), other.prefix + u"_event"_qs));
    }
    // The global name lists must follow the change as well as the list pages.
    QVERIFY(commaTextList(ListaTabelas).contains(p + u"_table"_qs));
    QVERIFY(commaTextList(ListaVisoes).contains(p + u"_view"_qs));

    TAbaDados *tab = m_window->AbaDados;
    QStringList boxItems;
    for (int item = 0; item < tab->cbTabelas->count(); ++item)
        boxItems << tab->cbTabelas->itemText(item);
    // Exactly these two items, table first and then view; an item left from the previous database
    // makes the comparison fail.
    QCOMPARE(boxItems, QStringList({ p + u"_table"_qs, p + u"_view"_qs }));
    // The data tab's remembered table index must be back at 0.
    QCOMPARE(tab->UltimoIndiceTabela, 0);
}

void TestDatabaseChange::verifyFlagOn(const QString &database)
{
    // Exactly one row of mBancos must carry MARCADO 1, the database's own; RegistroBancoAtual
    // counts rows from 1.
    const MemDataset *banks = panel()->mBancos.get();
    const int flagColumn = banks->fieldIndex(u"MARCADO");
    QVERIFY(flagColumn >= 0);
    const int row = rowOf(banks, database);
    QVERIFY(row >= 0);
    for (int other = 0; other < banks->recordCount(); ++other)
        QCOMPARE(banks->valueAt(other, flagColumn).toInt(), other == row ? 1 : 0);
    // With the database at row 2, MARCADO must read 0, 0, 1, 0, … and RegistroBancoAtual must be
    // 3.
    QCOMPARE(RegistroBancoAtual, row + 1);
}

// The server ends the program's session, and the next statement cannot renew it either: the
// session's password no longer works (TestServer::password() puts it back).
void TestDatabaseChange::killProgramSession()
{
    // The session id is read through the program's own connection.
    const QString session = heldSession(*Conexao)
                                .query(QStringLiteral("SELECT CONNECTION_ID()"))
                                .rows[0][0]
                                .toString();
    // The KILL goes over a separate server connection, since the session being ended is the
    // program's own.
    heldSession(*TestServer::connect()).executeDirect(u"KILL "_qs + session);
    Conexao->setPassword(QStringLiteral("not the password"));
}

void TestDatabaseChange::changeReloadsEveryListAndResetsDataTab_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("another database") << secondDatabase;
    QTest::newRow("name with backtick, quote and semicolon") << oddDatabase;
    // Choosing the database that is already current must still reload everything and clear the
    // leftovers.
    QTest::newRow("the current database again") << firstDatabase;
}

void TestDatabaseChange::changeReloadsEveryListAndResetsDataTab()
{
    QFETCH(QString, target);
    startConnectedTo(firstDatabase);
    verifyListsDescribe(firstDatabase);
    verifyFlagOn(firstDatabase);

    // Leftovers the change must clear: the data tab's filter and counter, the lists' filters.
    TAbaDados *tab = m_window->AbaDados;
    tab->edFiltrar->setText(QStringLiteral("id > 1"));
    tab->lbLinhasTotal->setText(QStringLiteral("000042"));
    m_window->objectLists->edFiltrar5->setText(QStringLiteral("first"));
    m_window->objectLists->edFiltrar3->setText(QStringLiteral("first"));

    // The change is driven through the grid as a user would do it, so the panel's real
    // double-click handling runs.
    doubleClickDatabase(target);

    QVERIFY2(
        DialogSeamTesting::shown().isEmpty(), qPrintable(DialogSeamTesting::shown().value(0).text));
    QVERIFY(Conexao->isConnected());
    QCOMPARE(Conexao->database(), target);
    // Asks the server itself which database the session uses, not only the connection object.
    QCOMPARE(heldSession(*Conexao).query(QStringLiteral("SELECT DATABASE()")).rows[0][0].toString(),
        target);
    QCOMPARE(heldSession(*Conexao)
                 .query(QStringLiteral("SELECT @@session.wait_timeout"))
                 .rows[0][0]
                 .toInt(),
        28800);
    verifyListsDescribe(target);
    verifyFlagOn(target);
    // The chosen database's row is drawn in the selection colour, focused or not.
    DataGrid *banks = panel()->GridBancos;
    // The chosen row must also be the grid's selected row, not merely carry the MARCADO flag.
    const QModelIndex chosen = banks->model()->index(rowOf(banks->dataset(), target), 0);
    QVERIFY(banks->selectionModel()->isRowSelected(chosen.row()));
    const QRect cell = banks->visualRect(chosen);
    // Focus leaves the grid before the pixels are counted, so the highlight must hold without
    // focus.
    m_window->AbaDados->setFocus();
    // More than half of the cell's pixels must have the active Highlight colour: for a cell of 200
    // by 20 pixels, over 2000 of them.
    QVERIFY2(pixelsOfCellIn(
                 *banks, chosen, banks->palette().color(QPalette::Active, QPalette::Highlight))
            > cell.width() * cell.height() / 2,
        qPrintable(target));

    const Fixture &fixture = fixtureOf(target);
    // Row 0 of StringGrid1 holds the name label and the name, rows 1 and 2 the charset and
    // collation, each value after "  :  "; for secondDatabase row 1 reads "  :  latin1".
    auto *info = m_window->findChild<QTableWidget *>(QStringLiteral("StringGrid1"));
    QCOMPARE(cellText(info, 0, 0), textOf("nome"));
    QCOMPARE(cellText(info, 0, 1), u"  :  "_qs + target);
    QCOMPARE(cellText(info, 1, 1), u"  :  "_qs + fixture.charset);
    QCOMPARE(cellText(info, 2, 1), u"  :  "_qs + fixture.collation);

    // The data tab's dataset is closed and its filter, the filter box and the row counter are
    // reset.
    QVERIFY(!tab->tbDados->isActive());
    QVERIFY(tab->edFiltrar->text().isEmpty());
    QVERIFY(tab->tbDados->filter().isEmpty());
    QCOMPARE(tab->LabelLT->text(), textOf("total_de_reg"));
    QCOMPARE(tab->lbLinhasTotal->text(), QStringLiteral("000000"));
    // The column-enter handler must be connected again after the change.
    QVERIFY(bool(tab->GridDadosOnColEnter));
    QVERIFY(m_window->objectLists->edFiltrar5->text().isEmpty());
    QVERIFY(m_window->objectLists->edFiltrar3->text().isEmpty());

    // The load progress bar and its label are hidden once the change ends.
    QVERIFY(!m_window->ProgressCarga->isVisible() && !m_window->lbCarga->isVisible());
    // The server label reads host@version.
    QCOMPARE(m_window->lbServidor->text(), Conexao->hostName() + u'@' + VersaoDoServidor);
    QVERIFY(!m_window->ImgServidor->pixmap().isNull());
    QCOMPARE(m_window->lbBanco->text(), target);
    QVERIFY(m_window->lbBanco->isVisible());
}

void TestDatabaseChange::changeWithDefinitionPanesShown_data()
{
    QTest::addColumn<QStringList>("toggles");

    const QStringList each = { "btVerOcultPropVisoes", "btVerOcultRotinaDDL",
        "btVerOcultGatilhoDDL", "btVerOcultEventoDDL" };
    // Each pane's toggle gets a row of its own.
    for (const QString &toggle : each)
        QTest::newRow(qPrintable(toggle)) << QStringList { toggle };
    // btVerOcultProp is tested only in the row that shows every pane.
    QTest::newRow("every pane") << each + QStringList { "btVerOcultProp" };
}

// The panes read the definition of their list's current row while the lists reload; the
// lists must still load whole and each pane show the new database's object.
void TestDatabaseChange::changeWithDefinitionPanesShown()
{
    QFETCH(QStringList, toggles);
    startConnectedTo(firstDatabase);
    ObjectListPages *lists = m_window->objectLists;
    // Every toggle in the row must end checked, or its pane would not be on during the change.
    for (const QString &toggle : toggles) {
        auto *button = m_window->findChild<QToolButton *>(toggle);
        QVERIFY2(button, qPrintable(toggle));
        button->click();
        QVERIFY2(button->isChecked(), qPrintable(toggle));
    }

    doubleClickDatabase(secondDatabase);

    QVERIFY2(
        DialogSeamTesting::shown().isEmpty(), qPrintable(DialogSeamTesting::shown().value(0).text));
    QCOMPARE(Conexao->database(), secondDatabase);
    verifyListsDescribe(secondDatabase);
    // Functions and procedures share mRotinas; ListaProcedimentos and ListaFuncoes must each hold
    // only their kind.
    QVERIFY(listHolds(lists->mRotinas.get(), u"second_function"_qs));
    QCOMPARE(splitNameList(ListaProcedimentos), QStringList { u"second_routine"_qs });
    QCOMPARE(splitNameList(ListaFuncoes), QStringList { u"second_function"_qs });
    QCOMPARE(splitNameList(ListaGatilhos), QStringList { u"second_trigger"_qs });
    QCOMPARE(splitNameList(ListaEventos), QStringList { u"second_event"_qs });

    // Skips panes whose toggle the row did not turn on. Otherwise it makes the object the list's
    // current row (tables and views are searched by nome_tabela, the others by nome) and requires
    // the pane's text to hold the object's name and the expected keyword.
    const auto paneShows = [&](const char *toggle, const QString &paneName, MemDataset *list,
                               const QString &object, const QString &created) {
        if (!toggles.contains(QLatin1StringView(toggle)))
            return;
        auto *pane = m_window->findChild<DefinitionPane *>(paneName);
        QVERIFY2(pane, qPrintable(paneName));
        const bool tablesOrViews = list == lists->mTabelas.get() || list == lists->mVisoes.get();
        QVERIFY(list->locate(tablesOrViews ? u"nome_tabela" : u"nome", object));
        QVERIFY2(pane->text().contains(created) && pane->text().contains(object),
            qPrintable(pane->text()));
    };
    paneShows(
        "btVerOcultProp", u"TabSheet8"_qs, lists->mTabelas.get(), u"second_table"_qs, u"CREATE"_qs);
    paneShows("btVerOcultPropVisoes", u"TabSheet2"_qs, lists->mVisoes.get(), u"second_view"_qs,
        u"CREATE"_qs);
    // Panel19 serves both kinds of routine: after locating the function it must show FUNCTION,
    // after the procedure PROCEDURE, so the pane follows the current row.
    paneShows("btVerOcultRotinaDDL", u"Panel19"_qs, lists->mRotinas.get(), u"second_function"_qs,
        u"FUNCTION"_qs);
    paneShows("btVerOcultRotinaDDL", u"Panel19"_qs, lists->mRotinas.get(), u"second_routine"_qs,
        u"PROCEDURE"_qs);
    paneShows("btVerOcultGatilhoDDL", u"Panel22"_qs, lists->mGatilhos.get(), u"second_trigger"_qs,
        u"CREATE"_qs);
    paneShows("btVerOcultEventoDDL", u"Panel26"_qs, lists->mEventos.get(), u"second_event"_qs,
        u"CREATE"_qs);
}

void TestDatabaseChange::droppedDatabaseGivesErrorAndLeavesWindowUsable()
{
    {
        // The block lets this server connection go before the program starts.
        const auto server = TestServer::connect();
        dropDatabase(*server, droppedDatabase);
        heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + droppedDatabase);
    }
    startConnectedTo(firstDatabase);
    // When the program starts, its list still holds the database about to be dropped.
    QVERIFY(rowOf(panel()->mBancos.get(), droppedDatabase) >= 0);
    dropDatabase(*TestServer::connect(), droppedDatabase);

    // An Ok answer is queued for the error box the change is expected to show.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    doubleClickDatabase(droppedDatabase);

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, textOf("erro"));
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY2(shown[0].text.contains(droppedDatabase), qPrintable(shown[0].text));
    // The text must equal the nao_possivel_conectar message formatted with the error taken from
    // the text's last line, the part after the last "\r\n".
    QCOMPARE(shown[0].text,
        Dialogs::formatText(textOf("nao_possivel_conectar"),
            Dialogs::errorArguments(shown[0].text.section(u"\r\n"_qs, -1))));

    // Connected in name, closed in fact, on the previous database; nothing else moved.
    QVERIFY(Conectado);
    QVERIFY(!Conexao->isConnected());
    QCOMPARE(Conexao->database(), firstDatabase);
    verifyFlagOn(firstDatabase);
    verifyListsDescribe(firstDatabase);
    QVERIFY(bool(m_window->AbaDados->GridDadosOnColEnter));
    QVERIFY(!m_window->ProgressCarga->isVisible() && !m_window->lbCarga->isVisible());
    QCOMPARE(m_window->lbServidor->text(), Conexao->hostName() + u'@' + VersaoDoServidor);
    QCOMPARE(m_window->lbBanco->text(), firstDatabase);

    // With the shown dialogs cleared, a change to a live database must then work, so the failed
    // change left the window usable.
    DialogSeamTesting::clearShown();
    doubleClickDatabase(secondDatabase);
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(Conexao->isConnected());
    verifyListsDescribe(secondDatabase);
    verifyFlagOn(secondDatabase);
}

void TestDatabaseChange::failingListLoaderRestoresProgressAndColumnHandler()
{
    startConnectedTo(firstDatabase);
    const int second = rowOf(panel()->mBancos.get(), secondDatabase);
    QVERIFY(second >= 0);
    // Makes the second database the current record, which GridBancosDblClick acts on.
    panel()->mBancos->moveTo(second);

    // The session goes away once the connection is open again and the lists start loading.
    const auto killer
        = connect(m_window->ProgressCarga, &QProgressBar::valueChanged, this, [this](int value) {
              if (value == 30)
                  killProgramSession();
          });
    // The handler is called directly so the SqlError it lets through can be caught here.
    QVERIFY_THROWS_EXCEPTION(SqlError, panel()->GridBancosDblClick());
    disconnect(killer);

    // Even after the throw, the progress bar and its label are hidden, the label text is empty and
    // the column handler is back.
    QVERIFY(!m_window->ProgressCarga->isVisible());
    QVERIFY(!m_window->lbCarga->isVisible() && m_window->lbCarga->text().isEmpty());
    QVERIFY(bool(m_window->AbaDados->GridDadosOnColEnter));
}

void TestDatabaseChange::openEditorWindowsFollowTheChange_data()
{
    QTest::addColumn<bool>("windowFails");
    QTest::newRow("the script window follows") << false;
    QTest::newRow("a window fails to follow") << true;
}

void TestDatabaseChange::openEditorWindowsFollowTheChange()
{
    QFETCH(bool, windowFails);
    startConnectedTo(firstDatabase);
    QTest::mouseClick(m_window->btScript, Qt::LeftButton);
    // Clicking btScript must leave fScriptSQL pointing at a TfScriptSQL.
    QVERIFY(qobject_cast<TfScriptSQL *>(fScriptSQL.data()));
    // The highlighter's table names show what the editors know about the database.
    const SqlHighlighter &highlighter = *dm->SynSQLSyn1;
    QVERIFY(highlighter.tableNames().contains(u"first_table"_qs));
    if (windowFails) {
        // A refreshEditorWindows that throws makes the editor windows fail to follow the change.
        panel()->window.refreshEditorWindows
            = [] { throw SqlError(QStringLiteral("SQL Error: cannot follow")); };
    }

    doubleClickDatabase(secondDatabase);

    // The script window's editors know the new database's tables; one that failed to follow
    // keeps the old ones, and the change itself goes on without a word.
    QCOMPARE(highlighter.tableNames().contains(u"second_table"_qs), !windowFails);
    QCOMPARE(highlighter.tableNames().contains(u"first_table"_qs), windowFails);
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    verifyListsDescribe(secondDatabase);
    verifyFlagOn(secondDatabase);
}

void TestDatabaseChange::refreshShowsDatabaseCreatedMeanwhile_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("tool button") << QStringLiteral("btAtualizaBancos");
    QTest::newRow("pop-up item") << QStringLiteral("MenuItem216");
}

void TestDatabaseChange::refreshShowsDatabaseCreatedMeanwhile()
{
    QFETCH(QString, trigger);
    startConnectedTo(firstDatabase);
    QVERIFY(!listHolds(panel()->mBancos.get(), createdDatabase));
    heldSession(*TestServer::connect()).executeDirect(u"CREATE DATABASE "_qs + createdDatabase);

    // The trigger name is tried as a tool button first; when no such button exists it must be an
    // action.
    if (auto *button = m_window->findChild<QToolButton *>(trigger))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        m_window->findChild<QAction *>(trigger)->trigger();

    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(listHolds(panel()->mBancos.get(), createdDatabase));
    // The new database's row can shift firstDatabase's row; verifyFlagOn finds the row by name and
    // requires RegistroBancoAtual to match its new place.
    verifyFlagOn(firstDatabase);
    QVERIFY(Conectado);
}

void TestDatabaseChange::failingRefreshDisconnectsAndAsksEditorWindows_data()
{
    QTest::addColumn<bool>("userKeepsWork");
    QTest::newRow("user keeps the script") << true;
    QTest::newRow("user lets the script go") << false;
}

void TestDatabaseChange::failingRefreshDisconnectsAndAsksEditorWindows()
{
    QFETCH(bool, userKeepsWork);
    startConnectedTo(firstDatabase);
    // The window answers a close request according to userKeepsWork and counts the requests in
    // closeRequests.
    auto *script = new UnsavedWorkWindow(userKeepsWork);
    fScriptSQL = script;
    script->show();

    // With the session killed and its password refused, the refresh cannot reach the server.
    killProgramSession();
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    QTest::mouseClick(panel()->btAtualizaBancos, Qt::LeftButton);

    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, textOf("erro"));
    // The text must equal the erro_acesso_dados message formatted with the error from its last
    // line.
    QCOMPARE(shown[0].text,
        Dialogs::formatText(textOf("erro_acesso_dados"),
            Dialogs::errorArguments(shown[0].text.section(u"\r\n"_qs, -1))));
    // Unlike the failed change, a failed refresh leaves the program disconnected and the database
    // list closed.
    QVERIFY(!Conectado);
    QVERIFY(!Conexao->isConnected());
    QVERIFY(!panel()->mBancos->isActive());
    // The window was asked, not torn down: kept work keeps it open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(bool(fScriptSQL), userKeepsWork);
    if (userKeepsWork)
        QCOMPARE(script->closeRequests, 1);
}

void TestDatabaseChange::reconnectOpensANewSessionOnTheShownDatabase_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("killed"); // the server ended the session and the program met it

    // Each menu's reconnect item is tried over a killed session; only the main menu's is also
    // tried over a live one.
    QTest::newRow("main menu, session killed") << "MenuItem256" << true;
    QTest::newRow("connections' menu, session killed") << "MenuItem175" << true;
    QTest::newRow("databases' menu, session killed") << "MenuItem217" << true;
    QTest::newRow("main menu, live session") << "MenuItem256" << false;
}

// Wherever a script page moved the session, and whether or not the server ended it, the
// reconnect gives a new session on the database the window shows as current.
void TestDatabaseChange::reconnectOpensANewSessionOnTheShownDatabase()
{
    QFETCH(QString, item);
    QFETCH(bool, killed);
    startConnectedTo(firstDatabase);
    // Moves to secondDatabase through the window first, so that is the database the window shows
    // as current.
    doubleClickDatabase(secondDatabase);
    // The session is then moved elsewhere without the window knowing; the reconnect must still
    // land on secondDatabase.
    heldSession(*Conexao).executeDirect(u"USE "_qs + quoteIdentifier(oddDatabase));
    const QString before = heldSession(*Conexao)
                               .query(QStringLiteral("SELECT CONNECTION_ID()"))
                               .rows[0][0]
                               .toString();
    if (killed) {
        killProgramSession();
        // The program meets the dead session through a failing query, then the real password is
        // put back so the reconnect can succeed.
        QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*Conexao).query(QStringLiteral("SELECT 1")));
        Conexao->setPassword(TestServer::password());
    }

    auto *reconnect = m_window->findChild<QAction *>(item);
    QVERIFY2(reconnect && reconnect->isEnabled(), qPrintable(item));
    reconnect->trigger();

    const auto shown = DialogSeamTesting::shown();
    QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
    QVERIFY(Conectado);
    QVERIFY(Conexao->isConnected());
    const Row session = heldSession(*Conexao)
                            .query(QStringLiteral("SELECT CONNECTION_ID(), DATABASE()"))
                            .rows.first();
    // A different connection id proves a new session was opened.
    QVERIFY(session.at(0).toString() != before);
    QCOMPARE(session.at(1).toString(), secondDatabase);
    verifyFlagOn(secondDatabase);
}

// The server ended the session and then refuses the new one: the program stays connected in
// its lost state, so nothing the windows hold is torn down, and a later reconnect works.
void TestDatabaseChange::refusedReconnectOverALostSessionKeepsTheConnection()
{
    startConnectedTo(firstDatabase);
    killProgramSession();
    // The program must meet the dead session before the reconnect is tried.
    QVERIFY_THROWS_EXCEPTION(SqlError, heldSession(*Conexao).query(QStringLiteral("SELECT 1")));
    auto *reconnect = m_window->findChild<QAction *>(QStringLiteral("MenuItem256"));
    QVERIFY(reconnect);

    // The wrong password is still set, so the reconnect fails and shows one error box, answered
    // with the queued Ok.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    reconnect->trigger();
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(DialogSeamTesting::shown().first().icon, QMessageBox::Critical);
    QVERIFY(Conectado);
    // The connection is marked lost, not closed, and the connect/disconnect button stays enabled.
    QVERIFY(Conexao->isLost());
    QVERIFY(m_window->btConDesc->isEnabled());

    Conexao->setPassword(TestServer::password());
    reconnect->trigger();
    // The count is still one, so the second, successful reconnect showed no dialog.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QVERIFY(Conexao->isConnected());
    // The new session opens on firstDatabase, the database the window shows.
    QCOMPARE(heldSession(*Conexao).query(QStringLiteral("SELECT DATABASE()")).rows[0][0].toString(),
        firstDatabase);
}

QTEST_MAIN(TestDatabaseChange)
#include "tst_database_change.moc"
