/*
 * Tests the object list pages (tables, views, routines, triggers, events, users) against a live
 * test server. initTestCase builds a fixture database and fills it with objects. It then sets the
 * server version string and the text table, builds the pages over a data tab, and loads every list
 * once. The cases type into filter boxes, click refresh buttons and end the program's session,
 * then check the in-memory datasets behind the lists. All cases share one widget and one database,
 * so a case that changes objects, filter text, the version string or the password puts it back
 * before it ends.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "catalogue/ObjectListPages.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/Components.h"
#include "support/ServerSessions.h"
#include "support/ObjectListsDatabase.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

namespace {

// Created by m_database in initTestCase and dropped in cleanupTestCase; the session-renewal case
// also checks that the new session is back on this database.
const QString fixtureDatabase = QStringLiteral("vexa_object_lists");

// Objects whose names the filter tests pick out by prefix, in both letter cases.
const QStringList fixtureStatements = {
    QStringLiteral("CREATE TABLE abc_one (id INT PRIMARY KEY, note TEXT)"),
    QStringLiteral("CREATE TABLE abd_two (id INT)"),
    QStringLiteral("CREATE TABLE ABx_upper (id INT)"),
    QStringLiteral("CREATE TABLE zeta_log (id INT)"),
    QStringLiteral("CREATE TABLE other_log (id INT)"),
    QStringLiteral("CREATE VIEW ab_view AS SELECT 1 AS one"),
    QStringLiteral("CREATE VIEW AB_view2 AS SELECT 2 AS two"),
    QStringLiteral("CREATE VIEW log_view AS SELECT 3 AS three"),
    QStringLiteral("CREATE FUNCTION ab_func() RETURNS INT RETURN 1"),
    QStringLiteral("CREATE PROCEDURE ab_proc() SELECT 1"),
    QStringLiteral("CREATE PROCEDURE AB_proc2() SELECT 2"),
    QStringLiteral(
        "CREATE TRIGGER ab_trg BEFORE INSERT ON abc_one FOR EACH ROW SET NEW.id = NEW.id"),
    QStringLiteral("CREATE TRIGGER AB_trg AFTER INSERT ON abc_one FOR EACH ROW SET @x = 1"),
    QStringLiteral("CREATE TRIGGER other_trg BEFORE UPDATE ON abc_one FOR EACH ROW SET @y = 1"),
    QStringLiteral("CREATE EVENT ab_event ON SCHEDULE EVERY 1 DAY DO SELECT 1"),
    QStringLiteral("CREATE EVENT AB_event2 ON SCHEDULE EVERY 1 DAY DO SELECT 2"),
    QStringLiteral("CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY DO SELECT 3"),
};

// Rows for the refresh tests: enough that a handler run per row would show.
constexpr int rowTables = 12;
// The refresh case drops all objects of one kind at once. For tables, the five fixture tables plus
// twelve row tables give 17 rows, and 5 remain after the drop. For views, three fixture views plus
// eight give 11 rows, and 3 remain.
constexpr int rowViews = 8;

// Two-digit padding keeps the names in number order when sorted: rowTable(3) gives "row_03", which
// the filtered refresh row picks out under "row_".
QString rowTable(int i)
{
    return QStringLiteral("row_%1").arg(i, 2, 10, QLatin1Char('0'));
}
QString rowView(int i)
{
    return QStringLiteral("rview_%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The doubled quote is SQL escaping, so the third account's name is O'Brien_lister, which the
// users filter row types with a bare quote; the first two names differ only in letter case.
const QStringList fixtureUsers = { QStringLiteral("'ab_lister'@'localhost'"),
    QStringLiteral("'AB_lister'@'localhost'"), QStringLiteral("'O''Brien_lister'@'localhost'") };

// Reads the column by row index without moving the dataset's cursor, then sorts. The sort is
// case-sensitive, so upper-case names come first, as "AB_event2" does before "ab_event"; expected
// lists are written in that order.
QStringList namesIn(const Dataset &list, const QString &column)
{
    QStringList names;
    const int field = list.fieldIndex(column);
    for (int row = 0; row < list.recordCount(); ++row)
        names << list.valueAt(row, field).toString();
    names.sort();
    return names;
}

} // namespace

// One page widget and one fixture database serve every case; each _data slot supplies the rows its
// case runs on.
class TestObjectLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typingNarrowsTheList_data();
    void typingNarrowsTheList();
    void eventsLoadOnlyFromServersThatHaveThem_data();
    void eventsLoadOnlyFromServersThatHaveThem();
    void refreshKeepsTheRowOrTakesTheLast_data();
    void refreshKeepsTheRowOrTakesTheLast();
    void refreshStaysOnTheSameObject_data();
    void refreshStaysOnTheSameObject();
    void refreshRunsTheSelectionHandlerOnce_data();
    void refreshRunsTheSelectionHandlerOnce();
    void failingRefreshShowsTheBoxAndLeavesTheWindowUsable_data();
    void failingRefreshShowsTheBoxAndLeavesTheWindowUsable();
    void refreshRenewsASessionTheServerEnded_data();
    void refreshRenewsASessionTheServerEnded();

private:
    // Looks a child up by type and object name under both the tab widget and the list pages,
    // through the component helper, so data rows can name buttons and boxes as strings.
    template<typename T> T *find(const QString &name)
    {
        return component<T>({ m_pages.get(), m_lists }, name);
    }
    MemDataset *listNamed(const QString &name);
    ListDataSource *sourceNamed(const QString &name);
    void loadAll();

    ObjectListsDatabase m_database { fixtureDatabase, fixtureUsers };
    std::unique_ptr<QTabWidget> m_pages;
    TAbaDados *m_dataTab = nullptr;
    ObjectListPages *m_lists = nullptr;
};

// Matches objectName against the six list datasets in turn and returns null for an unknown name,
// which each caller catches with QVERIFY before use.
MemDataset *TestObjectLists::listNamed(const QString &name)
{
    for (MemDataset *list :
        { m_lists->mTabelas.get(), m_lists->mVisoes.get(), m_lists->mRotinas.get(),
            m_lists->mGatilhos.get(), m_lists->mEventos.get(), m_lists->mUsuarios.get() }) {
        if (list->objectName() == name)
            return list;
    }
    return nullptr;
}

ListDataSource *TestObjectLists::sourceNamed(const QString &name)
{
    // findChild searches all descendants and gives null when none matches; the failing-refresh
    // case allows for that.
    return m_lists->findChild<ListDataSource *>(name);
}

void TestObjectLists::loadAll()
{
    // Loading every list here leaves each dataset active, which the filter case checks before
    // typing.
    m_lists->AtualizaTabelas();
    m_lists->AtualizaVisoes();
    m_lists->AtualizaRotinas();
    m_lists->AtualizaGatilhos();
    m_lists->AtualizaEventos();
    m_lists->AtualizaUsuarios();
}

void TestObjectLists::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_database.create();
    // The fixture objects are created on the program's own connection Conexao, the one the lists
    // read through.
    for (const QString &statement : fixtureStatements)
        heldSession(*Conexao).executeDirect(statement);
    for (int i = 1; i <= rowTables; ++i)
        heldSession(*Conexao).executeDirect(
            QStringLiteral("CREATE TABLE %1 (id INT)").arg(rowTable(i)));
    for (int i = 1; i <= rowViews; ++i)
        heldSession(*Conexao).executeDirect(
            QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS one").arg(rowView(i)));
    // This string is one the events data expects to load (its last row), so AtualizaEventos in
    // loadAll fills the events list.
    VersaoDoServidor = QStringLiteral("mariadb.org binary distribution - 10.11.6-MariaDB");
    // Each line is key=text. The failing-refresh case expects the "erro" caption, and the
    // nao_possivel_acao_sql text with %1 and %2 filled, so that it starts "Could not complete the
    // action.\r\n\r\nServer message:\r\nSQL Error: ".
    Traducoes->setText(u"erro=Error\n"
                       u"nao_possivel_acao_sql=Could not complete the action.%1Server message:%2\n"
                       u"filtrar=Filter\nrefrescar=Refresh\ntotal_de_reg=Rows:");

    // Only the tab widget is held by pointer; the data tab and the list pages are built with it as
    // parent.
    m_pages = std::make_unique<QTabWidget>();
    m_dataTab = new TAbaDados(m_pages.get());
    m_dataTab->tbDados->setConnection(Conexao.get());
    m_lists = new ObjectListPages(m_pages.get(), m_dataTab, m_pages.get());
    m_pages->addTab(m_dataTab, QStringLiteral("data"));
    // Runs after the text table is set, so the pages pick up the English texts.
    m_lists->applyTexts();
    m_pages->resize(900, 600);
    m_pages->show();
    loadAll();
}

void TestObjectLists::cleanupTestCase()
{
    // The widgets go before the database is dropped, while their connection still has a database
    // to use.
    m_pages.reset();
    m_database.drop();
}

void TestObjectLists::typingNarrowsTheList_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");

    // Matching is by prefix and case-sensitive: "ab" keeps abc_one and abd_two but not ABx_upper,
    // while "AB" keeps only ABx_upper.
    QTest::newRow("tables, lower case") << "edFiltrar5"
                                        << "mTabelas"
                                        << "nome_tabela"
                                        << "ab" << QStringList { "abc_one", "abd_two" };
    QTest::newRow("tables, upper case") << "edFiltrar5"
                                        << "mTabelas"
                                        << "nome_tabela"
                                        << "AB" << QStringList { "ABx_upper" };
    // A leading star turns the match into "contains": "*_log" keeps zeta_log and other_log, but
    // not log_view, which is on the views page.
    QTest::newRow("tables, leading star reads as contains")
        << "edFiltrar5"
        << "mTabelas"
        << "nome_tabela"
        << "*_log" << QStringList { "other_log", "zeta_log" };
    QTest::newRow("tables, no match") << "edFiltrar5"
                                      << "mTabelas"
                                      << "nome_tabela"
                                      << "abz" << QStringList {};
    QTest::newRow("views") << "edFiltrar4"
                           << "mVisoes"
                           << "nome_tabela"
                           << "ab" << QStringList { "ab_view" };
    QTest::newRow("routines") << "edFiltrar3"
                              << "mRotinas"
                              << "nome"
                              << "ab" << QStringList { "ab_func", "ab_proc" };
    QTest::newRow("triggers") << "edFiltrar6"
                              << "mGatilhos"
                              << "nome"
                              << "AB" << QStringList { "AB_trg" };
    QTest::newRow("events") << "edFiltrar7"
                            << "mEventos"
                            << "nome"
                            << "ab" << QStringList { "ab_event" };
    QTest::newRow("users") << "edFiltrar8"
                           << "mUsuarios"
                           << "nome"
                           << "ab_l" << QStringList { "ab_lister" };
    // Typing a quote must still filter, picking O'Brien_lister out of the three users.
    QTest::newRow("users, a quote in the text") << "edFiltrar8"
                                                << "mUsuarios"
                                                << "nome"
                                                << "O'B" << QStringList { "O'Brien_lister" };
}

void TestObjectLists::typingNarrowsTheList()
{
    QFETCH(QString, box);
    QFETCH(QString, list);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);

    auto *edit = find<QLineEdit>(box);
    MemDataset *dataset = listNamed(list);
    QVERIFY(edit);
    QVERIFY(dataset);
    QVERIFY(dataset->isActive());
    const int all = dataset->recordCount();
    // The list must start bigger than the expected result, or the check could pass with no
    // filtering at all.
    QVERIFY(all > shown.size());

    // keyClicks types one character at a time, so the filter runs on each key; only the state
    // after the last key is compared.
    QTest::keyClicks(edit, typed);
    QCOMPARE(namesIn(*dataset, column), shown);
    // The dataset's row count as a model must shrink as well, so the grid shows the same rows as
    // the data.
    QCOMPARE(dataset->rowCount(), int(shown.size()));

    // Clearing the box must bring every record back, which also leaves the list whole for later
    // cases.
    edit->clear();
    QCOMPARE(dataset->recordCount(), all);
}

void TestObjectLists::eventsLoadOnlyFromServersThatHaveThem_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("loads");

    // The rows expect events to load from 5.1.6 upward, with versions compared part by part, so
    // 5.1.12 is read as above 5.1.6. The 5.0 in the text before the dash does not decide the
    // result.
    QTest::newRow("5.0") << "MySQL Community Server (GPL) - 5.0.96" << false;
    QTest::newRow("5.1 beta") << "Source distribution - 5.1-beta" << false;
    QTest::newRow("5.1.5") << "Source distribution - 5.1.5-log" << false;
    QTest::newRow("5.1.6") << "Source distribution - 5.1.6" << true;
    QTest::newRow("5.1.12, not read as 5.1.1") << "Source distribution - 5.1.12-log" << true;
    QTest::newRow("a number in the comment") << "Build 5.0 line - 8.0.36" << true;
    QTest::newRow("MariaDB 10") << "mariadb.org binary distribution - 10.11.6-MariaDB" << true;
}

void TestObjectLists::eventsLoadOnlyFromServersThatHaveThem()
{
    QFETCH(QString, version);
    QFETCH(bool, loads);

    const QString saved = VersaoDoServidor;
    VersaoDoServidor = version;
    // A filter no name matches empties the list. An unchanged empty list after the call therefore
    // shows that the load was skipped, while a real load clears the box.
    m_lists->edFiltrar7->setText(QStringLiteral("nothing_like_this"));
    QCOMPARE(m_lists->mEventos->recordCount(), 0);

    m_lists->AtualizaEventos();
    // The version is put back before the checks, because a failing QCOMPARE returns at once and
    // would leave a test version for later cases.
    VersaoDoServidor = saved;

    if (loads) {
        QVERIFY(m_lists->edFiltrar7->text().isEmpty());
        QCOMPARE(namesIn(*m_lists->mEventos, QStringLiteral("nome")),
            (QStringList { "AB_event2", "ab_event", "nightly" }));
    } else {
        QCOMPARE(m_lists->edFiltrar7->text(), QStringLiteral("nothing_like_this"));
        QCOMPARE(m_lists->mEventos->recordCount(), 0);
        // Clears the text the skipped load left behind, so later cases find the events list
        // unfiltered.
        m_lists->edFiltrar7->clear();
    }
}

void TestObjectLists::refreshKeepsTheRowOrTakesTheLast_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("views");

    QTest::newRow("tables") << "btAtualizaTabelas"
                            << "mTabelas" << false;
    QTest::newRow("views") << "btAtualizaVisoes"
                           << "mVisoes" << true;
}

void TestObjectLists::refreshKeepsTheRowOrTakesTheLast()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(bool, views);

    auto *refresh = find<QToolButton>(button);
    MemDataset *dataset = listNamed(list);
    QVERIFY(refresh);
    QVERIFY(dataset);
    refresh->click();
    const int count = dataset->recordCount();
    // With more than four rows, the second-to-last row and the last row left after the drop are
    // both real rows.
    QVERIFY(count > 4);

    // Takes the second-to-last row: a reload with nothing changed must keep that row number.
    dataset->moveTo(count - 2);
    refresh->click();
    QCOMPARE(dataset->recordCount(), count);
    QCOMPARE(dataset->recNo(), count - 2);

    // Objects vanish behind the program's back: the row is gone, the last one is taken.
    const int dropped = views ? rowViews : rowTables;
    for (int i = 1; i <= dropped; ++i) {
        heldSession(*Conexao).executeDirect(views ? QStringLiteral("DROP VIEW ") + rowView(i)
                                                  : QStringLiteral("DROP TABLE ") + rowTable(i));
    }
    refresh->click();
    QCOMPARE(dataset->recordCount(), count - dropped);
    // Worked for tables: 17 rows, the cursor on row 15, twelve tables dropped. The list has 5
    // rows, and row 15 is gone, so the cursor lands on the last row, 4.
    QCOMPARE(dataset->recNo(), count - dropped - 1);

    // The dropped objects are created again and the list reloaded, so later cases see the full
    // list.
    for (int i = 1; i <= dropped; ++i) {
        heldSession(*Conexao).executeDirect(views
                ? QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS one").arg(rowView(i))
                : QStringLiteral("CREATE TABLE %1 (id INT)").arg(rowTable(i)));
    }
    refresh->click();
}

void TestObjectLists::refreshStaysOnTheSameObject_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("filterBox"); // narrows the list first; the reload empties it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("create"); // an object that sorts in front of the chosen one
    QTest::addColumn<QString>("drop");

    // Each row picks an object and, with create, adds aa_front, which sorts ahead of it and shifts
    // its row number by one; the same row number would then point at another object.
    QTest::newRow("tables, one more in front")
        << "btAtualizaTabelas"
        << "mTabelas"
        << "nome_tabela" << QString() << QString() << "other_log"
        << "CREATE TABLE aa_front (id INT)"
        << "DROP TABLE aa_front";
    // Here the filter narrows the list to the row_ tables before the choice, and the reload clears
    // it, so row_03 ends up at a different row number.
    QTest::newRow("tables, filtered") << "btAtualizaTabelas"
                                      << "mTabelas"
                                      << "nome_tabela"
                                      << "edFiltrar5"
                                      << "row_"
                                      << "row_03" << QString() << QString();
    QTest::newRow("views, one more in front")
        << "btAtualizaVisoes"
        << "mVisoes"
        << "nome_tabela" << QString() << QString() << "log_view"
        << "CREATE VIEW aa_front AS SELECT 1 AS one"
        << "DROP VIEW aa_front";
    QTest::newRow("routines") << "btAtualizaRotinas"
                              << "mRotinas"
                              << "nome" << QString() << QString() << "ab_proc"
                              << "CREATE PROCEDURE aa_front() SELECT 1"
                              << "DROP PROCEDURE aa_front";
    QTest::newRow("triggers") << "btAtualizarGatilhos"
                              << "mGatilhos"
                              << "nome" << QString() << QString() << "other_trg"
                              << "CREATE TRIGGER aa_front BEFORE DELETE ON abc_one FOR EACH ROW "
                                 "SET @z = 1"
                              << "DROP TRIGGER aa_front";
    QTest::newRow("events") << "btAtualizarEventos"
                            << "mEventos"
                            << "nome" << QString() << QString() << "nightly"
                            << "CREATE EVENT aa_front ON SCHEDULE EVERY 1 DAY DO SELECT 1"
                            << "DROP EVENT aa_front";
}

// A reload lands on the object that was current, not on the row number it had: that row may
// now hold another object, which the next drop would hit.
void TestObjectLists::refreshStaysOnTheSameObject()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QString, column);
    QFETCH(QString, filterBox);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, create);
    QFETCH(QString, drop);

    auto *refresh = find<QToolButton>(button);
    MemDataset *dataset = listNamed(list);
    QVERIFY(refresh);
    QVERIFY(dataset);
    refresh->click();
    if (!filterBox.isEmpty()) {
        auto *box = find<QLineEdit>(filterBox);
        QVERIFY(box);
        box->setText(typed);
    }
    // Moves the cursor to the chosen object; if it is missing, the case stops before anything is
    // created.
    QVERIFY(dataset->locate(column, chosen));
    const int before = dataset->recNo();
    if (!create.isEmpty())
        heldSession(*Conexao).executeDirect(create);
    // The guard drops the extra object and reloads even when a later QCOMPARE returns early, so
    // later cases see the fixture list.
    const auto cleanUp = qScopeGuard([&] {
        if (!drop.isEmpty())
            heldSession(*Conexao).executeDirect(drop);
        refresh->click();
    });
    refresh->click();
    // The current row after the reload must be the same object, whatever row number it now has.
    QCOMPARE(dataset->asString(column), chosen);
    Q_UNUSED(before);
}

void TestObjectLists::refreshRunsTheSelectionHandlerOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("calls");

    // Tables and views run it once for the row they kept; the definition lists read the
    // row's definition themselves and leave the handler out of the reload.
    QTest::newRow("tables") << "btAtualizaTabelas"
                            << "mTabelas"
                            << "dsTabelas" << 1;
    QTest::newRow("views") << "btAtualizaVisoes"
                           << "mVisoes"
                           << "dsVisoes" << 1;
    QTest::newRow("routines") << "btAtualizaRotinas"
                              << "mRotinas"
                              << "dsRotinas" << 0;
    QTest::newRow("triggers") << "btAtualizarGatilhos"
                              << "mGatilhos"
                              << "dsGatilhos" << 0;
    QTest::newRow("events") << "btAtualizarEventos"
                            << "mEventos"
                            << "dsEventos" << 0;
}

void TestObjectLists::refreshRunsTheSelectionHandlerOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QString, source);
    QFETCH(int, calls);

    ListDataSource *dataSource = sourceNamed(source);
    MemDataset *dataset = listNamed(list);
    QVERIFY(dataSource);
    QVERIFY(dataset);
    int seen = 0;
    // Wraps the list's own handler so calls are counted while its work still runs.
    // QVERIFY(original) guards against calling an empty std::function, which would throw
    // bad_function_call.
    const std::function<void()> original = dataSource->OnDataChange;
    QVERIFY(original);
    dataSource->OnDataChange = [&] {
        ++seen;
        original();
    };

    find<QToolButton>(button)->click();
    // At least three rows leaves another row to move to after the reload.
    QVERIFY(dataset->recordCount() >= 3);
    QCOMPARE(seen, calls);

    // Attached again: a move is followed.
    seen = 0;
    // Goes to row 1 when on row 0 and to row 0 otherwise, so the cursor always changes and the
    // reattached handler must run once.
    dataset->moveTo(dataset->recNo() == 0 ? 1 : 0);
    QCOMPARE(seen, 1);
    // Puts the program's handler back so later cases do not count into the local variable.
    dataSource->OnDataChange = original;
}

void TestObjectLists::failingRefreshShowsTheBoxAndLeavesTheWindowUsable_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("box");

    QTest::newRow("tables") << "btAtualizaTabelas"
                            << "mTabelas"
                            << "dsTabelas" << true;
    QTest::newRow("views") << "btAtualizaVisoes"
                           << "mVisoes"
                           << "dsVisoes" << true;
    QTest::newRow("routines") << "btAtualizaRotinas"
                              << "mRotinas"
                              << "dsRotinas" << true;
    QTest::newRow("triggers") << "btAtualizarGatilhos"
                              << "mGatilhos"
                              << "dsGatilhos" << true;
    QTest::newRow("events") << "btAtualizarEventos"
                            << "mEventos"
                            << "dsEventos" << true;
    // The users' reader failing (say, no rights on the user table) just leaves no users.
    QTest::newRow("users") << "btAtualizarUsuarios"
                           << "mUsuarios"
                           << "dsUsuarios" << false;
}

void TestObjectLists::failingRefreshShowsTheBoxAndLeavesTheWindowUsable()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    QFETCH(QString, source);
    QFETCH(bool, box);

    auto *refresh = find<QToolButton>(button);
    MemDataset *dataset = listNamed(list);
    ListDataSource *dataSource = sourceNamed(source);
    QVERIFY(refresh);
    QVERIFY(dataset);

    // The session dies under the program.
    const qlonglong session = [&] {
        Query id(Conexao.get());
        id.setSql(QStringLiteral("SELECT CONNECTION_ID()"));
        id.open();
        return id.value(0).toLongLong();
    }();
    heldSession(m_database.admin()).executeDirect(QStringLiteral("KILL %1").arg(session));
    // ... and cannot be renewed either.
    const QString password = Conexao->password();
    // A wrong password makes any reconnect the refresh tries fail as well, so the error path must
    // run.
    Conexao->setPassword(QStringLiteral("not the password"));

    {
        // Inside the scope, dialogs go through DialogSeamTesting: the queued Ok answers the error
        // box, and shown() lists what was raised.
        const DialogSeamTesting::Scope scope;
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        refresh->click();
        const auto shown = DialogSeamTesting::shown();
        if (box) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].caption, QStringLiteral("Error"));
            QCOMPARE(shown[0].icon, QMessageBox::Critical);
            QVERIFY2(shown[0].text.startsWith(QStringLiteral(
                         "Could not complete the action.\r\n\r\nServer message:\r\nSQL Error: ")),
                qPrintable(shown[0].text));
        } else {
            QCOMPARE(shown.size(), 0);
            // For users there is no box, and the dataset is left closed instead.
            QVERIFY(!dataset->isActive());
        }
    }

    // After the failure the window must be back to normal: no busy cursor, controls enabled, the
    // selection handler attached again (the users list has none to check), and the button usable.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!dataset->controlsDisabled());
    if (dataSource && list != QLatin1String("mUsuarios"))
        QVERIFY(dataSource->OnDataChange);
    QVERIFY(refresh->isEnabled());

    // Once the server answers again the same button works.
    Conexao->setPassword(password);
    // Restores the password and opens a new session first, so the same button must now load
    // without any box.
    heldSession(*Conexao).reconnect();
    {
        const DialogSeamTesting::Scope scope;
        refresh->click();
        QCOMPARE(DialogSeamTesting::shown().size(), 0);
    }
    QVERIFY(dataset->isActive());
    QVERIFY(dataset->recordCount() >= 3);
}

void TestObjectLists::refreshRenewsASessionTheServerEnded_data()
{
    // Runs over the same six lists; this case reads only the button and list columns.
    failingRefreshShowsTheBoxAndLeavesTheWindowUsable_data();
}

void TestObjectLists::refreshRenewsASessionTheServerEnded()
{
    QFETCH(QString, button);
    QFETCH(QString, list);
    auto *refresh = find<QToolButton>(button);
    MemDataset *dataset = listNamed(list);
    QVERIFY(refresh);
    QVERIFY(dataset);

    // Another session kills the program's session while it is idle.
    const qint64 killed = sessionId(*Conexao);
    // The kill comes from the admin connection while the program's session sits idle, as a server
    // timeout would end it.
    QVERIFY(killSession(m_database.admin(), killed));

    {
        const DialogSeamTesting::Scope scope;
        // The refresh is expected to renew the session without any box.
        refresh->click();
        QCOMPARE(DialogSeamTesting::shown().size(), 0);
    }
    QVERIFY(dataset->isActive());
    QVERIFY(dataset->recordCount() >= 3);
    // A new session, on the database the window shows.
    QVERIFY(Conexao->isConnected());
    QVERIFY(sessionId(*Conexao) != killed);
    // The new session must be on the fixture database, or the lists would read from another one.
    QCOMPARE(heldSession(*Conexao).currentDatabase(), fixtureDatabase);
}

QTEST_MAIN(TestObjectLists)
#include "tst_object_lists.moc"
