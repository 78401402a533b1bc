/*
 * Drives a data tab through its grid, buttons and pop-up menu against a live test server, and
 * checks both what the tab shows and what the server stores. Before each test, init rebuilds the
 * database from fixed SQL and builds a new tab through the fixture. cleanup tears the tab down and
 * fails the test if any server call left the main thread without a wait. Each dialog answer is
 * queued with DialogSeamTesting before the click that shows the box; the boxes shown pile up for
 * the whole test and are counted afterwards. Key presses go through type(), which records any
 * exception that escapes them in m_escaped.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridEditing.h"
#include "data/TAbaDados.h"
#include "core/uMemoEditorDBGrid.h"
#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "support/FixtureStep.h"
#include "support/MainThreadCalls.h"
#include "support/DataTabFixture.h"
#include "support/GridPixels.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The schema every test rebuilds: init drops and recreates it, and cleanupTestCase drops it at the
// end, so no committed row outlives its test.
const QString database = QStringLiteral("vexa_data_tab_editing");
// Tables handed to the fixture's setUp. "odd;name`s" holds a semicolon and a backtick, so any
// statement naming it must quote it with the backtick doubled, as the CREATE in init does.
const QStringList tables = { "people", "empty notes", "odd;name`s", "ledger", "stamped", "loose" };

using Rows = QList<QStringList>;

// The table's rows as the server has them, read on a connection of its own.
Rows serverRows(const QString &sql)
{
    // A connection separate from the tab's session, so rows that are only pending in the tab's
    // cache never show up here; this is what lets a test assert that nothing reached the server
    // before a commit.
    auto reader = TestServer::connect(database);
    Rows rows;
    const ResultSet result = heldSession(*reader).query(sql);
    for (const Row &row : result.rows) {
        QStringList values;
        // NULL becomes the literal text "NULL", so a NULL and an empty string compare as different
        // values; every other value is rendered through valueText.
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : valueText(value));
        rows << values;
    }
    return rows;
}

Rows people()
{
    // Ordered by id so the result lines up, row by row, with originalPeople; the photo column is
    // left out.
    return serverRows(QStringLiteral("SELECT id, name, notes FROM people ORDER BY id"));
}

// The ledger row as the server has it: id, note, amount (NOT NULL) and the nullable n, d, dt,
// t.
Rows ledger()
{
    // No ORDER BY, because the tests expect exactly one ledger row; an extra row left behind would
    // fail the comparison.
    return serverRows(QStringLiteral("SELECT id, note, amount, n, d, dt, t FROM ledger"));
}

// The row init inserts, in the column order ledger() selects, which is also the table's own order;
// tests copy it and overwrite one cell by index (2 amount, 3 n, 4 d), or by fieldIndex.
const Rows originalLedger = { { "1", "one", "10", "5", "1.50", "2024-01-02", "10:00:00" } };

// The rows init inserts. The SQL literal 'first\nnote' reaches the server with a backslash escape
// that it reads as a line feed, so Ana's notes hold a real LF; Bruno's notes are NULL.
const Rows originalPeople = {
    { "1", "Ana", "first\nnote" },
    { "2", "Bruno", "NULL" },
    { "3", "Carla", "third" },
};

} // namespace

// Each test gets a fresh database and a fresh tab from init, and runs against a real server.
class TestDataTabEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The _data functions fill the rows that the QFETCH calls in the test of the same name read;
    // QtTest runs that test once per row, with init and cleanup around each run.
    void changesCommitOrRollBack_data();
    void changesCommitOrRollBack();
    void aRejectedCommitKeepsTheChanges();
    void theCommitKeepsTheSession();
    void setNullDrawsTheNullCell();
    void memoEditorEditsATextCell_data();
    void memoEditorEditsATextCell();
    void memoOkWithoutAChangeWritesNothing_data();
    void memoOkWithoutAChangeWritesNothing();
    void controlsFollowTheEditState();
    void alternateRowColourComesFromItsButton();
    void sidePanelsShowTheCurrentCell();
    void popupItemsToggleTheSidePanels();
    void multiRowDeleteAsksWithTheCount();
    void emptyingATableRunsOneQuotedStatement();
    void anEditAfterARefusedValueIsKept();
    void anEmptyCellIsNullWhereTheColumnTakesNull_data();
    void anEmptyCellIsNullWhereTheColumnTakesNull();
    void decimalCellsReadTheProgramsSeparator_data();
    void decimalCellsReadTheProgramsSeparator();
    void aValueInAnOpenEditorIsSavedAndCommitted_data();
    void aValueInAnOpenEditorIsSavedAndCommitted();
    void aNewRowsLastTypedValueIsInserted();
    void aRefusedPasteOrNullLeavesTheGridUsable_data();
    void aRefusedPasteOrNullLeavesTheGridUsable();
    void committedRowsShowTheServersValues_data();
    void committedRowsShowTheServersValues();
    void anEditOfAViewTheServerCannotUpdateIsRefusedUnsent();

private:
    // Helpers drive the tab as a user would. A QVERIFY or QCOMPARE that fails inside a helper
    // returns only from that helper.
    void open(const QString &table);
    void click(const char *button);
    void goTo(int row, const char *field);
    void edit(int row, const char *field, const QVariant &value);
    QLineEdit *openEditor(int row, const char *field);
    void type(QWidget *widget, Qt::Key key);
    void typeInto(int row, const char *field, const QString &text, Qt::Key leaveKey);
    void closeOpenEditor();

    // What escaped a key press as it would reach the application's notify(): nothing may.
    QStringList m_escaped;

    // Connected without a default database. It creates and drops the schema, seeds values with
    // qualified table names, and reads the server-wide status counters; it is never the tab's
    // session.
    std::unique_ptr<Connection> m_admin;
    // Owns the tab's lifetime: setUp in init returns the tab, and tearDown in cleanup ends it,
    // after which m_tab is set back to null.
    DataTabFixture m_data;
    TAbaDados *m_tab = nullptr;
    // What reached the server from the main thread without a wait: nothing may.
    MainThreadCalls m_mainThreadCalls;
};

// Runs once before all tests. The texts set here are the ones the tests compare dialog texts
// against. For example, erro_acesso_dados starts every data-access box with "Cannot write.", and
// the tests expect "Cannot write.\r\n\r\nServer:", which means the tab fills %1 with two CR LF
// pairs.
void TestDataTabEditing::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    TipoBanco = QStringLiteral("mysql");
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(u"total_de_reg=Total rows:\nerro=Error\n"
                       u"erro_acesso_dados=Cannot write.%1Server:%2\n"
                       u"regs_select=Delete %1 selected rows?\n"
                       u"excluir_reg_select=Delete the row?\n"
                       u"conf_exc_dados_tabela=Empty %1?\n"
                       u"conf_exc_dados_tabela_banco=Empty %1 of %2?\n"
                       u"sucesso_excluir_tabela=%1 emptied.\n"
                       u"atencao=Attention\n"
                       u"visao_nao_atualizavel=The view %1 takes no changes.\n");
    // cleanupTestCase undoes this with setTextLookup({}) before it resets Traducoes, so the lookup
    // is cleared before the texts it was installed over are released.
    installLanguageLookup();
}

// Dropping and recreating the whole database gives every test the same rows, keys and triggers,
// whatever the previous test committed or left pending.
void TestDataTabEditing::init()
{
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + database);
    auto fixture = TestServer::connect(database);
    for (const char *statement : {
             "CREATE TABLE people (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, notes TEXT, "
             "photo BLOB)",
             "INSERT INTO people (id, name, notes) VALUES (1, 'Ana', 'first\\nnote'), "
             "(2, 'Bruno', NULL), "
             "(3, 'Carla', 'third')",
             "CREATE TABLE `empty notes` (id INT AUTO_INCREMENT PRIMARY KEY, notes TEXT)",
             "CREATE TABLE `odd;name``s` (id INT)",
             "INSERT INTO `odd;name``s` VALUES (1), (2)",
             "CREATE TABLE ledger (id INT PRIMARY KEY, note VARCHAR(20), amount INT NOT NULL, "
             "n INT NULL, d DECIMAL(6,2) NULL, dt DATE NULL, t TIME NULL)",
             "INSERT INTO ledger VALUES (1, 'one', 10, 5, 1.50, '2024-01-02', '10:00:00')",
             // Columns the server fills: a default, a trigger and ON UPDATE; with a key and
             // without one.
             "CREATE TABLE stamped (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
             "status VARCHAR(10) NOT NULL DEFAULT 'new', shout VARCHAR(20), "
             "changed TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) "
             "ON UPDATE CURRENT_TIMESTAMP(6))",
             "CREATE TRIGGER stamped_shout BEFORE INSERT ON stamped FOR EACH ROW "
             "SET NEW.shout = UPPER(NEW.name)",
             "CREATE TABLE loose (name VARCHAR(20), "
             "status VARCHAR(10) NOT NULL DEFAULT 'new', shout VARCHAR(20), "
             "changed TIMESTAMP(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) "
             "ON UPDATE CURRENT_TIMESTAMP(6))",
             "CREATE TRIGGER loose_shout BEFORE INSERT ON loose FOR EACH ROW "
             "SET NEW.shout = UPPER(NEW.name)",
             "INSERT INTO stamped (name) VALUES ('zed')",
             "INSERT INTO loose (name) VALUES ('zed')",
             "CREATE VIEW v_noupd AS SELECT name, COUNT(*) AS n FROM people GROUP BY name",
         })
        heldSession(*fixture).executeDirect(QString::fromUtf8(statement));
    // An 8 by 6 blue PNG is written into Ana's photo as a hex literal, and plain text into
    // Carla's, so the picture panel has both a readable image and bytes that are no picture;
    // Bruno's photo stays NULL.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    heldSession(*fixture).executeDirect(
        QStringLiteral("UPDATE people SET photo = X'%1' WHERE id = 1")
            .arg(QString::fromLatin1(png.toHex())));
    heldSession(*fixture).executeDirect(
        QStringLiteral("UPDATE people SET photo = 'no picture' WHERE id = 3"));

    // The view is passed apart from the tables. The main-thread counter is marked only after the
    // fixture has been set up, so since() in cleanup counts only the calls made by the test
    // itself.
    m_tab = m_data.setUp(database, tables, { u"v_noupd"_qs });
    m_escaped.clear();
    m_mainThreadCalls.mark();
}

void TestDataTabEditing::cleanup()
{
    // The count is read before tearDown, so calls made while the tab is destroyed are not counted.
    // The QCOMPARE comes last because a failing QCOMPARE returns at once, and placing it first
    // would skip the teardown.
    const quint64 slipped = m_mainThreadCalls.since();
    m_data.tearDown();
    m_tab = nullptr;
    QCOMPARE(slipped, quint64(0));
}

// The m_admin check covers a run where initTestCase stopped before it connected, so the DROP is
// sent only over a connection that exists.
void TestDataTabEditing::cleanupTestCase()
{
    setTextLookup({});
    Traducoes.reset();
    if (m_admin)
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
}

void TestDataTabEditing::open(const QString &table)
{
    // FIXTURE_STEP wraps the fixture call; the table counts as open only if the tab's dataset has
    // become active.
    FIXTURE_STEP(m_data.choose(table));
    QVERIFY(m_tab->tbDados->isActive());
}

void TestDataTabEditing::click(const char *button)
{
    FIXTURE_STEP(m_data.click(button));
}

// The grid's current index is set to the dataset's model index for that row and field. The recNo
// comparison proves that moving the grid also moved the dataset's current record, which the
// dataset calls that follow rely on; for example, goTo(2, "id") must leave recNo at 2.
void TestDataTabEditing::goTo(int row, const char *field)
{
    const int column = m_tab->tbDados->fieldIndex(QString::fromLatin1(field));
    m_tab->GridDados->setCurrentIndex(m_tab->tbDados->index(row, column));
    QCOMPARE(m_tab->tbDados->recNo(), row);
}

// The value is set straight on the dataset rather than typed. The order matters: position, enter
// the edit state, set the value, then Save into the cache. Nothing reaches the server until a
// commit.
void TestDataTabEditing::edit(int row, const char *field, const QVariant &value)
{
    goTo(row, field);
    click("btEditarGridDados");
    m_tab->tbDados->setValue(QString::fromLatin1(field), value);
    click("btSalvarGridDados");
}

// The grid needs the focus for F2 to reach it; F2 opens the cell's editor. The result is null when
// the widget on the current index is not a QLineEdit, or when no editor opened.
QLineEdit *TestDataTabEditing::openEditor(int row, const char *field)
{
    goTo(row, field);
    m_tab->GridDados->setFocus();
    type(m_tab->GridDados, Qt::Key_F2);
    return qobject_cast<QLineEdit *>(
        m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()));
}

// A std::exception that escapes key handling is caught here instead of aborting the test, and its
// text is kept so the test can assert afterwards that m_escaped stayed empty.
void TestDataTabEditing::type(QWidget *widget, Qt::Key key)
{
    try {
        QTest::keyClick(widget, key);
    } catch (const std::exception &error) {
        m_escaped << QString::fromUtf8(error.what());
    }
}

// Types the text over the cell's value in its editor and leaves the editor with the key.
void TestDataTabEditing::typeInto(int row, const char *field, const QString &text, Qt::Key leaveKey)
{
    // QVERIFY2 shows the field name if no line edit opened. Select-all followed by Delete clears
    // the old value first, so an empty text leaves the cell empty; the NULL tests rely on this.
    QLineEdit *editor = openEditor(row, field);
    QVERIFY2(editor, field);
    editor->selectAll();
    type(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
    type(editor, leaveKey);
}

// Leaves with Esc the editor that Tab opened on the next cell, if any.
void TestDataTabEditing::closeOpenEditor()
{
    // Esc discards anything typed into that editor, so this is called only after the value has
    // already gone into the dataset through Tab.
    if (QWidget *editor = m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()))
        type(editor, Qt::Key_Escape);
}

void TestDataTabEditing::changesCommitOrRollBack_data()
{
    // Any mix of the three letters runs those steps, always in the order insert, edit, delete.
    QTest::addColumn<QString>("changes"); // i: insert, e: edit, d: delete
    QTest::addColumn<Rows>("committed");

    QTest::newRow("insert") << "i"
                            << Rows { originalPeople[0], originalPeople[1], originalPeople[2],
                                   { "9", "Nina", "NULL" } };
    QTest::newRow("edit") << "e"
                          << Rows { { "1", "Ana Maria", "first\nnote" }, originalPeople[1],
                                 originalPeople[2] };
    QTest::newRow("delete") << "d" << Rows { originalPeople[0], originalPeople[2] };
    // Bruno is missing from the expected rows, so goTo(1) in the delete step must still reach
    // Bruno after the insert made earlier in the same run.
    QTest::newRow("insert, edit, delete in one go")
        << "ied"
        << Rows { { "1", "Ana Maria", "first\nnote" }, originalPeople[2], { "9", "Nina", "NULL" } };
}

void TestDataTabEditing::changesCommitOrRollBack()
{
    QFETCH(QString, changes);
    QFETCH(Rows, committed);

    // The rollback pass runs first and the commit pass second. Each pass reopens people, so the
    // commit pass starts from the server's untouched rows, which the rollback pass has just
    // confirmed.
    for (const bool commit : { false, true }) {
        open("people");
        QVERIFY(!m_tab->btCommitGridDados->isEnabled());
        if (changes.contains(u'i')) {
            goTo(2, "id");
            click("btNovoGridDados");
            m_tab->tbDados->setValue(u"id", 9);
            m_tab->tbDados->setValue(u"name", QStringLiteral("Nina"));
            click("btSalvarGridDados");
        }
        if (changes.contains(u'e'))
            edit(0, "name", QStringLiteral("Ana Maria"));
        if (changes.contains(u'd')) {
            goTo(1, "name");
            // The Yes answer is queued before the click because the confirmation box opens inside
            // the click; its text comes from excluir_reg_select.
            DialogSeamTesting::queueButton(QMessageBox::Yes);
            click("btExcluirGridDados");
            QCOMPARE(DialogSeamTesting::shown().last().text, QStringLiteral("Delete the row?"));
        }
        QVERIFY(m_tab->btCommitGridDados->isEnabled());
        QVERIFY(m_tab->btRollbackGridDados->isEnabled());
        // Nothing reaches the server before the commit.
        QCOMPARE(people(), originalPeople);

        if (!commit) {
            click("btRollbackGridDados");
            QCOMPARE(people(), originalPeople);
            // After the rollback the grid shows the server's three rows again, with Ana's old
            // name.
            QCOMPARE(m_tab->tbDados->recordCount(), 3);
            QCOMPARE(m_tab->tbDados->index(0, 1).data().toString(), QStringLiteral("Ana"));
            QVERIFY(!m_tab->tbDados->updatesPending());
        } else {
            click("btCommitGridDados");
            QCOMPARE(people(), committed);
            QVERIFY(!m_tab->tbDados->updatesPending());
            // The row counter shows the count padded to six digits, so three committed rows read
            // "000003".
            QCOMPARE(m_tab->lbLinhasTotal->text(),
                QStringLiteral("%1").arg(committed.size(), 6, 10, QLatin1Char('0')));
            // Every queued answer was used, and no box with a Critical icon appeared during the
            // commit.
            QVERIFY(DialogSeamTesting::pendingAnswers() == 0);
            for (const auto &shown : DialogSeamTesting::shown())
                QVERIFY2(shown.icon != QMessageBox::Critical, qPrintable(shown.text));
        }
        // Whichever way the pass ends, Commit, Rollback and MenuItem87 are off again.
        QVERIFY(!m_tab->btCommitGridDados->isEnabled());
        QVERIFY(!m_tab->btRollbackGridDados->isEnabled());
        QVERIFY(!m_tab->MenuItem87->isEnabled());
    }
}

// The duplicate key is accepted into the cache, so only the commit fails. The server keeps every
// original row, Carla's old name included, because the rename in the same commit did not go
// through either.
void TestDataTabEditing::aRejectedCommitKeepsTheChanges()
{
    open("people");
    edit(2, "name", QStringLiteral("Carla Dias"));
    // A second row with key 1: the server refuses it only when the commit runs.
    click("btNovoGridDados");
    m_tab->tbDados->setValue(u"id", 1);
    m_tab->tbDados->setValue(u"name", QStringLiteral("Twin"));
    click("btSalvarGridDados");

    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click("btCommitGridDados");
    // One box only, answered by the queued Ok; the pending changes stay in the cache, and Commit
    // stays on.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QVERIFY(DialogSeamTesting::shown().first().text.startsWith(u"Cannot write.\r\n\r\nServer:"));
    QCOMPARE(people(), originalPeople);
    QVERIFY(m_tab->tbDados->updatesPending());
    QVERIFY(m_tab->btCommitGridDados->isEnabled());

    // The cause removed, the same cache commits.
    QVERIFY(m_tab->tbDados->locate(u"name", QStringLiteral("Twin")));
    // The duplicate row is found by its name rather than by a fixed row number, then given key 4.
    const int twin = m_tab->tbDados->recNo();
    edit(twin, "id", 4);
    click("btCommitGridDados");
    // Still one box: the second commit showed none, since shown() keeps every box of the test.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QCOMPARE(people(),
        (Rows { originalPeople[0], originalPeople[1], { "3", "Carla Dias", "third" },
            { "4", "Twin", "NULL" } }));
}

void TestDataTabEditing::theCommitKeepsTheSession()
{
    open("people");
    edit(1, "notes", QStringLiteral("reached the server"));
    // The server's id of the tab's session before the commit; it must be the same afterwards.
    const QVariant session = sessionQuery(QStringLiteral("SELECT CONNECTION_ID()")).rows[0][0];
    // Settings that would refuse a new login only count at the next connect: the commit
    // needs none.
    Conexao->setPassword(QStringLiteral("not the password"));
    click("btCommitGridDados");

    QCOMPARE(people().at(1).at(2), QStringLiteral("reached the server"));
    QVERIFY(DialogSeamTesting::shown().isEmpty());
    QCOMPARE(sessionQuery(QStringLiteral("SELECT CONNECTION_ID()")).rows[0][0], session);
    QVERIFY(!m_tab->tbDados->updatesPending());
    QVERIFY(!m_tab->btCommitGridDados->isEnabled());
}

void TestDataTabEditing::setNullDrawsTheNullCell()
{
    open("people");
    goTo(0, "name");
    // Column 1 is name. The count of red pixels in this cell is 0 before the NULL and must be
    // above 0 after it.
    const QModelIndex cell = m_tab->tbDados->index(0, 1);
    const auto redPixels = [&] { return redPixelsOfCell(*m_tab->GridDados, cell); };
    QCOMPARE(redPixels(), 0);

    // MenuItem211 puts the row into the edit state and makes name NULL. Only the cache holds this
    // NULL; the test never commits it to the NOT NULL column.
    m_tab->MenuItem211->trigger();
    QVERIFY(m_tab->tbDados->isEditing());
    QVERIFY(m_tab->tbDados->isNull(u"name"));
    click("btSalvarGridDados");
    QVERIFY(m_tab->tbDados->index(0, 1).data(Dataset::IsNullRole).toBool());
    QVERIFY2(redPixels() > 0, "the NULL cell is not drawn in red");
    QVERIFY(m_tab->btCommitGridDados->isEnabled());
}

void TestDataTabEditing::memoEditorEditsATextCell_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("initial"); // SQL for the notes of person 1; empty: as created
    // handedIn is the text the memo dialog shows; typed is what the test puts into it; stored is
    // what the dataset holds after OK and the server holds after the commit.
    QTest::addColumn<QString>("handedIn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("query");

    const QString firstNotes = QStringLiteral("SELECT notes FROM people WHERE id = 1");
    // The cell's LF breaks are detected and kept.
    QTest::newRow("existing row") << "people"
                                  << ""
                                  << "first\nnote"
                                  << "changed\nnote"
                                  << "changed\nnote" << firstNotes;
    // The server holds "one\r\ntwo", the memo shows "one\ntwo", and the user adds "\nthree". Every
    // break then takes the cell's CR LF form, and the stored text is "one\r\ntwo\r\nthree".
    QTest::newRow("CR LF text edited keeps CR LF") << "people"
                                                   << "'one\\r\\ntwo'"
                                                   << "one\ntwo"
                                                   << "one\ntwo\nthree"
                                                   << "one\r\ntwo\r\nthree" << firstNotes;
    // Each break keeps its own form; only the typed ones take the cell's.
    QTest::newRow("mixed breaks, one character appended") << "people"
                                                          << "'line1\\nline2\\r\\nline3'"
                                                          << "line1\nline2\nline3"
                                                          << "line1\nline2\nline3x"
                                                          << "line1\nline2\r\nline3x" << firstNotes;
    // An empty cell has no form of its own: a break typed there is this system's LF.
    QTest::newRow("break typed into a NULL cell") << "people"
                                                  << "NULL"
                                                  << ""
                                                  << "first\nsecond"
                                                  << "first\nsecond" << firstNotes;
    // No row yet: the ellipsis starts the insert.
    QTest::newRow("empty table") << "empty notes"
                                 << ""
                                 << ""
                                 << "the first note"
                                 << "the first note"
                                 << "SELECT notes FROM `empty notes`";
    QTest::newRow("break typed into an empty table") << "empty notes"
                                                     << ""
                                                     << ""
                                                     << "first\nsecond"
                                                     << "first\nsecond"
                                                     << "SELECT notes FROM `empty notes`";
}

void TestDataTabEditing::memoEditorEditsATextCell()
{
    QFETCH(QString, table);
    QFETCH(QString, initial);
    QFETCH(QString, handedIn);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, query);

    // The seed goes through the admin connection with a qualified table name, since that
    // connection has no default database.
    if (!initial.isEmpty())
        heldSession(*m_admin).executeDirect(
            u"UPDATE %1.people SET notes = %2 WHERE id = 1"_qs.arg(database, initial));
    open(table);
    // goTo runs only on a table with a row. On the empty table the ellipsis button itself starts
    // an insert, which the state check further down expects.
    if (!m_tab->tbDados->isEmpty())
        goTo(0, "notes");
    QVERIFY(m_tab->GridDadosEditButton->isVisible());
    QString shown;
    // The callback runs when the dialog reaches exec. It records the text the dialog was handed,
    // replaces it, and clicks btSalvar. A pendingAnswers of 0 afterwards proves the dialog was
    // shown.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *memo = dialog.findChild<QPlainTextEdit *>("CampoMemo");
        shown = memo->toPlainText();
        memo->setPlainText(typed);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btSalvar"), Qt::LeftButton);
    });
    QTest::mouseClick(m_tab->GridDadosEditButton, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(shown, handedIn);
    // On people the row is edited. On the empty table it is inserted, with its id left to
    // AUTO_INCREMENT.
    QCOMPARE(m_tab->tbDados->state(),
        table == u"people" ? Dataset::State::Edit : Dataset::State::Insert);
    QCOMPARE(m_tab->tbDados->asString(u"notes"), stored);

    click("btSalvarGridDados");
    click("btCommitGridDados");
    // The commit must leave exactly one row with one column, holding the stored text, breaks
    // included.
    QCOMPARE(serverRows(query), (Rows { { stored } }));
}

void TestDataTabEditing::memoOkWithoutAChangeWritesNothing_data()
{
    QTest::addColumn<QString>("initial"); // SQL for the notes of person 3

    QTest::newRow("one line") << "'third'";
    QTest::newRow("LF breaks") << "'one\\ntwo'";
    QTest::newRow("CR LF breaks") << "'one\\r\\ntwo'";
    QTest::newRow("mixed CR LF and LF") << "'one\\r\\ntwo\\nthree\\r\\n'";
    QTest::newRow("CR breaks") << "'one\\rtwo'";
    QTest::newRow("empty") << "''";
    QTest::newRow("NULL") << "NULL";
}

// OK in the memo editor on a text left as it was: the row stays unchanged and the commit sends
// no UPDATE, whatever forms the text's line breaks take.
void TestDataTabEditing::memoOkWithoutAChangeWritesNothing()
{
    QFETCH(QString, initial);

    heldSession(*m_admin).executeDirect(
        u"UPDATE %1.people SET notes = %2 WHERE id = 3"_qs.arg(database, initial));
    // HEX compares the exact bytes, so a CR lost or added in the round trip would show. The IS
    // NULL column tells a NULL apart from an empty string, since HEX of NULL is NULL.
    const QString bytes
        = QStringLiteral("SELECT notes IS NULL, HEX(notes) FROM people WHERE id = 3");
    const Rows before = serverRows(bytes);
    // Com_update counts UPDATE statements server-wide, so an equal count before and after shows
    // the commit sent no UPDATE.
    const auto updatesSent = [this] {
        return heldSession(*m_admin)
            .query(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Com_update'"))
            .rows[0][1]
            .toLongLong();
    };
    open(u"people"_qs);
    goTo(2, "notes");
    // Read after the tab has opened and moved, so only what OK, Save and Commit send is counted.
    const qint64 updatesBefore = updatesSent();
    DialogSeamTesting::queueExec([](QDialog &dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton *>("btSalvar"), Qt::LeftButton);
    });
    QTest::mouseClick(m_tab->GridDadosEditButton, Qt::LeftButton);
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(m_tab->tbDados->state(), Dataset::State::Edit);
    // OK on an unchanged text must leave the row unmodified, whichever line breaks the text holds.
    QVERIFY(!m_tab->tbDados->isModified());
    QVERIFY(!m_tab->tbDados->updatesPending());

    click("btSalvarGridDados");
    // Commit is clicked only if it is on; either way, neither the counter nor the bytes may
    // change.
    if (m_tab->btCommitGridDados->isEnabled())
        click("btCommitGridDados");
    QVERIFY(!m_tab->tbDados->updatesPending());
    QCOMPARE(updatesSent(), updatesBefore);
    QCOMPARE(serverRows(bytes), before);
}

void TestDataTabEditing::controlsFollowTheEditState()
{
    // Export and print: on while a table is open and no row is edited.
    const auto exportAndPrint = [this](bool on) {
        QCOMPARE(m_tab->btExportarDados->isEnabled(), on);
        QCOMPARE(m_tab->btImprimirDados->isEnabled(), on);
        QCOMPARE(m_tab->MenuItem207->isEnabled(), on);
        QCOMPARE(m_tab->MenuItem208->isEnabled(), on);
    };
    // Before any table is opened, export, print and the colour button are all off.
    exportAndPrint(false);
    QVERIFY(!m_tab->btCorAternaLinha->isEnabled());
    open("people");
    exportAndPrint(true);
    QVERIFY(m_tab->btCorAternaLinha->isEnabled());
    QVERIFY(m_tab->btNovoGridDados->isEnabled());
    QVERIFY(!m_tab->btSalvarGridDados->isEnabled());
    QVERIFY(m_tab->ToolBar13->isEnabled());
    click("btEditarGridDados");
    // While a row is being edited, these controls are off so that no other action starts mid-edit.
    for (QWidget *off :
        std::initializer_list<QWidget *> { m_tab->btNovoGridDados, m_tab->btEditarGridDados,
            m_tab->btExcluirGridDados, m_tab->btCommitGridDados, m_tab->btOrdemAsc,
            m_tab->btCorAternaLinha, m_tab->ToolBar13, m_tab->Panel20, m_tab->navegaGridDados })
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(m_tab->btSalvarGridDados->isEnabled());
    // In the edit state MenuItem88 is on and MenuItem30 is off.
    QVERIFY(m_tab->MenuItem88->isEnabled());
    QVERIFY(!m_tab->MenuItem30->isEnabled());
    exportAndPrint(false);
    // Cancel returns to browsing: the toolbar is back on, and Save and Commit are off because
    // nothing was changed.
    click("btCancelarGridDados");
    QVERIFY(m_tab->ToolBar13->isEnabled());
    QVERIFY(!m_tab->btSalvarGridDados->isEnabled());
    QVERIFY(!m_tab->btCommitGridDados->isEnabled());
    exportAndPrint(true);

    // An empty table offers nothing to edit or delete.
    open("empty notes");
    // New stays on for an empty table, but edit and delete have no row to act on.
    QVERIFY(m_tab->btNovoGridDados->isEnabled());
    QVERIFY(!m_tab->btEditarGridDados->isEnabled());
    QVERIFY(!m_tab->btExcluirGridDados->isEnabled());
}

void TestDataTabEditing::alternateRowColourComesFromItsButton()
{
    open("people");
    const auto gridColour
        = [this] { return m_tab->GridDados->palette().color(QPalette::AlternateBase); };
    // The designed colour, a Windows number (blue, green, red from the high byte down).
    QCOMPARE(m_tab->btCorAternaLinha->color(), QColor(0xF1, 0xFA, 0xF3));
    // The grid's AlternateBase colour starts equal to the button's colour.
    QCOMPARE(gridColour(), QColor(0xF1, 0xFA, 0xF3));
    QVERIFY(m_tab->GridDados->alternatingRowColors());

    // A colour chosen in the button's dialog goes to the grid; a cancelled dialog changes
    // nothing.
    const QColor chosen(200, 220, 255);
    // The callback runs inside the button's dialog. A QVERIFY failing there returns only from the
    // callback.
    DialogSeamTesting::queueExec([&](QDialog &dialog) {
        auto *colours = qobject_cast<QColorDialog *>(&dialog);
        QVERIFY(colours);
        QCOMPARE(colours->currentColor(), QColor(0xF1, 0xFA, 0xF3));
        colours->setCurrentColor(chosen);
        colours->accept();
    });
    m_tab->btCorAternaLinha->click();
    QCOMPARE(m_tab->btCorAternaLinha->color(), chosen);
    QCOMPARE(gridColour(), chosen);
    // A rejected dialog leaves the grid with the colour chosen before it.
    DialogSeamTesting::queueExecResult(QDialog::Rejected);
    m_tab->btCorAternaLinha->click();
    QCOMPARE(gridColour(), chosen);

    // Showing the tab puts the grid's colour into the button.
    QPalette colours = m_tab->GridDados->palette();
    colours.setColor(QPalette::AlternateBase, Qt::yellow);
    m_tab->GridDados->setPalette(colours);
    // Hiding and showing the tab copies the colour the other way, from the grid's palette into the
    // button.
    m_tab->hide();
    m_tab->show();
    QCOMPARE(m_tab->btCorAternaLinha->color(), QColor(Qt::yellow));
}

void TestDataTabEditing::sidePanelsShowTheCurrentCell()
{
    open("people");
    // The memo button shows the side panel with only the memo in it and checks MenuItem112.
    click("btCampoMemo");
    QVERIFY(m_tab->Panel11->isVisible());
    QVERIFY(m_tab->mmCampoMemo->isVisible());
    QVERIFY(!m_tab->PainelImagem->isVisible());
    QVERIFY(m_tab->MenuItem112->isChecked());
    click("btCampoImagem");
    QVERIFY(m_tab->PainelImagem->isVisible());
    // Side by side, the picture (on the left) and the memo share the panel.
    QTRY_VERIFY(m_tab->PainelImagem->width() > m_tab->Panel11->width() / 3);
    QVERIFY(m_tab->mmCampoMemo->width() > m_tab->Panel11->width() / 3);
    QVERIFY(m_tab->PainelImagem->x() < m_tab->mmCampoMemo->x());

    goTo(0, "notes");
    QCOMPARE(m_tab->mmCampoMemo->toPlainText(), QStringLiteral("first\nnote"));
    // On the photo cell the memo is empty, and the picture panel shows Ana's PNG.
    goTo(0, "photo");
    QVERIFY(m_tab->mmCampoMemo->toPlainText().isEmpty());
    QVERIFY(!m_tab->imgCampoImagem->pixmap().isNull());
    // Bytes that are no picture leave the panel empty.
    goTo(2, "photo");
    QVERIFY(m_tab->imgCampoImagem->pixmap().isNull());
    // A picture loaded from a file into the cell shows at once, while the row is edited.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("loaded.png"));
    QImage loaded(48, 24, QImage::Format_RGB32);
    loaded.fill(Qt::blue);
    QVERIFY(loaded.save(file));
    QVERIFY(m_tab->GridDadosEditButton->isVisible());
    // The file name is queued before the click. The click puts the row into the edit state and
    // shows the 48 by 24 picture at once, before any Save.
    DialogSeamTesting::queueFileName(file);
    QTest::mouseClick(m_tab->GridDadosEditButton, Qt::LeftButton);
    QCOMPARE(m_tab->tbDados->state(), Dataset::State::Edit);
    QCOMPARE(m_tab->imgCampoImagem->picture().size(), QSize(48, 24));
    // Cancel discards the loaded picture, so the server keeps Carla's text bytes.
    click("btCancelarGridDados");
    goTo(2, "notes");
    QCOMPARE(m_tab->mmCampoMemo->toPlainText(), QStringLiteral("third"));

    // Turning both buttons off hides the whole panel and unchecks the menu items.
    click("btCampoMemo");
    click("btCampoImagem");
    QVERIFY(!m_tab->Panel11->isVisible());
    QVERIFY(!m_tab->MenuItem111->isChecked());
}

void TestDataTabEditing::popupItemsToggleTheSidePanels()
{
    QStringList items;
    for (const QAction *item : m_tab->PopupDados->actions())
        items << (item->isSeparator() ? u"-"_qs : item->objectName());
    // The pop-up's items are pinned in order; each "-" stands for a separator.
    QCOMPARE(items,
        QStringList({ "MenuItem29", "MenuItem210", "MenuItem211", "-", "MenuItem209", "MenuItem30",
            "MenuItem85", "MenuItem84", "MenuItem88", "MenuItem108", "-", "MenuItem87",
            "MenuItem113", "-", "MenuItem111", "MenuItem112", "-", "MenuItem115", "MenuItem116",
            "MenuItem37", "MenuItem38", "-", "MenuItem207", "MenuItem208", "MenuItem33" }));
    open("people");
    // The menu items and the buttons keep the same checked state, whichever one is used.
    m_tab->MenuItem112->trigger();
    QVERIFY(m_tab->btCampoMemo->isChecked());
    QVERIFY(m_tab->MenuItem112->isChecked());
    QVERIFY(m_tab->Panel11->isVisible());
    QVERIFY(m_tab->mmCampoMemo->isVisible());
    QVERIFY(!m_tab->PainelImagem->isVisible());

    m_tab->MenuItem111->trigger();
    QVERIFY(m_tab->btCampoImagem->isChecked());
    QVERIFY(m_tab->MenuItem111->isChecked());
    QVERIFY(m_tab->PainelImagem->isVisible());

    m_tab->MenuItem112->trigger();
    m_tab->MenuItem111->trigger();
    QVERIFY(!m_tab->btCampoMemo->isChecked());
    QVERIFY(!m_tab->btCampoImagem->isChecked());
    QVERIFY(!m_tab->MenuItem111->isChecked());
    QVERIFY(!m_tab->Panel11->isVisible());
}

void TestDataTabEditing::multiRowDeleteAsksWithTheCount()
{
    open("people");
    // Rows 0 and 2 are selected; the queued Yes answers the box whose text fills %1 with 2.
    m_tab->GridDados->setMultiSelect(true);
    m_tab->GridDados->setRowSelected(0, true);
    m_tab->GridDados->setRowSelected(2, true);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    click("btExcluirGridDados");
    QCOMPARE(DialogSeamTesting::shown().last().text, QStringLiteral("Delete 2 selected rows?"));
    // The delete turns multi-select off again and leaves only Bruno in the cache; the commit then
    // removes Ana and Carla from the server.
    QVERIFY(!m_tab->GridDados->isMultiSelect());
    QCOMPARE(m_tab->tbDados->recordCount(), 1);
    click("btCommitGridDados");
    QCOMPARE(people(), (Rows { originalPeople[1] }));
}

void TestDataTabEditing::emptyingATableRunsOneQuotedStatement()
{
    open("odd;name`s");
    QCOMPARE(m_tab->tbDados->recordCount(), 2);
    // A list built like the tables list, with a name column and a row-count column.
    MemDataset list;
    list.addField(QStringLiteral("nome_tabela"), FieldType::String, 64);
    list.addField(QStringLiteral("numero_linhas"), FieldType::LargeInt, 0);
    list.open();
    for (const auto &[name, count] : { std::pair { "people", 3 }, { "odd;name`s", 2 } }) {
        list.append();
        list.setValue(u"nome_tabela", QString::fromUtf8(name));
        list.setValue(u"numero_linhas", count);
        list.post();
    }
    // As the tables list is: its user cannot edit it.
    list.setReadOnly(true);

    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // The expected texts name odd;name`s, the second row appended. The first box asks with the
    // table and database names, and the second reports the emptying.
    m_tab->MenuItem44Click(list);
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QStringLiteral("Empty odd;name`s of ") + database + u'?');
    // The rows cannot be brought back: Enter keeps them.
    QCOMPARE(shown.at(0).defaultButton, QMessageBox::No);
    QCOMPARE(shown.at(1).text, QStringLiteral("odd;name`s emptied."));
    QCOMPARE(shown.at(1).icon, QMessageBox::Information);
    // The count is read with the name quoted and the backtick doubled. The server's table is
    // empty, while people keeps its rows.
    QCOMPARE(serverRows(QStringLiteral("SELECT count(*) FROM `odd;name``s`")), (Rows { { "0" } }));
    QCOMPARE(people(), originalPeople);
    // The tab showed that table: it was read again.
    QVERIFY(m_tab->tbDados->isActive());
    QCOMPARE(m_tab->tbDados->recordCount(), 0);
    // The tables list shows the emptied table's new count, and only that one changed.
    QVERIFY(list.locate(u"nome_tabela", QStringLiteral("odd;name`s")));
    QCOMPARE(list.value(u"numero_linhas").toInt(), 0);
    QVERIFY(list.locate(u"nome_tabela", QStringLiteral("people")));
    QCOMPARE(list.value(u"numero_linhas").toInt(), 3);
    QVERIFY(list.isReadOnly());
}

void TestDataTabEditing::anEditAfterARefusedValueIsKept()
{
    open("ledger");
    click("btNovoGridDados");
    // The new row's position, where its first editor opens.
    const int added = m_tab->tbDados->recNo();
    // Tab from the note opens the amount's editor; Tab from there leaves it empty, which the
    // NOT NULL column refuses.
    typeInto(added, "note", QStringLiteral("new"), Qt::Key_Tab);
    QCOMPARE(m_tab->GridDados->currentIndex().column(), m_tab->tbDados->fieldIndex(u"amount"));
    // Queued for the refusal that leaving the empty amount with Tab brings up.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    auto *amountEditor = qobject_cast<QLineEdit *>(
        m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()));
    QVERIFY(amountEditor);
    type(amountEditor, Qt::Key_Tab);
    // Esc closes the amount editor, and Cancel drops the new row, so the cache is back to the
    // server's one row.
    type(amountEditor, Qt::Key_Escape);
    click("btCancelarGridDados");
    QCOMPARE(m_tab->tbDados->recordCount(), 1);

    // The next edit, in another row, reaches the dataset and the server.
    typeInto(0, "note", QStringLiteral("kept"), Qt::Key_Tab);
    QCOMPARE(m_tab->tbDados->asString(u"note"), QStringLiteral("kept"));
    closeOpenEditor();
    click("btSalvarGridDados");
    click("btCommitGridDados");
    Rows expected = originalLedger;
    expected[0][1] = QStringLiteral("kept");
    QCOMPARE(ledger(), expected);

    QCOMPARE(m_escaped, QStringList());
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    const auto shown = DialogSeamTesting::shown();
    // One box in the whole test, from the refused amount; the edit after it raised none.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(
        shown.first().text.startsWith(u"Cannot write.") && shown.first().text.contains(u"'amount'"),
        qPrintable(shown.first().text));
}

void TestDataTabEditing::anEmptyCellIsNullWhereTheColumnTakesNull_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("refused");

    // Each nullable column of the ledger, and amount, which is NOT NULL.
    QTest::newRow("INT NULL") << "n" << false;
    QTest::newRow("DECIMAL NULL") << "d" << false;
    QTest::newRow("DATE NULL") << "dt" << false;
    QTest::newRow("TIME NULL") << "t" << false;
    QTest::newRow("INT NOT NULL") << "amount" << true;
}

void TestDataTabEditing::anEmptyCellIsNullWhereTheColumnTakesNull()
{
    QFETCH(QString, field);
    QFETCH(bool, refused);

    open("ledger");
    const QByteArray name = field.toLatin1();
    if (refused)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    // An empty text clears the cell, and Tab leaves it.
    typeInto(0, name.constData(), QString(), Qt::Key_Tab);
    QCOMPARE(m_escaped, QStringList());
    // fieldIndex serves both the grid and the expected row, because ledger() selects the columns
    // in the table's own order.
    const QModelIndex cell = m_tab->tbDados->index(0, m_tab->tbDados->fieldIndex(field));
    Rows expected = originalLedger;
    if (refused) {
        const auto shown = DialogSeamTesting::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.startsWith(u"Cannot write.")
                && shown.first().text.contains(QStringLiteral("'%1'").arg(field)),
            qPrintable(shown.first().text));
        // The editor stays on the cell with what was typed, for the user to mend.
        auto *editor = qobject_cast<QLineEdit *>(m_tab->GridDados->indexWidget(cell));
        QVERIFY(editor);
        QCOMPARE(m_tab->GridDados->currentIndex(), cell);
        QVERIFY(editor->text().isEmpty());
        // Esc and Cancel leave the server's row exactly as init made it.
        type(editor, Qt::Key_Escape);
        click("btCancelarGridDados");
    } else {
        QCOMPARE(DialogSeamTesting::shown().size(), 0);
        // The emptied cell holds NULL rather than an empty string or zero.
        QVERIFY(cell.data(Dataset::IsNullRole).toBool());
        closeOpenEditor();
        click("btSalvarGridDados");
        click("btCommitGridDados");
        expected[0][m_tab->tbDados->fieldIndex(field)] = QStringLiteral("NULL");
    }
    QCOMPARE(ledger(), expected);
}

void TestDataTabEditing::decimalCellsReadTheProgramsSeparator_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // "refused" or what the server holds after the commit

    // With the point as separator, "3,50" is refused before it reaches the server.
    QTest::newRow("comma where the point is the separator") << QChar(u'.') << "3,50"
                                                            << "refused";
    // DECIMAL(6,2) stores two places, so "3.5" comes back from the server as "3.50".
    QTest::newRow("point separator") << QChar(u'.') << "3.5"
                                     << "3.50";
    // With the comma as separator, "3,75" is read as 3.75; the server's text always uses the
    // point.
    QTest::newRow("comma separator") << QChar(u',') << "3,75"
                                     << "3.75";
    QTest::newRow("no number") << QChar(u',') << "3,5 EUR"
                               << "refused";
}

// A DECIMAL cell takes a number written with the program's decimal separator and refuses
// anything else before the server sees it, as an INT cell does.
void TestDataTabEditing::decimalCellsReadTheProgramsSeparator()
{
    QFETCH(QChar, separator);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    const QChar before = formatSettings().decimalSeparator();
    // The guard restores the shared separator even when a QCOMPARE returns early, so the next test
    // starts with the program's own separator.
    const auto restore = qScopeGuard([before] { formatSettings().setDecimalSeparator(before); });
    formatSettings().setDecimalSeparator(separator);
    open("ledger");
    const bool refused = stored == u"refused";
    if (refused)
        DialogSeamTesting::queueButton(QMessageBox::Ok);
    typeInto(0, "d", typed, Qt::Key_Tab);
    Rows expected = originalLedger;
    if (refused) {
        const auto shown = DialogSeamTesting::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(u"'d'"), qPrintable(shown.first().text));
        const QModelIndex cell = m_tab->tbDados->index(0, m_tab->tbDados->fieldIndex(u"d"));
        auto *editor = qobject_cast<QLineEdit *>(m_tab->GridDados->indexWidget(cell));
        QVERIFY(editor);
        // The refused text stays in the editor as typed, ready to be mended.
        QCOMPARE(editor->text(), typed);
        type(editor, Qt::Key_Escape);
        click("btCancelarGridDados");
    } else {
        QCOMPARE(DialogSeamTesting::shown().size(), 0);
        closeOpenEditor();
        click("btSalvarGridDados");
        click("btCommitGridDados");
        // Index 4 is the DECIMAL column d.
        expected[0][4] = stored;
    }
    QCOMPARE(ledger(), expected);
}

// A value typed into a cell whose editor is still open when Save or Commit is clicked is part
// of the row saved and committed; one the dataset refuses stops the save or commit with the
// data-access box, the editor left open with the typed text, and goes once mended.
void TestDataTabEditing::aValueInAnOpenEditorIsSavedAndCommitted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // For the refused rows, "x" goes into the INT amount, and "7" is typed over it after the box.
    QTest::addColumn<QString>("mended"); // empty: the typed value is taken
    QTest::addColumn<QString>("button");

    QTest::newRow("text by Save") << "note"
                                  << "typed"
                                  << ""
                                  << "btSalvarGridDados";
    QTest::newRow("text by Commit") << "note"
                                    << "typed"
                                    << ""
                                    << "btCommitGridDados";
    QTest::newRow("refused number by Save") << "amount"
                                            << "x"
                                            << "7"
                                            << "btSalvarGridDados";
    QTest::newRow("refused number by Commit") << "amount"
                                              << "x"
                                              << "7"
                                              << "btCommitGridDados";
}

void TestDataTabEditing::aValueInAnOpenEditorIsSavedAndCommitted()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, mended);
    QFETCH(QString, button);

    open("ledger");
    // A change already in the cache, so that Commit is on.
    edit(0, "n", 6);
    const bool save = button == u"btSalvarGridDados";
    // edit() has just saved, so the Save case first enters the edit state again for the editor to
    // belong to an edited row.
    if (save)
        click("btEditarGridDados");
    const QByteArray name = field.toLatin1();
    QLineEdit *editor = openEditor(0, name.constData());
    QVERIFY(editor);
    editor->selectAll();
    type(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    // The editor is still open when the button is clicked; no Tab or Enter has moved its text into
    // the dataset.
    QVERIFY(m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()));

    const QByteArray clicked = button.toLatin1();
    if (!mended.isEmpty()) {
        // Queued for the refusal that the first click brings up.
        DialogSeamTesting::queueButton(QMessageBox::Ok);
        click(clicked.constData());
        const auto shown = DialogSeamTesting::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.startsWith(u"Cannot write.")
                && shown.first().text.contains(QStringLiteral("'%1'").arg(field)),
            qPrintable(shown.first().text));
        // Nothing went: the editor waits with what was typed.
        QCOMPARE(m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()), editor);
        QCOMPARE(editor->text(), typed);
        QCOMPARE(ledger(), originalLedger);
        QVERIFY(m_tab->tbDados->updatesPending());
        editor->selectAll();
        type(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, mended);
    }
    click(clicked.constData());
    // After the second click the editor is closed and its value is in the row.
    QVERIFY(!m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()));
    if (save) {
        QVERIFY(!m_tab->tbDados->isEditing());
        click("btCommitGridDados");
    }
    Rows expected = originalLedger;
    expected[0][3] = QStringLiteral("6");
    // The cell gets the mended value when there was one, and the typed one otherwise.
    expected[0][m_tab->tbDados->fieldIndex(field)] = mended.isEmpty() ? typed : mended;
    QCOMPARE(ledger(), expected);
    QCOMPARE(m_escaped, QStringList());
    QCOMPARE(DialogSeamTesting::shown().size(), mended.isEmpty() ? 0 : 1);
    QVERIFY(!m_tab->tbDados->updatesPending());
}

// The way the fault was seen: a new row typed cell by cell, Save clicked with the last
// cell's editor still open.
void TestDataTabEditing::aNewRowsLastTypedValueIsInserted()
{
    open("ledger");
    click("btNovoGridDados");
    const int added = m_tab->tbDados->recNo();
    // Tab from id opens note's editor, and Tab from note opens amount's. The last value, "20",
    // stays in an open editor while Save is clicked.
    typeInto(added, "id", QStringLiteral("2"), Qt::Key_Tab);
    auto *note = qobject_cast<QLineEdit *>(
        m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()));
    QVERIFY(note);
    QTest::keyClicks(note, QStringLiteral("two"));
    type(note, Qt::Key_Tab);
    auto *amount = qobject_cast<QLineEdit *>(
        m_tab->GridDados->indexWidget(m_tab->GridDados->currentIndex()));
    QVERIFY(amount);
    QTest::keyClicks(amount, QStringLiteral("20"));
    click("btSalvarGridDados");
    click("btCommitGridDados");
    QCOMPARE(m_escaped, QStringList());
    QCOMPARE(DialogSeamTesting::shown().size(), 0);
    // Only the new row is read, and all three typed values must be in it.
    QCOMPARE(serverRows(QStringLiteral("SELECT id, note, amount FROM ledger WHERE id = 2")),
        (Rows { { "2", "two", "20" } }));
}

// Paste and NULL from the grid's pop-up menu: a value the dataset refuses shows the data-access
// box at once; NULL, which the dataset takes, is refused by the server at the commit, the
// edits kept. Either way the next typed value is kept and commits.
void TestDataTabEditing::aRefusedPasteOrNullLeavesTheGridUsable_data()
{
    QTest::addColumn<bool>("paste"); // else NULL
    QTest::addColumn<QString>("refusal");

    QTest::newRow("text pasted into an integer") << true << "'amount'";
    QTest::newRow("NULL into a NOT NULL integer") << false << "'amount'";
}

void TestDataTabEditing::aRefusedPasteOrNullLeavesTheGridUsable()
{
    QFETCH(bool, paste);
    QFETCH(QString, refusal);

    open("ledger");
    goTo(0, "amount");
    // One Ok is queued for both cases: the paste is refused at once, while the NULL is refused
    // only by the commit.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (paste) {
        QApplication::clipboard()->setText(QStringLiteral("not a number"));
        m_tab->MenuItem210->trigger();
        // The refused paste leaves amount at its old 10 in the dataset.
        QCOMPARE(m_tab->tbDados->value(u"amount").toString(), QStringLiteral("10"));
    } else {
        m_tab->MenuItem211->trigger();
        // The dataset takes the NULL without a box; the server's NOT NULL rule refuses it at the
        // commit, and the edits stay pending.
        QVERIFY(m_tab->tbDados->isNull(u"amount"));
        QVERIFY(DialogSeamTesting::shown().isEmpty());
        click("btSalvarGridDados");
        click("btCommitGridDados");
        QVERIFY(m_tab->tbDados->updatesPending());
    }
    auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(
        shown.first().text.startsWith(u"Cannot write.") && shown.first().text.contains(refusal),
        qPrintable(shown.first().text));
    QCOMPARE(ledger(), originalLedger);

    // Typing 8 replaces the pending NULL or the old value, so the following commit succeeds.
    typeInto(0, "amount", QStringLiteral("8"), Qt::Key_Tab);
    QCOMPARE(m_tab->tbDados->value(u"amount").toString(), QStringLiteral("8"));
    closeOpenEditor();
    click("btSalvarGridDados");
    click("btCommitGridDados");
    Rows expected = originalLedger;
    expected[0][2] = QStringLiteral("8");
    QCOMPARE(ledger(), expected);
    QCOMPARE(m_escaped, QStringList());
    // Still one box, the refusal; the successful commit showed none.
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
}

// After a commit the rows written show what the server stored: the default, what the trigger
// set, the ON UPDATE time and the generated key; so the next edit of the same row, which is
// found by those values on a table without a key, commits too.
void TestDataTabEditing::committedRowsShowTheServersValues_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("with a key") << "stamped";
    QTest::newRow("without a key") << "loose";
}

void TestDataTabEditing::committedRowsShowTheServersValues()
{
    QFETCH(QString, table);

    const bool keyed = table == u"stamped";
    // The keyed table has an id column in front, which moves name from index 0 to index 1.
    const QStringList columns = keyed ? QStringList { "id", "name", "status", "shout", "changed" }
                                      : QStringList { "name", "status", "shout", "changed" };
    const int name = keyed ? 1 : 0;
    // By the name, as the rows of a table without a key come in no order of their own.
    const auto byName = [name](Rows rows) {
        std::sort(rows.begin(), rows.end(),
            [name](const QStringList &a, const QStringList &b) { return a[name] < b[name]; });
        return rows;
    };
    // The server's rows, read on the separate connection.
    const auto stored = [&] {
        return byName(serverRows(
            QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table)));
    };
    // The dataset's rows, read cell by cell and rendered just as serverRows renders them, NULLs
    // included.
    const auto shown = [&] {
        Rows rows;
        for (int row = 0; row < m_tab->tbDados->recordCount(); ++row) {
            QStringList values;
            for (const QString &column : columns) {
                const QVariant value
                    = m_tab->tbDados->valueAt(row, m_tab->tbDados->fieldIndex(column));
                values << (value.isNull() ? QStringLiteral("NULL") : valueText(value));
            }
            rows << values;
        }
        return byName(rows);
    };

    open(table);
    click("btNovoGridDados");
    m_tab->tbDados->setValue(u"name", QStringLiteral("ana"));
    click("btSalvarGridDados");
    click("btCommitGridDados");
    // Two rows, zed from init and ana. "ana" sorts first, and its name, status and shout must be
    // the typed name, the default and the trigger's upper case.
    Rows rows = stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].mid(name, 3), (QStringList { "ana", "new", "ANA" }));
    // The tab already shows every value the server filled in, including the key and the time.
    QCOMPARE(shown(), rows);

    QString current = QStringLiteral("ana");
    // Each rename sorts before "zed", so rows[0] stays the edited row; its last column is the time
    // ON UPDATE sets.
    for (const QString &next : { QStringLiteral("bea"), QStringLiteral("cy") }) {
        const QString before = rows[0].last();
        QVERIFY(m_tab->tbDados->locate(u"name", current));
        // The row is found again by its current name after each commit. On the keyless table the
        // update can only match the server's row if the cache holds the server's time.
        edit(m_tab->tbDados->recNo(), "name", next);
        click("btCommitGridDados");
        QCOMPARE(DialogSeamTesting::shown().size(), 0);
        rows = stored();
        QCOMPARE(rows[0].at(name), next);
        // TIMESTAMP(6) keeps microseconds, so two commits in a row get different times.
        QVERIFY2(rows[0].last() != before, "ON UPDATE did not change the time");
        QCOMPARE(shown(), rows);
        QVERIFY(!m_tab->tbDados->updatesPending());
        current = next;
    }
}

// A view the server cannot update is refused before anything is sent, and the box says so
// as ours, not as a message of the server.
void TestDataTabEditing::anEditOfAViewTheServerCannotUpdateIsRefusedUnsent()
{
    open(u"v_noupd"_qs);
    const Rows before = serverRows(QStringLiteral("SELECT name, n FROM v_noupd ORDER BY name"));
    // The edit itself is accepted into the cache; only the commit is refused.
    edit(0, "name", QStringLiteral("Renamed"));
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    click("btCommitGridDados");
    const auto shown = DialogSeamTesting::shown();
    QCOMPARE(shown.size(), 1);
    // The text comes from visao_nao_atualizavel with the view's name for %1, under the caption
    // Attention with a warning icon.
    QCOMPARE(shown[0].text, u"The view v_noupd takes no changes."_qs);
    QCOMPARE(shown[0].caption, u"Attention"_qs);
    QCOMPARE(shown[0].icon, QMessageBox::Warning);
    // The view and its base table are both unchanged.
    QCOMPARE(serverRows(QStringLiteral("SELECT name, n FROM v_noupd ORDER BY name")), before);
    QCOMPARE(people(), originalPeople);
}

// QTEST_MAIN supplies main. The moc include on the next line is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestDataTabEditing)
#include "tst_data_tab_editing.moc"
