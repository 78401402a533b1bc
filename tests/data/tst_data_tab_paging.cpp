/*
 * Checks the data tab's paging, sorting, quick filter, opening and closing against a live test
 * server, and tests the statement helpers withoutPaging and PaginaSQL on their own. initTestCase
 * builds one database with a 250-row items table and a view over it, a 100,000-row table, a table
 * with a backtick and a blank in its name, very long text and blob values, and a keyless table. It
 * also builds a second database that holds one small table. Each case gets a fresh tab listing
 * those objects and drives it through its buttons, boxes and grid titles. checkGridIsServer is the
 * central check: it reruns the tab's current statement on a separate connection and requires the
 * grid to show exactly those rows.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "core/GridCells.h"
#include "data/DataTabSql.h"
#include "data/GridQueryRewriters.h"
#include "data/TAbaDados.h"
#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextLookup.h"
#include "support/FixtureStep.h"
#include "support/DataTabFixture.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Both databases are dropped and recreated when the run starts and dropped again when it ends.
const QString database = QStringLiteral("vexa_data_tab_paging");
const QString otherDatabase = QStringLiteral("vexa_data_tab_paging_other");

// The objects of the fixture, in the order the catalogue puts them into the box: tables,
// then views.
const QStringList tables = { "big rows", "items", "long values", "odd`name here", "tied" };
const QStringList views = { "cheap_items" };

using Rows = QList<QStringList>;

// Reads every cell through valueText, row by row and column by column. Two models compare equal
// only with the same rows in the same order and the same cell texts. It accepts a Query as well as
// the grid's model.
Rows rowsOf(const QAbstractItemModel &model)
{
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < model.columnCount(); ++column)
            values << valueText(model.data(model.index(row, column)));
        rows << values;
    }
    return rows;
}

// The first column as integers, in the order shown; cases use it to compare row ids. A cell that
// is no number gives 0.
QList<int> firstColumn(const QAbstractItemModel &model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row, 0)).toInt();
    return ids;
}

// Both ends are included: range(1, 100) holds 100 ids, and first greater than last gives an empty
// list.
QList<int> range(int first, int last)
{
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids << id;
    return ids;
}

} // namespace

// Each private slot is one QtTest case. The helpers below let cases open objects, click the tab's
// buttons and compare the grid with the server.
class TestDataTabPaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pageMovesShowTheServersWindow();
    void rowsPerPageAndPageBoxes_data();
    void rowsPerPageAndPageBoxes();
    void pagingSwitchShowsEveryRowAndBack();
    void unpagingCutsOnlyThePagingTail_data();
    void unpagingCutsOnlyThePagingTail();
    void pagingOffAndOnGivesTheSameStatement_data();
    void pagingOffAndOnGivesTheSameStatement();
    void sortingKeepsThePage_data();
    void sortingKeepsThePage();
    void sortedPagesShowEveryRowOnce_data();
    void sortedPagesShowEveryRowOnce();
    void quickFilterByTextNumberAndDate_data();
    void quickFilterByTextNumberAndDate();
    void aNewFilterStartsAtTheFirstPage();
    void removingTheFilterStartsAgain();
    void closingEmptiesTheTab();
    void opensViewsBigTablesAndOddNames_data();
    void opensViewsBigTablesAndOddNames();
    void aFailedOpenShowsTheErrorAndStaysClosed();
    void reopeningKeepsTheChosenDatabase();
    void pendingEditsAreNotDroppedSilently_data();
    void pendingEditsAreNotDroppedSilently();
    void longValuesShowAPrefixInTheGrid();
    void showDataFromTheListsOpensAndShowsTheTab();

private:
    void open(const QString &object);
    void click(const char *button);
    // The rows the server returns for the statement the tab runs now, read on a connection
    // of its own.
    Rows serverRows();
    void checkGridIsServer();

    // Used only to create and drop the two databases, apart from the connection the tab works on.
    std::unique_ptr<Connection> m_admin;
    DataTabFixture m_data;
    // Set by each init from the fixture and cleared after tearDown, so no case reads a tab from an
    // earlier one.
    TAbaDados *m_tab = nullptr;
};

void TestDataTabPaging::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    for (const QString &name : { database, otherDatabase }) {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + name);
    }
    const QStringList statements = {
        "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(40), price DECIMAL(10,2), "
        "made DATE, notes TEXT)",
        // Names repeat every 7 rows and prices every 13, so a sort by either reorders the
        // rows and ties are many.
        "INSERT INTO items SELECT seq, concat('item ', seq MOD 7), (seq * 37) MOD 13 + 0.5, "
        "'2024-01-01' + INTERVAL (seq MOD 40) DAY, if(seq MOD 5 = 0, NULL, 'plain') "
        "FROM seq_1_to_250",
        "CREATE VIEW cheap_items AS SELECT id, name, price FROM items WHERE price < 4",
        "CREATE TABLE `big rows` (id INT PRIMARY KEY, label VARCHAR(20))",
        "INSERT INTO `big rows` SELECT seq, concat('row ', seq) FROM seq_1_to_100000",
        "CREATE TABLE `odd``name here` (`a``b c` INT, `select` VARCHAR(10))",
        "INSERT INTO `odd``name here` VALUES (1, 'LIMIT 1'), (2, 'ORDER BY'), (3, NULL)",
        "CREATE TABLE `long values` (id INT PRIMARY KEY, body LONGTEXT, picture LONGBLOB)",
        "INSERT INTO `long values` SELECT seq, repeat('long text ', 400000), "
        "repeat(x'00ff', 2000000) FROM seq_1_to_8",
        // No key: only all the columns together tell the rows apart.
        "CREATE TABLE tied (id INT, grp INT, label VARCHAR(10))",
        "INSERT INTO tied SELECT seq, seq MOD 3, 'same' FROM seq_1_to_95",
    };
    // Connected to the fixture database, so the unqualified names in the statements land there.
    auto fixture = TestServer::connect(database);
    for (const QString &statement : statements)
        heldSession(*fixture).executeDirect(statement);
    // The second database holds only_here with the rows 7 and 8, which
    // reopeningKeepsTheChosenDatabase reads after switching the connection to it.
    auto other = TestServer::connect(otherDatabase);
    heldSession(*other).executeDirect(QStringLiteral("CREATE TABLE only_here (id INT)"));
    heldSession(*other).executeDirect(QStringLiteral("INSERT INTO only_here VALUES (7), (8)"));

    // With the mysql engine, the tab builds backtick-quoted statements with a LIMIT offset,count
    // tail, which the expected statements spell out.
    TipoBanco = QStringLiteral("mysql");
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(u"total_de_reg=Total rows:\n"
                       u"erro_acesso_dados=Cannot read.%1Server:%2\n"
                       u"dados_pendentes=Commit the changes?\n");
    installLanguageLookup();
}

void TestDataTabPaging::init()
{
    // TotalRegs is reset so a case reads only the value set by its own open or filter.
    TotalRegs = 0;
    // The tab lists the tables and views but opens none of them; each case chooses its own object.
    m_tab = m_data.setUp(database, tables, views);
}

void TestDataTabPaging::cleanup()
{
    m_data.tearDown();
    m_tab = nullptr;
}

void TestDataTabPaging::cleanupTestCase()
{
    setTextLookup({});
    Traducoes.reset();
    if (m_admin) {
        for (const QString &name : { database, otherDatabase })
            heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
    }
}

void TestDataTabPaging::open(const QString &object)
{
    FIXTURE_STEP(m_data.choose(object));
}

void TestDataTabPaging::click(const char *button)
{
    FIXTURE_STEP(m_data.click(button));
}

// A new connection on every call, so the answer comes from the server and not from the tab's own
// session or dataset.
Rows TestDataTabPaging::serverRows()
{
    auto reader = TestServer::connect(database);
    Query query(reader.get());
    query.setSql(m_tab->tbDados->sql());
    query.open();
    return rowsOf(query);
}

// The grid must be bound to tbDados itself, and its rows must equal the server's rows for
// tbDados's current statement.
void TestDataTabPaging::checkGridIsServer()
{
    QVERIFY(m_tab->tbDados->isActive());
    QCOMPARE(m_tab->GridDados->dataset(), m_tab->tbDados.get());
    QCOMPARE(rowsOf(*m_tab->GridDados->model()), serverRows());
}

void TestDataTabPaging::pageMovesShowTheServersWindow()
{
    open("items");
    // The first page at 100 rows a page is offset 0, and the name is qualified with the database.
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 0,100"));
    QCOMPARE(m_tab->LabelLT->text(), QStringLiteral("Total rows:"));
    // The total is padded with zeros to six digits, so 250 shows as "000250".
    QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000250"));
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("1"));
    QCOMPARE(firstColumn(*m_tab->tbDados), range(1, 100));
    QVERIFY(m_tab->btFechaConsulta->isEnabled());
    QVERIFY(m_tab->edFiltrar->isEnabled());
    // The row header is visible while an object is open; closingEmptiesTheTab expects it hidden
    // afterwards.
    QVERIFY(m_tab->GridDados->verticalHeader()->isVisible());
    checkGridIsServer();

    // One button press with the statement, page text and id range expected after it.
    struct Step
    {
        const char *button;
        const char *sql;
        const char *page;
        int first;
        int last;
    };
    // At 100 rows a page, 250 rows make three pages at offsets 0, 100 and 200. The last page holds
    // only ids 201 to 250.
    const Step steps[] = {
        { "btPaginaProxima", "SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 100,100", "2", 101,
            200 },
        { "btPaginaUltima", "SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 200,100", "3", 201,
            250 },
        // Past the last page the window stays on it.
        { "btPaginaProxima", "SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 200,100", "3", 201,
            250 },
        { "btPaginaAnterior", "SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 100,100", "2",
            101, 200 },
        { "btPaginaPrimeira", "SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 0,100", "1", 1,
            100 },
        // Before the first page as well.
        { "btPaginaAnterior", "SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 0,100", "1", 1,
            100 },
    };
    for (const Step &step : steps) {
        click(step.button);
        // The failure text names the button and the page expected after it, so a failing step can
        // be found in the loop.
        const QByteArray where = step.button + QByteArray(" to ") + step.page;
        QVERIFY2(m_tab->tbDados->sql() == QLatin1String(step.sql), where);
        QVERIFY2(m_tab->edPaginaGridDados->text() == QLatin1String(step.page), where);
        QVERIFY2(firstColumn(*m_tab->tbDados) == range(step.first, step.last), where);
        checkGridIsServer();
        QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000250"));
    }
}

void TestDataTabPaging::rowsPerPageAndPageBoxes_data()
{
    QTest::addColumn<QString>("rowsText");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<bool>("enterInPageBox");
    QTest::addColumn<QString>("rowsAfter");
    QTest::addColumn<QString>("pageAfter");
    QTest::addColumn<QList<int>>("ids");

    // 25 rows a page, page 4, is offset 75, which gives ids 76 to 100. At 30 a page, page 2 gives
    // 31 to 60. Page 9 at 100 a page falls back to the last page, 3, which gives 201 to 250. A row
    // count of 0 or "abc" becomes 1, so page 3 shows id 3 alone and page 2 shows id 2. A page of
    // "x" or 0 becomes page 1.
    QTest::newRow("25 a page, page 4") << "25"
                                       << "4" << false << "25"
                                       << "4" << range(76, 100);
    QTest::newRow("Enter in the page box") << "30"
                                           << "2" << true << "30"
                                           << "2" << range(31, 60);
    QTest::newRow("page beyond the end") << "100"
                                         << "9" << false << "100"
                                         << "3" << range(201, 250);
    QTest::newRow("rows 0 become 1") << "0"
                                     << "3" << false << "1"
                                     << "3" << QList<int> { 3 };
    QTest::newRow("rows abc become 1") << "abc"
                                       << "2" << false << "1"
                                       << "2" << QList<int> { 2 };
    QTest::newRow("a page that is no number is page 1") << "50"
                                                        << "x" << false << "50"
                                                        << "1" << range(1, 50);
    QTest::newRow("page 0 is page 1") << "50"
                                      << "0" << false << "50"
                                      << "1" << range(1, 50);
}

void TestDataTabPaging::rowsPerPageAndPageBoxes()
{
    QFETCH(QString, rowsText);
    QFETCH(QString, pageText);
    QFETCH(bool, enterInPageBox);
    QFETCH(QString, rowsAfter);
    QFETCH(QString, pageAfter);
    QFETCH(QList<int>, ids);

    open("items");
    m_tab->edLimiteReg->setText(rowsText);
    m_tab->edPaginaGridDados->setText(pageText);
    // The page is applied either by Enter in the page box or by the go-to button; both must give
    // the same result.
    if (enterInPageBox)
        QTest::keyClick(m_tab->edPaginaGridDados, Qt::Key_Return);
    else
        click("btIrParaPagina");

    QCOMPARE(m_tab->edLimiteReg->text(), rowsAfter);
    QCOMPARE(m_tab->edPaginaGridDados->text(), pageAfter);
    QCOMPARE(firstColumn(*m_tab->tbDados), ids);
    checkGridIsServer();
}

void TestDataTabPaging::pagingSwitchShowsEveryRowAndBack()
{
    open("items");
    // The tab moves to page 2 first, so switching paging back on later is seen returning to page
    // 1.
    click("btPaginaProxima");

    // Only digits and editing keys reach the boxes.
    m_tab->edLimiteReg->clear();
    // Typing "4x0a" leaves "40": the letters are kept out by the box.
    QTest::keyClicks(m_tab->edLimiteReg, QStringLiteral("4x0a"));
    QCOMPARE(m_tab->edLimiteReg->text(), QStringLiteral("40"));
    m_tab->edLimiteReg->setText(QStringLiteral("100"));

    // Switching paging off removes the LIMIT tail and disables the paging panel, while the switch
    // itself stays enabled so paging can be turned back on.
    m_tab->cbLimitarRegistros->setChecked(false);
    QVERIFY(!m_tab->PainelLimite->isEnabled());
    QVERIFY(m_tab->cbLimitarRegistros->isEnabled());
    QCOMPARE(m_tab->tbDados->sql(), QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items`"));
    QCOMPARE(firstColumn(*m_tab->tbDados), range(1, 250));
    checkGridIsServer();

    m_tab->cbLimitarRegistros->setChecked(true);
    QVERIFY(m_tab->PainelLimite->isEnabled());
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 0,100"));
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("1"));
    QCOMPARE(firstColumn(*m_tab->tbDados), range(1, 100));
    checkGridIsServer();

    // Switched off and on again and again, the page statement stays the one it was.
    for (int round = 0; round < 3; ++round) {
        m_tab->cbLimitarRegistros->setChecked(false);
        m_tab->cbLimitarRegistros->setChecked(true);
    }
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 0,100"));

    // A new object opens unpaged while the switch is off.
    m_tab->cbLimitarRegistros->setChecked(false);
    // A new object opened while paging is off gets no LIMIT tail.
    open("cheap_items");
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`cheap_items`"));
    checkGridIsServer();
}

void TestDataTabPaging::unpagingCutsOnlyThePagingTail_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("unpaged");

    // Only the paging tail at the end is cut. A LIMIT inside a backticked name or a string literal
    // stays, and so does one after an escaped quote (\' in SQL), which does not end the literal.
    // sqlite's LIMIT ... OFFSET tail and firebird's FIRST ... SKIP after SELECT are removed too.
    // An unknown engine's statement is returned unchanged.
    QTest::newRow("mysql") << "mysql"
                           << "SELECT * FROM `t` LIMIT 0,100"
                           << "SELECT * FROM `t`";
    QTest::newRow("mysql, no paging") << "mysql"
                                      << "SELECT * FROM `t`"
                                      << "SELECT * FROM `t`";
    QTest::newRow("name holding the keyword")
        << "mysql"
        << "SELECT * FROM `LIMIT 5` WHERE (`a` LIKE '%LIMIT 2%') LIMIT 100,100"
        << "SELECT * FROM `LIMIT 5` WHERE (`a` LIKE '%LIMIT 2%')";
    QTest::newRow("escaped quote in a literal")
        << "mysql"
        << "SELECT * FROM `t` WHERE (`a` LIKE '%\\' LIMIT 1%') LIMIT 0,10"
        << "SELECT * FROM `t` WHERE (`a` LIKE '%\\' LIMIT 1%')";
    QTest::newRow("sqlite") << "sqlite"
                            << "SELECT * FROM `t` LIMIT 100 OFFSET 200"
                            << "SELECT * FROM `t`";
    QTest::newRow("firebird") << "firebird"
                              << "SELECT FIRST 100 SKIP 200 * FROM T"
                              << "SELECT * FROM T";
    QTest::newRow("firebird, no paging") << "firebird"
                                         << "SELECT * FROM T"
                                         << "SELECT * FROM T";
    QTest::newRow("unknown engine") << "other"
                                    << "SELECT * FROM t LIMIT 1"
                                    << "SELECT * FROM t LIMIT 1";
}

void TestDataTabPaging::unpagingCutsOnlyThePagingTail()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QString, unpaged);
    QCOMPARE(withoutPaging(sql, engine), unpaged);
}

void TestDataTabPaging::pagingOffAndOnGivesTheSameStatement_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");

    // The filtered and sorted statements end in blanks. Repeated rounds must neither add nor lose
    // any of them.
    QTest::newRow("mysql") << "mysql"
                           << "SELECT * FROM `d`.`t`";
    QTest::newRow("mysql, filtered") << "mysql"
                                     << "SELECT * FROM `t` WHERE (`a` = 1)  ";
    QTest::newRow("mysql, sorted") << "mysql"
                                   << "SELECT * FROM `t` ORDER BY `a` asc ";
    QTest::newRow("sqlite") << "sqlite"
                            << "SELECT * FROM `t`";
    QTest::newRow("postgresql") << "postgresql"
                                << "SELECT * FROM `t`";
    QTest::newRow("firebird") << "firebird"
                              << "SELECT * FROM T";
}

// Each switch of the paging writes its tail or takes it away: however often that is done, the
// paged statement stays the one of the first switch.
void TestDataTabPaging::pagingOffAndOnGivesTheSameStatement()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    int page = 1;
    const QString first = PaginaSQL(sql, 100, page, 1000, engine);
    QString paged = first;
    for (int round = 0; round < 4; ++round) {
        // page is reset before each call, so every round asks PaginaSQL for the same first page.
        page = 1;
        paged = PaginaSQL(withoutPaging(paged, engine), 100, page, 1000, engine);
    }
    QCOMPARE(paged, first);
}

void TestDataTabPaging::sortingKeepsThePage_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("ordering");

    // The grid column name and the quoted form expected behind ORDER BY.
    QTest::newRow("name") << "name"
                          << "`name`";
    QTest::newRow("price") << "price"
                           << "`price`";
}

void TestDataTabPaging::sortingKeepsThePage()
{
    QFETCH(QString, column);
    QFETCH(QString, ordering);

    open("items");
    // The sort is done on page 2 so the case can check that the page survives it.
    click("btPaginaProxima");
    const int field = m_tab->tbDados->fieldIndex(column);
    QVERIFY(field >= 0);
    // The sort buttons sort by the grid's current column, so the current cell is put into that
    // column first.
    m_tab->GridDados->setCurrentIndex(m_tab->tbDados->index(3, field));

    // The expected statement has two blanks before ORDER BY, and the cases below pin that text
    // exactly.
    const QString base
        = QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items`  ORDER BY ") + ordering;
    // The buttons name their direction; a title click toggles the one in the statement.
    const QHeaderView *titles = m_tab->GridDados->horizontalHeader();
    QVERIFY(!titles->isSortIndicatorShown());
    // The title of the sorted column carries the arrow of the statement's direction.
    const auto checkArrow = [&](Qt::SortOrder direction) {
        QVERIFY(titles->isSortIndicatorShown());
        QCOMPARE(titles->sortIndicatorSection(), field);
        QCOMPARE(titles->sortIndicatorOrder(), direction);
    };
    // Ascending adds `id` after the sorted column as a tie-break. The tail stays LIMIT 100,100, so
    // the tab remains on page 2.
    click("btOrdemAsc");
    QCOMPARE(m_tab->tbDados->sql(), base + " asc, `id` LIMIT 100,100");
    QCOMPARE(m_tab->GridDados->currentIndex().column(), field);
    checkGridIsServer();
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("2"));
    checkArrow(Qt::AscendingOrder);

    click("btOrdemDesc");
    QCOMPARE(m_tab->tbDados->sql(), base + " desc, `id` LIMIT 100,100");
    checkGridIsServer();
    checkArrow(Qt::DescendingOrder);

    // Clicks the middle of the sorted column's title, as a user would.
    const auto clickTitle = [&] {
        const QPoint centre(titles->sectionViewportPosition(field) + titles->sectionSize(field) / 2,
            titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, centre);
    };
    clickTitle();
    // A title click produces two blanks before LIMIT where the button produces one; the
    // comparisons hold the exact text.
    QCOMPARE(m_tab->tbDados->sql(), base + " asc, `id`  LIMIT 100,100");
    checkGridIsServer();
    checkArrow(Qt::AscendingOrder);
    clickTitle();
    QCOMPARE(m_tab->tbDados->sql(), base + " desc, `id`  LIMIT 100,100");
    checkGridIsServer();
    checkArrow(Qt::DescendingOrder);
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("2"));

    // The sorted rows are not the unsorted page.
    QVERIFY(firstColumn(*m_tab->tbDados) != range(101, 200));
    // A filter keeps the order and its arrow; a refresh starts unsorted.
    m_tab->edFiltrar->setText(QStringLiteral("item"));
    click("btAplicaFiltro");
    checkArrow(Qt::DescendingOrder);
    // The refresh reopens the object without ORDER BY, so no arrow is shown.
    click("btAtualizaGridDados");
    QVERIFY(!titles->isSortIndicatorShown());
}

void TestDataTabPaging::sortedPagesShowEveryRowOnce_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("ordering"); // behind ORDER BY, for the ascending button

    // For items the tie-break is the key `id`. Sorting by id itself needs no tie-break. For tied,
    // which has no key, all the other columns follow, so equal grp values still come in one fixed
    // order.
    QTest::newRow("names repeat") << "items"
                                  << "name"
                                  << "`name` asc, `id`";
    QTest::newRow("prices repeat") << "items"
                                   << "price"
                                   << "`price` asc, `id`";
    QTest::newRow("the key itself") << "items"
                                    << "id"
                                    << "`id` asc";
    QTest::newRow("no key") << "tied"
                            << "grp"
                            << "`grp` asc, `id`, `label`";
}

// Rows with equal values in the sorted column come in one fixed order, so paging through a
// sorted table shows each row exactly once.
void TestDataTabPaging::sortedPagesShowEveryRowOnce()
{
    QFETCH(QString, object);
    QFETCH(QString, column);
    QFETCH(QString, ordering);

    open(object);
    // At 10 rows a page, items takes 25 pages and tied takes 10, the last with 5 rows.
    m_tab->edLimiteReg->setText(QStringLiteral("10"));
    m_tab->edPaginaGridDados->setText(QStringLiteral("1"));
    click("btIrParaPagina");
    const int field = m_tab->tbDados->fieldIndex(column);
    QVERIFY(field >= 0);
    m_tab->GridDados->setCurrentIndex(m_tab->tbDados->index(0, field));
    click("btOrdemAsc");
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`%1`  ORDER BY %2 LIMIT 0,10")
            .arg(object, ordering));

    QList<int> seen;
    QString page;
    // The loop ends when Next leaves the page box unchanged, which happens on the last page.
    while (m_tab->edPaginaGridDados->text() != page) {
        page = m_tab->edPaginaGridDados->text();
        seen << firstColumn(*m_tab->tbDados);
        click("btPaginaProxima");
    }
    // The ids seen across all pages, once sorted, must equal every id on the server: none missing
    // and none twice.
    std::sort(seen.begin(), seen.end());
    auto reader = TestServer::connect(database);
    Query all(reader.get());
    // The reader is connected to the fixture database, so the name needs no qualifier.
    all.setSql(QStringLiteral("SELECT id FROM `%1` ORDER BY id").arg(object));
    all.open();
    QCOMPARE(seen, firstColumn(all));
}

void TestDataTabPaging::quickFilterByTextNumberAndDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("condition"); // the rows the filter must find, as SQL

    // The condition is the SQL the quick filter should match. A text is searched in name and
    // notes. A number is also compared with id. A date typed in the user's date format is matched
    // against made. "zzz" matches nothing.
    QTest::newRow("text") << "item 3"
                          << "name LIKE '%item 3%' OR notes LIKE '%item 3%'";
    QTest::newRow("number") << "42"
                            << "id = 42 OR name LIKE '%42%' OR notes LIKE '%42%'";
    QTest::newRow("date") << formatSettings().formatDate(QDate(2024, 1, 5))
                          << "made = '2024-01-05'";
    QTest::newRow("nothing matches") << "zzz"
                                     << "FALSE";
}

void TestDataTabPaging::quickFilterByTextNumberAndDate()
{
    QFETCH(QString, text);
    QFETCH(QString, condition);

    open("items");
    m_tab->edFiltrar->setText(text);
    // Enter in the filter box applies the filter, as the apply button does.
    QTest::keyClick(m_tab->edFiltrar, Qt::Key_Return);

    QVERIFY(m_tab->tbDados->sql().startsWith(
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items` WHERE (")));
    QVERIFY(m_tab->tbDados->sql().endsWith(QStringLiteral(" LIMIT 0,100")));
    checkGridIsServer();
    auto reader = TestServer::connect(database);
    Query expected(reader.get());
    // The expected rows are the first 100 matches in id order, which is the tab's first filtered
    // page.
    expected.setSql(
        QStringLiteral("SELECT id FROM items WHERE %1 ORDER BY id LIMIT 100").arg(condition));
    expected.open();
    QCOMPARE(firstColumn(*m_tab->tbDados), firstColumn(expected));
    Query count(reader.get());
    count.setSql(QStringLiteral("SELECT count(*) FROM items WHERE ") + condition);
    count.open();
    // TotalRegs holds the filtered count, while the label and page box checked below keep the
    // table's total and page 1.
    QCOMPARE(TotalRegs, count.value(0).toInt());
    // The total label keeps the table's total, the page box its page.
    QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000250"));
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("1"));
}

void TestDataTabPaging::aNewFilterStartsAtTheFirstPage()
{
    // On page 3 of the table, a filter matching fewer than 200 rows has no rows at the old
    // page's offset.
    open("items");
    click("btPaginaProxima");
    click("btPaginaProxima");
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("3"));
    // "item 3" matches the ids with seq MOD 7 = 3, that is 3, 10, …, 248, which is 36 rows. Offset
    // 200 would hold none of them.
    m_tab->edFiltrar->setText(QStringLiteral("item 3"));
    click("btAplicaFiltro");

    QVERIFY2(m_tab->tbDados->sql().endsWith(QStringLiteral(" LIMIT 0,100")),
        qPrintable(m_tab->tbDados->sql()));
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("1"));
    QVERIFY(m_tab->tbDados->recordCount() > 0);
    checkGridIsServer();
}

void TestDataTabPaging::removingTheFilterStartsAgain()
{
    open("items");
    click("btPaginaProxima");
    m_tab->GridDados->setCurrentIndex(m_tab->tbDados->index(0, 1));
    click("btOrdemDesc");
    m_tab->edFiltrar->setText(QStringLiteral("item"));
    click("btAplicaFiltro");

    // Removing the filter also drops the sort and returns to page 1 with the full count of 250.
    click("btRemoveFiltro");
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`items` LIMIT 0,100"));
    QVERIFY(m_tab->edFiltrar->text().isEmpty());
    QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("1"));
    QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000250"));
    QCOMPARE(TotalRegs, 250);
    checkGridIsServer();
}

void TestDataTabPaging::closingEmptiesTheTab()
{
    open("items");
    m_tab->edFiltrar->setText(QStringLiteral("item 2"));
    click("btAplicaFiltro");

    click("btFechaConsulta");
    QVERIFY(!m_tab->tbDados->isActive());
    // The box is left with nothing chosen, so a reload has no object to open.
    QCOMPARE(m_tab->cbTabelas->currentIndex(), -1);
    QVERIFY(m_tab->edFiltrar->text().isEmpty());
    QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000000"));
    QCOMPARE(m_tab->LabelLT->text(), QStringLiteral("Total rows:"));
    for (QWidget *control : std::initializer_list<QWidget *> { m_tab->edFiltrar,
             m_tab->btAplicaFiltro, m_tab->btOrdemAsc, m_tab->btFechaConsulta, m_tab->Label3 })
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(!m_tab->GridDados->verticalHeader()->isVisible());
    // The column-enter handler is still set after closing, so a later open gets it back.
    QVERIFY(m_tab->GridDadosOnColEnter);

    // Reload with nothing chosen does nothing.
    m_tab->btAtualizaGridDadosClick();
    QVERIFY(!m_tab->tbDados->isActive());
}

void TestDataTabPaging::opensViewsBigTablesAndOddNames_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastPage");

    // The view keeps prices below 4. Since (seq * 37) MOD 13 equals (seq * 11) MOD 13, the ids 1
    // to 247 give each of the residues 0 to 3 nineteen times, and 248 to 250 give 11, 9 and 7.
    // That makes 4 × 19 = 76 rows on a single page. The 100,000 rows make 1,000 pages of 100, and
    // the backtick in the odd name is doubled.
    QTest::newRow("view") << "cheap_items"
                          << "SELECT * FROM `vexa_data_tab_paging`.`cheap_items` LIMIT 0,100"
                          << "000076" << 76 << "1";
    QTest::newRow("100,000 rows") << "big rows"
                                  << "SELECT * FROM `vexa_data_tab_paging`.`big rows` LIMIT 0,100"
                                  << "100000" << 100 << "1000";
    QTest::newRow("backtick and blank")
        << "odd`name here"
        << "SELECT * FROM `vexa_data_tab_paging`.`odd``name here` LIMIT 0,100"
        << "000003" << 3 << "1";
}

void TestDataTabPaging::opensViewsBigTablesAndOddNames()
{
    QFETCH(QString, object);
    QFETCH(QString, sql);
    QFETCH(QString, total);
    QFETCH(int, rows);
    QFETCH(QString, lastPage);

    open(object);
    // No error box may appear while opening any of these objects.
    QVERIFY2(DialogSeamTesting::shown().isEmpty(), "an error box was shown");
    QCOMPARE(m_tab->tbDados->sql(), sql);
    QCOMPARE(m_tab->lbLinhasTotal->text(), total);
    QCOMPARE(m_tab->tbDados->recordCount(), rows);
    checkGridIsServer();

    click("btPaginaUltima");
    QCOMPARE(m_tab->edPaginaGridDados->text(), lastPage);
    checkGridIsServer();

    // Sorting and filtering work on the name as well.
    m_tab->GridDados->setCurrentIndex(m_tab->tbDados->index(0, 0));
    click("btOrdemDesc");
    checkGridIsServer();
    m_tab->edFiltrar->setText(QStringLiteral("1"));
    click("btAplicaFiltro");
    checkGridIsServer();
}

void TestDataTabPaging::aFailedOpenShowsTheErrorAndStaysClosed()
{
    // gone is listed in the box but exists on no server, so opening it fails.
    m_tab->cbTabelas->addItem(QStringLiteral("gone"));
    // Answers the error box.
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    open("gone");

    const auto boxes = DialogSeamTesting::shown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Cannot read.\r\n\r\nServer:\r\n")),
        qPrintable(boxes.first().text));
    // The server's own message follows the fixed text, and it names the missing table.
    QVERIFY(boxes.first().text.contains(QStringLiteral("gone")));
    QCOMPARE(boxes.first().icon, QMessageBox::Critical);
    QVERIFY(!m_tab->tbDados->isActive());
    QVERIFY(!m_tab->btFechaConsulta->isEnabled());
    // A failed open leaves the column-enter handler in place, like a close does.
    QVERIFY(m_tab->GridDadosOnColEnter);

    // The next choice opens normally.
    open("items");
    checkGridIsServer();
}

void TestDataTabPaging::reopeningKeepsTheChosenDatabase()
{
    // The main window changed the database after connecting: an opening reads that one and
    // keeps the session there.
    Conexao->setDatabase(otherDatabase);
    // The session is switched as well as the connection's setting, as the main window would.
    heldSession(*Conexao).executeDirect(QStringLiteral("USE ") + otherDatabase);
    m_tab->cbTabelas->addItem(QStringLiteral("only_here"));
    open("only_here");
    QVERIFY2(DialogSeamTesting::shown().isEmpty(), "an error box was shown");
    // Only the second database holds only_here, so ids 7 and 8 prove the open read from it.
    QCOMPARE(firstColumn(*m_tab->tbDados), (QList<int> { 7, 8 }));
    QCOMPARE(m_tab->lbLinhasTotal->text(), QStringLiteral("000002"));
    // The session still uses the second database after the open.
    QCOMPARE(heldSession(*Conexao).currentDatabase(), otherDatabase);
}

void TestDataTabPaging::pendingEditsAreNotDroppedSilently_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("moved");

    // Yes and No both let the move go ahead, committing or dropping the edit. Cancel leaves
    // everything as it was.
    QTest::newRow("Yes: committed") << QMessageBox::Yes << true;
    QTest::newRow("No: dropped") << QMessageBox::No << true;
    QTest::newRow("Cancel: stays") << QMessageBox::Cancel << false;
}

void TestDataTabPaging::pendingEditsAreNotDroppedSilently()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, moved);

    open("items");
    const int name = m_tab->tbDados->fieldIndex(u"name");
    m_tab->tbDados->first();
    m_tab->tbDados->edit();
    m_tab->tbDados->setValue(name, QStringLiteral("changed"));
    // post keeps the change in the dataset without sending it, so it stays pending until applied.
    m_tab->tbDados->post();
    QVERIFY(m_tab->tbDados->updatesPending());

    // Six actions, each of which would replace the shown rows: next page, sort, filter, paging
    // off, another object, and close.
    const auto actions = std::initializer_list<std::function<void()>> {
        [&] { click("btPaginaProxima"); },
        [&] { click("btOrdemAsc"); },
        [&] {
            m_tab->edFiltrar->setText(QStringLiteral("item"));
            click("btAplicaFiltro");
        },
        [&] { m_tab->cbLimitarRegistros->setChecked(false); },
        [&] { open("big rows"); },
        [&] { click("btFechaConsulta"); },
    };
    int step = 0;
    for (const auto &action : actions) {
        // Only the Cancel case tries every action, because a Yes or No would end the pending edit
        // after the first one. Those two cases move once, below.
        if (!moved) {
            // Each action asks and, answered so, leaves table, statement and edit alone.
            const QString sql = m_tab->tbDados->sql();
            // The list is cleared, so each action's question is counted on its own.
            DialogSeamTesting::clearShown();
            DialogSeamTesting::queueButton(answer);
            action();
            const QByteArray where = "action " + QByteArray::number(step++);
            QVERIFY2(DialogSeamTesting::shown().size() == 1, where);
            QVERIFY2(DialogSeamTesting::shown().first().buttons
                    == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                where);
            QVERIFY2(m_tab->tbDados->isActive(), where);
            QVERIFY2(m_tab->tbDados->sql() == sql, where);
            QVERIFY2(m_tab->tbDados->updatesPending(), where);
            QVERIFY2(m_tab->tbDados->asString(name) == u"changed", where);
            QVERIFY2(m_tab->cbTabelas->currentText() == u"items", where);
            QVERIFY2(m_tab->cbLimitarRegistros->isChecked(), where);
        }
    }
    if (moved) {
        DialogSeamTesting::queueButton(answer);
        click("btPaginaProxima");
        QCOMPARE(DialogSeamTesting::shown().size(), 1);
        QCOMPARE(DialogSeamTesting::shown().first().text, QStringLiteral("Commit the changes?"));
        QVERIFY(!m_tab->tbDados->updatesPending());
        auto reader = TestServer::connect(database);
        const QString first
            = valueText(heldSession(*reader)
                            .query(QStringLiteral("SELECT name FROM items WHERE id = 1"))
                            .rows.at(0)
                            .at(0));
        // id 1 gives 1 MOD 7 = 1, so its unedited name is "item 1". Yes must have written
        // "changed" to the server, and No must have left the original.
        QCOMPARE(first, answer == QMessageBox::Yes ? "changed" : "item 1");
        // The fixture is shared by the other cases.
        heldSession(*reader).executeDirect(
            QStringLiteral("UPDATE items SET name = 'item 1' WHERE id = 1"));
        // The move went ahead to page 2, and the grid matches the server after the commit or drop.
        QCOMPARE(m_tab->edPaginaGridDados->text(), QStringLiteral("2"));
        checkGridIsServer();
        // Nothing pending: no question.
        click("btPaginaAnterior");
        // The shown list was not cleared, so a count that is still 1 means moving back asked
        // nothing.
        QCOMPARE(DialogSeamTesting::shown().size(), 1);
    }
    QCOMPARE(DialogSeamTesting::pendingAnswers(), 0);
}

void TestDataTabPaging::longValuesShowAPrefixInTheGrid()
{
    open("long values");
    QVERIFY2(DialogSeamTesting::shown().isEmpty(), "an error box was shown");
    QCOMPARE(m_tab->tbDados->recordCount(), 8);
    for (const char *name : { "body", "picture" }) {
        const int column = m_tab->tbDados->fieldIndex(QString::fromLatin1(name));
        // The dataset keeps the whole value for the side panels and the editor.
        QCOMPARE(m_tab->tbDados->valueAt(0, column).toByteArray().size(), 4000000);
        QAbstractItemDelegate *cells
            = m_tab->GridDados->itemDelegateForIndex(m_tab->tbDados->index(0, column));
        auto *styled = qobject_cast<QStyledItemDelegate *>(cells);
        QVERIFY(styled);
        // The cell text is at most one character longer than maxCellTextLength, however long the
        // value is.
        const QString shown = styled->displayText(m_tab->tbDados->valueAt(0, column), QLocale());
        QVERIFY2(shown.size() <= maxCellTextLength + 1, qPrintable(QString::number(shown.size())));
        // The column is no wider than 400 pixels, even for such long values.
        QVERIFY(m_tab->GridDados->columnWidth(column) <= 400);
    }
    const int body = m_tab->tbDados->fieldIndex(u"body");
    QVERIFY(GridMemoFieldGetText(m_tab->tbDados->valueAt(0, body))
                .startsWith(QStringLiteral("long text long text")));
    // A screen of such rows paints.
    m_tab->GridDados->viewport()->repaint();
    // A value that is already short comes back unchanged.
    QCOMPARE(GridMemoFieldGetText(QVariant(QStringLiteral("short"))), QStringLiteral("short"));
}

void TestDataTabPaging::showDataFromTheListsOpensAndShowsTheTab()
{
    QTabWidget pages;
    auto *other = new QWidget(&pages);
    pages.addTab(other, QStringLiteral("tables"));
    pages.addTab(m_tab, QStringLiteral("data"));
    // The tab stays the fixture's: the pages hand it back however the test ends.
    const auto giveBack = qScopeGuard([&] {
        pages.removeTab(pages.indexOf(m_tab));
        m_tab->setParent(nullptr);
    });
    pages.setCurrentWidget(other);

    MemDataset list;
    list.addField(QStringLiteral("nome_tabela"), FieldType::String, 64);
    list.createDataset();
    // The list is open but has no rows.
    list.open();
    // A closed or empty list shows nothing.
    m_tab->MenuItem41Click(list);
    QVERIFY(!m_tab->tbDados->isActive());
    QCOMPARE(pages.currentWidget(), other);

    list.append();
    list.setValue(u"nome_tabela", QStringLiteral("odd`name here"));
    list.post();
    list.append();
    list.setValue(u"nome_tabela", QStringLiteral("cheap_items"));
    list.post();
    // MenuItem41Click opens the object in the list's current row, here the first one, and brings
    // the tab to the front.
    list.first();
    m_tab->MenuItem41Click(list);
    QCOMPARE(m_tab->tbDados->sql(),
        QStringLiteral("SELECT * FROM `vexa_data_tab_paging`.`odd``name here` LIMIT 0,100"));
    QCOMPARE(pages.currentWidget(), m_tab);
    checkGridIsServer();

    pages.setCurrentWidget(other);
    list.last();
    // From the last row, MenuItem124Click also selects the object in the box, opens it and brings
    // the tab to the front.
    m_tab->MenuItem124Click(list);
    QCOMPARE(m_tab->cbTabelas->currentText(), QStringLiteral("cheap_items"));
    QCOMPARE(pages.currentWidget(), m_tab);
    checkGridIsServer();
}

QTEST_MAIN(TestDataTabPaging)
#include "tst_data_tab_paging.moc"
