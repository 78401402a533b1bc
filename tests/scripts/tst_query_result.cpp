/*
 * Drives a script page's run-as-query result against a live server: each test types SQL into the
 * page, clicks run, and checks the message pane, the result grid and what the server then holds.
 * init rebuilds two databases with fixed tables for every test, points the shared Conexao at a
 * session that has switched into the first one with USE, and opens a script window. cleanup drops
 * any pending edits before the window goes, so no question is asked. Answers to boxes and dialogs
 * are queued through DialogSeamTesting before the click that shows them. serverRows reads on a
 * separate connection, so it sees only what was committed.
 */
#include "core/DataUtils.h"
#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/uErros.h"
#include "core/GridEditing.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/GridPixels.h"
#include "support/PdfText.h"
#include "support/ScriptWindowFixture.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Rebuilt by init for each test; the tests rely on the five people and two pets inserted there.
const QString database = QStringLiteral("vexa_query_result");
const QString farDatabase = QStringLiteral("vexa_query_result_far");
// Ordered by id, so before any sort a grid row number is the person's id minus one: row 0 is Abba,
// row 1 is Cab.
const QString people = QStringLiteral("SELECT * FROM people ORDER BY id");
// Rows of about 20 KB leave the server's send buffer one by one; the pause after the first
// ones stands for a server that takes its time over the rest.
const QString pausingRead = QStringLiteral(
    "SELECT seq AS id, REPEAT('x', 20000) AS pad, SLEEP(IF(seq = 30, 1, 0)) AS paused"
    " FROM seq_1_to_60");

using Rows = QList<QStringList>;

// Rows as the server has them, read on a connection of their own.
Rows serverRows(const QString &sql)
{
    // A connection of its own, so rows not yet committed on the page's session do not show. NULL
    // is written as "NULL", which keeps it apart from an empty string in the comparisons.
    auto reader = TestServer::connect(database);
    Rows rows;
    for (const Row &row : heldSession(*reader).query(sql).rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : valueText(value));
        rows << values;
    }
    return rows;
}

void runElsewhere(const QString &sql)
{
    // The connection lives only for this one statement, so the page's session sees the change as
    // another client's work.
    heldSession(*TestServer::connect(database)).executeDirect(sql);
}

QByteArray redPicture()
{
    // A 40 by 30 image of a single colour, saved as PNG bytes; panelsShowTheCurrentCell checks
    // this size and the colour at its centre.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(220, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

} // namespace

// Run as query into a script page's result grid, against the real server: the messages, the
// in-memory filter and sort, editing and committing the result, the cell panels and editors,
// the column widths, the refresh a page owes after a run, and printing the rows.
class TestQueryResult : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void runReportsInMessages_data();
    void runReportsInMessages();
    void emptyTextOnlyTellsSo();
    void runShowsTheServersWarnings_data();
    void runShowsTheServersWarnings();
    void runSendsAFileAsItsOwnBytes_data();
    void runSendsAFileAsItsOwnBytes();
    void filterSelectsRowsInMemory_data();
    void filterSelectsRowsInMemory();
    void rejectedFilterIsShownWithItsReason_data();
    void rejectedFilterIsShownWithItsReason();
    void titleClicksSortAscendingThenDescending();
    void editAndInsertCommitKeepingTheSession();
    void deletingThreeSelectedRowsAsksWithTheCount_data();
    void deletingThreeSelectedRowsAsksWithTheCount();
    void failedCommitKeepsTheCache();
    void editsKeptOverAKilledSessionCommitOnANewOne();
    void typedCellsFollowTheColumnsNullability();
    void aRunAfterAKilledSessionRunsOnANewOne();
    void resultOfAnotherDatabaseIsWrittenThere();
    void joinResultIsNotWritten();
    void cancelledMemoEditorLeavesTheTextInEdit();
    void equalWidthsLastIntoTheNextRun();
    void panelsShowTheCurrentCell();
    void nullCellsAreDrawnAsNull();
    void pageChangeRefreshesTheResultOnce();
    void aReadIsNotSentAgainIntoTheUsersSessionState_data();
    void aReadIsNotSentAgainIntoTheUsersSessionState();
    void pendingEditsAreAskedAboutBeforeTheyGo();
    void anOpenEditorsValueCommitsAndRowsShowTheServersValues();
    void printedRowsGoThroughThePreview();
    void rowsShowWhileTheyArriveAndTheCountEndsRight_data();
    void rowsShowWhileTheyArriveAndTheCountEndsRight();
    void aNumberColumnFitsTheLargestValueOfRowsThatCameLate();
    void statementsDuringTheFillAreRefused();

private:
    void run(const QString &sql);
    void click(QToolButton *button);
    void goTo(int row, const char *field);
    void edit(int row, const char *field, const QVariant &value);
    QStringList gridNames() const;

    ScriptWindowFixture m_fixture;
    std::unique_ptr<Connection> m_admin;
    // A QPointer turns null if the window is destroyed, and cleanup's loop tests it for that
    // reason.
    QPointer<TfScriptSQL> m_window;
    // The page the helpers act on; tests that open or close pages set it again.
    TfScriptSQLPanel *m_page = nullptr;
};

void TestQueryResult::initTestCase()
{
    // m_admin names no database, so each statement sent on it names the database it works on.
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    QVERIFY(m_fixture.setUpProgram({ QStringLiteral("templategrid.lrf") }));
}

void TestQueryResult::init()
{
    // Dropping and creating both databases before every test gives each test the same rows,
    // whatever an earlier test wrote.
    for (const QString &name : { database, farDatabase }) {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + name);
    }
    auto fixture = TestServer::connect(database);
    // people gets ids 1 to 5; Nob's city is NULL, and Zed's notes are 2000 characters long for the
    // column-width checks. stamped gets values from the server itself: a default status, a trigger
    // that sets shout to the upper-case name, and a changed stamp renewed on each update.
    for (const char *statement : {
             "CREATE TABLE people (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40),"
             " n INT, city VARCHAR(20), notes TEXT, photo BLOB)",
             "INSERT INTO people (id, name, n, city, notes) VALUES"
             " (1, 'Abba', 5, 'X', NULL), (2, 'Cab', 2, 'Y', 'note two'),"
             " (3, 'Zed', 7, 'X', REPEAT('w', 2000)), (4, 'drab', 1, 'Z', NULL),"
             " (5, 'Nob', 9, NULL, NULL)",
             "CREATE TABLE pets (id INT PRIMARY KEY, owner_id INT, name VARCHAR(20))",
             "INSERT INTO pets VALUES (1, 1, 'Rex'), (2, 2, 'Tom')",
             "CREATE TABLE vexa_query_result_far.people (id INT PRIMARY KEY, name VARCHAR(40))",
             "INSERT INTO vexa_query_result_far.people VALUES (1, 'far Abba'), (2, 'far Cab')",
             "CREATE TABLE stamped (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
             "status VARCHAR(10) NOT NULL DEFAULT 'new', shout VARCHAR(20), "
             "changed TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) "
             "ON UPDATE CURRENT_TIMESTAMP(6))",
             "CREATE TRIGGER stamped_shout BEFORE INSERT ON stamped FOR EACH ROW "
             "SET NEW.shout = UPPER(NEW.name)",
             "INSERT INTO stamped (name) VALUES ('zed')",
         })
        heldSession(*fixture).executeDirect(QString::fromUtf8(statement));
    // A hex literal of the PNG goes into row 1; row 3 gets bytes that are no picture.
    heldSession(*fixture).executeDirect(
        QStringLiteral("UPDATE people SET photo = X'%1' WHERE id = 1")
            .arg(QString::fromLatin1(redPicture().toHex())));
    heldSession(*fixture).executeDirect(
        QStringLiteral("UPDATE people SET photo = 'no picture' WHERE id = 3"));

    // The session begins in another database and changes to ours, as a script page's USE
    // does: the result grid's commit must keep it there.
    Conexao = TestServer::connect();
    heldSession(*Conexao).executeDirect(QStringLiteral("USE ") + database);
    TipoBanco = QStringLiteral("mysql");
    m_fixture.setUpWindow();
    m_window = m_fixture.openWindow();
    QVERIFY(m_window);
    m_window->resize(1100, 760);
    m_window->activateWindow();
    // The keyboard and mouse events sent by the tests need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_page = m_window->currentPanel();
    QVERIFY(m_page);
}

void TestQueryResult::cleanup()
{
    // Whatever a test left pending is dropped without a question.
    for (int tab = 0; m_window && tab < m_window->PageControl1->count(); ++tab) {
        // cancel ends an edit in progress, and cancelUpdates drops the cached changes. Tab picture
        // 0 resets what an edit sets to 1, so closing the window asks nothing.
        if (TfScriptSQLPanel *page = m_window->panelAt(tab); page && page->tbDados->isActive()) {
            page->tbDados->cancel();
            page->tbDados->cancelUpdates();
            m_window->setTabPicture(tab, 0);
        }
    }
    // tearDownWindow must return 0.
    QCOMPARE(m_fixture.tearDownWindow(), 0);
}

void TestQueryResult::cleanupTestCase()
{
    // m_admin stays unset when initTestCase stopped before connecting, and then there is nothing
    // to drop.
    if (m_admin) {
        for (const QString &name : { database, farDatabase })
            heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
    m_fixture.tearDownProgram();
}

void TestQueryResult::run(const QString &sql)
{
    // The tests read messages and grid right after the click, so the run has ended when click
    // returns; QTimer slots still fire during it, as the fill tests show.
    m_page->SynMemo1->setText(sql);
    QVERIFY(m_window->btedExecutarConsulta->isEnabled());
    m_window->btedExecutarConsulta->click();
}

void TestQueryResult::click(QToolButton *button)
{
    // A click on a disabled button would do nothing without a word, so the failure names the
    // button.
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestQueryResult::goTo(int row, const char *field)
{
    // fieldIndex gives a negative number for an unknown field, which fails here with the field's
    // name.
    const int column = m_page->tbDados->fieldIndex(QString::fromLatin1(field));
    QVERIFY2(column >= 0, field);
    m_page->GridDados->setCurrentIndex(m_page->tbDados->index(row, column));
    // recNo must follow the grid's current row; row numbers are in grid order, after any filter or
    // sort.
    QCOMPARE(m_page->tbDados->recNo(), row);
}

void TestQueryResult::edit(int row, const char *field, const QVariant &value)
{
    // Edit, set and save only cache the change in the dataset; the server sees nothing until
    // btCommitGridDados.
    goTo(row, field);
    click(m_page->btEditarGridDados);
    m_page->tbDados->setValue(QString::fromLatin1(field), value);
    click(m_page->btSalvarGridDados);
}

QStringList TestQueryResult::gridNames() const
{
    QStringList names;
    const int column = m_page->tbDados->fieldIndex(u"name");
    for (int row = 0; row < m_page->tbDados->rowCount(); ++row)
        names << m_page->tbDados->index(row, column).data().toString();
    return names;
}

void TestQueryResult::runReportsInMessages_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("failing");

    QTest::newRow("a select") << people << false;
    // The client's "\G" shows rows vertically there; the page shows them in its grid.
    QTest::newRow("a select ended by \\G") << people + " \\G" << false;
    // With "\g" and a comment after it the run still yields rows, while the last message line
    // repeats the text as typed, terminator and comment included.
    QTest::newRow("a select ended by \\g and a comment") << people + "\\g -- all" << false;
    QTest::newRow("a syntax error") << "SELEC name FROM people" << true;
}

void TestQueryResult::runReportsInMessages()
{
    QFETCH(QString, sql);
    QFETCH(bool, failing);

    // The result area is hidden before the first run and shown by it, with the bottom-panel button
    // checked.
    QVERIFY(!m_page->resultAreaVisible());
    run(sql);
    QVERIFY(m_page->resultAreaVisible());
    QVERIFY(m_window->btedPainelInferior->isChecked());
    // On success the lines are "Records: n", the elapsed time, an empty line, and "Statement: "
    // with the text; on failure they are the error, the empty line and the statement. Blue text
    // marks success and red marks failure.
    const QStringList lines = m_page->mMensagens->toPlainText().split(u'\n');
    const QColor colour = m_page->mMensagens->palette().color(QPalette::Text);
    QCOMPARE(lines.last(), QStringLiteral("Statement: ") + sql);
    QCOMPARE(lines.at(lines.size() - 2), QString());
    if (failing) {
        QCOMPARE(colour, QColor(255, 0, 0));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.first().startsWith(u"SQL Error: ") && lines.first().contains(u"syntax"),
            qPrintable(lines.first()));
        // A failure switches to the messages tab, TabSheet2, and leaves no result that could be
        // closed.
        QCOMPARE(m_page->PageControl1->currentWidget(), m_page->TabSheet2);
        QVERIFY(!m_page->tbDados->isActive());
        QVERIFY(!m_page->btFechaConsulta->isEnabled());
        return;
    }
    QCOMPARE(colour, QColor(0, 0, 255));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("Records: 5"));
    const QRegularExpression elapsed(
        QStringLiteral("^Elapsed time: \\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$"));
    QVERIFY2(elapsed.match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
    QCOMPARE(m_page->PageControl1->currentWidget(), m_page->TabSheet1);
    // 1 after a run; pageChangeRefreshesTheResultOnce shows that this marks a refresh still owed.
    QCOMPARE(m_page->tbDadosTag, 1);
    // Fitted to the contents, the 2000-character notes no wider than 400.
    for (int column = 0; column < m_page->tbDados->fieldCount(); ++column)
        QVERIFY(m_page->GridDados->columnWidth(column) <= maxFittedColumnWidth);
    QCOMPARE(m_page->GridDados->columnWidth(m_page->tbDados->fieldIndex(u"notes")),
        maxFittedColumnWidth);
    QVERIFY(m_page->GridDados->columnWidth(m_page->tbDados->fieldIndex(u"id")) < 100);
    // The filter box offers the result's columns.
    QCOMPARE(m_page->edFiltrar->count(), 6);
    QCOMPARE(m_page->edFiltrar->itemText(1), QStringLiteral("name"));
    QVERIFY(m_page->btFechaConsulta->isEnabled());
    QVERIFY(!m_page->btCommitGridDados->isEnabled());
}

void TestQueryResult::runShowsTheServersWarnings_data()
{
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("a value cut to its column")
        << QString() << "INSERT INTO people (id, name) VALUES (6, REPEAT('n', 50))"
        << "Records: 0"
        << QStringList { QStringLiteral("Warning (Code 1265): Data truncated for column 'name' "
                                        "at row 1") };
    QTest::newRow("two warnings of a select")
        << "ERROR_FOR_DIVISION_BY_ZERO"
        << "SELECT 1/0 AS a, CAST('x' AS INT) AS b"
        << "Records: 1"
        << QStringList { QStringLiteral("Warning (Code 1365): Division by 0"),
               QStringLiteral("Warning (Code 1292): Truncated incorrect INTEGER value: 'x'") };
    QTest::newRow("none") << QString() << people << "Records: 5" << QStringList();
}

// The server's warnings of the statement (a value cut or replaced) are shown under the count,
// as the client's --show-warnings shows them; SHOW WARNINGS is sent only when there are some.
void TestQueryResult::runShowsTheServersWarnings()
{
    QFETCH(QString, sqlMode);
    QFETCH(QString, sql);
    QFETCH(QString, records);
    QFETCH(QStringList, warnings);

    // Only the second row turns a mode on; the other two set sql_mode to an empty text.
    heldSession(*Conexao).executeDirect(
        QStringLiteral("SET sql_mode = ") + quoteLiteral(*Conexao, sqlMode));
    // The session id is taken before the run, so the log can be narrowed to the page's own
    // session.
    const qint64 session = sessionId(*Conexao);
    const GeneralLog log;
    run(sql);
    const QStringList lines = m_page->mMensagens->toPlainText().split(u'\n');
    QCOMPARE(m_page->mMensagens->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(lines.first(), records);
    QStringList expected;
    if (!warnings.isEmpty())
        expected << QStringLiteral("Warnings: %1").arg(warnings.size()) << warnings;
    expected << QString() << QStringLiteral("Statement: ") + sql;
    // mid(2) skips the count and the elapsed time. With warnings, a "Warnings: n" line and one
    // line per warning come next, then the empty line and the statement.
    QCOMPARE(lines.mid(2), expected);
    // Warnings switch to the messages tab, as an error does, though the text stays blue.
    QCOMPARE(m_page->PageControl1->currentWidget(),
        warnings.isEmpty() ? m_page->TabSheet1 : m_page->TabSheet2);
    // SHOW WARNINGS must appear in the session's log exactly once when there were warnings, and
    // not at all otherwise.
    QCOMPARE(log.queries(session).filter(QStringLiteral("SHOW WARNINGS")).size(),
        warnings.isEmpty() ? 0 : 1);
}

void TestQueryResult::runSendsAFileAsItsOwnBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stored"); // HEX of the value the statement stored

    // The editor reads a file that is not UTF-8 a character a byte; the server must get the
    // file's bytes, here read in the set each literal names.
    QTest::newRow("Shift_JIS") << QByteArray("INSERT INTO words VALUES (_sjis'\x93\x8c\x8b\x9e')")
                               << "E69DB1E4BAAC";
    // The latin1 and UTF-8 rows must store the same HEX: each literal is read in its own set and
    // stored in the utf8mb4 column.
    QTest::newRow("latin1") << QByteArray("INSERT INTO words VALUES (_latin1'caf\xe9')")
                            << "636166C3A9";
    QTest::newRow("UTF-8") << QByteArray("INSERT INTO words VALUES ('caf\xc3\xa9')")
                           << "636166C3A9";
}

// Run as query sends a page opened from a file as the run as script does: the file's bytes.
void TestQueryResult::runSendsAFileAsItsOwnBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stored);

    runElsewhere(QStringLiteral("CREATE TABLE words (w VARCHAR(20)) CHARACTER SET utf8mb4"));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("insert.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The next file dialog answers with this path. m_page is read again because the file's page is
    // the current one afterwards.
    DialogSeamTesting::queueFileName(file);
    m_window->btedAbrirClick();
    m_page = m_window->currentPanel();
    QCOMPARE(m_page->SaveDialog1.FileName, file);
    // The button is clicked directly instead of through run, since run would replace the text
    // loaded from the file.
    m_window->btedExecutarConsulta->click();
    QCOMPARE(m_page->mMensagens->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(
        serverRows(QStringLiteral("SELECT HEX(w) FROM words")), Rows { QStringList { stored } });
}

void TestQueryResult::emptyTextOnlyTellsSo()
{
    // The earlier text must survive, which shows that an empty run writes nothing to the messages.
    m_page->mMensagens->setPlainText(QStringLiteral("earlier"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // Blanks, a line feed and a tab only: the text counts as empty.
    run(QStringLiteral("  \n\t"));
    const auto shown = DialogSeamTesting::shown();
    // Exactly one information box with the caption "Message"; the result area stays hidden.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("There is no statement to run."));
    QCOMPARE(shown.first().caption, QStringLiteral("Message"));
    QCOMPARE(shown.first().icon, QMessageBox::Information);
    QCOMPARE(m_page->mMensagens->toPlainText(), QStringLiteral("earlier"));
    QVERIFY(!m_page->resultAreaVisible());
}

void TestQueryResult::filterSelectsRowsInMemory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QStringList>("names");

    // A typed "%" becomes "*" in the applied filter. Matching ignores case in field names and
    // values: NAME finds the name column, and '*ab*' matches "Abba".
    QTest::newRow("percent wildcards")
        << "NAME LIKE '%ab%'"
        << "NAME LIKE '*ab*'" << QStringList { "Abba", "Cab", "drab" };
    // Abba has n 5 and passes N > 3; drab has city Z and passes NOT CITY = 'Y'. Cab has n 2 and
    // city Y, so it fails both, and Zed and Nob contain no "ab".
    QTest::newRow("compound") << "NAME LIKE '*ab*' AND (N > 3 OR NOT CITY = 'Y')"
                              << "NAME LIKE '*ab*' AND (N > 3 OR NOT CITY = 'Y')"
                              << QStringList { "Abba", "drab" };
    // With "=" a trailing "%" still becomes "*" and acts as a wildcard: 'X*' matches Abba and Zed,
    // whose city is X, and not Nob's NULL city.
    QTest::newRow("a compared text with a wildcard at the end")
        << "city = 'X%'"
        << "city = 'X*'" << QStringList { "Abba", "Zed" };
}

void TestQueryResult::filterSelectsRowsInMemory()
{
    QFETCH(QString, typed);
    QFETCH(QString, applied);
    QFETCH(QStringList, names);

    run(people);
    m_page->edFiltrar->setEditText(typed);
    click(m_page->btAplicaFiltro);
    QCOMPARE(m_page->tbDados->filter(), applied);
    QCOMPARE(gridNames(), names);
    click(m_page->btRemoveFiltro);
    QCOMPARE(m_page->tbDados->recordCount(), 5);

    // Closing the result drops the filter and its text.
    click(m_page->btAplicaFiltro);
    click(m_page->btFechaConsulta);
    QVERIFY(m_page->tbDados->filter().isEmpty());
    QVERIFY(m_page->edFiltrar->currentText().isEmpty());
}

// A filter the dataset refuses is the user's typo: a box gives the reason, the grid keeps its
// rows and the filter in force, and nothing reaches the error handler.
void TestQueryResult::rejectedFilterIsShownWithItsReason_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    // The box text must start with the reason. An unknown field is named in it; the unclosed quote
    // gives only the first part.
    QTest::newRow("unknown field") << QStringLiteral(
        "nada = 1") << QStringLiteral("Invalid filter \"nada = 1\": field 'nada' not found");
    QTest::newRow("syntax") << QStringLiteral("name = 'Ab")
                            << QStringLiteral("Invalid filter \"name = 'Ab\"");
}

void TestQueryResult::rejectedFilterIsShownWithItsReason()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    run(people);
    // A valid filter is applied first, so the test can check that the refused one leaves it, and
    // the rows it selects, in force.
    m_page->edFiltrar->setEditText(QStringLiteral("name > 'C'"));
    click(m_page->btAplicaFiltro);
    const QString inForce = m_page->tbDados->filter();
    const QStringList names = gridNames();
    QVERIFY(!names.isEmpty() && names.size() < 5);

    m_page->edFiltrar->setEditText(typed);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click(m_page->btAplicaFiltro);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.last().text.startsWith(reason), qPrintable(shown.last().text));
    QCOMPARE(shown.last().icon, QMessageBox::Critical);
    QCOMPARE(m_page->tbDados->filter(), inForce);
    QCOMPARE(gridNames(), names);
}

void TestQueryResult::titleClicksSortAscendingThenDescending()
{
    run(people);
    QHeaderView *header = m_page->GridDados->horizontalHeader();
    const int column = m_page->tbDados->fieldIndex(u"name");
    // A point 8 pixels into the name column's title, half the header's height down.
    const QPoint title(header->sectionViewportPosition(column) + 8, header->height() / 2);
    const QStringList ascending { "Abba", "Cab", "drab", "Nob", "Zed" };
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    QVERIFY(!header->isSortIndicatorShown());
    // Three clicks: ascending, descending, then ascending again. Case is ignored, which puts
    // "drab" between "Cab" and "Nob".
    for (const QStringList &expected : { ascending, descending, ascending }) {
        // Moving to the last row first means that recNo 0 after the click shows the sort returns
        // to the first row.
        m_page->tbDados->last();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(gridNames(), expected);
        QCOMPARE(m_page->tbDados->recNo(), 0);
        // The title carries the arrow of the direction.
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), column);
        QCOMPARE(header->sortIndicatorOrder(),
            expected == ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The buttons sort by the current column: numbers as numbers.
    goTo(2, "n");
    click(m_page->btOrdemDesc);
    QCOMPARE(gridNames(), (QStringList { "Nob", "Zed", "Abba", "Cab", "drab" }));
    QCOMPARE(header->sortIndicatorSection(), m_page->tbDados->fieldIndex(u"n"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // A new result comes unsorted.
    run(people);
    QVERIFY(!header->isSortIndicatorShown());
}

void TestQueryResult::editAndInsertCommitKeepingTheSession()
{
    // The session id before the run, compared with the one after the commit.
    const Row before
        = heldSession(*Conexao).query(QStringLiteral("SELECT CONNECTION_ID()")).rows.first();
    run(people);
    QVERIFY(!m_page->btCommitGridDados->isEnabled());
    edit(1, "name", QStringLiteral("Cabral"));
    // Row 4 is current when New is clicked. The new row's id is left to AUTO_INCREMENT, which
    // gives 6 after the highest id, 5.
    goTo(4, "name");
    click(m_page->btNovoGridDados);
    m_page->tbDados->setValue(u"name", QStringLiteral("Ola"));
    click(m_page->btSalvarGridDados);
    QVERIFY(m_page->btCommitGridDados->isEnabled());
    QVERIFY(m_page->MenuItem87->isEnabled());
    // Nothing reaches the server before the commit.
    QCOMPARE(
        serverRows(QStringLiteral("SELECT name FROM people WHERE id = 2")), (Rows { { "Cab" } }));

    click(m_page->btCommitGridDados);
    // The commit shows no box at all.
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
    QCOMPARE(serverRows(QStringLiteral("SELECT id, name FROM people WHERE id IN (2, 6)")),
        (Rows { { "2", "Cabral" }, { "6", "Ola" } }));
    // After the commit the inserted row holds the id the server generated.
    QVERIFY(m_page->tbDados->locate(u"name", QStringLiteral("Ola")));
    QCOMPARE(m_page->tbDados->value(u"id"), QVariant(qlonglong(6)));
    QVERIFY(!m_page->tbDados->updatesPending());
    QVERIFY(!m_page->btCommitGridDados->isEnabled());
    QVERIFY(!m_page->btRollbackGridDados->isEnabled());

    const Row after = heldSession(*Conexao)
                          .query(QStringLiteral("SELECT CONNECTION_ID(), DATABASE()"))
                          .rows.first();
    // The same session: whatever else the script page holds in it lives on.
    QCOMPARE(after.at(0), before.at(0));
    QCOMPARE(after.at(1).toString(), database);
}

// The result grid is the data tab's grid: an empty number is NULL where the column takes it, a
// value the dataset refuses shows the data-access box and keeps its editor, and the next typed
// value is kept.
void TestQueryResult::typedCellsFollowTheColumnsNullability()
{
    run(people);
    DataGrid *grid = m_page->GridDados;
    // F2 opens the cell's editor; the lambda selects its text, deletes it, types, and leaves with
    // Tab. It returns the editor, or null when F2 opened no line edit, in which case nothing is
    // typed.
    const auto typeInto = [&](int row, const char *field, const QString &text) {
        goTo(row, field);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
        if (editor) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Tab);
        }
        return editor;
    };
    // Escape closes an editor still open after Tab, such as one kept after a refused value.
    const auto closeOpenEditor = [&] {
        if (QWidget *editor = grid->indexWidget(grid->currentIndex()))
            QTest::keyClick(editor, Qt::Key_Escape);
    };

    // An empty n becomes NULL, since the column accepts NULL.
    QVERIFY(typeInto(0, "n", QString()));
    QVERIFY(m_page->tbDados->isNull(u"n"));
    closeOpenEditor();

    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // "x" is no integer for n: one critical box appears, and the same editor stays on the cell.
    QLineEdit *refused = typeInto(1, "n", QStringLiteral("x"));
    QVERIFY(refused);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, DialogSeamTesting::Kind::MessageBox);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY2(shown.first().text.contains(u"'x' is not a valid integer value for field 'n'"),
        qPrintable(shown.first().text));
    QCOMPARE(grid->indexWidget(grid->currentIndex()), refused);
    // Escape and then Cancel drop the refused value, so Cab keeps n 2 in the final read.
    QTest::keyClick(refused, Qt::Key_Escape);
    click(m_page->btCancelarGridDados);

    // After save and commit, Abba's n is NULL and Cab has the new name with n unchanged.
    QVERIFY(typeInto(1, "name", QStringLiteral("Cabral")));
    closeOpenEditor();
    click(m_page->btSalvarGridDados);
    click(m_page->btCommitGridDados);
    QCOMPARE(serverRows(QStringLiteral("SELECT id, name, n FROM people WHERE id IN (1, 2)")),
        (Rows { { "1", "Abba", "NULL" }, { "2", "Cabral", "2" } }));
}

void TestQueryResult::deletingThreeSelectedRowsAsksWithTheCount_data()
{
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("question");

    QTest::newRow("English") << "ingles.dat"
                             << "Delete 3 selected rows?";
    QTest::newRow("German") << "alemao.dat"
                            << "3 ausgewählte Zeile(n) löschen?";
    QTest::newRow("Japanese") << "japones.dat"
                              << "選択した3行を削除しますか？";
}

// Shift selects the rows from the clicked one to the Shift-clicked one. The question is one
// sentence in each language, with the count where its grammar puts it.
void TestQueryResult::deletingThreeSelectedRowsAsksWithTheCount()
{
    QFETCH(QString, languageFile);
    QFETCH(QString, question);
    QVERIFY(m_fixture.useLanguage(languageFile));
    run(people);
    QWidget *cells = m_page->GridDados->viewport();
    const auto rowPoint = [&](int row) {
        // The centre of each row's cell in column 1, the name column.
        return m_page->GridDados->visualRect(m_page->tbDados->index(row, 1)).center();
    };
    // A click on row 1 and a Shift-click on row 3 select rows 1, 2 and 3: Cab, Zed and drab.
    QTest::mouseClick(cells, Qt::LeftButton, {}, rowPoint(1));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
    QCOMPARE(m_page->GridDados->selectedRows(), (QList<int> { 1, 2, 3 }));

    DialogSeamTesting::queueButton(QMessageBox::Yes);
    click(m_page->btExcluirGridDados);
    // The question is the whole sentence with the count inside it; the caption is the language's
    // "confirmacao" text.
    QCOMPARE(DialogSeamTesting::shown().last().text, question);
    QCOMPARE(DialogSeamTesting::shown().last().caption, textOf("confirmacao"));
    // The three rows leave the grid but only the cache, and the multiple selection ends.
    QCOMPARE(gridNames(), (QStringList { "Abba", "Nob" }));
    QVERIFY(!m_page->GridDados->isMultiSelect());

    // Rollback brings back all five rows; the server never lost any.
    click(m_page->btRollbackGridDados);
    QCOMPARE(gridNames(), (QStringList { "Abba", "Cab", "Zed", "drab", "Nob" }));
    QVERIFY(!m_page->tbDados->updatesPending());
    QCOMPARE(serverRows(QStringLiteral("SELECT count(*) FROM people")), (Rows { { "5" } }));
}

// A row deleted behind the result's back: the whole commit is refused and rolled back, and
// every edit stays in the cache.
void TestQueryResult::failedCommitKeepsTheCache()
{
    run(people);
    edit(0, "city", QStringLiteral("Oslo"));
    edit(1, "name", QStringLiteral("Cabral"));
    // Row 2 is deleted by another session, so the cached change to Cab's name finds no row.
    runElsewhere(QStringLiteral("DELETE FROM people WHERE id = 2"));

    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click(m_page->btCommitGridDados);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.startsWith(u"Error while accessing the data.")
            && shown.first().text.contains(u"not found"),
        qPrintable(shown.first().text));
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // Abba's city change was part of the same commit and is not stored either; the commit is all
    // or nothing.
    QCOMPARE(
        serverRows(QStringLiteral("SELECT city FROM people WHERE id = 1")), (Rows { { "X" } }));
    // Both edits are still pending, and Commit stays enabled for another try.
    QCOMPARE(m_page->tbDados->pendingUpdates().size(), 2);
    QVERIFY(m_page->btCommitGridDados->isEnabled());
}

// The server ends the session under the result's cached edits: a commit that cannot renew it
// fails and keeps them, and the user's next commit renews the session on the database the
// main window shows and writes them.
void TestQueryResult::editsKeptOverAKilledSessionCommitOnANewOne()
{
    run(people);
    edit(0, "city", QStringLiteral("Oslo"));
    // The page's session is killed from the admin session.
    const qint64 killed = sessionId(*Conexao);
    QVERIFY(killSession(*m_admin, killed));
    // The ended session cannot be renewed at first: its password no longer works.
    const QString password = Conexao->password();
    Conexao->setPassword(QStringLiteral("not the password"));
    // The guard puts the password back if a check below fails and returns early. It is dismissed
    // once the test restores the password itself.
    auto restorePassword = qScopeGuard([&] { Conexao->setPassword(password); });

    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click(m_page->btCommitGridDados);
    // One box from the failed commit; the server is unchanged and the edit is still cached.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QVERIFY2(DialogSeamTesting::shown().first().text.startsWith(u"Error while accessing the data."),
        qPrintable(DialogSeamTesting::shown().first().text));
    QCOMPARE(
        serverRows(QStringLiteral("SELECT city FROM people WHERE id = 1")), (Rows { { "X" } }));
    QCOMPARE(m_page->tbDados->pendingUpdates().size(), 1);

    restorePassword.dismiss();
    Conexao->setPassword(password);
    // This commit shows no new box, the count stays 1, and the edit is stored on a new session.
    click(m_page->btCommitGridDados);
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(
        serverRows(QStringLiteral("SELECT city FROM people WHERE id = 1")), (Rows { { "Oslo" } }));
    QVERIFY(!m_page->tbDados->updatesPending());
    QVERIFY(!m_page->btCommitGridDados->isEnabled());
    const Row session = heldSession(*Conexao)
                            .query(QStringLiteral("SELECT CONNECTION_ID(), DATABASE()"))
                            .rows.first();
    // A different session, in the database the main window shows.
    QVERIFY(session.at(0).toLongLong() != killed);
    QCOMPARE(session.at(1).toString(), shownDatabase());
}

// The server ended the session while the page was idle: the next run renews it on the shown
// database and shows its rows, rather than failing on the dead session until a reconnect.
void TestQueryResult::aRunAfterAKilledSessionRunsOnANewOne()
{
    // The page's USE moves the session to the far database before the kill.
    run(QStringLiteral("USE vexa_query_result_far"));
    const qint64 killed = sessionId(*Conexao);
    QVERIFY(killSession(*m_admin, killed));

    // The new session starts where the main window is, not where the page's USE had gone.
    run(QStringLiteral("SELECT * FROM ") + database + QStringLiteral(".people ORDER BY id"));
    // The table is named with its database, so the read works wherever the new session starts. The
    // messages are printed if no result came.
    QVERIFY2(m_page->tbDados->isActive(), qPrintable(m_page->mMensagens->toPlainText()));
    QCOMPARE(m_page->tbDados->recordCount(), 5);
    const Row session = heldSession(*Conexao)
                            .query(QStringLiteral("SELECT CONNECTION_ID(), DATABASE()"))
                            .rows.first();
    QVERIFY(session.at(0).toLongLong() != killed);
    QCOMPARE(session.at(1).toString(), shownDatabase());
}

void TestQueryResult::resultOfAnotherDatabaseIsWrittenThere()
{
    // The result comes from the far database, named in the statement. The commit must write the
    // far table even though the page's session is in vexa_query_result.
    run(QStringLiteral("SELECT * FROM vexa_query_result_far.people ORDER BY id"));
    edit(0, "name", QStringLiteral("far Abba 2"));
    click(m_page->btCommitGridDados);
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
    QCOMPARE(serverRows(QStringLiteral("SELECT name FROM vexa_query_result_far.people"
                                       " ORDER BY id")),
        (Rows { { "far Abba 2" }, { "far Cab" } }));
    // The row with the same id in our own people keeps its name.
    QCOMPARE(
        serverRows(QStringLiteral("SELECT name FROM people WHERE id = 1")), (Rows { { "Abba" } }));
}

void TestQueryResult::joinResultIsNotWritten()
{
    run(QStringLiteral("SELECT p.id, p.name, t.name AS pet FROM people p"
                       " JOIN pets t ON t.owner_id = p.id ORDER BY p.id"));
    // pet comes from the joined table; the commit refuses the whole result and keeps the edit.
    edit(0, "pet", QStringLiteral("Max"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click(m_page->btCommitGridDados);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text,
        QStringLiteral("These rows cannot be written back: they do not come from a single table"
                       " (a join, or expressions only). The changes were kept."));
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY(m_page->tbDados->updatesPending());
    QCOMPARE(serverRows(QStringLiteral("SELECT name FROM pets ORDER BY id")),
        (Rows { { "Rex" }, { "Tom" } }));
}

void TestQueryResult::cancelledMemoEditorLeavesTheTextInEdit()
{
    run(people);
    goTo(1, "notes");
    // The notes cell offers an edit button that opens the memo dialog.
    QVERIFY(m_page->GridDadosEditButton->isVisible());
    QString handedIn;
    // The hook runs in place of the dialog's exec: it records the text handed in, types other text
    // and presses btCancelar.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("CampoMemo"));
        handedIn = memo->toPlainText();
        memo->setPlainText(QStringLiteral("typed, then cancelled"));
        QTest::mouseClick(
            dialog.findChild<QPushButton *>(QStringLiteral("btCancelar")), Qt::LeftButton);
    });
    QTest::mouseClick(m_page->GridDadosEditButton, Qt::LeftButton);
    QCOMPARE(handedIn, QStringLiteral("note two"));
    // Cancel leaves the row in Edit with the old text: Save is enabled, and there is nothing to
    // commit yet.
    QCOMPARE(m_page->tbDados->state(), Dataset::State::Edit);
    QCOMPARE(m_page->tbDados->asString(u"notes"), QStringLiteral("note two"));
    QVERIFY(m_page->btSalvarGridDados->isEnabled());
    QVERIFY(!m_page->btCommitGridDados->isEnabled());
}

void TestQueryResult::equalWidthsLastIntoTheNextRun()
{
    run(people);
    // MenuItem2 gives every column the same width, and the choice lasts into the next run.
    QVERIFY(m_page->MenuItem2->isEnabled());
    m_page->MenuItem2->trigger();
    run(QStringLiteral("SELECT id, name, notes FROM people"));
    for (int column = 0; column < m_page->tbDados->fieldCount(); ++column)
        QCOMPARE(m_page->GridDados->columnWidth(column), equalColumnWidth);
    // MenuItem1 returns to fitted widths, so the next run fits notes at the maximum again.
    m_page->MenuItem1->trigger();
    QVERIFY(m_page->GridDados->columnWidth(0) < equalColumnWidth);
    run(people);
    QCOMPARE(m_page->GridDados->columnWidth(m_page->tbDados->fieldIndex(u"notes")),
        maxFittedColumnWidth);
}

void TestQueryResult::panelsShowTheCurrentCell()
{
    run(people);
    // The picture button shows the panel and checks its menu item.
    click(m_page->btCampoImagem);
    QVERIFY(m_page->Panel11->isVisible());
    QVERIFY(m_page->PainelImagem->isVisible());
    QVERIFY(m_page->MenuItem111->isChecked());
    // Row 0 is Abba, whose photo is the red PNG; the pixel at the centre must be that red.
    goTo(0, "photo");
    auto *picture = qobject_cast<CellPictureLabel *>(m_page->imgCampoImagem);
    QVERIFY(picture);
    QCOMPARE(picture->picture().size(), QSize(40, 30));
    const QImage shown = picture->pixmap().toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(220, 0, 0));
    // Bytes that are no picture leave the panel empty, silently.
    goTo(2, "photo");
    QVERIFY(picture->picture().isNull());

    // The memo panel opens beside the picture, and row 1 shows Cab's notes.
    click(m_page->btCampoMemo);
    QVERIFY(m_page->mmCampoMemo->isVisible());
    goTo(1, "notes");
    QCOMPARE(m_page->mmCampoMemo->toPlainText(), QStringLiteral("note two"));
    // Beside the memo the picture keeps to the left.
    QVERIFY(m_page->PainelImagem->x() < m_page->mmCampoMemo->x());

    // Closing the result hides the panels and unchecks their button and menu item.
    click(m_page->btFechaConsulta);
    QVERIFY(!m_page->Panel11->isVisible());
    QVERIFY(!m_page->btCampoImagem->isChecked());
    QVERIFY(!m_page->MenuItem112->isChecked());
}

void TestQueryResult::nullCellsAreDrawnAsNull()
{
    run(people);
    // Counts the red pixels the grid draws in one cell.
    const auto redPixels = [&](int row, const char *field) {
        return redPixelsOfCell(*m_page->GridDados,
            m_page->tbDados->index(row, m_page->tbDados->fieldIndex(QString::fromLatin1(field))));
    };
    goTo(1, "id");
    // Abba's notes are NULL and drawn with red pixels; her name cell has none.
    QVERIFY2(redPixels(0, "notes") > 0, "a NULL cell is not drawn in red");
    QCOMPARE(redPixels(0, "name"), 0);
    // The NULL text is "<null>" padded with trailing blanks.
    QCOMPARE(DataGridDelegate::nullText(), QStringLiteral("<null>          "));

    // Set to NULL from the pop-up.
    goTo(1, "city");
    // MenuItem211 sets the current cell, Cab's city, to NULL; after the save, that cell is drawn
    // red.
    m_page->MenuItem211->trigger();
    click(m_page->btSalvarGridDados);
    QVERIFY(redPixels(1, "city") > 0);
}

void TestQueryResult::pageChangeRefreshesTheResultOnce()
{
    run(people);
    QCOMPARE(m_page->tbDadosTag, 1);
    // A row added by another session, which the result does not show yet.
    runElsewhere(QStringLiteral("INSERT INTO people (name) VALUES ('Pia')"));
    // A new page becomes current at index 1. Going back to page 0 reads the result again, now 6
    // rows, and clears the tag.
    m_window->btedNovoClick();
    QCOMPARE(m_window->PageControl1->currentIndex(), 1);
    m_window->PageControl1->setCurrentIndex(0);
    QCOMPARE(m_page->tbDados->recordCount(), 6);
    QCOMPARE(m_page->tbDadosTag, 0);

    // Once only: the next page change reads nothing again.
    runElsewhere(QStringLiteral("INSERT INTO people (name) VALUES ('Quin')"));
    // The second page change leaves 6 rows although Quin was inserted, because nothing is read
    // again.
    m_window->PageControl1->setCurrentIndex(1);
    m_window->PageControl1->setCurrentIndex(0);
    QCOMPARE(m_page->tbDados->recordCount(), 6);

    // A result holding edits is not read again: they would be lost.
    run(people);
    // With an edit cached, the page change clears the tag without reading, so the edited name
    // stays.
    edit(0, "name", QStringLiteral("Abbas"));
    m_window->PageControl1->setCurrentIndex(1);
    m_window->PageControl1->setCurrentIndex(0);
    QCOMPARE(m_page->tbDadosTag, 0);
    QVERIFY(m_page->tbDados->updatesPending());
    QCOMPARE(gridNames().first(), QStringLiteral("Abbas"));
}

void TestQueryResult::aReadIsNotSentAgainIntoTheUsersSessionState_data()
{
    QTest::addColumn<QString>("before"); // what the user ran on the session first
    QTest::addColumn<QString>("after"); // and what puts the session back

    // The read would fix the snapshot the transaction reads and lock the table's definition
    // until it ends.
    QTest::newRow("a transaction open") << "START TRANSACTION"
                                        << "ROLLBACK";
    // The read would open a transaction that stays open.
    QTest::newRow("auto-commit off") << "SET autocommit = 0"
                                     << "SET autocommit = 1";
    QTest::newRow("table locks held") << "LOCK TABLES people READ"
                                      << "UNLOCK TABLES";
}

// The refresh a page owes after a run reads again only where the read is a transaction of its
// own, as the user's F5 of it was.
void TestQueryResult::aReadIsNotSentAgainIntoTheUsersSessionState()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    // A second page gives the page changes somewhere to go; page 0 is made current again before
    // the runs.
    m_window->btedNovoClick();
    m_window->PageControl1->setCurrentIndex(0);
    run(before);
    // The log starts after the state-setting statement, so only what is sent from here on is
    // counted.
    const GeneralLog log;
    run(people);
    QCOMPARE(m_page->tbDadosTag, 1);
    // The page change and FormActivate only clear the tag here; people was sent once, by the run
    // itself.
    m_window->PageControl1->setCurrentIndex(1);
    m_window->PageControl1->setCurrentIndex(0);
    m_window->FormActivate();
    QCOMPARE(m_page->tbDadosTag, 0);
    QCOMPARE(log.timesSent(people), 1);
    run(after);

    // Once the session is back to reads of their own, the owed refresh reads again.
    run(people);
    m_window->PageControl1->setCurrentIndex(1);
    m_window->PageControl1->setCurrentIndex(0);
    // Three sends: the run before the state was set, the run after it was put back, and the
    // refresh owed after the page change.
    QCOMPARE(log.timesSent(people), 3);
}

// Running again, hiding the result area or closing the page would drop the cached edits:
// each asks first (Yes commits, No drops, Cancel stays).
void TestQueryResult::pendingEditsAreAskedAboutBeforeTheyGo()
{
    run(people);
    edit(0, "name", QStringLiteral("Abbas"));

    // Cancel on hiding the result area keeps the area, the checked button and the edits. The
    // question is the language's "dados_pendentes" text.
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    m_window->btedPainelInferior->click();
    QVERIFY(m_page->resultAreaVisible());
    QVERIFY(m_window->btedPainelInferior->isChecked());
    QVERIFY(m_page->tbDados->updatesPending());
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dados_pendentes"));

    // Cancel on a new run keeps the old result and its edit in place of SELECT 1.
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    run(QStringLiteral("SELECT 1"));
    QCOMPARE(gridNames().first(), QStringLiteral("Abbas"));

    // No drops the edits and hides the area, closing the result; the server still has Abba.
    DialogSeamTesting::queueButton(QMessageBox::No);
    m_window->btedPainelInferior->click();
    QVERIFY(!m_page->resultAreaVisible());
    QVERIFY(!m_page->tbDados->isActive());
    QCOMPARE(
        serverRows(QStringLiteral("SELECT name FROM people WHERE id = 1")), (Rows { { "Abba" } }));

    // Closing the page: the result's edits first, then the page's text.
    run(people);
    edit(0, "name", QStringLiteral("Abbas"));
    // Tab picture 1 marks the page as holding cached edits.
    QCOMPARE(m_window->tabPicture(0), 1);
    // Cancel on closing keeps the page open and current.
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    m_window->mFecharClick();
    QCOMPARE(m_window->currentPanel(), m_page);
    // Yes commits the edits, then No answers the question about the page's text, and the page
    // closes.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::No);
    m_window->mFecharClick();
    QVERIFY(m_window->currentPanel() != m_page);
    QCOMPARE(
        serverRows(QStringLiteral("SELECT name FROM people WHERE id = 1")), (Rows { { "Abbas" } }));
    // m_page moves to the page now current, since the old one is gone.
    m_page = m_window->currentPanel();
}

// The result grid commits through the data tab's editor: a value typed into a cell whose
// editor is still open when Commit is clicked is committed, and the rows written then show
// what the server stored (default, trigger, ON UPDATE, generated key), so that the next edit
// of the same row commits.
void TestQueryResult::anOpenEditorsValueCommitsAndRowsShowTheServersValues()
{
    const QString read = QStringLiteral("SELECT id, name, status, shout, changed FROM stamped");
    // Reads every dataset value and sorts the rows by id, so the comparison does not depend on
    // where the inserted row sits in the grid.
    const auto shownRows = [&] {
        Rows rows;
        for (int row = 0; row < m_page->tbDados->recordCount(); ++row) {
            QStringList values;
            for (int column = 0; column < m_page->tbDados->fieldCount(); ++column) {
                const QVariant &value = m_page->tbDados->valueAt(row, column);
                values << (value.isNull() ? QStringLiteral("NULL") : valueText(value));
            }
            rows << values;
        }
        std::sort(rows.begin(), rows.end(),
            [](const QStringList &a, const QStringList &b) { return a[0].toInt() < b[0].toInt(); });
        return rows;
    };
    run(read);
    goTo(0, "name");
    // The new row gets only a name; id, status, shout and changed come from the server.
    click(m_page->btNovoGridDados);
    m_page->tbDados->setValue(u"name", QStringLiteral("ola"));
    click(m_page->btSalvarGridDados);

    DataGrid *grid = m_page->GridDados;
    goTo(1, "name");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, QStringLiteral("yan"));
    // The editor is still open with "yan" when Commit is clicked, and the commit takes that value.
    click(m_page->btCommitGridDados);

    QCOMPARE(DialogSeamTesting::shown().size(), 0);
    Rows stored = serverRows(read + QStringLiteral(" ORDER BY id"));
    QCOMPARE(stored.size(), 2);
    // The first row, zed, is renamed yan and keeps shout ZED, since the trigger runs only before
    // insert. The inserted row gets id 2, status 'new' and shout 'OLA'.
    QCOMPARE(stored[0].mid(0, 4), (QStringList { "1", "yan", "new", "ZED" }));
    QCOMPARE(stored[1].mid(0, 4), (QStringList { "2", "ola", "new", "OLA" }));
    // After the commit the grid shows exactly what the server stored, the changed stamp included.
    QCOMPARE(shownRows(), stored);

    // Because the grid holds the server's values, editing the inserted row again commits, and ON
    // UPDATE moves its changed stamp.
    QVERIFY(m_page->tbDados->locate(u"name", QStringLiteral("ola")));
    edit(m_page->tbDados->recNo(), "name", QStringLiteral("olga"));
    click(m_page->btCommitGridDados);
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
    const QString before = stored[1].last();
    stored = serverRows(read + QStringLiteral(" ORDER BY id"));
    QCOMPARE(stored[1].at(1), QStringLiteral("olga"));
    QVERIFY(stored[1].last() != before);
    QCOMPARE(shownRows(), stored);
}

void TestQueryResult::printedRowsGoThroughThePreview()
{
    run(people);
    // The text of Edit1 is printed as the title.
    m_page->Edit1->setText(QStringLiteral("People of the shop"));
    const QString pdf = m_fixture.filePath(QStringLiteral("rows.pdf"));
    QString previewName;
    // The first queued hook is the preview, recorded by object name. Its previewPrint action opens
    // the print dialog, which the second hook accepts and points at a PDF file.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        previewName = dialog.objectName();
        dialog.findChild<QAction *>(QStringLiteral("previewPrint"))->trigger();
    });
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        QVERIFY(print);
        dialog.accept();
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
    });
    click(m_page->btImprimirDados);
    QCOMPARE(previewName, QStringLiteral("reportPreview"));
    // The PDF text must hold the title, a column name, names from several rows and a note.
    const QString printed = pdfText(pdf);
    for (const char *expected : { "People of the shop", "name", "Abba", "drab", "Nob", "note two" })
        QVERIFY2(printed.contains(QLatin1StringView(expected)), expected);
}

void TestQueryResult::rowsShowWhileTheyArriveAndTheCountEndsRight_data()
{
    QTest::addColumn<bool>("stopInTheMiddle");
    QTest::newRow("read to the end") << false;
    QTest::newRow("stopped in the middle") << true;
}

void TestQueryResult::rowsShowWhileTheyArriveAndTheCountEndsRight()
{
    QFETCH(bool, stopInTheMiddle);
    int shownWhileReading = 0;
    bool areaShownWhileReading = false;
    // Every 5 ms while a read is going on, the timer records the largest row count the grid showed
    // and whether the result tab was in front.
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!m_page->tbDados->isReading())
            return;
        shownWhileReading = std::max(shownWhileReading, m_page->GridDados->model()->rowCount());
        areaShownWhileReading = m_page->resultAreaVisible()
            && m_page->PageControl1->currentWidget() == m_page->TabSheet1;
        // In the stopping row, reading is stopped as soon as any rows are shown.
        if (stopInTheMiddle && shownWhileReading > 0)
            m_page->tbDados->stopReading();
    });
    probe.start(5);
    run(pausingRead);
    probe.stop();

    // Some rows, but fewer than all 60, were shown while the read went on.
    QVERIFY2(shownWhileReading > 0 && shownWhileReading < 60,
        qPrintable(QString::number(shownWhileReading)));
    QVERIFY(areaShownWhileReading);
    // Conexao must be free once the run has ended.
    QVERIFY(!Conexao->inUse());
    const int rows = m_page->tbDados->recordCount();
    // A stopped read keeps at least the rows already seen and fewer than 60; a full read keeps all
    // 60.
    if (stopInTheMiddle)
        QVERIFY2(rows >= shownWhileReading && rows < 60, qPrintable(QString::number(rows)));
    else
        QCOMPARE(rows, 60);
    // The count reported is the grid's, whose rows are the first ones, in order.
    QCOMPARE(m_page->mMensagens->toPlainText().split(u'\n').first(),
        QStringLiteral("Records: %1").arg(rows));
    QCOMPARE(m_page->GridDados->model()->rowCount(), rows);
    const int id = m_page->tbDados->fieldIndex(u"id");
    // The ids run 1, 2, 3 in grid order, and the last row's pad holds all 20000 characters.
    for (int row = 0; row < rows; ++row)
        QCOMPARE(m_page->tbDados->index(row, id).data(), QVariant(qlonglong(row + 1)));
    QCOMPARE(m_page->tbDados->valueAt(rows - 1, 1), QVariant(QString(20000, u'x')));
    QVERIFY(m_page->btFechaConsulta->isEnabled());
}

// The columns are first sized on the rows that came before the pause; the largest number
// comes after it, and must not be shown cut once every row is in.
void TestQueryResult::aNumberColumnFitsTheLargestValueOfRowsThatCameLate()
{
    run(QStringLiteral("SELECT IF(seq = 60, 123456789012345, seq) AS n, REPEAT('x', 20000) AS pad,"
                       " SLEEP(IF(seq = 30, 1, 0)) AS paused FROM seq_1_to_60"));
    QCOMPARE(m_page->tbDados->recordCount(), 60);
    const int n = m_page->tbDados->fieldIndex(u"n");
    const QModelIndex largest = m_page->tbDados->index(59, n);
    QCOMPARE(largest.data(), QVariant(qlonglong(123456789012345)));
    // The column must be at least as wide as the size hint of row 60's 15-digit value; the rows
    // before the pause hold at most two digits.
    QVERIFY2(
        m_page->GridDados->columnWidth(n) >= m_page->GridDados->sizeHintForIndex(largest).width(),
        qPrintable(QStringLiteral("%1 < %2")
                       .arg(m_page->GridDados->columnWidth(n))
                       .arg(m_page->GridDados->sizeHintForIndex(largest).width())));
}

// While a page's rows arrive the worker holds the shared connection: another page's run and
// the editor's column list, reached from a timer meanwhile, are refused without a statement
// sent, and the fill goes on to its end.
void TestQueryResult::statementsDuringTheFillAreRefused()
{
    // A second page holds the people query; page 0, which does the long read, is made current
    // again.
    m_window->btedNovoClick();
    TfScriptSQLPanel *second = m_window->currentPanel();
    QVERIFY(second != m_page);
    second->SynMemo1->setText(people);
    m_window->PageControl1->setCurrentIndex(0);
    // The column list reads the connection's own database.
    heldSession(*m_admin).executeDirect(
        QStringLiteral("CREATE OR REPLACE TABLE fill_probe (id INT)"));
    // The guard drops the probe table however the test ends.
    const auto dropProbe = qScopeGuard([this] {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP TABLE IF EXISTS fill_probe"));
    });
    QCOMPARE(m_window->currentPanel(), m_page);

    bool tried = false;
    QStringList columnsDuringFill;
    QTimer probe;
    // Once only, after the first rows have arrived and while the read goes on, the timer tries the
    // second page's run and the column list of fill_probe.
    connect(&probe, &QTimer::timeout, this, [&] {
        if (tried || !m_page->tbDados->isReading() || m_page->tbDados->isEmpty())
            return;
        tried = true;
        second->runAsQuery();
        ListaCamposTabela(columnsDuringFill, QStringLiteral("fill_probe"), false);
    });
    probe.start(5);
    run(pausingRead);
    probe.stop();

    // The second page got no result and a red message containing "busy", the column list stayed
    // empty, and the fill still reached all 60 rows.
    QVERIFY(tried);
    QVERIFY(!second->tbDados->isActive());
    QCOMPARE(second->mMensagens->palette().color(QPalette::Text), QColor(255, 0, 0));
    QVERIFY2(second->mMensagens->toPlainText().contains(u"busy"),
        qPrintable(second->mMensagens->toPlainText()));
    QVERIFY(columnsDuringFill.isEmpty());
    QCOMPARE(m_page->tbDados->recordCount(), 60);

    // Once the fill has ended both work again.
    second->runAsQuery();
    QCOMPARE(second->tbDados->recordCount(), 5);
    QStringList columns;
    ListaCamposTabela(columns, QStringLiteral("fill_probe"), false);
    QCOMPARE(columns, QStringList { QStringLiteral("id") });
}

QTEST_MAIN(TestQueryResult)
#include "tst_query_result.moc"
