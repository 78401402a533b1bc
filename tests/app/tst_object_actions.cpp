/*
 * Exercises the object-list actions of the main window for views, routines, triggers and events
 * against a live MariaDB/MySQL test server. Before each test, init recreates two databases, shown
 * and other, filled with objects whose names hold a backtick, a semicolon and a quote, plus a
 * grantee account, then starts the program connected to shown. The other database holds objects
 * with the same names, so a statement that does not qualify its names would reach them. Tests
 * drive tool buttons and menu actions, answer dialogs ahead of time through DialogSeamTesting, and
 * read the result through fresh connections and information_schema. MainThreadCalls, marked in
 * init and read in cleanup, fails a test in which any statement reached the server from the main
 * thread without a wait.
 */
#include "app/uPrincipal.h"
#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPage.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "connections/ConnectionsPanel.h"
#include "core/EditorWindows.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "schema/ObjectScripts.h"
#include "schema/TableStatements.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/FixtureStep.h"
#include "support/MainThreadCalls.h"
#include "support/ProgramFixture.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QMap>
#include <QtTest>

#include <optional>

namespace {

// The database the window is connected to. Every action under test must act here.
const QString shown = QStringLiteral("vexa_object_actions");
// Holds objects with the same odd names, so any action that strays here after a USE shows up.
const QString other = QStringLiteral("vexa_object_actions_other");
// The account that routine grants go to. init recreates it, so grants can be counted and followed
// through a rename.
const QString grantee = QStringLiteral("'vexa_object_grantee'@'localhost'");

// Names that break SQL which pastes them in unquoted or undoubled.
const QString oddView = QStringLiteral("odd`view;1'");
const QString oddProcedure = QStringLiteral("odd`proc;1'");
const QString oddTrigger = QStringLiteral("odd`trg;1'");
const QString oddEvent = QStringLiteral("odd`event;1'");
// A plain-named function with a comment and a local variable, used where grants, comments and
// renames of a function are checked.
const QString function = QStringLiteral("twice");

// Per-kind lookup: the information_schema table and columns that list the kind, the window's
// in-memory list and its name field, and the object names of the kind's edit and drop buttons.
struct KindInfo
{
    const char *table; // of information_schema
    const char *schemaColumn;
    const char *nameColumn;
    const char *list;
    const char *nameField;
    const char *editButton;
    const char *dropButton;
};

// info() reads these rows by int(kind), so their order is View, Routine, Trigger, Event. grid()
// and refresh() index their arrays in the same order.
const KindInfo kindInfo[] = {
    { "VIEWS", "TABLE_SCHEMA", "TABLE_NAME", "mVisoes", "nome_tabela", "ToolButton29",
        "ToolButton32" },
    { "ROUTINES", "ROUTINE_SCHEMA", "ROUTINE_NAME", "mRotinas", "nome", "ToolButton24",
        "ToolButton25" },
    { "TRIGGERS", "TRIGGER_SCHEMA", "TRIGGER_NAME", "mGatilhos", "nome", "ToolButton33",
        "ToolButton35" },
    { "EVENTS", "EVENT_SCHEMA", "EVENT_NAME", "mEventos", "nome", "ToolButton38", "ToolButton39" },
};

const KindInfo &info(SchemaObject kind)
{
    return kindInfo[int(kind)];
}

// Qualifies a name with the shown database and quotes it, doubling any backtick, so odd`view;1'
// becomes `odd``view;1'` after the quoted database name.
QString q(const QString &name)
{
    return quoteQualifiedName(shown, name);
}

// Every object of the fixture: a hostile name and two plain ones of each kind, and a
// function. The other database holds a view and a procedure of the same hostile names.
QStringList fixtureStatements()
{
    // The odd objects' bodies hold several statements separated by semicolons, so any script made
    // from them must keep those semicolons inside one statement. The plain a and b objects give
    // the multi-selection drops more rows.
    return {
        u"CREATE TABLE notes (id INT PRIMARY KEY, n INT)"_qs,
        u"CREATE VIEW "_qs + quoteIdentifier(oddView) + u" AS SELECT id, n FROM notes"_qs,
        u"CREATE VIEW view_a AS SELECT 1 AS one"_qs,
        u"CREATE VIEW view_b AS SELECT 2 AS two"_qs,
        u"CREATE FUNCTION twice(x INT) RETURNS INT COMMENT 'doubles' "
        u"BEGIN DECLARE y INT; SET y = x * 2; RETURN y; END"_qs,
        u"CREATE PROCEDURE "_qs + quoteIdentifier(oddProcedure)
            + u"(IN x INT) BEGIN SELECT x; SELECT x + 1; END"_qs,
        u"CREATE PROCEDURE routine_a() SELECT 1"_qs,
        u"CREATE PROCEDURE routine_b() SELECT 2"_qs,
        u"CREATE TRIGGER "_qs + quoteIdentifier(oddTrigger)
            + u" BEFORE INSERT ON notes FOR EACH ROW BEGIN SET NEW.n = 1; SET NEW.n = NEW.n + 1; "
              u"END"_qs,
        u"CREATE TRIGGER trigger_a AFTER INSERT ON notes FOR EACH ROW SET @a = 1"_qs,
        u"CREATE TRIGGER trigger_b BEFORE UPDATE ON notes FOR EACH ROW SET @b = 1"_qs,
        u"CREATE EVENT "_qs + quoteIdentifier(oddEvent)
            + u" ON SCHEDULE EVERY 1 DAY DISABLE DO BEGIN SELECT 1; SELECT 2; END"_qs,
        u"CREATE EVENT event_a ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"_qs,
        u"CREATE EVENT event_b ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 2"_qs,
    };
}

// A fresh connection per call, apart from the program's own session Conexao, so the checks never
// move that session's database or change its modes.
std::unique_ptr<Connection> server(const QString &database = shown)
{
    return TestServer::connect(database);
}

bool exists(SchemaObject kind, const QString &database, const QString &name)
{
    const KindInfo &what = info(kind);
    const auto connection = server();
    const QString sql
        = u"SELECT COUNT(*) FROM information_schema.%1 WHERE %2 = %3 AND %4 = %5"_qs.arg(
            QString::fromLatin1(what.table), QString::fromLatin1(what.schemaColumn),
            quoteLiteral(*connection, database), QString::fromLatin1(what.nameColumn),
            quoteLiteral(*connection, name));
    // quoteLiteral escapes both strings by the connection's own rules. Exactly one row means the
    // object exists in that database.
    return heldSession(*connection).query(sql).rows.value(0).value(0).toInt() == 1;
}

// The definition as the server shows it, less what changes with every creation.
QString showCreate(SchemaObject kind, const QString &name, const QString &routineKind = {})
{
    QString statement;
    // SHOW CREATE puts the definition in a different column per kind: column 1 for a view, 2 for a
    // routine or a trigger, and 3 for an event.
    int column = 1;
    switch (kind) {
    case SchemaObject::View:
        statement = u"SHOW CREATE VIEW "_qs;
        break;
    case SchemaObject::Routine:
        // For a routine, routineKind must be FUNCTION or PROCEDURE, since the statement names the
        // routine type.
        statement = u"SHOW CREATE "_qs + routineKind + u' ';
        column = 2;
        break;
    case SchemaObject::Trigger:
        statement = u"SHOW CREATE TRIGGER "_qs;
        column = 2;
        break;
    case SchemaObject::Event:
        statement = u"SHOW CREATE EVENT "_qs;
        column = 3;
        break;
    }
    // A missing object gives an empty string, because value() on an empty row list returns a
    // default value.
    return heldSession(*server()).query(statement + q(name)).rows.value(0).value(column).toString();
}

// Counts the routine's rows in mysql.procs_priv for the shown database, for any account. After a
// rename, 0 under the old name shows that the grants moved.
int grantsOf(const QString &name)
{
    const auto connection = server();
    return heldSession(*connection)
        .query(u"SELECT COUNT(*) FROM mysql.procs_priv WHERE Db = %1 AND Routine_name = %2"_qs.arg(
            quoteLiteral(*connection, shown), quoteLiteral(*connection, name)))
        .rows.value(0)
        .value(0)
        .toInt();
}

// What a routine or a trigger is, apart from its name, as information_schema tells it.
QStringList factsOf(SchemaObject kind, const QString &name)
{
    // Every column except the name is compared, including SQL_MODE and DEFINER, so a rename cannot
    // quietly change the mode or the account the object runs under. Any kind other than Routine
    // gets the trigger columns, and callers pass only routines and triggers.
    const bool routine = kind == SchemaObject::Routine;
    const QString columns = routine
        ? u"ROUTINE_TYPE, DTD_IDENTIFIER, ROUTINE_DEFINITION, IS_DETERMINISTIC, SQL_DATA_ACCESS, "
          u"SECURITY_TYPE, SQL_MODE, ROUTINE_COMMENT, DEFINER"_qs
        : u"EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_ORDER, ACTION_STATEMENT, "
          u"ACTION_TIMING, SQL_MODE, DEFINER"_qs;
    const KindInfo &what = info(kind);
    const auto connection = server();
    const Row row
        = heldSession(*connection)
              .query(u"SELECT %1 FROM information_schema.%2 WHERE %3 = %4 AND %5 = %6"_qs.arg(
                  columns, QString::fromLatin1(what.table), QString::fromLatin1(what.schemaColumn),
                  quoteLiteral(*connection, shown), QString::fromLatin1(what.nameColumn),
                  quoteLiteral(*connection, name)))
              .rows.value(0);
    QStringList facts;
    // The values are turned into strings so two readings compare as QStringLists. A missing object
    // gives an empty list.
    for (const QVariant &value : row)
        facts << value.toString();
    return facts;
}

// The routine privileges of the test account on a routine of the shown database.
QString grantedOn(const QString &name)
{
    const auto connection = server();
    // A null string when the grantee holds no privilege on the routine. WITH GRANT OPTION shows up
    // in this value.
    return heldSession(*connection)
        .query(u"SELECT Proc_priv FROM mysql.procs_priv WHERE Db = %1 AND Routine_name = %2 "
               u"AND User = 'vexa_object_grantee'"_qs.arg(
                   quoteLiteral(*connection, shown), quoteLiteral(*connection, name)))
        .rows.value(0)
        .value(0)
        .toString();
}

// Runs a script as a script page does: statement by statement with the DELIMITER lines.
void runScript(Connection &connection, const QString &script)
{
    // DELIMITER mode lets the script change its own delimiter, as the edit scripts do with
    // DELIMITER $$.
    ScriptProcessor processor(&connection);
    processor.setDelimiterType(ScriptProcessor::DelimiterType::Delimiter);
    // A statement the server refuses comes out of runScript as a SqlError, which the tests catch
    // or expect.
    processor.setScript(script);
    // As the script window runs it: on a worker, not on the main thread.
    waitForServer(connection, [&processor](Session &session) { processor.execute(session); });
}

} // namespace

// The new-object launchers and the edit and drop actions of the lists of views, routines,
// triggers and events, in the running main window connected to the test server.
class TestObjectActions : public QObject
{
    Q_OBJECT

public slots:
    // The desktop's handler of web addresses while a help test runs.
    void openUrl(const QUrl &address) { m_opened << address.toString(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void launchersOpenTheTemplates_data();
    void launchersOpenTheTemplates();
    void templatesRunOnTheServer_data();
    void templatesRunOnTheServer();
    void editScriptRecreatesTheSameObject_data();
    void editScriptRecreatesTheSameObject();
    void refusedEditLeavesTheObject_data();
    void refusedEditLeavesTheObject();
    void editAfterUseActsOnTheShownDatabase_data();
    void editAfterUseActsOnTheShownDatabase();
    void dropsTheCurrentOrTheSelectedObjects_data();
    void dropsTheCurrentOrTheSelectedObjects();
    void dropAfterUseActsOnTheShownDatabase_data();
    void dropAfterUseActsOnTheShownDatabase();
    void answeringNoChangesNothing();
    void failingDropShowsTheServerMessage();
    void scriptItemsWriteTheStatements_data();
    void scriptItemsWriteTheStatements();
    void pageCreateTextsRunAsTheyStand_data();
    void pageCreateTextsRunAsTheyStand();
    void otherFamiliesGetTheirScriptsOnly_data();
    void otherFamiliesGetTheirScriptsOnly();
    void helpItemsOpenTheReferencePage_data();
    void helpItemsOpenTheReferencePage();
    void commentIsSetInPlace_data();
    void commentIsSetInPlace();
    void renameHappensInOneStep_data();
    void renameHappensInOneStep();
    void viewAndTriggerCommentsStoreNothingHere();
    void lostSessionGetsNoSettingsBack();
    void renameWithoutANewNameDoesNothing_data();
    void renameWithoutANewNameDoesNothing();
    void renameRecreatesRoutinesAndTriggers_data();
    void renameRecreatesRoutinesAndTriggers();
    void refusedRenameLeavesTheOriginal_data();
    void refusedRenameLeavesTheOriginal();
    void failedGrantTakesTheCopyBack();
    void unreadableHeadRenamesNothing();
    void editKeepsTheObjectsOwnModes_data();
    void editKeepsTheObjectsOwnModes();
    void eventKeepsItsDefiner_data();
    void eventKeepsItsDefiner();
    void renamedRoutineKeepsItsCollation();

private:
    MemDataset *list(SchemaObject kind) const;
    DataGrid *grid(SchemaObject kind) const;
    int rowOf(SchemaObject kind, const QString &name) const;
    void makeCurrent(SchemaObject kind, const QString &name);
    QToolButton *button(const char *name) const;
    TfScriptSQL *scriptWindow() const { return qobject_cast<TfScriptSQL *>(fScriptSQL.data()); }
    QString lastPageText() const;
    int pageCount() const;
    QString editScriptOf(SchemaObject kind, const QString &name);
    void refresh(SchemaObject kind);

    QString definition(SchemaObject kind, const QString &name, const QString &routineKind) const;
    // Triggers the item with the current row of the list on the object; the page's or the
    // clipboard's text afterwards ("(unchanged)" for a clipboard left as it was).
    QString scriptOf(const QString &item, bool page);

    // The program directory and settings. init sets it up only after the databases are ready.
    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
    // Addresses handed to openUrl while a help test has it installed as the https handler. That
    // test clears the list first.
    QStringList m_opened;
    // What reached the server from the main thread without a wait: nothing may.
    MainThreadCalls m_mainThreadCalls;
};

void TestObjectActions::initTestCase()
{
    // Set once for the whole test case, before any init starts the program.
    ProgramFixture::withoutSecretStore();
}

void TestObjectActions::init()
{
    // Ends the test early when no test server is available. cleanupTestCase checks the same before
    // touching the server.
    REQUIRE_TEST_SERVER();
    {
        const auto admin = TestServer::connect();
        // Both databases are dropped and created afresh, so each test starts from exactly the
        // fixture's objects, whatever the test before it dropped or renamed.
        for (const QString &database : { shown, other }) {
            heldSession(*admin).executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
            heldSession(*admin).executeDirect(u"CREATE DATABASE "_qs + database);
        }
        // The grantee is recreated as well, so it starts each test with no grants left over from
        // an earlier one.
        heldSession(*admin).executeDirect(u"DROP USER IF EXISTS "_qs + grantee);
        heldSession(*admin).executeDirect(u"CREATE USER "_qs + grantee);
        const auto inShown = server();
        for (const QString &statement : fixtureStatements())
            heldSession(*inShown).executeDirect(statement);
        // The other database gets a view and a procedure named like the odd ones in shown, whose
        // bodies return 'other', so a hit on the wrong object can be told apart.
        const auto inOther = server(other);
        heldSession(*inOther).executeDirect(
            u"CREATE VIEW "_qs + quoteIdentifier(oddView) + u" AS SELECT 'other' AS here"_qs);
        heldSession(*inOther).executeDirect(
            u"CREATE PROCEDURE "_qs + quoteIdentifier(oddProcedure) + u"() SELECT 'other'"_qs);
    }
    m_program.setUp();
    // Starts the program already connected to shown. The QVERIFY and QCOMPARE that follow confirm
    // it.
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, shown));
    QVERIFY(Conectado);
    QCOMPARE(Conexao->database(), shown);
    // Forgets the dialogs shown during start-up, so each test counts only its own boxes.
    DialogSeamTesting::clearShown();
    // Marks where the count of main-thread calls starts. cleanup reads how many came after it.
    m_mainThreadCalls.mark();
}

void TestObjectActions::cleanup()
{
    // Read before the program closes, so statements sent while shutting down are not counted.
    const quint64 slipped = m_mainThreadCalls.since();
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
    // Compared last, after teardown, so a failure here still leaves the program closed and the
    // fixture removed.
    QCOMPARE(slipped, quint64(0));
}

void TestObjectActions::cleanupTestCase()
{
    // With no server, init created nothing, so there is nothing to drop.
    if (!TestServer::available())
        return;
    const auto admin = TestServer::connect();
    for (const QString &database : { shown, other })
        heldSession(*admin).executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
    heldSession(*admin).executeDirect(u"DROP USER IF EXISTS "_qs + grantee);
}

MemDataset *TestObjectActions::list(SchemaObject kind) const
{
    ObjectListPages *lists = m_window->objectLists;
    for (MemDataset *candidate : { lists->mVisoes.get(), lists->mRotinas.get(),
             lists->mGatilhos.get(), lists->mEventos.get() }) {
        // The list is found by the object name given in KindInfo, not by its position among the
        // four.
        if (candidate->objectName() == QLatin1String(info(kind).list))
            return candidate;
    }
    return nullptr;
}

DataGrid *TestObjectActions::grid(SchemaObject kind) const
{
    ObjectListPages *lists = m_window->objectLists;
    const DataGrid *grids[]
        = { lists->GridVisoes, lists->GridRotinas, lists->GridGatilhos, lists->GridEventos };
    // The array follows kindInfo's order. The const_cast only undoes the const of this local
    // array.
    return const_cast<DataGrid *>(grids[int(kind)]);
}

// A linear search of the in-memory list on the kind's name field. -1 means not listed, which tests
// use to show that a refresh dropped a row.
int TestObjectActions::rowOf(SchemaObject kind, const QString &name) const
{
    const MemDataset *rows = list(kind);
    const int field = rows->fieldIndex(QString::fromLatin1(info(kind).nameField));
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (rows->valueAt(row, field).toString() == name)
            return row;
    }
    return -1;
}

// Moving the dataset's record makes the object the current one, which the buttons and menu items
// act on. A missing name fails the test with the name as its message.
void TestObjectActions::makeCurrent(SchemaObject kind, const QString &name)
{
    const int row = rowOf(kind, name);
    QVERIFY2(row >= 0, qPrintable(name));
    list(kind)->moveTo(row);
}

QToolButton *TestObjectActions::button(const char *name) const
{
    // Null when no tool button has that name. Callers that click the result directly rely on it
    // existing.
    return m_window->findChild<QToolButton *>(QString::fromLatin1(name));
}

QString TestObjectActions::lastPageText() const
{
    TfScriptSQL *window = scriptWindow();
    if (!window)
        return QStringLiteral("(no script window)");
    // Every launcher and script item appends a page, so the newest page is the last tab.
    TfScriptSQLPanel *panel = window->panelAt(window->PageControl1->count() - 1);
    return panel ? panel->SynMemo1->text() : QStringLiteral("(no page)");
}

int TestObjectActions::pageCount() const
{
    // 0 while the script window is closed, so a caller can tell when the first page has opened it.
    return scriptWindow() ? scriptWindow()->PageControl1->count() : 0;
}

QString TestObjectActions::editScriptOf(SchemaObject kind, const QString &name)
{
    makeCurrent(kind, name);
    QToolButton *edit = button(info(kind).editButton);
    // Returns a bracketed marker instead of a script when the button is missing or disabled, or
    // when no page opened, so the comparison fails on readable text.
    if (!edit || !edit->isEnabled())
        return QStringLiteral("(edit button missing or disabled)");
    const int pages = pageCount();
    edit->click();
    // Exactly one new page must appear per click. No page, or more than one, means the edit did
    // not run as expected.
    if (pageCount() != pages + 1)
        return QStringLiteral("(no new page)");
    return lastPageText();
}

void TestObjectActions::refresh(SchemaObject kind)
{
    ObjectListPages *lists = m_window->objectLists;
    // The pages follow kindInfo's order. Clicking refresh re-reads the list from the server, which
    // is needed after objects are created outside the program.
    ObjectListPage *pages[]
        = { lists->viewsPage, lists->routinesPage, lists->triggersPage, lists->eventsPage };
    pages[int(kind)]->refreshButton->click();
}

void TestObjectActions::launchersOpenTheTemplates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("launchers");
    // Each kind has four launchers: a tool button and three menu items. The test finds out at run
    // time which of them is a button.
    QTest::newRow("view") << int(SchemaObject::View)
                          << QStringList { "btNvisao", "MenuItem263", "MenuItem224",
                                 "MenuItem120" };
    QTest::newRow("routine") << int(SchemaObject::Routine)
                             << QStringList { "btNrotina", "MenuItem264", "MenuItem225",
                                    "MenuItem136" };
    QTest::newRow("trigger") << int(SchemaObject::Trigger)
                             << QStringList { "btNgatilho", "MenuItem265", "MenuItem226",
                                    "MenuItem145" };
    QTest::newRow("event") << int(SchemaObject::Event)
                           << QStringList { "btNevento", "MenuItem266", "MenuItem227",
                                  "MenuItem176" };
}

// With the script window closed the first launcher opens it with the template in its first
// page; every further use adds a page, the same launcher twice included.
void TestObjectActions::launchersOpenTheTemplates()
{
    QFETCH(int, kind);
    QFETCH(QStringList, launchers);
    QVERIFY(!scriptWindow());
    // The first launcher is added again at the end, to check that a second use adds a page instead
    // of reusing one.
    launchers << launchers.first();
    int pages = 0;
    for (const QString &name : std::as_const(launchers)) {
        // Tool buttons are clicked and actions are triggered, each only after it is found to be
        // enabled.
        if (auto *toolButton = m_window->findChild<QToolButton *>(name)) {
            QVERIFY2(toolButton->isEnabled(), qPrintable(name));
            toolButton->click();
        } else {
            auto *item = m_window->findChild<QAction *>(name);
            QVERIFY2(item, qPrintable(name));
            QVERIFY2(item->isEnabled(), qPrintable(name));
            item->trigger();
        }
        QVERIFY2(scriptWindow(), qPrintable(name));
        // Each use adds exactly one page, so over the five uses the count goes from 1 to 5.
        QCOMPARE(pageCount(), ++pages);
        // The new page holds exactly the kind's template, nothing more.
        QCOMPARE(lastPageText(), newObjectTemplate(SchemaObject(kind)));
    }
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QVERIFY(!heldSession(*server())
                 .query(u"SHOW TABLES"_qs)
                 .rows.isEmpty()); // nothing sent, nothing lost
}

void TestObjectActions::templatesRunOnTheServer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("filled"); // placeholder, text, placeholder, text ...
    QTest::addColumn<QString>("created");
    // The routine and event templates run as generated and create the objects called name and
    // event_name.
    QTest::newRow("routine, as generated") << int(SchemaObject::Routine) << QStringList() << "name";
    QTest::newRow("event, as generated")
        << int(SchemaObject::Event) << QStringList() << "event_name";
    // The view template needs its placeholders filled: view_name becomes new_view and the ellipsis
    // becomes notes.
    QTest::newRow("view, completed")
        << int(SchemaObject::View) << QStringList { "view_name", "new_view", "...", "notes" }
        << "new_view";
    // The trigger template loses its optional DEFINER clause and fires AFTER DELETE on notes.
    QTest::newRow("trigger, completed")
        << int(SchemaObject::Trigger)
        << QStringList { "[DEFINER = { user | CURRENT_USER }]", "", "trigger_name", "new_trigger",
               "trigger_time", "AFTER", "trigger_event", "DELETE", "tbl_name", "notes" }
        << "new_trigger";
}

void TestObjectActions::templatesRunOnTheServer()
{
    QFETCH(int, kind);
    QFETCH(QStringList, filled);
    QFETCH(QString, created);
    QString script = newObjectTemplate(SchemaObject(kind));
    // The pairs are applied in order. Every placeholder must be present in the template, so a
    // changed template fails here instead of running unfilled.
    for (qsizetype i = 0; i + 1 < filled.size(); i += 2) {
        QVERIFY2(script.contains(filled[i]), qPrintable(filled[i]));
        script.replace(filled[i], filled[i + 1]);
    }
    const auto page = server();
    try {
        // Run on a fresh connection to shown, through the same delimiter-aware processing that a
        // script page uses.
        runScript(*page, script);
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY(exists(SchemaObject(kind), shown, created));
}

void TestObjectActions::editScriptRecreatesTheSameObject_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::newRow("view") << int(SchemaObject::View) << oddView << "";
    QTest::newRow("function") << int(SchemaObject::Routine) << function << "FUNCTION";
    QTest::newRow("procedure") << int(SchemaObject::Routine) << oddProcedure << "PROCEDURE";
    QTest::newRow("trigger") << int(SchemaObject::Trigger) << oddTrigger << "";
    QTest::newRow("event with semicolons in its body")
        << int(SchemaObject::Event) << oddEvent << "";
}

// The page's script, run unchanged as the user would, gives the object back as it was, and
// a routine keeps its grants: nothing is dropped on the way.
void TestObjectActions::editScriptRecreatesTheSameObject()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    const auto object = SchemaObject(kind);
    // A grant is given first, so grantsOf can show afterwards that the edit kept it.
    if (object == SchemaObject::Routine)
        heldSession(*server()).executeDirect(
            u"GRANT EXECUTE ON %1 %2 TO %3"_qs.arg(routineKind, q(name), grantee));
    // The server's own definition before the edit, compared with the one after the script has run.
    const QString before = showCreate(object, name, routineKind);
    QVERIFY(!before.isEmpty());

    // The kind's edit button opens the script on a new page, and the test runs it exactly as
    // written.
    const QString script = editScriptOf(object, name);
    const auto page = server();
    try {
        runScript(*page, script);
    } catch (const SqlError &error) {
        // The script is added to the failure message, so the statement the server refused can be
        // found.
        QFAIL(qPrintable(error.message() + u"\n"_qs + script));
    }
    QCOMPARE(showCreate(object, name, routineKind), before);
    if (object == SchemaObject::Routine)
        QCOMPARE(grantsOf(name), 1);
    // The body's semicolons stay inside the one statement.
    if (object != SchemaObject::View)
        QVERIFY2(
            script.startsWith(u"DELIMITER $$\r\n"_qs) && script.endsWith(u"\r\nDELIMITER ;"_qs),
            qPrintable(script));
}

void TestObjectActions::refusedEditLeavesTheObject_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Each row turns one fragment of the generated script into something the server refuses: a
    // syntax error, an unknown variable or an unknown column.
    QTest::newRow("procedure, syntax error")
        << int(SchemaObject::Routine) << oddProcedure << "PROCEDURE"
        << "SELECT x + 1"
        << "SELEC x + 1";
    QTest::newRow("function, unknown variable")
        << int(SchemaObject::Routine) << function << "FUNCTION"
        << "SET y = x * 2"
        << "SET nowhere = x * 2";
    QTest::newRow("trigger, syntax error") << int(SchemaObject::Trigger) << oddTrigger << ""
                                           << "SET NEW.n = 1"
                                           << "SET NEW.n = = 1";
    QTest::newRow("trigger, unknown column") << int(SchemaObject::Trigger) << oddTrigger << ""
                                             << "SET NEW.n = 1"
                                             << "SET NEW.missing = 1";
    QTest::newRow("event, syntax error") << int(SchemaObject::Event) << oddEvent << ""
                                         << "SELECT 2"
                                         << "SELEC 2";
}

// A definition the server refuses leaves the object as it was, with its grants.
void TestObjectActions::refusedEditLeavesTheObject()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const auto object = SchemaObject(kind);
    if (object == SchemaObject::Routine)
        heldSession(*server()).executeDirect(
            u"GRANT EXECUTE ON %1 %2 TO %3"_qs.arg(routineKind, q(name), grantee));
    const QString before = showCreate(object, name, routineKind);

    QString script = editScriptOf(object, name);
    // The fragment must be in the script. Otherwise the replace would do nothing and the run would
    // succeed.
    QVERIFY2(script.contains(from), qPrintable(script));
    script.replace(from, to);
    const auto page = server();
    // The run must fail. Afterwards the object must still exist, with the same definition and, for
    // a routine, its grant.
    QVERIFY_THROWS_EXCEPTION(SqlError, runScript(*page, script));
    QVERIFY(exists(object, shown, name));
    QCOMPARE(showCreate(object, name, routineKind), before);
    if (object == SchemaObject::Routine)
        QCOMPARE(grantsOf(name), 1);
}

void TestObjectActions::editAfterUseActsOnTheShownDatabase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::newRow("view") << int(SchemaObject::View) << oddView << "";
    QTest::newRow("procedure") << int(SchemaObject::Routine) << oddProcedure << "PROCEDURE";
    QTest::newRow("function") << int(SchemaObject::Routine) << function << "FUNCTION";
    QTest::newRow("event") << int(SchemaObject::Event) << oddEvent << "";
}

// A script page moved the shared session to another database: the edit still reads and
// re-creates the object of the database the window shows, and leaves the other alone.
void TestObjectActions::editAfterUseActsOnTheShownDatabase()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    const auto object = SchemaObject(kind);
    const QString before = showCreate(object, name, routineKind);
    // Whether other holds an object with the same name: yes for the view and the procedure, no for
    // the function and the event. Either way it must not change.
    const bool inOther = exists(object, other, name);

    // Moves the program's own session to other, as a script page's USE would, so an unqualified
    // name would now resolve there.
    sessionExecute(u"USE "_qs + other);
    const QString script = editScriptOf(object, name);
    try {
        // Run on the program's session Conexao, which is still in other. The script must name the
        // shown database itself.
        runScript(*Conexao, script);
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message() + u"\n"_qs + script));
    }
    QCOMPARE(showCreate(object, name, routineKind), before);
    QCOMPARE(exists(object, other, name), inOther);
    // The view in other must still return 'other', so it was not replaced by the definition of the
    // view in shown.
    if (object == SchemaObject::View) {
        const auto rows = heldSession(*server(other))
                              .query(u"SELECT here FROM "_qs + quoteIdentifier(oddView))
                              .rows;
        QCOMPARE(rows.value(0).value(0).toString(), QStringLiteral("other"));
    }
}

void TestObjectActions::dropsTheCurrentOrTheSelectedObjects_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("selected"); // empty: the current row alone
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("success");
    // For each kind: the row label, the language keys of the question for several objects and for
    // one, the success key, and two plain objects, a and b.
    const struct
    {
        SchemaObject kind;
        const char *label, *plural, *singular, *success, *a, *b;
    } kinds[] = {
        { SchemaObject::View, "views", "excluir_visoes_select", "excluir_visao_select",
            "sucesso_excluir_visoes", "view_a", "view_b" },
        { SchemaObject::Routine, "routines", "excluir_rotinas_select", "excluir_rotina_select",
            "sucesso_excluir_rotinas", "twice", "routine_a" },
        { SchemaObject::Trigger, "triggers", "excluir_gatilhos_select", "excluir_gatilho_select",
            "sucesso_excluir_gatilhos", "trigger_a", "trigger_b" },
        { SchemaObject::Event, "events", "excluir_eventos_select", "excluir_evento_select",
            "sucesso_excluir_eventos", "event_a", "event_b" },
    };
    const QString odds[] = { oddView, oddProcedure, oddTrigger, oddEvent };
    for (const auto &kind : kinds) {
        const QString odd = odds[int(kind.kind)];
        // Drops the odd object as the current row. The question then names it.
        QTest::addRow("%s, the current one", kind.label)
            << int(kind.kind) << QStringList() << odd << QString::fromLatin1(kind.singular)
            << QString::fromLatin1(kind.success);
        // The current row is not among the selected ones and stays.
        QTest::addRow("%s, two selected", kind.label)
            << int(kind.kind) << QStringList { odd, QString::fromLatin1(kind.a) }
            << QString::fromLatin1(kind.b) << QString::fromLatin1(kind.plural)
            << QString::fromLatin1(kind.success);
    }
}

void TestObjectActions::dropsTheCurrentOrTheSelectedObjects()
{
    QFETCH(int, kind);
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    QFETCH(QString, question);
    QFETCH(QString, success);
    const auto object = SchemaObject(kind);
    DataGrid *objects = grid(object);
    if (!selected.isEmpty()) {
        // Multi-select must be on before rows can be selected.
        objects->setMultiSelect(true);
        for (const QString &name : std::as_const(selected)) {
            QVERIFY(rowOf(object, name) >= 0);
            objects->setRowSelected(rowOf(object, name), true);
        }
    }
    // Made current after the selection. In the two-selected rows the current row is b, which is
    // not selected.
    makeCurrent(object, current);

    // A question about several objects names them, in the list's order.
    QMap<int, QString> byRow;
    for (const QString &name : std::as_const(selected))
        byRow.insert(rowOf(object, name), name);
    // The map orders the names by their row, and they are joined with CR LF. For example, selected
    // rows 2 and 0 give the name of row 0, CR LF, then the name of row 2.
    const QString named = QStringList(byRow.values()).join(u"\r\n"_qs);

    // Answers queued in order: Yes for the question, Ok for the success box.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    button(info(object).dropButton)->click();

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    // The question's argument is the object's name for one object and the count for several, for
    // example "2".
    const QString argument = selected.isEmpty() ? current : QString::number(selected.size());
    // For several objects, their names follow the question after an empty line.
    QCOMPARE(boxes[0].text,
        Dialogs::formatText(textOf(question), { argument })
            + (selected.isEmpty() ? QString() : u"\r\n\r\n"_qs + named));
    QVERIFY(!textOf(question).isEmpty());
    QCOMPARE(boxes[0].caption, textOf(u"confirmacao"));
    // A drop cannot be undone: Enter keeps everything.
    QCOMPARE(boxes[0].defaultButton, QMessageBox::No);
    QCOMPARE(boxes[1].text, textOf(success));
    QVERIFY(!textOf(success).isEmpty());
    QCOMPARE(boxes[1].icon, QMessageBox::Information);

    const QStringList dropped = selected.isEmpty() ? QStringList { current } : selected;
    // The drop script ends each line with CR LF, so its count of CR LF equals the number of
    // objects dropped.
    QCOMPARE(ProcessadorScript->script().count(u"\r\n"_qs), dropped.size());
    for (const QString &name : dropped) {
        QVERIFY2(!exists(object, shown, name), qPrintable(name));
        QCOMPARE(rowOf(object, name), -1); // the list was refreshed
    }
    // The current row survives when it was not among the selected ones.
    if (!selected.isEmpty())
        QVERIFY(exists(object, shown, current));
    // After the drop, multi-select is switched off again.
    QVERIFY(!objects->isMultiSelect());
    // The objects in other that share the odd names are untouched.
    QVERIFY(exists(SchemaObject::View, other, oddView));
    QVERIFY(exists(SchemaObject::Routine, other, oddProcedure));
}

void TestObjectActions::dropAfterUseActsOnTheShownDatabase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("view") << int(SchemaObject::View) << oddView;
    QTest::newRow("procedure") << int(SchemaObject::Routine) << oddProcedure;
}

void TestObjectActions::dropAfterUseActsOnTheShownDatabase()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    const auto object = SchemaObject(kind);
    // The session is moved to other first. The drop must still name the object in shown.
    sessionExecute(u"USE "_qs + other);
    makeCurrent(object, name);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    button(info(object).dropButton)->click();
    QCOMPARE(DialogSeamTesting::shown().size(), 2);
    QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Information);
    QVERIFY(!exists(object, shown, name));
    // The object with the same name in other stays.
    QVERIFY(exists(object, other, name));
}

void TestObjectActions::answeringNoChangesNothing()
{
    DataGrid *views = grid(SchemaObject::View);
    views->setMultiSelect(true);
    views->setRowSelected(rowOf(SchemaObject::View, u"view_a"_qs), true);
    views->setRowSelected(rowOf(SchemaObject::View, u"view_b"_qs), true);
    // Only a No is queued. A second box after it would find no answer waiting.
    DialogSeamTesting::queueButton(QMessageBox::No);
    button("ToolButton32")->click();
    // Only the question was shown.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    // After a refusal, multi-select and both selected rows are kept, unlike after a drop.
    QVERIFY(views->isMultiSelect());
    QCOMPARE(views->selectedRows().size(), 2);
    QVERIFY(exists(SchemaObject::View, shown, u"view_a"_qs));
    QVERIFY(exists(SchemaObject::View, shown, u"view_b"_qs));
}

// The second of two selected events is gone already: the first stays dropped, the error box
// shows the server's message and the list is not refreshed.
void TestObjectActions::failingDropShowsTheServerMessage()
{
    // event_b is dropped outside the program, so the list still shows it and its DROP fails after
    // event_a's has succeeded.
    heldSession(*server()).executeDirect(u"DROP EVENT event_b"_qs);
    DataGrid *events = grid(SchemaObject::Event);
    events->setMultiSelect(true);
    events->setRowSelected(rowOf(SchemaObject::Event, u"event_a"_qs), true);
    events->setRowSelected(rowOf(SchemaObject::Event, u"event_b"_qs), true);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    button("ToolButton39")->click();

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    // The second box is the error, not the success message.
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes[1].caption, textOf(u"erro"));
    // The error box shows the server's message, which must contain event_b.
    QVERIFY2(boxes[1].text.contains(u"event_b"_qs), qPrintable(boxes[1].text));
    QVERIFY(!exists(SchemaObject::Event, shown, u"event_a"_qs));
    QVERIFY(rowOf(SchemaObject::Event, u"event_a"_qs) >= 0);
    // Multi-select is switched off even though the drop failed.
    QVERIFY(!events->isMultiSelect());
    // The window goes on working: the refresh shows what the server holds.
    button("btAtualizarEventos")->click();
    QCOMPARE(rowOf(SchemaObject::Event, u"event_a"_qs), -1);
}

// The program's own DDL readers for each kind. The expected CREATE texts are built from them.
QString TestObjectActions::definition(
    SchemaObject kind, const QString &name, const QString &routineKind) const
{
    switch (kind) {
    case SchemaObject::View:
        return ObtemDDLView(name);
    case SchemaObject::Routine:
        return ObtemDDLRotina(name, routineKind);
    case SchemaObject::Trigger:
        return ObtemDDLGatilho(name);
    case SchemaObject::Event:
        return ObtemDDLEvento(name);
    }
    return {};
}

QString TestObjectActions::scriptOf(const QString &item, bool page)
{
    QAction *action = m_window->findChild<QAction *>(item);
    if (!action || !action->isEnabled())
        return QStringLiteral("(item missing or disabled)");
    const QString unchanged = QStringLiteral("(unchanged)");
    // The clipboard is seeded with a marker, so an item that writes nothing leaves "(unchanged)"
    // to compare with.
    QGuiApplication::clipboard()->setText(unchanged);
    const int pages = pageCount();
    action->trigger();
    // A clipboard item is read straight away. A page item must add exactly one page.
    if (!page)
        return QGuiApplication::clipboard()->text();
    if (pageCount() != pages + 1)
        return QStringLiteral("(no new page)");
    return lastPageText();
}

void TestObjectActions::scriptItemsWriteTheStatements_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("what"); // CREATE and SELECT are compared with what they read
    QTest::addColumn<QString>("expected");
    const int view = int(SchemaObject::View);
    const int routine = int(SchemaObject::Routine);
    const int trigger = int(SchemaObject::Trigger);
    const int event = int(SchemaObject::Event);
    // CREATE and SELECT rows leave expected empty. The test fills it in from the program's own
    // readers at run time.
    QTest::newRow("view CREATE, page") << "MenuItem131" << true << view << oddView << ""
                                       << "CREATE"
                                       << "";
    // DROP statements are compared literally: qualified with the shown database, each name in
    // backticks with its own backtick doubled, and ending in a semicolon.
    QTest::newRow("view DROP, page") << "MenuItem132" << true << view << oddView << ""
                                     << "DROP"
                                     << "DROP VIEW `vexa_object_actions`.`odd``view;1'`;";
    QTest::newRow("view SELECT, page") << "MenuItem134" << true << view << oddView << ""
                                       << "SELECT"
                                       << "";
    QTest::newRow("view CREATE, clipboard") << "MenuItem139" << false << view << oddView << ""
                                            << "CREATE"
                                            << "";
    QTest::newRow("view DROP, clipboard") << "MenuItem140" << false << view << oddView << ""
                                          << "DROP"
                                          << "DROP VIEW `vexa_object_actions`.`odd``view;1'`;";
    QTest::newRow("view SELECT, clipboard") << "MenuItem142" << false << view << oddView << ""
                                            << "SELECT"
                                            << "";
    QTest::newRow("procedure CREATE, page")
        << "MenuItem155" << true << routine << oddProcedure << "PROCEDURE"
        << "CREATE"
        << "";
    QTest::newRow("procedure DROP, page")
        << "MenuItem156" << true << routine << oddProcedure << "PROCEDURE"
        << "DROP"
        << "DROP PROCEDURE `vexa_object_actions`.`odd``proc;1'`;";
    QTest::newRow("function CREATE, clipboard")
        << "MenuItem160" << false << routine << function << "FUNCTION"
        << "CREATE"
        << "";
    QTest::newRow("function DROP, clipboard")
        << "MenuItem161" << false << routine << function << "FUNCTION"
        << "DROP"
        << "DROP FUNCTION `vexa_object_actions`.`twice`;";
    QTest::newRow("trigger CREATE, page") << "MenuItem170" << true << trigger << oddTrigger << ""
                                          << "CREATE"
                                          << "";
    QTest::newRow("trigger DROP, page") << "MenuItem171" << true << trigger << oddTrigger << ""
                                        << "DROP"
                                        << "DROP TRIGGER `vexa_object_actions`.`odd``trg;1'`;";
    QTest::newRow("trigger CREATE, clipboard")
        << "MenuItem173" << false << trigger << oddTrigger << ""
        << "CREATE"
        << "";
    QTest::newRow("trigger DROP, clipboard")
        << "MenuItem174" << false << trigger << oddTrigger << ""
        << "DROP"
        << "DROP TRIGGER `vexa_object_actions`.`odd``trg;1'`;";
    QTest::newRow("event CREATE, page") << "MenuItem188" << true << event << oddEvent << ""
                                        << "CREATE"
                                        << "";
    QTest::newRow("event DROP, page") << "MenuItem189" << true << event << oddEvent << ""
                                      << "DROP"
                                      << "DROP EVENT `vexa_object_actions`.`odd``event;1'`;";
    QTest::newRow("event CREATE, clipboard") << "MenuItem191" << false << event << oddEvent << ""
                                             << "CREATE"
                                             << "";
    QTest::newRow("event DROP, clipboard") << "MenuItem192" << false << event << oddEvent << ""
                                           << "DROP"
                                           << "DROP EVENT `vexa_object_actions`.`odd``event;1'`;";
}

// Nothing is sent to change the server; the DROP statements name the object of the shown
// database, quoted.
void TestObjectActions::scriptItemsWriteTheStatements()
{
    QFETCH(QString, item);
    QFETCH(bool, page);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    const auto object = SchemaObject(kind);
    makeCurrent(object, name);
    // For CREATE, the expected text is the DDL read now, put into the form objectCreateText gives
    // for a page or for the clipboard.
    if (what == u"CREATE") {
        const QString read = definition(object, name, routineKind);
        QVERIFY(!read.isEmpty());
        expected = objectCreateText(object, read, page);
    } else if (what == u"SELECT") {
        expected = GeraSelectView(name);
        // The view's SELECT must name its column n in backticks.
        QVERIFY2(expected.contains(u"`n`"_qs), qPrintable(expected));
    }
    QCOMPARE(scriptOf(item, page), expected);
    // The object still exists, since script items only write text.
    QVERIFY(exists(object, shown, name));
    // No dialog is shown by any script item.
    QVERIFY(DialogSeamTesting::shown().isEmpty());
}

void TestObjectActions::pageCreateTextsRunAsTheyStand_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::newRow("view") << "MenuItem131" << int(SchemaObject::View) << oddView << "";
    QTest::newRow("procedure") << "MenuItem155" << int(SchemaObject::Routine) << oddProcedure
                               << "PROCEDURE";
    QTest::newRow("trigger") << "MenuItem170" << int(SchemaObject::Trigger) << oddTrigger << "";
    QTest::newRow("event") << "MenuItem188" << int(SchemaObject::Event) << oddEvent << "";
}

// A page's CREATE text runs in a script page as it stands, semicolons of the body and all,
// and gives the object back as it was.
void TestObjectActions::pageCreateTextsRunAsTheyStand()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    const auto object = SchemaObject(kind);
    // The definition before, compared with the one the page's text creates again.
    const QString before = showCreate(object, name, routineKind);
    makeCurrent(object, name);
    const QString script = scriptOf(item, true);
    const auto page = server();
    // The object is dropped from shown first, so only the page's script can bring it back.
    heldSession(*page).executeDirect(
        objectDropStatement(object, u"mysql"_qs, name, shown, routineKind));
    QVERIFY(!exists(object, shown, name));
    // The page text runs through the same DELIMITER-aware processor as a script page, with no
    // editing.
    try {
        runScript(*page, script);
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message() + u"\n"_qs + script));
    }
    QCOMPARE(showCreate(object, name, routineKind), before);
}

void TestObjectActions::otherFamiliesGetTheirScriptsOnly_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("page");
    QTest::addColumn<bool>("written");
    // written false: the item opens an empty page or leaves the clipboard at its marker. written
    // true: the item writes text whatever the family.
    QTest::newRow("view CREATE, page") << "MenuItem131" << true << false;
    QTest::newRow("view DROP, clipboard") << "MenuItem140" << false << false;
    QTest::newRow("routine CREATE, clipboard") << "MenuItem160" << false << false;
    QTest::newRow("trigger DROP, page") << "MenuItem171" << true << false;
    QTest::newRow("view SELECT, page") << "MenuItem134" << true << true;
    QTest::newRow("event DROP, clipboard") << "MenuItem192" << false << true;
    QTest::newRow("event CREATE, page") << "MenuItem188" << true << true;
}

// With another engine family the view, routine and trigger items open an empty page or leave
// the clipboard alone; the SELECT and the events' items write for every family.
void TestObjectActions::otherFamiliesGetTheirScriptsOnly()
{
    QFETCH(QString, item);
    QFETCH(bool, page);
    QFETCH(bool, written);
    // TipoBanco is the global engine family. It is set back to mysql before any check can end the
    // test, so later tests see the right family.
    TipoBanco = QStringLiteral("firebird");
    const QString text = scriptOf(item, page);
    TipoBanco = QStringLiteral("mysql");
    // A text beginning with "(" is one of scriptOf's markers, so it counts as nothing written.
    if (written)
        QVERIFY2(!text.isEmpty() && !text.startsWith(u'('), qPrintable(text));
    else
        QCOMPARE(text, page ? QString() : QStringLiteral("(unchanged)"));
}

void TestObjectActions::helpItemsOpenTheReferencePage_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("address");
    QTest::newRow("views, mysql") << "MenuItem147"
                                  << "mysql"
                                  << "https://mariadb.com/kb/en/create-view/";
    QTest::newRow("tables, mysql") << "MenuItem200"
                                   << "mysql"
                                   << "https://mariadb.com/kb/en/create-table/";
    QTest::newRow("routines, mysql") << "MenuItem202"
                                     << "mysql"
                                     << "https://mariadb.com/kb/en/create-procedure/";
    QTest::newRow("routines, postgresql")
        << "MenuItem202"
        << "postgresql"
        << "https://www.postgresql.org/docs/9.2/sql-createfunction.html";
    // For the sqlite family the routines' help item opens nothing.
    QTest::newRow("routines, sqlite: nothing") << "MenuItem202"
                                               << "sqlite"
                                               << "";
}

void TestObjectActions::helpItemsOpenTheReferencePage()
{
    QFETCH(QString, item);
    QFETCH(QString, family);
    QFETCH(QString, address);
    m_opened.clear();
    // Routes https openings to openUrl, which records them in m_opened.
    QDesktopServices::setUrlHandler(u"https"_qs, this, "openUrl");
    TipoBanco = family;
    m_window->findChild<QAction *>(item)->trigger();
    // Family and handler are both restored before the comparison, which may end the test.
    TipoBanco = QStringLiteral("mysql");
    QDesktopServices::unsetUrlHandler(u"https"_qs);
    QCOMPARE(m_opened, address.isEmpty() ? QStringList() : QStringList { address });
}

void TestObjectActions::commentIsSetInPlace_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("noBackslashEscapes");
    QTest::addColumn<bool>("afterUse"); // a script page moved the session to the other database
    // A comment with a quote, a backslash, a tab and a line break, every one of which must reach
    // the server unchanged.
    const QString odd = QStringLiteral("it's a \\ back\tslash\nand 'more'");
    QTest::newRow("procedure") << "MenuItem152" << int(SchemaObject::Routine) << oddProcedure
                               << "PROCEDURE" << odd << false << false;
    // With NO_BACKSLASH_ESCAPES a backslash is literal in SQL strings, so the comment's escaping
    // must follow the session's current mode.
    QTest::newRow("procedure, NO_BACKSLASH_ESCAPES")
        << "MenuItem152" << int(SchemaObject::Routine) << oddProcedure << "PROCEDURE" << odd << true
        << false;
    // An empty comment must clear 'doubles', the comment the function was created with.
    QTest::newRow("function, emptied") << "MenuItem152" << int(SchemaObject::Routine) << function
                                       << "FUNCTION" << QString() << false << false;
    QTest::newRow("procedure, after USE") << "MenuItem152" << int(SchemaObject::Routine)
                                          << oddProcedure << "PROCEDURE" << odd << false << true;
    QTest::newRow("event") << "MenuItem185" << int(SchemaObject::Event) << oddEvent << "" << odd
                           << false << false;
}

// The comment is stored exactly as typed, the object and its grants stay as they were, and
// the object of the shown database is the one changed.
void TestObjectActions::commentIsSetInPlace()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    QFETCH(QString, typed);
    QFETCH(bool, noBackslashEscapes);
    QFETCH(bool, afterUse);
    const auto object = SchemaObject(kind);
    const bool routine = object == SchemaObject::Routine;
    if (routine)
        heldSession(*server()).executeDirect(
            u"GRANT EXECUTE ON %1 %2 TO %3"_qs.arg(routineKind, q(name), grantee));
    // Built only for the rows that ask for the mode, on the program's own session, and kept until
    // the test ends.
    std::optional<SessionSqlMode> mode;
    if (noBackslashEscapes)
        mode.emplace(*Conexao, u"NO_BACKSLASH_ESCAPES"_qs);
    if (afterUse)
        sessionExecute(u"USE "_qs + other);
    makeCurrent(object, name);
    // The list's comment before the edit. The editor must open showing it.
    const QString before = list(object)->value(u"comentario").toString();

    QString shownInEditor;
    // Inside the editor dialog: record its text, type the new comment and press save.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *memo = dialog.findChild<QPlainTextEdit *>(u"CampoMemo"_qs);
        shownInEditor = memo->toPlainText();
        memo->setPlainText(typed);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
    });
    m_window->findChild<QAction *>(item)->trigger();
    // Every queued answer was used.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    // Only the editor may be shown. If a second box appears, for example an error, its text
    // becomes the failure message.
    QVERIFY2(DialogSeamTesting::shown().size() == 1,
        qPrintable(DialogSeamTesting::shown().value(1).text));

    const auto connection = server();
    const QString sql = routine
        ? u"SELECT ROUTINE_COMMENT FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1 "
          u"AND ROUTINE_NAME = %2"_qs
        : u"SELECT EVENT_COMMENT FROM information_schema.EVENTS WHERE EVENT_SCHEMA = %1 AND "
          u"EVENT_NAME = %2"_qs;
    // Reads the comment of the same-named object in a given database.
    auto commentIn = [&](const QString &database) {
        return heldSession(*connection)
            .query(sql.arg(quoteLiteral(*connection, database), quoteLiteral(*connection, name)))
            .rows.value(0)
            .value(0)
            .toString();
    };
    QCOMPARE(commentIn(shown), typed);
    if (routine) {
        QCOMPARE(grantsOf(name), 1);
        // The function does not exist in other, and the procedure there was created without a
        // comment, so an empty result means nothing there changed.
        QCOMPARE(commentIn(other), QString());
    }
    // The list shows the new comment: the editor starts from it next time.
    makeCurrent(object, name);
    QCOMPARE(list(object)->value(u"comentario").toString(), typed);
    QCOMPARE(shownInEditor, before);
}

// The server ends the session while the comment's statement runs under the routine's own
// settings: the session's settings went with it, and no new session is opened to put them back.
void TestObjectActions::lostSessionGetsNoSettingsBack()
{
    // A second session calls the function inside its transaction: the ALTER waits for it.
    const auto holder = server();
    heldSession(*holder).executeDirect(u"START TRANSACTION"_qs);
    heldSession(*holder).query(u"SELECT twice(1)"_qs);
    // COMMIT when the test ends, whatever its result, so the holder's transaction never outlives
    // the test.
    const auto endHolder
        = qScopeGuard([&holder] { heldSession(*holder).executeDirect(u"COMMIT"_qs); });
    const auto admin = TestServer::connect();
    const quint64 session = serverSessionId(*Conexao);
    // The server-side id of the program's session, needed to kill it. 0 would mean it could not be
    // read.
    QVERIFY(session != 0);
    makeCurrent(SchemaObject::Routine, function);

    // Records what the server receives while it lives, so sessionsThatSent can tell which sessions
    // sent a given statement.
    const GeneralLog log;
    bool killed = false;
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        dialog.findChild<QPlainTextEdit *>(u"CampoMemo"_qs)->setPlainText(u"never stored"_qs);
        // Timers still fire while the statement is waited for.
        QTimer::singleShot(1000, [&] { killed = killSession(*admin, qint64(session)); });
        // Queued inside the dialog, so Ok answers the error box that follows the lost session.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
    });
    m_window->findChild<QAction *>(u"MenuItem152"_qs)->trigger();
    QVERIFY(killed);
    // The second box is an error.
    QCOMPARE(DialogSeamTesting::shown().value(1).icon, QMessageBox::Critical);
    // The killed session had sent the statement that saves its modes before running the comment
    // under the routine's own settings.
    QVERIFY(log.sessionsThatSent(sessionModesSaveStatement()).contains(qint64(session)));
    // No session at all, neither the lost one nor a new one, sent the statement that restores
    // them.
    QVERIFY(log.sessionsThatSent(sessionModesRestoreStatement()).isEmpty());
}

void TestObjectActions::renameHappensInOneStep_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("afterUse");
    QTest::newRow("view") << "MenuItem127" << int(SchemaObject::View) << oddView << "renomear_visao"
                          << "VIEW" << false;
    QTest::newRow("view, after USE")
        << "MenuItem127" << int(SchemaObject::View) << oddView << "renomear_visao"
        << "VIEW" << true;
    QTest::newRow("event") << "MenuItem184" << int(SchemaObject::Event) << oddEvent
                           << "renomear_evento"
                           << "EVENT" << false;
}

// The object stands under the new name, typed with a backtick, a semicolon and a quote, with
// the definition it had; the same-named object of the other database is left alone.
void TestObjectActions::renameHappensInOneStep()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, titleKey);
    QFETCH(QString, keyword);
    QFETCH(bool, afterUse);
    const auto object = SchemaObject(kind);
    // The new name wraps the old one with a backtick, a semicolon and a quote: odd`view;1' becomes
    // renamed`odd`view;1';2'.
    const QString newName = u"renamed`"_qs + name + u";2'"_qs;
    const QString before = showCreate(object, name);
    if (afterUse)
        sessionExecute(u"USE "_qs + other);
    makeCurrent(object, name);
    // The prompt's answer is queued before the item is triggered.
    DialogSeamTesting::queueText(newName);
    m_window->findChild<QAction *>(item)->trigger();

    const QList<DialogSeamTesting::ShownDialog> shownBoxes = DialogSeamTesting::shown();
    QCOMPARE(shownBoxes.size(), 1);
    QCOMPARE(shownBoxes[0].kind, DialogSeamTesting::Kind::InputPrompt);
    // The caption is the title key's text, a space and the old name. The prompt also offers the
    // old name as its default.
    QCOMPARE(shownBoxes[0].caption, textOf(titleKey) + u' ' + name);
    QVERIFY(!textOf(titleKey).isEmpty());
    QCOMPARE(shownBoxes[0].text, textOf(u"novo_nome"));
    QCOMPARE(shownBoxes[0].defaultName, name);
    QVERIFY(!exists(object, shown, name));
    QVERIFY(exists(object, shown, newName));
    const QString after = showCreate(object, newName);
    // The only change allowed in SHOW CREATE is the quoted name after the keyword, which must
    // become the new quoted name. Every other character must match.
    QString expected = before;
    expected.replace(u' ' + keyword + u' ' + quoteIdentifier(name) + u' ',
        u' ' + keyword + u' ' + quoteIdentifier(newName) + u' ');
    QCOMPARE(after, expected);
    QVERIFY(rowOf(object, newName) >= 0);
    QCOMPARE(rowOf(object, name), -1);
    // The list stays on the renamed object, wherever its new name sorts.
    QCOMPARE(list(object)->recNo(), rowOf(object, newName));
    // The view in other is left alone, including in the after-USE row.
    QVERIFY(exists(SchemaObject::View, other, oddView));
}

// MariaDB/MySQL keeps no comment on a view or a trigger: their comment items show the
// editor and leave the objects as they were.
void TestObjectActions::viewAndTriggerCommentsStoreNothingHere()
{
    // Reads both definitions on one fresh connection and joins them, so one comparison covers the
    // view and the trigger.
    const auto definitions = [this] {
        const auto connection = server();
        return heldSession(*connection)
                   .query(u"SHOW CREATE VIEW "_qs + quoteIdentifier(oddView))
                   .rows.value(0)
                   .value(1)
                   .toString()
            + heldSession(*connection)
                  .query(u"SHOW CREATE TRIGGER "_qs + quoteIdentifier(oddTrigger))
                  .rows.value(0)
                  .value(2)
                  .toString();
    };
    const QString before = definitions();
    makeCurrent(SchemaObject::View, oddView);
    // Each item acts on the current row of its own list, so both lists get one.
    makeCurrent(SchemaObject::Trigger, oddTrigger);
    for (const char *item : { "MenuItem128", "MenuItem167" }) {
        // The boxes of each item are counted on their own.
        DialogSeamTesting::clearShown();
        DialogSeamTesting::queueExec([](QDialog &dialog) {
            dialog.findChild<QPlainTextEdit *>(u"CampoMemo"_qs)->setPlainText(u"typed"_qs);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
        });
        m_window->findChild<QAction *>(QString::fromLatin1(item))->trigger();
        QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
        // Only the editor is shown, with no error box.
        QCOMPARE(DialogSeamTesting::shown().size(), 1);
    }
    QCOMPARE(definitions(), before);
}

void TestObjectActions::renameWithoutANewNameDoesNothing_data()
{
    QTest::addColumn<QString>("typed"); // null: the prompt is cancelled
    QTest::newRow("cancelled") << QString();
    // Typing the same name, or only blanks, counts as giving no new name.
    QTest::newRow("the same name") << oddView;
    QTest::newRow("blanks") << "   ";
}

void TestObjectActions::renameWithoutANewNameDoesNothing()
{
    QFETCH(QString, typed);
    makeCurrent(SchemaObject::View, oddView);
    if (typed.isNull())
        DialogSeamTesting::queuePromptCancel();
    else
        DialogSeamTesting::queueText(typed);
    m_window->findChild<QAction *>(u"MenuItem127"_qs)->trigger();
    // Only the prompt was shown. No error or success box followed.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QVERIFY(exists(SchemaObject::View, shown, oddView));
}

void TestObjectActions::renameRecreatesRoutinesAndTriggers_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<bool>("afterUse"); // a script page moved the session to the other database
    QTest::newRow("procedure") << "MenuItem151" << int(SchemaObject::Routine) << oddProcedure
                               << "PROCEDURE"
                               << "renomear_rotina" << false;
    QTest::newRow("procedure, after USE")
        << "MenuItem151" << int(SchemaObject::Routine) << oddProcedure << "PROCEDURE"
        << "renomear_rotina" << true;
    // glue is created in the test itself, with its own sql_mode, a comment and grants.
    QTest::newRow("function with grants and its own sql_mode")
        << "MenuItem151" << int(SchemaObject::Routine) << "glue"
        << "FUNCTION"
        << "renomear_rotina" << false;
    QTest::newRow("trigger") << "MenuItem166" << int(SchemaObject::Trigger) << oddTrigger << ""
                             << "renomear_gatilho" << false;
    QTest::newRow("trigger, after USE")
        << "MenuItem166" << int(SchemaObject::Trigger) << oddTrigger << ""
        << "renomear_gatilho" << true;
}

// The server cannot rename routines and triggers: the object stands under the new name (with
// a backtick, a quote, a semicolon and a line break) with everything it had: definition,
// sql_mode, characteristics, grants, and a trigger's place among the table's triggers.
void TestObjectActions::renameRecreatesRoutinesAndTriggers()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    QFETCH(QString, titleKey);
    QFETCH(bool, afterUse);
    const auto object = SchemaObject(kind);
    const bool routine = object == SchemaObject::Routine;
    if (routineKind == u"FUNCTION") {
        // || concatenates only in the function's own mode.
        const auto connection = server();
        // The function stores PIPES_AS_CONCAT as its mode. Its 'a' || 'b' gives ab only while a
        // recreated copy keeps that mode.
        heldSession(*connection).executeDirect(u"SET SESSION sql_mode = 'PIPES_AS_CONCAT'"_qs);
        heldSession(*connection)
            .executeDirect(u"CREATE FUNCTION glue() RETURNS TEXT DETERMINISTIC "
                           u"COMMENT 'joins' RETURN 'a' || 'b'"_qs);
        // WITH GRANT OPTION adds to the Proc_priv value, so grantedOn compares more than a plain
        // EXECUTE.
        heldSession(*connection)
            .executeDirect(u"GRANT EXECUTE, ALTER ROUTINE ON FUNCTION "_qs + q(name) + u" TO "_qs
                + grantee + u" WITH GRANT OPTION"_qs);
        // Refreshed so the new function is listed and can be made current.
        button("btAtualizaRotinas")->click();
    } else if (!routine) {
        // A second trigger of the same timing and event runs after this one.
        heldSession(*server()).executeDirect(
            u"CREATE TRIGGER later BEFORE INSERT ON notes FOR EACH ROW "_qs + u"FOLLOWS "_qs
            + quoteIdentifier(name) + u" SET NEW.n = NEW.n * 10"_qs);
    }
    // Adds a line break and a double quote to the hazards already in the name.
    const QString newName = u"new`"_qs + name + u";'\n\"x"_qs;
    // The facts, the grants and, for a routine, the full definition are taken before the rename,
    // to compare with afterwards.
    const QStringList facts = factsOf(object, name);
    const QString granted = routine ? grantedOn(name) : QString();
    const QString before = routine ? showCreate(object, name, routineKind) : QString();
    if (afterUse)
        sessionExecute(u"USE "_qs + other);
    makeCurrent(object, name);
    DialogSeamTesting::queueText(newName);
    m_window->findChild<QAction *>(item)->trigger();

    const QList<DialogSeamTesting::ShownDialog> shownBoxes = DialogSeamTesting::shown();
    // Only the prompt may be shown. If a second box appears, its text becomes the failure message.
    QVERIFY2(shownBoxes.size() == 1, qPrintable(shownBoxes.value(1).text));
    QCOMPARE(shownBoxes[0].kind, DialogSeamTesting::Kind::InputPrompt);
    QCOMPARE(shownBoxes[0].caption, textOf(titleKey) + u' ' + name);
    QVERIFY(!textOf(titleKey).isEmpty());
    QVERIFY(!exists(object, shown, name));
    QVERIFY(exists(object, shown, newName));
    QCOMPARE(factsOf(object, newName), facts);
    QVERIFY(rowOf(object, newName) >= 0);
    QCOMPARE(rowOf(object, name), -1);
    QCOMPARE(list(object)->recNo(), rowOf(object, newName));
    if (routine) {
        // For a routine, only the quoted name in front of the parameter list changes in SHOW
        // CREATE.
        QString expected = before;
        expected.replace(u' ' + routineKind + u' ' + quoteIdentifier(name) + u'(',
            u' ' + routineKind + u' ' + quoteIdentifier(newName) + u'(');
        QCOMPARE(showCreate(object, newName, routineKind), expected);
        QCOMPARE(grantedOn(newName), granted);
        // No grant remains under the old name: all of them moved with the routine.
        QCOMPARE(grantsOf(name), 0);
        QVERIFY(exists(SchemaObject::Routine, other, oddProcedure));
    } else {
        // The renamed trigger sets n to 1, then 2, and later multiplies it by 10, giving 20. If
        // later ran first, NULL times 10 would be overwritten and n would end at 2.
        heldSession(*server()).executeDirect(u"INSERT INTO notes (id) VALUES (1)"_qs);
        QCOMPARE(
            heldSession(*server()).query(u"SELECT n FROM notes"_qs).rows.value(0).value(0).toInt(),
            20);
    }
    // 'ab' shows that the renamed function still runs under PIPES_AS_CONCAT, because under the
    // usual mode || is a logical OR.
    if (routineKind == u"FUNCTION")
        QCOMPARE(heldSession(*server())
                     .query(u"SELECT "_qs + q(newName) + u"()"_qs)
                     .rows.value(0)
                     .value(0),
            QVariant(u"ab"_qs));
}

void TestObjectActions::refusedRenameLeavesTheOriginal_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken");
    // Each row renames a to the name that b already holds.
    QTest::newRow("procedure") << "MenuItem151" << int(SchemaObject::Routine) << "routine_a"
                               << "routine_b";
    QTest::newRow("trigger") << "MenuItem166" << int(SchemaObject::Trigger) << "trigger_a"
                             << "trigger_b";
}

// A new name the server refuses (one in use) shows its message; both objects stay as they
// were.
void TestObjectActions::refusedRenameLeavesTheOriginal()
{
    QFETCH(QString, item);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, taken);
    const auto object = SchemaObject(kind);
    const QStringList facts = factsOf(object, name);
    const QStringList takenFacts = factsOf(object, taken);
    makeCurrent(object, name);
    // The prompt gets the taken name, and Ok answers the error box that follows.
    DialogSeamTesting::queueText(taken);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->findChild<QAction *>(item)->trigger();

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(boxes[1].caption, textOf(u"erro"));
    // The server's message shown in the error box contains the taken name.
    QVERIFY2(boxes[1].text.contains(taken), qPrintable(boxes[1].text));
    QCOMPARE(factsOf(object, name), facts);
    QCOMPARE(factsOf(object, taken), takenFacts);
    QVERIFY(rowOf(object, name) >= 0);
    // The list stays on the original object.
    QCOMPARE(list(object)->recNo(), rowOf(object, name));
}

// A grant that cannot be given again (its account is gone) stops the rename after the copy
// was made: the copy goes, the original stays with its definition.
void TestObjectActions::failedGrantTakesTheCopyBack()
{
    // A routine privilege row for routine_a, held by an account that does not exist, written
    // straight into mysql.procs_priv.
    const QString ghost = u"INSERT INTO mysql.procs_priv (Host, Db, User, Routine_name, "
                          u"Routine_type, Grantor, Proc_priv) VALUES ('localhost', '%1', "
                          u"'vexa_object_ghost', 'routine_a', 'PROCEDURE', 'x', 'Execute')"_qs;
    const auto admin = server();
    heldSession(*admin).executeDirect(ghost.arg(shown));
    // Deletes the ghost row when the test ends, whatever its result.
    const auto forget = qScopeGuard([&] {
        heldSession(*admin).executeDirect(
            u"DELETE FROM mysql.procs_priv WHERE User = 'vexa_object_ghost'"_qs);
    });
    // NO_AUTO_CREATE_USER on the program's session makes granting again to the ghost account fail,
    // instead of creating that account.
    sessionExecute(u"SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_AUTO_CREATE_USER')"_qs);
    const QStringList facts = factsOf(SchemaObject::Routine, u"routine_a"_qs);
    makeCurrent(SchemaObject::Routine, u"routine_a"_qs);
    DialogSeamTesting::queueText(u"routine_c"_qs);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->findChild<QAction *>(u"MenuItem151"_qs)->trigger();

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(factsOf(SchemaObject::Routine, u"routine_a"_qs), facts);
    QVERIFY(!exists(SchemaObject::Routine, shown, u"routine_c"_qs));
    // The failed grant created no ghost account either.
    QCOMPARE(heldSession(*server())
                 .query(u"SELECT COUNT(*) FROM mysql.user WHERE User = 'vexa_object_ghost'"_qs)
                 .rows.value(0)
                 .value(0)
                 .toInt(),
        0);
}

// A trigger statement whose head cannot be read for the new name is not run at all.
void TestObjectActions::unreadableHeadRenamesNothing()
{
    // A comment between TRIGGER and the name, so the trigger's head does not read as usual.
    heldSession(*server()).executeDirect(
        u"CREATE TRIGGER /* odd */ remarked AFTER DELETE ON notes FOR EACH "
        u"ROW SET @c = 1"_qs);
    // Refreshed so the new trigger is listed.
    button("btAtualizarGatilhos")->click();
    makeCurrent(SchemaObject::Trigger, u"remarked"_qs);
    DialogSeamTesting::queueText(u"renamed"_qs);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    m_window->findChild<QAction *>(u"MenuItem166"_qs)->trigger();

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].icon, QMessageBox::Critical);
    QVERIFY(!textOf(u"renomear_sem_definicao").isEmpty());
    // The message key takes the trigger's name as its argument.
    QCOMPARE(boxes[1].text, textOf(u"renomear_sem_definicao").arg(u"remarked"_qs));
    QVERIFY(exists(SchemaObject::Trigger, shown, u"remarked"_qs));
    QVERIFY(!exists(SchemaObject::Trigger, shown, u"renamed"_qs));
}

namespace {

// Under this mode a backslash is literal and || concatenates, so 'a\b' || 'c' means something else
// under the server's usual mode.
const QString modalMode = QStringLiteral("PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES");

// What the server stored for an object: its sql_mode and its body's bytes.
QString storedModeAndBody(SchemaObject kind, const QString &name)
{
    const auto connection = server();
    QString sql;
    switch (kind) {
    case SchemaObject::Routine:
        // HEX of the body compares its bytes, so any escape read in another way would show.
        sql = u"SELECT SQL_MODE, HEX(ROUTINE_DEFINITION), CHARACTER_SET_CLIENT FROM "
              u"information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1 AND ROUTINE_NAME = %2"_qs;
        break;
    case SchemaObject::Trigger:
        sql = u"SELECT SQL_MODE, HEX(ACTION_STATEMENT), CHARACTER_SET_CLIENT FROM "
              u"information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 AND TRIGGER_NAME = %2"_qs;
        break;
    case SchemaObject::Event:
        sql = u"SELECT SQL_MODE, HEX(EVENT_DEFINITION), CHARACTER_SET_CLIENT FROM "
              u"information_schema.EVENTS WHERE EVENT_SCHEMA = %1 AND EVENT_NAME = %2"_qs;
        break;
    case SchemaObject::View:
        // Views are not compared here.
        return {};
    }
    const auto rows
        = heldSession(*connection)
              .query(sql.arg(quoteLiteral(*connection, shown), quoteLiteral(*connection, name)))
              .rows;
    // "(gone)" when the object no longer exists.
    if (rows.isEmpty())
        return u"(gone)"_qs;
    return rows.first().value(0).toString() + u" | "_qs + rows.first().value(1).toString()
        + u" | "_qs + rows.first().value(2).toString();
}

} // namespace

void TestObjectActions::editKeepsTheObjectsOwnModes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("create");
    // 'a\\b' in this C++ text is 'a\b' in SQL: three characters under NO_BACKSLASH_ESCAPES,
    // whereas the usual mode reads \b as an escape.
    QTest::newRow("function") << int(SchemaObject::Routine) << "modal"
                              << "CREATE FUNCTION modal() RETURNS VARCHAR(20) DETERMINISTIC "
                                 "RETURN 'a\\b' || 'c'";
    QTest::newRow("trigger") << int(SchemaObject::Trigger) << "modal_trg"
                             << "CREATE TRIGGER modal_trg BEFORE UPDATE ON notes FOR EACH ROW "
                                "SET NEW.n = LENGTH('a\\b' || 'c')";
    QTest::newRow("event") << int(SchemaObject::Event) << "modal_evt"
                           << "CREATE EVENT modal_evt ON SCHEDULE EVERY 1 DAY DISABLE DO "
                              "SET @modal = 'a\\b' || 'c'";
}

// An object written under NO_BACKSLASH_ESCAPES and PIPES_AS_CONCAT, edited and run unchanged
// from a session with the server's usual mode: its mode, its body's bytes and what it does
// stay, and the session has its own settings back afterwards.
void TestObjectActions::editKeepsTheObjectsOwnModes()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, create);
    const auto object = SchemaObject(kind);
    {
        const auto creator = server();
        // The object is created on its own connection under modalMode, which the server stores
        // with the object.
        heldSession(*creator).executeDirect(
            u"SET SESSION sql_mode = "_qs + quoteLiteral(*creator, modalMode));
        heldSession(*creator).executeDirect(create);
    }
    // Refreshed so the list shows the new object.
    refresh(object);
    const QString before = storedModeAndBody(object, name);
    // The stored mode must begin with modalMode, or the test would prove nothing.
    QVERIFY2(before.startsWith(modalMode), qPrintable(before));

    const QString script = editScriptOf(object, name);
    const auto page = server();
    const QString sessionMode = heldSession(*page)
                                    .query(u"SELECT @@SESSION.sql_mode"_qs)
                                    .rows.first()
                                    .value(0)
                                    .toString();
    // The page's session must not have the object's mode, so the script is run across a change of
    // mode.
    QVERIFY(!sessionMode.contains(u"NO_BACKSLASH_ESCAPES"_qs));
    try {
        runScript(*page, script);
    } catch (const SqlError &error) {
        QFAIL(qPrintable(error.message() + u"\n"_qs + script));
    }
    // The mode, the body's bytes and the client character set are all as before.
    QCOMPARE(storedModeAndBody(object, name), before);
    // The page's session has its own mode back after the script ran.
    QCOMPARE(
        heldSession(*page).query(u"SELECT @@SESSION.sql_mode"_qs).rows.first().value(0).toString(),
        sessionMode);
    // 'a\b' || 'c' gives a\bc: the backslash is kept and the strings are joined.
    if (object == SchemaObject::Routine)
        QCOMPARE(heldSession(*page)
                     .query(u"SELECT "_qs + q(name) + u"()"_qs)
                     .rows.first()
                     .value(0)
                     .toString(),
            u"a\\bc"_qs);
}

void TestObjectActions::eventKeepsItsDefiner_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("comment") << "MenuItem185";
    QTest::newRow("rename") << "MenuItem184";
}

// The comment and the rename of an event leave it its definer, not the account that acts.
void TestObjectActions::eventKeepsItsDefiner()
{
    QFETCH(QString, item);
    // The event is defined for the grantee account, not for the account the program connects with.
    heldSession(*server()).executeDirect(u"CREATE DEFINER = "_qs + grantee
        + u" EVENT owned_evt ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"_qs);
    refresh(SchemaObject::Event);
    makeCurrent(SchemaObject::Event, u"owned_evt"_qs);
    // MenuItem185 sets the comment. Any other item here is the rename, MenuItem184.
    if (item == u"MenuItem185") {
        DialogSeamTesting::queueExec([](QDialog &dialog) {
            dialog.findChild<QPlainTextEdit *>(u"CampoMemo"_qs)->setPlainText(u"owned"_qs);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"btSalvar"_qs), Qt::LeftButton);
        });
    } else {
        DialogSeamTesting::queueText(u"owned_renamed"_qs);
    }
    m_window->findChild<QAction *>(item)->trigger();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto connection = server();
    const auto rows
        = heldSession(*connection)
              .query(u"SELECT EVENT_NAME, EVENT_COMMENT, DEFINER FROM "
                     u"information_schema.EVENTS WHERE EVENT_SCHEMA = %1 AND "
                     u"EVENT_NAME LIKE 'owned%'"_qs.arg(quoteLiteral(*connection, shown)))
              .rows;
    // Exactly one event matches, so the rename left no copy behind.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(0).toString(),
        item == u"MenuItem185" ? u"owned_evt"_qs : u"owned_renamed"_qs);
    if (item == u"MenuItem185")
        QCOMPARE(rows.first().value(1).toString(), u"owned"_qs);
    // The definer is still the grantee account, not the one that acted.
    QCOMPARE(rows.first().value(2).toString(), u"vexa_object_grantee@localhost"_qs);
}

QTEST_MAIN(TestObjectActions)
// A function made by a client whose connection collation is binary compares 'a' with 'A' as
// different; under its new name it still does, with the settings it was stored with, and the
// program's session keeps its own.
void TestObjectActions::renamedRoutineKeepsItsCollation()
{
    {
        const auto creator = server();
        // With latin1_bin, comparisons go by bytes, so 'a' = 'A' gives 0. The server stores the
        // character set and collation with the function.
        heldSession(*creator).executeDirect(u"SET NAMES latin1 COLLATE latin1_bin"_qs);
        heldSession(*creator).executeDirect(
            u"CREATE FUNCTION cased() RETURNS INT DETERMINISTIC RETURN 'a' = 'A'"_qs);
    }
    // Reads the collation of the program's own session.
    const auto sessionCollation = [] {
        return sessionQuery(u"SELECT @@SESSION.collation_connection"_qs)
            .rows.value(0)
            .value(0)
            .toString();
    };
    // Taken before the rename, to check that the session gets it back afterwards.
    const QString collationBefore = sessionCollation();
    refresh(SchemaObject::Routine);
    makeCurrent(SchemaObject::Routine, u"cased"_qs);
    DialogSeamTesting::queueText(u"still_cased"_qs);
    m_window->findChild<QAction *>(u"MenuItem151"_qs)->trigger();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);

    const auto connection = server();
    const Row stored = heldSession(*connection)
                           .query(u"SELECT CHARACTER_SET_CLIENT, COLLATION_CONNECTION FROM "
                                  u"information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '"_qs
                               + shown + u"' AND ROUTINE_NAME = 'still_cased'"_qs)
                           .rows.value(0);
    // The recreated function keeps latin1 and latin1_bin, not the collation of the program's
    // session.
    QCOMPARE(stored.value(0).toString(), u"latin1"_qs);
    QCOMPARE(stored.value(1).toString(), u"latin1_bin"_qs);
    // The function still answers 0, so its comparison stayed case-sensitive under the new name.
    QCOMPARE(heldSession(*connection)
                 .query(u"SELECT still_cased()"_qs)
                 .rows.value(0)
                 .value(0)
                 .toString(),
        u"0"_qs);
    QCOMPARE(sessionCollation(), collationBefore);
}

#include "tst_object_actions.moc"
