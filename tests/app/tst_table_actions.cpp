/*
 * Drives the main window, started against the test server on a freshly built database, through the
 * drop actions of the table structure panel and the tables list, and through the tables pop-up's
 * script and trigger items. Each data row names a Kind, which indexes matching arrays of datasets,
 * grids, drop buttons and pop-up items, so one test body covers columns, keys, foreign keys and
 * tables. Answers to message boxes are queued on DialogSeamTesting before the click, and the boxes
 * shown are read back afterwards. Every server-side result is checked through information_schema
 * on a fresh connection of its own. init rebuilds both databases before each test and cleanup
 * closes the program, so no test sees another's drops.
 */
#include "app/uPrincipal.h"
#include "catalogue/ObjectListMenus.h"
#include "catalogue/ObjectListPages.h"
#include "catalogue/TableStructurePanel.h"
#include "catalogue/uMetadadosMariaDB.h"
#include "core/EditorWindows.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "data/TAbaDados.h"
#include "schema/TableStatements.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "support/FixtureStep.h"
#include "support/PendingEdits.h"
#include "support/ProgramFixture.h"
#include "support/TestServer.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>
#include <QMap>
#include <QtTest>

namespace {

// The database the main window connects to; init recreates it before every test and
// cleanupTestCase drops it.
const QString shown = QStringLiteral("vexa_table_actions");
// Holds a notes table with the same column names, so a drop sent to the wrong database would show
// up as a missing table or column here.
const QString other = QStringLiteral("vexa_table_actions_other");
// A name that ends the quoted name and starts a statement of its own when pasted in
// between backticks undoubled.
const QString hostile = QStringLiteral("x`; DROP TABLE y; --");

// The tables of both databases; the other database holds a "notes" of the same shape.
QStringList fixtureStatements()
{
    // Run in this order on shown: owners is created before notes because both foreign keys of
    // notes reference it. The two rows of notes leave extra and more NULL, so the foreign keys
    // need no owner rows beyond id 1.
    return {
        u"CREATE TABLE owners (id INT PRIMARY KEY)"_qs,
        u"INSERT INTO owners VALUES (1)"_qs,
        u"CREATE TABLE notes (id INT PRIMARY KEY, name VARCHAR(20), extra INT, more INT, "
        u"memo INT, flag INT, "
        u"KEY by_name (name), KEY by_extra (extra), "
        u"CONSTRAINT fk_extra FOREIGN KEY (extra) REFERENCES owners (id), "
        u"CONSTRAINT fk_more FOREIGN KEY (more) REFERENCES owners (id))"_qs,
        u"INSERT INTO notes VALUES (1, 'one', NULL, NULL, 1, 1), (2, 'two', NULL, NULL, 2, 2)"_qs,
        u"CREATE TABLE single (only_one INT)"_qs,
        u"INSERT INTO single VALUES (1)"_qs,
        u"CREATE TABLE y (id INT)"_qs,
        // With `x` there, the pieces of the hostile name would each run.
        u"CREATE TABLE x (id INT)"_qs,
        u"CREATE TABLE "_qs + quoteIdentifier(hostile) + u" (a INT, b INT)"_qs,
    };
}

// Opens a new connection on each call, so every check below reads the server outside the program's
// own session; the default is shown.
std::unique_ptr<Connection> server(const QString &database = shown)
{
    return TestServer::connect(database);
}

// Reads the first cell of the result as an int; an empty result gives a null value, which reads as
// 0.
int count(const QString &sql)
{
    return heldSession(*server()).query(sql).rows.value(0).value(0).toInt();
}

bool tableExists(const QString &database, const QString &table)
{
    const auto connection = server();
    // The connection above only quotes the literals, and count opens its own, so names such as
    // hostile compare as plain string values.
    return count(u"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                 u"AND TABLE_NAME = %2"_qs.arg(
                     quoteLiteral(*connection, database), quoteLiteral(*connection, table)))
        == 1;
}

// Whether the column, key (index) or foreign key of the table is there.
bool columnExists(const QString &database, const QString &table, const QString &column)
{
    const auto connection = server();
    // True only when exactly one COLUMNS row matches the database, table and column.
    return count(u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 "
                 u"AND TABLE_NAME = %2 AND COLUMN_NAME = %3"_qs.arg(
                     quoteLiteral(*connection, database), quoteLiteral(*connection, table),
                     quoteLiteral(*connection, column)))
        == 1;
}

// Always looks in shown. It uses > 0 rather than == 1 because STATISTICS has one row per column of
// an index, so a key over several columns would count more than once.
bool keyExists(const QString &table, const QString &key)
{
    const auto connection = server();
    return count(u"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 "
                 u"AND TABLE_NAME = %2 AND INDEX_NAME = %3"_qs.arg(quoteLiteral(*connection, shown),
                     quoteLiteral(*connection, table), quoteLiteral(*connection, key)))
        > 0;
}

// Restricted to constraints of type FOREIGN KEY in shown, so a constraint of another type with the
// same name does not count.
bool foreignKeyExists(const QString &table, const QString &constraint)
{
    const auto connection = server();
    return count(u"SELECT COUNT(*) FROM information_schema.TABLE_CONSTRAINTS WHERE "
                 u"CONSTRAINT_SCHEMA = %1 AND TABLE_NAME = %2 AND CONSTRAINT_NAME = %3 AND "
                 u"CONSTRAINT_TYPE = 'FOREIGN KEY'"_qs.arg(quoteLiteral(*connection, shown),
                     quoteLiteral(*connection, table), quoteLiteral(*connection, constraint)))
        == 1;
}

// The values index the arrays in list, grid and dropButton and the pop-up item names in
// dropsTheCurrentOrTheSelectedRows, so all four must keep this order (Columns 0 to Tables 3).
enum Kind { Columns, Keys, ForeignKeys, Tables };

} // namespace

// The drops of columns, keys, foreign keys and tables, and the tables pop-up's script and
// trigger items, in the running main window connected to the test server.
class TestTableActions : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once per run; init and cleanup wrap every test function and every data
    // row.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dropsTheCurrentOrTheSelectedRows_data();
    void dropsTheCurrentOrTheSelectedRows();
    void hostileNameDropsOnlyItself();
    void droppingEveryColumnDropsTheTable_data();
    void droppingEveryColumnDropsTheTable();
    void answeringNoChangesNothing();
    void dropAfterUseActsOnTheShownDatabase();
    void pendingEditsAreAskedBeforeTheDrop();
    void scriptItemsWriteTheStatements_data();
    void scriptItemsWriteTheStatements();
    void triggerItemsOpenTheTemplate();

private:
    void showTable(const QString &table);
    MemDataset *list(Kind kind) const;
    DataGrid *grid(Kind kind) const;
    QToolButton *dropButton(Kind kind) const;
    int rowOf(Kind kind, const QString &name) const;
    void select(Kind kind, const QStringList &names, const QString &current);
    QString lastPageText() const;
    int pageCount() const;
    // On failure these helpers return a text in parentheses, so a failing QCOMPARE shows which
    // step went wrong.
    QString scriptOf(const QString &item, bool page);

    // Set up in init and torn down in cleanup; m_window is created by startConnectedToTestServer
    // and closed by closeProgram before the tear-down.
    ProgramFixture m_program;
    std::unique_ptr<TfrmInicial> m_window;
};

void TestTableActions::initTestCase()
{
    // Called once, before any program is set up.
    ProgramFixture::withoutSecretStore();
}

void TestTableActions::init()
{
    // Everything below needs the test server.
    REQUIRE_TEST_SERVER();
    {
        const auto admin = TestServer::connect();
        for (const QString &database : { shown, other }) {
            // DROP IF EXISTS before CREATE leaves each database empty even when an earlier run
            // stopped halfway.
            heldSession(*admin).executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
            heldSession(*admin).executeDirect(u"CREATE DATABASE "_qs + database);
        }
        const auto inShown = server();
        for (const QString &statement : fixtureStatements())
            heldSession(*inShown).executeDirect(statement);
        // other gets only a four-column notes table, with no keys, constraints or rows.
        heldSession(*server(other))
            .executeDirect(
                u"CREATE TABLE notes (id INT PRIMARY KEY, name VARCHAR(20), extra INT, more INT)"_qs);
    }
    m_program.setUp();
    FIXTURE_STEP(m_program.startConnectedToTestServer(m_window, shown));
    // Conectado and Conexao belong to the program; the database check ensures the window shows
    // shown and not the server's default.
    QVERIFY(Conectado);
    QCOMPARE(Conexao->database(), shown);
    // Boxes shown while the program started are cleared, so counts in the tests start from zero.
    DialogSeamTesting::clearShown();
}

void TestTableActions::cleanup()
{
    // The window is closed before the fixture is torn down.
    ProgramFixture::closeProgram(m_window);
    m_program.tearDown();
}

void TestTableActions::cleanupTestCase()
{
    // Nothing was created when the server is missing, so there is nothing to drop.
    if (!TestServer::available())
        return;
    const auto admin = TestServer::connect();
    for (const QString &database : { shown, other })
        heldSession(*admin).executeDirect(u"DROP DATABASE IF EXISTS "_qs + database);
}

// locate moves the tables list onto the table; the properties panel is opened only when hidden,
// since the same button presumably toggles it. A non-empty column list shows that the panel has
// read this table.
void TestTableActions::showTable(const QString &table)
{
    ObjectListPages *lists = m_window->objectLists;
    QVERIFY2(lists->mTabelas->locate(u"nome_tabela", table), qPrintable(table));
    if (lists->pgcPropTabela->isHidden())
        QTest::mouseClick(lists->btVerOcultProp, Qt::LeftButton);
    QVERIFY(lists->pgcPropTabela->mCampos->recordCount() > 0);
}

// Tables maps to the tables list of the window rather than a list of the structure panel.
MemDataset *TestTableActions::list(Kind kind) const
{
    ObjectListPages *lists = m_window->objectLists;
    TableStructurePanel *structure = lists->pgcPropTabela;
    MemDataset *lists4[] = { structure->mCampos.get(), structure->mChaves.get(),
        structure->mChavesEstr.get(), lists->mTabelas.get() };
    return lists4[kind];
}

DataGrid *TestTableActions::grid(Kind kind) const
{
    ObjectListPages *lists = m_window->objectLists;
    TableStructurePanel *structure = lists->pgcPropTabela;
    DataGrid *grids[] = { structure->GridCamposTabela, structure->GridChaves,
        structure->GridChavesEstr, lists->GridTabelas };
    return grids[kind];
}

QToolButton *TestTableActions::dropButton(Kind kind) const
{
    ObjectListPages *lists = m_window->objectLists;
    TableStructurePanel *structure = lists->pgcPropTabela;
    // In Kind order; the same order as the lists and grids.
    QToolButton *buttons[] = { structure->btExcluirCampos, structure->ToolButton4,
        structure->ToolButton7, lists->btExcluirTabela };
    return buttons[kind];
}

// Matches on column 0 and returns -1 when no row has the name, which the tests use to tell that a
// list was read again without the dropped object.
int TestTableActions::rowOf(Kind kind, const QString &name) const
{
    const MemDataset *rows = list(kind);
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (rows->valueAt(row, 0).toString() == name)
            return row;
    }
    return -1;
}

// With no names the grid is left as it is, so the action acts on the current row alone. Named rows
// are selected first; the current row is then moved to, and it may or may not be among them (e.g.
// "two foreign keys" selects fk_more and also makes it current).
void TestTableActions::select(Kind kind, const QStringList &names, const QString &current)
{
    if (!names.isEmpty()) {
        grid(kind)->setMultiSelect(true);
        for (const QString &name : names) {
            QVERIFY2(rowOf(kind, name) >= 0, qPrintable(name));
            grid(kind)->setRowSelected(rowOf(kind, name), true);
        }
    }
    QVERIFY2(rowOf(kind, current) >= 0, qPrintable(current));
    list(kind)->moveTo(rowOf(kind, current));
}

QString TestTableActions::lastPageText() const
{
    // fScriptSQL may hold no script window at all, or one of another type, and the cast tells both
    // apart from a real one.
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window)
        return QStringLiteral("(no script window)");
    // The newest page is the last one of PageControl1.
    TfScriptSQLPanel *panel = window->panelAt(window->PageControl1->count() - 1);
    return panel ? panel->SynMemo1->text() : QStringLiteral("(no page)");
}

int TestTableActions::pageCount() const
{
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    // No script window counts as zero pages.
    return window ? window->PageControl1->count() : 0;
}

// With page true, the text of a newly opened script page is returned; otherwise the clipboard text
// is returned.
QString TestTableActions::scriptOf(const QString &item, bool page)
{
    QAction *action = m_window->findChild<QAction *>(item);
    if (!action || !action->isEnabled())
        return QStringLiteral("(item missing or disabled)");
    const QString unchanged = QStringLiteral("(unchanged)");
    // The clipboard is seeded with a marker, so an item that writes nothing leaves "(unchanged)"
    // to compare against.
    QGuiApplication::clipboard()->setText(unchanged);
    const int pages = pageCount();
    action->trigger();
    if (!page)
        return QGuiApplication::clipboard()->text();
    // Exactly one new page must open; otherwise the text of an older page would be read.
    if (pageCount() != pages + 1)
        return QStringLiteral("(no new page)");
    return lastPageText();
}

// An empty selected list means the current row alone is dropped. The question and success columns
// hold LanguageTexts keys, singular or plural to match the row.
void TestTableActions::dropsTheCurrentOrTheSelectedRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromMenu"); // else the tool button
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("success");
    QTest::newRow("one column") << int(Columns) << false << QStringList() << "name"
                                << "conf_excluir_campo"
                                << "sucesso_exc_campos";
    // memo and flag are selected while id stays current; id must survive because a selection
    // outranks the current row.
    QTest::newRow("two columns, from the pop-up")
        << int(Columns) << true << QStringList { "memo", "flag" } << "id"
        << "excluir_campos_sel"
        << "sucesso_exc_campos";
    QTest::newRow("primary key") << int(Keys) << false << QStringList() << "PRIMARY"
                                 << "conf_excluir_chave"
                                 << "sucesso_exc_chaves";
    // Selected out of list order; the question must still name them in list order.
    QTest::newRow("two keys, from the pop-up")
        << int(Keys) << true << QStringList { "by_name", "PRIMARY" } << "by_extra"
        << "excluir_chaves_sel"
        << "sucesso_exc_chaves";
    QTest::newRow("one foreign key") << int(ForeignKeys) << true << QStringList() << "fk_more"
                                     << "conf_excluir_chaveestr"
                                     << "sucesso_exc_chavesestr";
    // Driven from the tool button, with the current row also among the selected ones.
    QTest::newRow("two foreign keys")
        << int(ForeignKeys) << false << QStringList { "fk_extra", "fk_more" } << "fk_more"
        << "excluir_chavesestr_sel"
        << "sucesso_exc_chavesestr";
    QTest::newRow("one table, from the pop-up") << int(Tables) << true << QStringList() << "single"
                                                << "excluir_tb_select"
                                                << "sucesso_excluir_tabelas";
    // owners stays current and must survive, although notes references it.
    QTest::newRow("two tables") << int(Tables) << false << QStringList { "single", "y" } << "owners"
                                << "excluir_tbs_select"
                                << "sucesso_excluir_tabelas";
}

void TestTableActions::dropsTheCurrentOrTheSelectedRows()
{
    QFETCH(int, kind);
    QFETCH(bool, fromMenu);
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    QFETCH(QString, question);
    QFETCH(QString, success);
    const auto what = Kind(kind);
    showTable(u"notes"_qs);
    select(what, selected, current);

    // A question about several objects names them, in the list's order.
    QMap<int, QString> byRow;
    // Keying the map by row sorts the names in list order whatever their order in the data row,
    // e.g. by_name and PRIMARY come out in the list's order.
    for (const QString &name : std::as_const(selected))
        byRow.insert(rowOf(what, name), name);
    // The names are joined with CRLF, as the question text lists them.
    const QString named = QStringList(byRow.values()).join(u"\r\n"_qs);

    // The Yes answers the drop question and the Ok answers the success box; both are queued before
    // the action runs.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    if (fromMenu) {
        // The pop-up item for each Kind, in Kind order.
        const char *items[] = { "MenuItem251", "MenuItem272", "MenuItem278", "MenuItem43" };
        QAction *item = m_window->findChild<QAction *>(QString::fromLatin1(items[kind]));
        QVERIFY(item && item->isEnabled());
        item->trigger();
    } else {
        QVERIFY(dropButton(what)->isEnabled());
        dropButton(what)->click();
    }

    const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
    // Exactly two boxes: the question and the success message.
    QCOMPARE(boxes.size(), 2);
    // For one object the question names it; for several it gives their count, e.g. "2" for two
    // columns, and the names follow after a blank line.
    const QString argument = selected.isEmpty() ? current : QString::number(selected.size());
    QVERIFY(!textOf(question).isEmpty());
    QCOMPARE(boxes[0].text,
        Dialogs::formatText(textOf(question), { argument })
            + (selected.isEmpty() ? QString() : u"\r\n\r\n"_qs + named));
    QCOMPARE(boxes[0].caption, textOf(u"confirmacao"));
    // A drop cannot be undone: Enter keeps everything.
    QCOMPARE(boxes[0].defaultButton, QMessageBox::No);
    QVERIFY(!textOf(success).isEmpty());
    QCOMPARE(boxes[1].text, textOf(success));
    QCOMPARE(boxes[1].caption, textOf(u"mensagem"));
    QCOMPARE(boxes[1].icon, QMessageBox::Information);

    // With no selection only the current row is expected gone; otherwise only the selected ones.
    const QStringList dropped = selected.isEmpty() ? QStringList { current } : selected;
    for (const QString &name : dropped) {
        switch (what) {
        case Columns:
            QVERIFY2(!columnExists(shown, u"notes"_qs, name), qPrintable(name));
            break;
        case Keys:
            QVERIFY2(!keyExists(u"notes"_qs, name), qPrintable(name));
            break;
        case ForeignKeys:
            QVERIFY2(!foreignKeyExists(u"notes"_qs, name), qPrintable(name));
            break;
        case Tables:
            QVERIFY2(!tableExists(shown, name), qPrintable(name));
            break;
        }
        QCOMPARE(rowOf(what, name), -1); // the list was read again
    }
    // When the current row was not selected, as with id in "two columns", it must still be listed.
    if (!dropped.contains(current))
        QVERIFY(rowOf(what, current) >= 0);
    // After the drop the grid is back to single selection.
    QVERIFY(!grid(what)->isMultiSelect());
    // The same-named table in other is untouched.
    QVERIFY(tableExists(other, u"notes"_qs));
    QVERIFY(columnExists(other, u"notes"_qs, u"name"_qs));
}

// Dropping a column of the hostile table, then the table itself, leaves the table named in
// its name alone.
void TestTableActions::hostileNameDropsOnlyItself()
{
    showTable(hostile);
    select(Columns, {}, u"b"_qs);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dropButton(Columns)->click();
    // Shown boxes are not cleared between the two drops, so the counts add up: 2 after the column,
    // 4 after the table.
    QCOMPARE(DialogSeamTesting::shown().size(), 2);
    QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Information);
    QVERIFY(!columnExists(shown, hostile, u"b"_qs));
    // Only b goes; the other column a stays.
    QVERIFY(columnExists(shown, hostile, u"a"_qs));
    // y survives; its name is the one embedded in the hostile name.
    QVERIFY(tableExists(shown, u"y"_qs));

    select(Tables, {}, hostile);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dropButton(Tables)->click();
    QCOMPARE(DialogSeamTesting::shown().size(), 4);
    QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Information);
    QVERIFY(!tableExists(shown, hostile));
    // After the hostile table is dropped, y is still there.
    QVERIFY(tableExists(shown, u"y"_qs));
}

void TestTableActions::droppingEveryColumnDropsTheTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("current");
    // single has one column, so dropping it would leave no column at all.
    QTest::newRow("the only column") << "single" << QStringList() << "only_one";
    // All six columns of notes are selected, with name current.
    QTest::newRow("every column selected")
        << "notes" << QStringList { "id", "name", "extra", "more", "memo", "flag" } << "name";
}

void TestTableActions::droppingEveryColumnDropsTheTable()
{
    QFETCH(QString, table);
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    showTable(table);
    select(Columns, selected, current);

    // The question says that the table goes with its rows; No keeps everything.
    DialogSeamTesting::queueButton(QMessageBox::No);
    // The first click is answered No and must show exactly one box.
    dropButton(Columns)->click();
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    const QString question = textOf(u"sel_todos_campos_excl_tabela");
    QCOMPARE(DialogSeamTesting::shown()[0].text, question);
    QCOMPARE(DialogSeamTesting::shown()[0].caption, textOf(u"confirmacao"));
    QCOMPARE(DialogSeamTesting::shown()[0].defaultButton, QMessageBox::No);
    // The question must mention both the table and its rows.
    QVERIFY(question.contains(u"table") && question.contains(u"rows"));
    QVERIFY(tableExists(shown, table));
    // After No, the grid stays multi-select when rows were selected.
    QCOMPARE(grid(Columns)->isMultiSelect(), !selected.isEmpty());

    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    // Second try, answered Yes and Ok; the third box overall must be the table-dropped message,
    // not the columns one.
    dropButton(Columns)->click();
    QCOMPARE(DialogSeamTesting::shown().size(), 3);
    QCOMPARE(DialogSeamTesting::shown()[2].text, textOf(u"tab_exc_sucesso"));
    QCOMPARE(DialogSeamTesting::shown()[2].icon, QMessageBox::Information);
    QVERIFY(!tableExists(shown, table));
    // The tables list was read again without the table.
    QVERIFY(!m_window->objectLists->mTabelas->locate(u"nome_tabela", table));
    QVERIFY(!grid(Columns)->isMultiSelect());
    QVERIFY(!grid(Tables)->isMultiSelect());
    QVERIFY(tableExists(other, u"notes"_qs));
}

void TestTableActions::answeringNoChangesNothing()
{
    showTable(u"notes"_qs);
    select(Keys, { u"by_name"_qs, u"by_extra"_qs }, u"PRIMARY"_qs);
    DialogSeamTesting::queueButton(QMessageBox::No);
    dropButton(Keys)->click();
    QCOMPARE(DialogSeamTesting::shown().size(), 1);
    QVERIFY(grid(Keys)->isMultiSelect());
    // Both selected rows stay selected after No, with the grid still multi-select.
    QCOMPARE(grid(Keys)->selectedRows().size(), 2);
    QVERIFY(keyExists(u"notes"_qs, u"by_name"_qs));
    QVERIFY(keyExists(u"notes"_qs, u"by_extra"_qs));
}

// A script page moved the shared session to the other database: the drops still act on the
// database the main window shows.
void TestTableActions::dropAfterUseActsOnTheShownDatabase()
{
    showTable(u"notes"_qs);
    // USE on the program's own session moves its default database to other.
    heldSession(*Conexao).executeDirect(u"USE "_qs + other);
    select(Columns, {}, u"name"_qs);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dropButton(Columns)->click();
    QCOMPARE(DialogSeamTesting::shown().size(), 2);
    QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Information);
    QVERIFY(!columnExists(shown, u"notes"_qs, u"name"_qs));
    // The column went from shown only; other's notes still has name.
    QVERIFY(columnExists(other, u"notes"_qs, u"name"_qs));

    // Repeated so the table drop also starts with the session on other.
    heldSession(*Conexao).executeDirect(u"USE "_qs + other);
    select(Tables, {}, u"notes"_qs);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dropButton(Tables)->click();
    QCOMPARE(DialogSeamTesting::shown().last().icon, QMessageBox::Information);
    QVERIFY(!tableExists(shown, u"notes"_qs));
    // notes goes from shown while other keeps its own.
    QVERIFY(tableExists(other, u"notes"_qs));
}

// An edit cached in the data tab is settled before the column goes: Cancel runs nothing,
// Yes stores the edit first.
void TestTableActions::pendingEditsAreAskedBeforeTheDrop()
{
    FIXTURE_STEP(editInDataTab(*m_window, u"notes"_qs, u"edited"_qs));
    // The edit is cached in the data tab and not yet stored.
    QVERIFY(m_window->AbaDados->tbDados->updatesPending());
    showTable(u"notes"_qs);
    select(Columns, {}, u"memo"_qs);
    // Boxes shown while editing are cleared, so last() below is the drop's.
    DialogSeamTesting::clearShown();

    // Yes answers the drop question, which comes first, and Cancel answers the pending-edits
    // question.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Cancel);
    dropButton(Columns)->click();
    // Both answers were used, so both questions were asked.
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("dados_pendentes"));
    QVERIFY(columnExists(shown, u"notes"_qs, u"memo"_qs));
    // Cancel kept the column and left the edit pending.
    QVERIFY(m_window->AbaDados->tbDados->updatesPending());

    // Yes to the drop, Yes to storing the edit, Ok to the success box.
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Yes);
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    dropButton(Columns)->click();
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
    QCOMPARE(DialogSeamTesting::shown().last().text, textOf("sucesso_exc_campos"));
    QVERIFY(!columnExists(shown, u"notes"_qs, u"memo"_qs));
    const auto connection = server();
    // The stored edit reached the server: row 1's name now reads "edited".
    QCOMPARE(heldSession(*connection)
                 .query(u"SELECT name FROM notes WHERE id = 1"_qs)
                 .rows.value(0)
                 .value(0)
                 .toString(),
        u"edited"_qs);
    // The data tab shows the table afresh, without the column.
    QVERIFY(m_window->AbaDados->tbDados->isActive());
    QVERIFY(!m_window->AbaDados->tbDados->updatesPending());
    // fieldIndex gives -1 because memo is no longer a field.
    QCOMPARE(m_window->AbaDados->tbDados->fieldIndex(u"memo"), -1);
}

void TestTableActions::scriptItemsWriteTheStatements_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("page");
    QTest::addColumn<QString>("kind");
    // Each tuple pairs the page item and the clipboard item of one statement kind, giving twelve
    // rows.
    for (const auto &[pageItem, clipboardItem, kind] :
        { std::tuple { "MenuItem53", "MenuItem54", "CREATE" },
            std::tuple { "MenuItem56", "MenuItem63", "DROP" },
            std::tuple { "MenuItem58", "MenuItem65", "SELECT" },
            std::tuple { "MenuItem59", "MenuItem66", "INSERT" },
            std::tuple { "MenuItem60", "MenuItem67", "UPDATE" },
            std::tuple { "MenuItem61", "MenuItem68", "DELETE" } }) {
        QTest::addRow("%s to a page", kind) << pageItem << true << kind;
        QTest::addRow("%s to the clipboard", kind) << clipboardItem << false << kind;
    }
}

// The expected text for CREATE is the server's own SHOW CREATE TABLE output (column 1) plus a
// semicolon; DROP is fixed, and the others come from GeraScripts.
void TestTableActions::scriptItemsWriteTheStatements()
{
    QFETCH(QString, item);
    QFETCH(bool, page);
    QFETCH(QString, kind);
    showTable(u"notes"_qs);
    QString expected;
    if (kind == u"CREATE")
        expected = heldSession(*server())
                       .query(u"SHOW CREATE TABLE notes"_qs)
                       .rows.value(0)
                       .value(1)
                       .toString()
            + u';';
    else if (kind == u"DROP")
        expected = u"DROP TABLE `notes`;"_qs;
    else
        expected = GeraScripts(kind, u"notes"_qs);
    // An empty expected text would make the comparison prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(scriptOf(item, page), expected);
    // The items only write text; notes is not dropped or changed.
    QVERIFY(tableExists(shown, u"notes"_qs));

    // The hostile name stays one quoted name.
    showTable(hostile);
    // Only DROP and CREATE are checked for the hostile name; inside the quotes its backtick is
    // doubled.
    if (kind == u"DROP")
        QCOMPARE(scriptOf(item, page), u"DROP TABLE `x``; DROP TABLE y; --`;"_qs);
    else if (kind == u"CREATE")
        QVERIFY(scriptOf(item, page).startsWith(u"CREATE TABLE `x``; DROP TABLE y; --`"_qs));

    // With the tables list empty nothing happens.
    m_window->objectLists->mTabelas->close();
    // With mTabelas closed, a page item opens no page and a clipboard item leaves the marker.
    QCOMPARE(scriptOf(item, page), page ? u"(no new page)"_qs : u"(unchanged)"_qs);
}

// Each of the six items must open a page with the trigger template for notes, differing only in
// timing and event; scriptOf reads the newest page each time.
void TestTableActions::triggerItemsOpenTheTemplate()
{
    showTable(u"notes"_qs);
    const std::pair<const char *, const char *> items[] = {
        { "NovoGatilhoTabela", "BEFORE INSERT" },
        { "MenuItem242", "BEFORE UPDATE" },
        { "MenuItem243", "BEFORE DELETE" },
        { "MenuItem245", "AFTER INSERT" },
        { "MenuItem246", "AFTER UPDATE" },
        { "MenuItem247", "AFTER DELETE" },
    };
    for (const auto &[item, timingEvent] : items) {
        // The template uses CRLF line ends and a DELIMITER pair around the body.
        QCOMPARE(scriptOf(QString::fromLatin1(item), true),
            u"DELIMITER $$\r\nCREATE \r\n  DEFINER = CURRENT_USER \r\n"
            u"  TRIGGER trigger_name %1 \r\n  ON `notes` FOR EACH ROW \r\nBEGIN\r\n"
            u"  /* Trigger Code */\r\nEND $$\r\nDELIMITER ;"_qs.arg(
                QString::fromLatin1(timingEvent)));
    }
    showTable(hostile);
    // The table name is quoted with its backtick doubled inside the ON clause.
    QVERIFY(scriptOf(u"MenuItem247"_qs, true)
                .contains(u"  ON `x``; DROP TABLE y; --` FOR EACH ROW \r\n"_qs));
}

// QTEST_MAIN supplies main and runs the slots in order.
QTEST_MAIN(TestTableActions)
#include "tst_table_actions.moc"
