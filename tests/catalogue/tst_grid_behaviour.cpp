/*
 * Exercises the mouse behaviour of the DataGrid lists that ObjectListPages shows, against a
 * fixture database on the test server. initTestCase creates the database with sixty tables, a view
 * and four accounts that share a name. It then builds the pages in a shown tab widget and loads
 * the tables, views and users lists. Each test clicks into those grids through click(), and all
 * the tests share the one window. The shift and right-click tests therefore end with a plain
 * click, so the next test finds no multi-selection.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "catalogue/ObjectListPages.h"
#include "data/TAbaDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "support/ObjectListsDatabase.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Name of the database that m_database creates in initTestCase and drops in cleanupTestCase.
const QString fixtureDatabase = QStringLiteral("vexa_grid_behaviour");
// One account name on several hosts: the users list's first column repeats.
const QStringList duplicateUsers
    = { QStringLiteral("'dup_grid'@'localhost'"), QStringLiteral("'dup_grid'@'127.0.0.1'"),
          QStringLiteral("'dup_grid'@'10.0.0.1'"), QStringLiteral("'dup_grid'@'10.0.0.2'") };

// Returns the position of each record whose "nome" field equals name, in ascending row order, or
// an empty list if none match. The tests find the duplicate accounts this way because their rows
// depend on the order the server lists them in.
QList<int> rowsNamed(const Dataset &list, const QString &name)
{
    QList<int> rows;
    const int field = list.fieldIndex(u"nome");
    for (int row = 0; row < list.recordCount(); ++row) {
        if (list.valueAt(row, field).toString() == name)
            rows << row;
    }
    return rows;
}

} // namespace

class TestGridBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void shiftSelectsTheRowsBetweenByPosition_data();
    void shiftSelectsTheRowsBetweenByPosition();
    void rightClickMakesTheRowCurrentOutsideMultiSelect();
    void doubleClickPressesTheEditButtonOnlyWhenItActs();

private:
    // Clicks the centre of column 0 of the given row. The row is scrolled into view first because
    // visualRect of an off-screen index lies outside the viewport, for example row 55 of sixty
    // tables in a 400-pixel-high window.
    void click(DataGrid *grid, int row, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    ObjectListsDatabase m_database { fixtureDatabase, duplicateUsers };
    std::unique_ptr<QTabWidget> m_pages;
    ObjectListPages *m_lists = nullptr;
};

void TestGridBehaviour::click(
    DataGrid *grid, int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), button, modifiers, grid->visualRect(index).center());
}

void TestGridBehaviour::initTestCase()
{
    // Skips the whole case when no test server is reachable.
    REQUIRE_TEST_SERVER();
    m_database.create();
    // Enough tables that the grid scrolls.
    for (int i = 1; i <= 60; ++i)
        heldSession(*Conexao).executeDirect(
            QStringLiteral("CREATE TABLE t%1 (id INT)").arg(i, 2, 10, QLatin1Char('0')));
    heldSession(*Conexao).executeDirect(QStringLiteral("CREATE VIEW v1 AS SELECT 1 AS one"));

    m_pages = std::make_unique<QTabWidget>();
    auto *dataTab = new TAbaDados(m_pages.get());
    m_lists = new ObjectListPages(m_pages.get(), dataTab, m_pages.get());
    m_pages->resize(800, 400);
    m_pages->show();
    // The grids need real on-screen geometry before the simulated clicks can land on rows.
    QVERIFY(QTest::qWaitForWindowExposed(m_pages.get()));
    m_lists->AtualizaTabelas();
    m_lists->AtualizaVisoes();
    m_lists->AtualizaUsuarios();
}

void TestGridBehaviour::cleanupTestCase()
{
    m_pages.reset();
    m_database.drop();
}

void TestGridBehaviour::shiftSelectsTheRowsBetweenByPosition_data()
{
    QTest::addColumn<QString>("grid");
    // Negative values are placeholders that the test resolves against the rows of the duplicate
    // accounts.
    QTest::addColumn<int>("from"); // -1: the first duplicate, -2: the last
    QTest::addColumn<int>("to");

    // Rows with the same first column: a range may not stop at the first equal one.
    QTest::newRow("users, duplicates, downwards") << "GridUsuarios" << -1 << -2;
    QTest::newRow("users, duplicates, upwards") << "GridUsuarios" << -2 << -1;
    // The range's ends lie screens apart.
    QTest::newRow("tables, scrolled, downwards") << "GridTabelas" << 2 << 55;
    QTest::newRow("tables, scrolled, upwards") << "GridTabelas" << 57 << 4;
    QTest::newRow("the same row") << "GridTabelas" << 9 << 9;
}

void TestGridBehaviour::shiftSelectsTheRowsBetweenByPosition()
{
    QFETCH(QString, grid);
    QFETCH(int, from);
    QFETCH(int, to);

    auto *shown = m_pages->findChild<DataGrid *>(grid);
    QVERIFY(shown);
    Dataset *list = shown->dataset();
    const QList<int> duplicates = rowsNamed(*list, QStringLiteral("dup_grid"));
    const auto resolve = [&](int row) {
        // For example, if the duplicates sit at rows 3, 4, 5 and 6, -1 becomes 3 and -2 becomes 6;
        // other values pass through unchanged.
        return row == -1 ? duplicates.first() : row == -2 ? duplicates.last() : row;
    };
    from = resolve(from);
    to = resolve(to);
    // On the users grid, all four accounts must appear as rows carrying the same name.
    if (grid == QLatin1String("GridUsuarios"))
        QCOMPARE(duplicates.size(), duplicateUsers.size());

    click(shown, from);
    click(shown, to, Qt::LeftButton, Qt::ShiftModifier);
    QList<int> expected;
    // The expected rows are the inclusive range in ascending order whatever the click direction.
    // For example, from 57 to 4 gives rows 4 to 57, which is 54 rows.
    for (int row = std::min(from, to); row <= std::max(from, to); ++row)
        expected << row;
    QCOMPARE(shown->selectedRows(), expected);
    QVERIFY(shown->isMultiSelect());
    // The current record stays on the first clicked row, the anchor, not on the shift-clicked one.
    QCOMPARE(list->recNo(), from);

    // A plain click ends it.
    click(shown, to);
    QVERIFY(!shown->isMultiSelect());
    QVERIFY(shown->selectedRows().isEmpty());
}

void TestGridBehaviour::rightClickMakesTheRowCurrentOutsideMultiSelect()
{
    DataGrid *grid = m_lists->GridTabelas;
    click(grid, 1);
    // Outside multi-select, a right click moves the current record to the clicked row.
    click(grid, 4, Qt::RightButton);
    QCOMPARE(m_lists->mTabelas->recNo(), 4);

    // Control-clicks start a multi-selection; the selection and current record are saved to
    // compare after the right click.
    click(grid, 6, Qt::LeftButton, Qt::ControlModifier);
    click(grid, 8, Qt::LeftButton, Qt::ControlModifier);
    const QList<int> chosen = grid->selectedRows();
    const int current = m_lists->mTabelas->recNo();
    // Inside multi-select, a right click changes neither the current record nor the selection.
    click(grid, 2, Qt::RightButton);
    QCOMPARE(m_lists->mTabelas->recNo(), current);
    QCOMPARE(grid->selectedRows(), chosen);
    // A plain click ends the multi-selection so the later tests start from a single selection.
    click(grid, 0);
}

void TestGridBehaviour::doubleClickPressesTheEditButtonOnlyWhenItActs()
{
    DataGrid *grid = m_lists->GridVisoes;
    QToolButton *edit = m_lists->ToolButton29;
    QSignalSpy pressed(edit, &QToolButton::clicked);
    const QModelIndex index = grid->model()->index(0, 0);
    // The edit button starts disabled, so a double-click on the first view row must not emit
    // clicked.
    QVERIFY(!edit->isEnabled());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QCOMPARE(pressed.count(), 0);

    // Once enabled, the same double-click emits clicked exactly once; the button is disabled again
    // afterwards for the other tests.
    edit->setEnabled(true);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QCOMPARE(pressed.count(), 1);
    edit->setEnabled(false);
}

QTEST_MAIN(TestGridBehaviour)
#include "tst_grid_behaviour.moc"
