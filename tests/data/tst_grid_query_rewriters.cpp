/*
 * Checks the grid statement rewriters (open a table, sort, page, quick-filter, count) by pinning
 * the exact SQL text each returns for MariaDB, SQLite, PostgreSQL and Firebird. For MariaDB, the
 * tests also run that text on the test server. initTestCase connects, builds the auxiliary query
 * and sets the engine name, then creates the fixture tables; cleanupTestCase drops them. The
 * shared globals Conexao, qrAuxiliar, TipoBanco, TotalRegs and formatSettings are read or written
 * around the calls under test, so the slots set them before each call. Each data-driven slot takes
 * its rows from the matching _data slot through QFETCH.
 */
#include "data/GridQueryRewriters.h"

#include "core/uDados.h"
#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"

#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <algorithm>
#include <stdexcept>

// The rewriters' texts are pinned byte for byte; every MariaDB text is also run on the test
// server against the fixture tables below, so a text that reads right but is not valid SQL
// fails.
class TstGridQueryRewriters : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before the first slot and cleanupTestCase once after the last;
    // init runs before every slot, including each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Each _data slot declares columns and rows; QtTest then runs the slot of the same name once
    // per row.
    void abreTabelaWritesTheFirstStatement_data();
    void abreTabelaWritesTheFirstStatement();
    void ordenaSQL_data();
    void ordenaSQL();
    void ordenaSQLTogglesOnRepeatedClicks();
    void sortOrderOfReadsWhatOrdenaSQLWrote_data();
    void sortOrderOfReadsWhatOrdenaSQLWrote();
    void paginaSQL_data();
    void paginaSQL();
    void paginaSQLRefusesZeroRowsPerPage();
    void quickFilterCondition_data();
    void quickFilterCondition();
    void replaceQuickFilter_data();
    void replaceQuickFilter();
    void filtraSQLOnTheServer_data();
    void filtraSQLOnTheServer();
    void filtraSQLOverEveryColumnType_data();
    void filtraSQLOverEveryColumnType();
    void filtraSQLCountFailureKeepsTheTotal();
    void filtraSQLFollowsTheSessionsBackslashMode_data();
    void filtraSQLFollowsTheSessionsBackslashMode();
    void totalRegistros_data();
    void totalRegistros();

private:
    // Runs the statement on the test server; returns the first column of every row.
    QStringList run(const QString &sql) const;
};

namespace {

// Engine name for MariaDB. Slots compare against it to decide whether a rewritten text can be sent
// to the test server, since only MariaDB texts run there.
const QString mysql = QStringLiteral("mysql");

// Maps a type name back to its FieldType by trying every enum value from Unknown to Bytes and
// comparing fieldTypeName of each; a value outside that range is never found.
FieldType typeNamed(const QString &name)
{
    for (int t = int(FieldType::Unknown); t <= int(FieldType::Bytes); ++t) {
        if (fieldTypeName(FieldType(t)) == name)
            return FieldType(t);
    }
    // A typo in a data row's layout ends the run here instead of yielding a default type that
    // would make the row test something else.
    qFatal("unknown field type %s", qPrintable(name));
}

// "id:Integer,nome:String" as fields; a name may hold anything but ":" and ",".
QList<Field> fieldsFrom(const QString &layout)
{
    // Splits on commas first, then each item at its last colon: "a`b:String" gives the name "a`b"
    // and the type "String".
    QList<Field> fields;
    for (const QString &item : layout.split(u',')) {
        const qsizetype colon = item.lastIndexOf(u':');
        // With no colon, lastIndexOf gives -1, left(-1) and mid(0) both return the whole item, and
        // typeNamed looks the whole item up as a type name, so a bare name ends in qFatal.
        fields.append(Field(item.left(colon), typeNamed(item.mid(colon + 1))));
    }
    return fields;
}

} // namespace

void TstGridQueryRewriters::initTestCase()
{
    // Comes before connecting, since every slot in this class uses the server.
    REQUIRE_TEST_SERVER();
    Conexao = TestServer::connect();
    // The auxiliary query is built on the same connection. cleanupTestCase resets it before the
    // connection for that reason.
    qrAuxiliar = std::make_unique<Query>(Conexao.get());
    // The rewriters are tested as MariaDB by default; slots that test other engines pass the
    // engine name explicitly.
    TipoBanco = mysql;
    // Every table and the view are dropped first, so a run that stopped before cleanup does not
    // make the CREATE statements fail. The names hold a backtick, a blank and the word LIMIT to
    // test quoting. rw_t's third column name holds a direction word. rw_filtro row 5 has a filled
    // blob, yet the number search later expects only ids 1 and 12. rw_tipos spans the column types
    // the filter handles. rw_big reads MariaDB's seq_1_to_1234567 sequence table, so its count
    // needs seven digits.
    const QStringList fixture {
        "DROP TABLE IF EXISTS rw_t, `rw_LIMIT 5`, `rw_we``ird`, rw_filtro, rw_tipos, rw_barras, "
        "rw_barras_latin1",
        "DROP VIEW IF EXISTS rw_big",
        "CREATE TABLE rw_t (c INT, n VARCHAR(20), `x asc` INT)",
        "INSERT INTO rw_t VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 3)",
        "CREATE TABLE `rw_LIMIT 5` (c INT)",
        "CREATE TABLE `rw_we``ird` (`co``l` INT, `a,b` VARCHAR(10))",
        "INSERT INTO `rw_we``ird` VALUES (1, 'x'), (2, 'y'), (3, 'z')",
        "CREATE TABLE rw_filtro (id INT PRIMARY KEY, nome VARCHAR(40), foto BLOB)",
        R"(INSERT INTO rw_filtro VALUES (1, 'ab12', NULL), (12, 'x', NULL),
            (3, 'O''Brien', NULL), (4, 'C:\\temp', NULL), (5, 'zz', x'3132'))",
        "CREATE TABLE rw_tipos (id INT PRIMARY KEY, preco DOUBLE, valor DECIMAL(10,2),"
        " ativo BIT(1), nascido DATE, hora TIME, quando DATETIME, carimbo TIMESTAMP NULL,"
        " fixo CHAR(5), texto TEXT, dados BLOB, pequeno SMALLINT, grande BIGINT)",
        "INSERT INTO rw_tipos VALUES"
        " (1, 1234.5, 10.25, b'1', '2024-02-29', '13:45:10', '2024-02-29 00:00:00',"
        "  '2024-03-01 00:00:00', 'abc', 'long text', x'00', 7, 5000000000),"
        " (2, 2.5, 1234.50, b'0', '2023-01-15', '08:00:00', '2024-02-29 10:00:00',"
        "  NULL, 'xyz', 'other', NULL, 8, 9)",
        "CREATE VIEW rw_big AS SELECT seq FROM seq_1_to_1234567",
        // Written in hex, so the fixture holds the values whatever the session's mode. The
        // server's LIKE escapes differently on a single-byte character set than on a
        // multi-byte one, so the values are in both.
        "CREATE TABLE rw_barras (id INT PRIMARY KEY, nome VARCHAR(40)) CHARACTER SET utf8mb4",
        "CREATE TABLE rw_barras_latin1 (id INT PRIMARY KEY, nome VARCHAR(40)) CHARACTER SET latin1",
        "INSERT INTO rw_barras VALUES (1, x'615c62'), (2, x'612762'), (3, x'615c2762'),"
        " (4, x'610062'), (5, x'610a62'), (6, x'61626262'), (7, x'612162')",
        "INSERT INTO rw_barras_latin1 SELECT * FROM rw_barras",
    };
    // Statements run in list order, so each DROP comes before the CREATE of the same name and each
    // INSERT after its CREATE.
    for (const QString &sql : fixture)
        heldSession(*Conexao).executeDirect(sql);
}

void TstGridQueryRewriters::cleanupTestCase()
{
    // initTestCase may have stopped before the connection was made or opened, so the drops are
    // only attempted on a live connection.
    if (Conexao && Conexao->isConnected()) {
        heldSession(*Conexao).executeDirect(
            "DROP TABLE IF EXISTS rw_t, `rw_LIMIT 5`, `rw_we``ird`, rw_filtro, "
            "rw_tipos, rw_barras, rw_barras_latin1");
        heldSession(*Conexao).executeDirect("DROP VIEW IF EXISTS rw_big");
    }
    // The auxiliary query was built on Conexao.get(), so it is released before the connection it
    // points at.
    qrAuxiliar.reset();
    Conexao.reset();
}

void TstGridQueryRewriters::init()
{
    // Starts every slot from default settings, so a slot that changes them cannot leak into the
    // next.
    formatSettings() = FormatSettings();
    // The date rows type "29/02/2024", so the short date format must be day/month/year with "/"
    // for them to parse.
    formatSettings().setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    formatSettings().setDateSeparator(u'/');
}

// Several slots ignore the returned list and call this only so the server has to accept the
// rewritten text; an invalid statement then fails the slot.
QStringList TstGridQueryRewriters::run(const QString &sql) const
{
    QStringList values;
    // Only column 0 of each row is kept: the fixtures put the id or the count there.
    for (const Row &row : heldSession(*Conexao).query(sql).rows)
        values << row.value(0).toString();
    return values;
}

// AbreTabela must quote the table name with backticks and double any backtick inside it. A
// database, when given, is quoted as a separate identifier and joined with a dot.
void TstGridQueryRewriters::abreTabelaWritesTheFirstStatement_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "rw_t" << QString() << "SELECT * FROM `rw_t`";
    QTest::newRow("name with a backtick")
        << "rw_we`ird" << QString() << "SELECT * FROM `rw_we``ird`";
    QTest::newRow("name with a keyword")
        << "rw_LIMIT 5" << QString() << "SELECT * FROM `rw_LIMIT 5`";
    // The database name comes from the test server, so this row's expected text is built at run
    // time.
    QTest::newRow("in a database") << "rw_we`ird" << TestServer::database()
                                   << "SELECT * FROM `" + TestServer::database() + "`.`rw_we``ird`";
}

// Starts from an open, filtered query, so the test can see that AbreTabela closes it, clears the
// filter and the filtered flag, and then sets the new statement.
void TstGridQueryRewriters::abreTabelaWritesTheFirstStatement()
{
    QFETCH(QString, table);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    Query query(Conexao.get());
    query.setSql(QStringLiteral("SELECT 1 AS c"));
    query.open();
    query.setFilter(QStringLiteral("c = 1"));
    query.setFiltered(true);

    AbreTabela(table, query, database);

    QVERIFY(!query.isActive());
    QCOMPARE(query.filter(), QString());
    QVERIFY(!query.isFiltered());
    QCOMPARE(query.sql(), expected);
    // Opening after the checks shows that the written statement is accepted by the server, not
    // only that it matches the text.
    query.open(); // the statement is valid on the server
    QVERIFY(query.isActive());
}

// OrdenaSQL adds or replaces the ORDER BY clause. It inserts it before a trailing page clause and
// keeps that clause. A bare column that is already sorted flips asc to desc. An explicit direction
// is used as given. A different column starts again at asc.
void TstGridQueryRewriters::ordenaSQL_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    // Worked example: ORDER BY goes in before LIMIT 0,100 with two blanks on each side: "...
    // `rw_t`  ORDER BY `c` asc  LIMIT 0,100".
    QTest::newRow("mysql first sort keeps the page")
        << mysql << "SELECT * FROM `rw_t` LIMIT 0,100"
        << "`c`"
        << "SELECT * FROM `rw_t`  ORDER BY `c` asc  LIMIT 0,100";
    QTest::newRow("mysql title click on ascending turns descending")
        << mysql << "SELECT * FROM `rw_t`  ORDER BY `c` asc  LIMIT 0,100"
        << "`c`"
        << "SELECT * FROM `rw_t`  ORDER BY `c` desc  LIMIT 0,100";
    // With an explicit "desc" the direction is not toggled, and only one blank separates it from
    // LIMIT. The spacing is pinned byte for byte.
    QTest::newRow("mysql explicit descending wins over the toggle")
        << mysql << "SELECT * FROM `rw_t`  ORDER BY `c` desc  LIMIT 0,100"
        << "`c` desc"
        << "SELECT * FROM `rw_t`  ORDER BY `c` desc LIMIT 0,100";
    // With no page clause the order is appended at the end, leaving one trailing blank.
    QTest::newRow("mysql explicit ascending without paging")
        << mysql << "SELECT * FROM `rw_t`"
        << "`n` asc"
        << "SELECT * FROM `rw_t` ORDER BY `n` asc ";
    QTest::newRow("mysql other column replaces the order")
        << mysql << "SELECT * FROM `rw_t`  ORDER BY `c` desc  LIMIT 0,100"
        << "`n`"
        << "SELECT * FROM `rw_t`  ORDER BY `n` asc  LIMIT 0,100";
    // A WHERE added by the quick filter stays in front; the order still goes just before LIMIT.
    QTest::newRow("mysql sort behind a quick filter")
        << mysql << "SELECT * FROM `rw_t` WHERE (`n` like '%a%')  LIMIT 0,100"
        << "`c`"
        << "SELECT * FROM `rw_t` WHERE (`n` like '%a%')   ORDER BY `c` asc  LIMIT 0,100";
    // The word asc inside a string literal must not count as a current direction, or the first
    // click would wrongly toggle to desc.
    QTest::newRow("mysql asc inside a filter literal does not toggle")
        << mysql << "SELECT * FROM `rw_t` WHERE (`n` like '% asc %')  LIMIT 0,100"
        << "`c`"
        << "SELECT * FROM `rw_t` WHERE (`n` like '% asc %')   ORDER BY `c` asc  LIMIT 0,100";
    // LIMIT inside a quoted table name must not be taken for the page clause.
    QTest::newRow("mysql keyword inside the table name")
        << mysql << "SELECT * FROM `rw_LIMIT 5` LIMIT 0,100"
        << "`c`"
        << "SELECT * FROM `rw_LIMIT 5`  ORDER BY `c` asc  LIMIT 0,100";
    // A direction word inside a quoted column name must not be read as the direction.
    QTest::newRow("mysql direction word inside the column name")
        << mysql << "SELECT * FROM `rw_t`"
        << "`x asc`"
        << "SELECT * FROM `rw_t` ORDER BY `x asc` asc  ";
    QTest::newRow("mysql column with a backtick")
        << mysql << "SELECT * FROM `rw_we``ird` LIMIT 0,2"
        << "`co``l` desc"
        << "SELECT * FROM `rw_we``ird`  ORDER BY `co``l` desc LIMIT 0,2";
    // SQLite and PostgreSQL keep a trailing "LIMIT n OFFSET m" page clause the same way MariaDB
    // keeps "LIMIT o,n".
    QTest::newRow("sqlite") << "sqlite"
                            << "SELECT * FROM `t` LIMIT 100 OFFSET 0"
                            << "\"c\""
                            << "SELECT * FROM `t`  ORDER BY \"c\" asc  LIMIT 100 OFFSET 0";
    QTest::newRow("postgresql toggles")
        << "postgresql"
        << "SELECT * FROM t  ORDER BY \"c\" asc  LIMIT 100 OFFSET 0"
        << "\"c\""
        << "SELECT * FROM t  ORDER BY \"c\" desc  LIMIT 100 OFFSET 0";
    // Firebird pages in the head with FIRST/SKIP, so the order is simply appended at the end.
    QTest::newRow("firebird keeps its FIRST/SKIP head")
        << "firebird"
        << "SELECT FIRST 100 SKIP 0 * FROM T"
        << "C"
        << "SELECT FIRST 100 SKIP 0 * FROM T ORDER BY C asc  ";
    // On Firebird a LIMIT is not treated as a page clause: the order goes after it.
    QTest::newRow("firebird leaves a LIMIT text alone")
        << "firebird"
        << "SELECT * FROM T LIMIT 5"
        << "C"
        << "SELECT * FROM T LIMIT 5 ORDER BY C asc  ";
}

void TstGridQueryRewriters::ordenaSQL()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(QString, expected);
    // Only MariaDB texts are sent to the server; the other engines are checked by text alone.
    const QString result = OrdenaSQL(sql, column, engine);
    QCOMPARE(result, expected);
    if (engine == mysql)
        run(result);
}

// Clicking the same title four times alternates asc and desc. Column c of rw_t holds 1, 2 and 3,
// so the first row is 1 when ascending and 3 when descending, which shows the server applied each
// direction.
void TstGridQueryRewriters::ordenaSQLTogglesOnRepeatedClicks()
{
    QString sql = QStringLiteral("SELECT * FROM `rw_t` LIMIT 0,100");
    QStringList firstValues;
    for (const char *direction : { "asc", "desc", "asc", "desc" }) {
        sql = OrdenaSQL(sql, QStringLiteral("`c`"), mysql);
        QCOMPARE(sql,
            QStringLiteral("SELECT * FROM `rw_t`  ORDER BY `c` %1  LIMIT 0,100").arg(direction));
        // first() assumes rw_t has rows; the fixture inserts three.
        firstValues << run(sql).first();
    }
    QCOMPARE(firstValues, QStringList({ "1", "3", "1", "3" }));

    // Tie-breakers behind the direction do not stop the toggle.
    const QStringList tieBreakers { QStringLiteral("`n`"), QStringLiteral("`x asc`") };
    firstValues.clear();
    for (const char *direction : { "asc", "desc", "asc" }) {
        // The fourth call in the loop above left the text at desc, so this loop's first click
        // turns it to asc. The tie-breaker columns are written after the direction, and "`x asc`"
        // among them must not be read as a direction.
        sql = OrdenaSQL(sql, QStringLiteral("`c`"), mysql, tieBreakers);
        QCOMPARE(sql,
            QStringLiteral("SELECT * FROM `rw_t`  ORDER BY `c` %1, `n`, `x asc`  LIMIT 0,100")
                .arg(direction));
        firstValues << run(sql).first();
    }
    QCOMPARE(firstValues, QStringList({ "1", "3", "1" }));
}

// sortOrderOf reads back the column and direction OrdenaSQL wrote, ignoring ORDER BY, LIMIT and
// direction words that appear inside quoted names or literals.
void TstGridQueryRewriters::sortOrderOfReadsWhatOrdenaSQLWrote_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("descending");

    // An unsorted statement yields an empty column; the direction is then not checked.
    QTest::newRow("unsorted") << mysql << "SELECT * FROM `rw_t` LIMIT 0,100"
                              << "" << false;
    QTest::newRow("title click, paged")
        << mysql << "SELECT * FROM `rw_t`  ORDER BY `c` desc  LIMIT 100,100"
        << "`c`" << true;
    QTest::newRow("button, unpaged") << mysql << "SELECT * FROM `rw_t` ORDER BY `n` asc "
                                     << "`n`" << false;
    QTest::newRow("name with keywords and blanks")
        << mysql << "SELECT * FROM `rw_t`  ORDER BY `a desc LIMIT ``x` asc  LIMIT 0,100"
        << "`a desc LIMIT ``x`" << false;
    // ORDER BY and desc inside the filter literal come before the real clause and must be skipped.
    QTest::newRow("behind a filter naming ORDER BY")
        << mysql
        << "SELECT * FROM `rw_t` WHERE (`c` LIKE '%ORDER BY `x` desc%')  ORDER BY `n` desc "
           " LIMIT 0,100"
        << "`n`" << true;
    // Tie-breakers after the first column do not change the reported column or direction, even
    // when a name holds a comma.
    QTest::newRow("with tie-breakers") << mysql
                                       << "SELECT * FROM `rw_t`  ORDER BY `c` desc, `a,b`, `id`  "
                                          "LIMIT 0,100"
                                       << "`c`" << true;
    QTest::newRow("firebird head") << "firebird"
                                   << "SELECT FIRST 100 SKIP 0 * FROM \"T\"  ORDER BY \"C\" asc "
                                   << "\"C\"" << false;
}

void TstGridQueryRewriters::sortOrderOfReadsWhatOrdenaSQLWrote()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QString, column);
    QFETCH(bool, descending);
    const GridOrder order = sortOrderOf(sql, engine);
    QCOMPARE(order.column, column);
    // With no sort column the direction carries no meaning, so it is left unchecked.
    if (!column.isEmpty())
        QCOMPARE(order.descending, descending);
}

// PaginaSQL writes the page clause for a page number and rows per page. It clamps the page to the
// last page the total allows and writes the clamped page back into its page argument. The offset
// is (page - 1) * rows.
void TstGridQueryRewriters::paginaSQL_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedPage");

    // Worked example: 250 rows at 100 a page gives 3 pages, so page 7 becomes 3 and the offset is
    // (3 - 1) * 100 = 200.
    QTest::newRow("mysql page beyond the last is clamped")
        << mysql << "SELECT * FROM `rw_t`" << 100 << 7 << qint64(250)
        << "SELECT * FROM `rw_t` LIMIT 200,100" << 3;
    QTest::newRow("mysql numbers replaced")
        << mysql << "SELECT * FROM `rw_t` LIMIT 0,100" << 100 << 2 << qint64(250)
        << "SELECT * FROM `rw_t` LIMIT 100,100" << 2;
    // 200 rows at 50 a page gives exactly 4 pages; page 9 becomes 4, offset 150.
    QTest::newRow("mysql exact last page")
        << mysql << "SELECT * FROM `rw_t`" << 50 << 9 << qint64(200)
        << "SELECT * FROM `rw_t` LIMIT 150,50" << 4;
    QTest::newRow("mysql no rows") << mysql << "SELECT * FROM `rw_t`" << 100 << 1 << qint64(0)
                                   << "SELECT * FROM `rw_t` LIMIT 100,100" << 0;
    // An existing LIMIT after filter and order has its numbers replaced in place.
    QTest::newRow("mysql behind order and filter")
        << mysql << "SELECT * FROM `rw_t` WHERE (`c` = 1)  ORDER BY `c` asc  LIMIT 0,100" << 100
        << 3 << qint64(250)
        << "SELECT * FROM `rw_t` WHERE (`c` = 1)  ORDER BY `c` asc  LIMIT 200,100" << 3;
    QTest::newRow("mysql keyword inside the table name")
        << mysql << "SELECT * FROM `rw_LIMIT 5`" << 10 << 1 << qint64(5)
        << "SELECT * FROM `rw_LIMIT 5` LIMIT 0,10" << 1;
    // LIMIT 9 inside the filter literal is not the page clause; only the trailing one changes.
    QTest::newRow("mysql keyword inside a filter literal")
        << mysql << "SELECT * FROM `rw_t` WHERE (`n` like '%LIMIT 9%')  LIMIT 0,10" << 10 << 2
        << qint64(25) << "SELECT * FROM `rw_t` WHERE (`n` like '%LIMIT 9%')  LIMIT 10,10" << 2;
    // (3000000 - 1) * 1000 = 2999999000 exceeds the 32-bit signed range, so the offset must be
    // formed in 64 bits to come out right.
    QTest::newRow("mysql offset beyond 32 bits")
        << mysql << "SELECT * FROM `rw_t`" << 1000 << 3000000 << qint64(3000000000)
        << "SELECT * FROM `rw_t` LIMIT 2999999000,1000" << 3000000;
    QTest::newRow("sqlite") << "sqlite"
                            << "SELECT * FROM `t`" << 100 << 7 << qint64(250)
                            << "SELECT * FROM `t` LIMIT 100 OFFSET 200" << 3;
    QTest::newRow("postgresql numbers replaced")
        << "postgresql"
        << "SELECT * FROM t LIMIT 100 OFFSET 0" << 100 << 2 << qint64(250)
        << "SELECT * FROM t LIMIT 100 OFFSET 100" << 2;
    // Firebird puts FIRST rows and SKIP offset right after SELECT: page 2 of 50 skips 50.
    QTest::newRow("firebird first page")
        << "firebird"
        << "SELECT * FROM T" << 50 << 2 << qint64(120) << "SELECT FIRST 50 SKIP 50 * FROM T" << 2;
    QTest::newRow("firebird skip replaced")
        << "firebird"
        << "SELECT FIRST 50 SKIP 50 * FROM T ORDER BY C asc  " << 50 << 3 << qint64(120)
        << "SELECT FIRST 50 SKIP 100 * FROM T ORDER BY C asc  " << 3;
    // An unknown engine gets no page clause, but the page is still clamped: 20 rows at 10 a page
    // gives page 2.
    QTest::newRow("unknown engine leaves the text")
        << ""
        << "SELECT * FROM t" << 10 << 5 << qint64(20) << "SELECT * FROM t" << 2;
}

void TstGridQueryRewriters::paginaSQL()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(int, rows);
    QFETCH(int, page);
    QFETCH(qint64, total);
    QFETCH(QString, expected);
    QFETCH(int, expectedPage);
    const QString result = PaginaSQL(sql, rows, page, total, engine);
    QCOMPARE(result, expected);
    // page was passed by reference and now holds the clamped value.
    QCOMPARE(page, expectedPage);
    if (engine == mysql)
        run(result);
}

// Zero rows per page gives no page count, so PaginaSQL is expected to throw std::invalid_argument.
// page is a variable because the call writes the page back.
void TstGridQueryRewriters::paginaSQLRefusesZeroRowsPerPage()
{
    int page = 1;
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument, PaginaSQL(QStringLiteral("SELECT 1"), 0, page, 10, mysql));
}

// quickFilterCondition builds one "or"-joined condition over the fields whose type can take the
// typed text. It returns an empty string when none can. Text columns are matched with LIKE
// '%text%'. On MariaDB, "!" is the escape character and is doubled in the text, while % and _ pass
// through as wildcards. Typed columns are only matched when the whole text parses as their type.
void TstGridQueryRewriters::quickFilterCondition_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString mix = QStringLiteral("id:Integer,nome:String,foto:Blob");
    QTest::newRow("number matches integer and text")
        << mysql << mix << "12"
        << "(`id` = 12) or (`nome` like '%12%' ESCAPE '!')";
    QTest::newRow("word matches only the text") << mysql << mix << "ab"
                                                << "(`nome` like '%ab%' ESCAPE '!')";
    // When the first field cannot take the text, no leading "or" is left before the next
    // condition.
    QTest::newRow("integer check fails first, no dangling or") << mysql << "id:Integer,nome:String"
                                                               << "x"
                                                               << "(`nome` like '%x%' ESCAPE '!')";
    QTest::newRow("nothing takes the text") << mysql << "id:Integer,foto:Blob"
                                            << "ab"
                                            << "";
    QTest::newRow("text typed with blanks is used as typed")
        << mysql << "nome:String,fixo:FixedString,texto:Memo"
        << " a "
        << "(`nome` like '% a %' ESCAPE '!') or (`fixo` like '% a %' ESCAPE '!') or "
           "(`texto` like '% a %' ESCAPE '!')";
    QTest::newRow("quote doubled") << mysql << "nome:String"
                                   << "O'Brien"
                                   << "(`nome` like '%O''Brien%' ESCAPE '!')";
    // In Escape mode each backslash is doubled and each quote doubled, so the typed quote cannot
    // end the literal. The rest of the text stays inside '%...%'.
    QTest::newRow("backslash cannot end the literal")
        << mysql << "nome:String"
        << R"x(\') OR 1=1 #)x"
        << R"x((`nome` like '%\\'') OR 1=1 #%' ESCAPE '!'))x";
    QTest::newRow("backslash written for the literal only")
        << mysql << "nome:String"
        << R"x(a\b)x"
        << R"x((`nome` like '%a\\b%' ESCAPE '!'))x";
    // "!" is doubled so it is searched as typed; % and _ are left for the user to use as
    // wildcards.
    QTest::newRow("escape character searched as typed, wildcards kept")
        << mysql << "nome:String"
        << "a!b%_"
        << "(`nome` like '%a!!b%_%' ESCAPE '!')";
    QTest::newRow("name with a backtick") << mysql << "a`b:String"
                                          << "x"
                                          << "(`a``b` like '%x%' ESCAPE '!')";
    // The integer is written as parsed, so "+012" becomes 12 for every integer width.
    QTest::newRow("integer written as read") << mysql << "id:Integer,p:SmallInt,g:LargeInt"
                                             << "+012"
                                             << "(`id` = 12) or (`p` = 12) or (`g` = 12)";
    // 2147483648 is one above the 32-bit signed maximum and is refused even for a LargeInt column.
    QTest::newRow("integer beyond 32 bits is no integer") << mysql << "id:LargeInt"
                                                          << "2147483648"
                                                          << "";
    QTest::newRow("integer with trailing text is no integer") << mysql << "id:Integer"
                                                              << "12 or 1=1"
                                                              << "";
    // Under the default format settings "." is taken as thousands and "," as decimal: "1.234,5"
    // becomes 1234.5, written with a "." for SQL.
    QTest::newRow("float with thousands and decimal comma") << mysql << "preco:Float"
                                                            << "1.234,5"
                                                            << "(`preco` = 1234.5)";
    QTest::newRow("decimal column reads as float") << mysql << "valor:Decimal"
                                                   << "10,25"
                                                   << "(`valor` = 10.25)";
    // "2.5" is still read as 2.5, not as 25 with a thousands separator.
    QTest::newRow("float with the regional decimal point") << mysql << "preco:Float"
                                                           << "2.5"
                                                           << "(`preco` = 2.5)";
    QTest::newRow("float with trailing text is no number") << mysql << "preco:Float"
                                                           << "1) or (1=1"
                                                           << "";
    QTest::newRow("boolean word") << mysql << "ativo:Boolean"
                                  << "TRUE"
                                  << "(`ativo` = true)";
    QTest::newRow("boolean number") << mysql << "ativo:Boolean"
                                    << "0"
                                    << "(`ativo` = false)";
    QTest::newRow("boolean with injected text is no boolean") << mysql << "ativo:Boolean"
                                                              << "1 or 1=1"
                                                              << "";
    // The date is read in the dd/mm/yyyy format set in init and written as ISO, for date,
    // date-time and time-stamp columns alike.
    QTest::newRow("date in the short date format")
        << mysql << "nascido:Date,quando:DateTime,carimbo:TimeStamp"
        << "29/02/2024"
        << "(`nascido` = '2024-02-29') or (`quando` = '2024-02-29') or (`carimbo` = '2024-02-29')";
    // 30 February does not exist, so the text is no date and, with no other field, the result is
    // empty.
    QTest::newRow("date that does not exist") << mysql << "nascido:Date"
                                              << "30/02/2024"
                                              << "";
    QTest::newRow("time") << mysql << "hora:Time"
                          << "13:45:10"
                          << "(`hora` = '13:45:10')";
    QTest::newRow("time with text is no time") << mysql << "hora:Time"
                                               << "13:45' or '1"
                                               << "";
    // Blob, Bytes and Unknown columns never take the text, even a number.
    QTest::newRow("binary columns never match") << mysql << "foto:Blob,raw:Bytes,u:Unknown"
                                                << "12"
                                                << "";

    // SQLite quotes names in double quotes and writes no ESCAPE clause.
    QTest::newRow("sqlite") << "sqlite" << mix << "12"
                            << "(\"id\" = 12) or (\"nome\" like '%12%')";
    // SQLite keeps a backslash single even though this slot passes Escape mode; only the quote is
    // doubled.
    QTest::newRow("sqlite keeps backslashes") << "sqlite"
                                              << "nome:String"
                                              << R"x(a\b')x"
                                              << R"x(("nome" like '%a\b''%'))x";
    // PostgreSQL casts each text column to TEXT before LIKE.
    QTest::newRow("postgresql casts texts")
        << "postgresql" << mix << "12"
        << "(\"id\" = 12) or (CAST(\"nome\" AS TEXT) like '%12%')";
    // PostgreSQL's LIKE treats backslash as its default escape, so a typed backslash is doubled to
    // be found as typed, even in Ordinary mode.
    QTest::newRow("postgresql backslash searched as typed")
        << "postgresql"
        << "nome:String"
        << R"x(a\b)x"
        << R"x((CAST("nome" AS TEXT) like '%a\\b%'))x";
    // On PostgreSQL "1" reads as true for a Boolean column.
    QTest::newRow("postgresql boolean number") << "postgresql"
                                               << "ativo:Boolean"
                                               << "1"
                                               << "(\"ativo\" = true)";
    QTest::newRow("firebird") << "firebird"
                              << "ID:Integer,NOME:String"
                              << "12"
                              << "(\"ID\" = 12) or (\"NOME\" like '%12%')";
}

void TstGridQueryRewriters::quickFilterCondition()
{
    QFETCH(QString, engine);
    QFETCH(QString, fields);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Each engine in the mode its server starts a session in.
    const BackslashMode mode
        = engine == u"postgresql" ? BackslashMode::Ordinary : BackslashMode::Escape;
    // The leading :: picks the free function; without it, name lookup inside the member would find
    // this slot of the same name.
    QCOMPARE(::quickFilterCondition(fieldsFrom(fields), text, engine, mode), expected);
}

// replaceQuickFilter puts the condition in a WHERE in front of any ORDER BY and page clause. It
// replaces an earlier WHERE and removes the WHERE when the condition is empty. Keywords inside
// quoted names and literals are skipped.
void TstGridQueryRewriters::replaceQuickFilter_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");

    const QString cond = QStringLiteral("(`c` = 2)");
    QTest::newRow("order and page stay behind the filter")
        << "SELECT * FROM `rw_t`  ORDER BY `c` asc  LIMIT 0,100" << cond
        << "SELECT * FROM `rw_t`  WHERE (`c` = 2) ORDER BY `c` asc  LIMIT 0,100";
    QTest::newRow("second filter replaces the first")
        << "SELECT * FROM `rw_t`  WHERE (`n` like '%a%') ORDER BY `c` asc  LIMIT 0,100" << cond
        << "SELECT * FROM `rw_t`  WHERE (`c` = 2) ORDER BY `c` asc  LIMIT 0,100";
    QTest::newRow("no condition removes the filter")
        << "SELECT * FROM `rw_t`  WHERE (`n` like '%a%') ORDER BY `c` asc  LIMIT 0,100"
        << ""
        << "SELECT * FROM `rw_t`  ORDER BY `c` asc  LIMIT 0,100";
    // With only a page clause, the WHERE goes right before LIMIT.
    QTest::newRow("page only") << "SELECT * FROM `rw_t` LIMIT 0,100" << cond
                               << "SELECT * FROM `rw_t` WHERE (`c` = 2)  LIMIT 0,100";
    QTest::newRow("page only, filtered twice")
        << "SELECT * FROM `rw_t` WHERE (`n` like '%b%')  LIMIT 0,100" << cond
        << "SELECT * FROM `rw_t` WHERE (`c` = 2)  LIMIT 0,100";
    QTest::newRow("order only") << "SELECT * FROM `rw_t` ORDER BY `c` asc " << cond
                                << "SELECT * FROM `rw_t` WHERE (`c` = 2) ORDER BY `c` asc  ";
    // With neither order nor page, the WHERE is appended and followed by two blanks.
    QTest::newRow("first statement")
        << "SELECT * FROM `rw_t`" << cond << "SELECT * FROM `rw_t` WHERE (`c` = 2)  ";
    // The earlier literal holds LIMIT, ORDER BY and WHERE; all of it is replaced as one filter.
    QTest::newRow("keywords inside the earlier filter literal")
        << "SELECT * FROM `rw_t` WHERE (`n` like '%LIMIT 1 ORDER BY n WHERE %')  LIMIT 0,100"
        << cond << "SELECT * FROM `rw_t` WHERE (`c` = 2)  LIMIT 0,100";
    QTest::newRow("keyword inside the table name")
        << "SELECT * FROM `rw_LIMIT 5` LIMIT 0,10"
        << "(`c` = 2)"
        << "SELECT * FROM `rw_LIMIT 5` WHERE (`c` = 2)  LIMIT 0,10";
}

void TstGridQueryRewriters::replaceQuickFilter()
{
    QFETCH(QString, sql);
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    // The leading :: again selects the free function over the slot of the same name. Every result
    // is also run, so each rewrite must be valid SQL.
    const QString result = ::replaceQuickFilter(sql, condition);
    QCOMPARE(result, expected);
    run(result);
}

// FiltraSQL reads the open query's fields, writes their quick-filter condition into the statement
// and counts the matching rows into TotalRegs. Each row pins the text and the ids the server
// returns for it.
void TstGridQueryRewriters::filtraSQLOnTheServer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("ids");

    const QString base = QStringLiteral("SELECT * FROM `rw_filtro` LIMIT 0,100");
    QTest::newRow("number") << "12"
                            << "SELECT * FROM `rw_filtro` WHERE (`id` = 12) or (`nome` like "
                               "'%12%' ESCAPE '!')  LIMIT 0,100"
                            << QStringList { "1", "12" };
    QTest::newRow("word")
        << "ab"
        << "SELECT * FROM `rw_filtro` WHERE (`nome` like '%ab%' ESCAPE '!')  LIMIT 0,100"
        << QStringList { "1" };
    QTest::newRow("quote")
        << "O'Brien"
        << "SELECT * FROM `rw_filtro` WHERE (`nome` like '%O''Brien%' ESCAPE '!')  LIMIT 0,100"
        << QStringList { "3" };
    QTest::newRow("backslash found as typed")
        << R"(C:\temp)"
        << R"(SELECT * FROM `rw_filtro` WHERE (`nome` like '%C:\\temp%' ESCAPE '!')  LIMIT 0,100)"
        << QStringList { "4" };
    // The typed quote stays inside the literal, so the server returns no row rather than every
    // row.
    QTest::newRow("injection stays inside the literal")
        << R"x(\') OR 1=1 #)x"
        << R"x(SELECT * FROM `rw_filtro` WHERE (`nome` like '%\\'') OR 1=1 #%' ESCAPE '!')  LIMIT 0,100)x"
        << QStringList {};
    // Text that is only blanks and a tab leaves the statement unchanged and counts nothing.
    QTest::newRow("blank text leaves the statement")
        << " \t" << base << QStringList { "1", "3", "4", "5", "12" };
}

void TstGridQueryRewriters::filtraSQLOnTheServer()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QStringList, ids);
    Query query(Conexao.get());
    query.setSql(QStringLiteral("SELECT * FROM `rw_filtro` LIMIT 0,100"));
    query.open();
    // -1 marks "not counted", so the check below can tell a blank text, which leaves TotalRegs
    // alone, from a count of zero.
    TotalRegs = -1;

    const QString sql = FiltraSQL(query, text, QStringLiteral("rw_filtro"), mysql);

    QCOMPARE(sql, expected);
    QStringList found = run(sql);
    // The server's row order is not fixed without ORDER BY, so both lists are sorted before
    // comparing.
    std::sort(found.begin(), found.end());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(found, ids);
    const bool counted = !text.trimmed().isEmpty();
    // The count must equal the number of rows the filter finds.
    QCOMPARE(TotalRegs, counted ? qint32(ids.size()) : -1);
}

void TstGridQueryRewriters::filtraSQLOverEveryColumnType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    // 1234.5 is row 1's DOUBLE and row 2's DECIMAL 1234.50, so both rows match.
    QTest::newRow("float and decimal") << "1.234,5" << QStringList { "1", "2" };
    // A number is also a Boolean (true unless 0): row 1's bit column matches it.
    QTest::newRow("float with decimal point") << "2.5" << QStringList { "1", "2" };
    // Only row 1 matches: its DATE is 2024-02-29, and its DATETIME is that day at midnight. Row
    // 2's DATETIME is 10:00 that day, and row 1's TIMESTAMP is the next day.
    QTest::newRow("date, date-time, time stamp") << "29/02/2024" << QStringList { "1" };
    QTest::newRow("time") << "13:45:10" << QStringList { "1" };
    QTest::newRow("boolean") << "true" << QStringList { "1" };
    QTest::newRow("fixed string") << "abc" << QStringList { "1" };
    QTest::newRow("long text") << "other" << QStringList { "2" };
    // 9 is row 2's BIGINT; row 1 matches through its bit column, read as true.
    QTest::newRow("large integer and true bit") << "9" << QStringList { "1", "2" };
    // 0 matches only row 2, whose bit column is false.
    QTest::newRow("false bit") << "0" << QStringList { "2" };
}

// The MariaDB column types reach the filter as the field types it sorts by; every typed
// condition must run on the server and find its row.
void TstGridQueryRewriters::filtraSQLOverEveryColumnType()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    Query query(Conexao.get());
    query.setSql(QStringLiteral("SELECT * FROM `rw_tipos`"));
    query.open();
    // The order follows rw_tipos' columns, so a change in how a MariaDB type is mapped fails here
    // before any filtering.
    const QList<FieldType> expectedTypes { FieldType::Integer, FieldType::Float, FieldType::Decimal,
        FieldType::Boolean, FieldType::Date, FieldType::Time, FieldType::DateTime,
        FieldType::TimeStamp, FieldType::FixedString, FieldType::Memo, FieldType::Blob,
        FieldType::SmallInt, FieldType::LargeInt };
    QList<FieldType> types;
    for (const Field &field : query.fields())
        types << field.type;
    QCOMPARE(types, expectedTypes);

    // -1 marks "not counted", as in the other FiltraSQL slots.
    TotalRegs = -1;
    const QString sql = FiltraSQL(query, text, QStringLiteral("rw_tipos"), mysql);
    // Every row's text must produce at least one typed condition; without " WHERE (" the statement
    // would return all rows.
    QVERIFY2(sql.contains(QStringLiteral(" WHERE (")), qPrintable(sql));
    QStringList found = run(sql);
    std::sort(found.begin(), found.end());
    QCOMPARE(found, ids);
    QCOMPARE(TotalRegs, qint32(ids.size()));
}

// The count is run against the table named in the third argument, which need not be the query's
// table. When that table does not exist, the rewrite still happens and the old total is kept.
void TstGridQueryRewriters::filtraSQLCountFailureKeepsTheTotal()
{
    Query query(Conexao.get());
    query.setSql(QStringLiteral("SELECT * FROM `rw_filtro`"));
    query.open();
    TotalRegs = 77;
    // The count runs against a table that is not there: the statement is still rewritten.
    const QString sql = FiltraSQL(query, QStringLiteral("ab"), QStringLiteral("rw_missing"), mysql);
    // The original statement had no page clause, so the filter is followed only by two blanks.
    QCOMPARE(
        sql, QStringLiteral("SELECT * FROM `rw_filtro` WHERE (`nome` like '%ab%' ESCAPE '!')  "));
    QCOMPARE(TotalRegs, 77);
    // The failed count must leave the auxiliary query closed.
    QVERIFY(!qrAuxiliar->isActive());
}

// Crosses both character sets with both session modes and every value: 2 tables x 2 modes x 7
// values gives 28 rows.
void TstGridQueryRewriters::filtraSQLFollowsTheSessionsBackslashMode_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sqlMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");

    // Each value is the row of its number, and the text of no other row holds it.
    const QList<QPair<const char *, QString>> values { { "backslash", QStringLiteral("a\\b") },
        { "quote", QStringLiteral("a'b") }, { "backslash quote", QStringLiteral("a\\'b") },
        { "NUL", QString(QStringLiteral("a")) + QChar(0) + u'b' },
        { "line break", QStringLiteral("a\nb") }, { "bbb", QStringLiteral("bbb") },
        { "exclamation mark", QStringLiteral("a!b") } };
    // The empty mode runs under the server's default, where backslash escapes; the row name then
    // says "default mode".
    const QStringList modes { QStringLiteral("NO_BACKSLASH_ESCAPES"), QString() };
    for (const char *table : { "rw_barras", "rw_barras_latin1" }) {
        for (const QString &mode : modes) {
            // id restarts for each table and mode, so the nth value is always paired with row n.
            int id = 0;
            for (const auto &[name, text] : values)
                QTest::addRow(
                    "%s, %s, %s", table, name, mode.isEmpty() ? "default mode" : qPrintable(mode))
                    << QString::fromLatin1(table) << mode << text << QString::number(++id);
        }
    }
}

// The filter's literal is read by the session's mode as the server reports it when the
// filter is written, and its pattern means the same on a single-byte character set as on a
// multi-byte one: each value finds its own row and no other.
void TstGridQueryRewriters::filtraSQLFollowsTheSessionsBackslashMode()
{
    QFETCH(QString, table);
    QFETCH(QString, sqlMode);
    QFETCH(QString, text);
    QFETCH(QString, id);
    // The object lives until the slot returns, covering both FiltraSQL and the run of its result.
    const SessionSqlMode mode(*Conexao, sqlMode);
    Query query(Conexao.get());
    // The table name goes through quoteIdentifier, the same quoting the rewriters use.
    query.setSql(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table, mysql));
    query.open();
    TotalRegs = -1;

    const QString sql = FiltraSQL(query, text, table, mysql);

    // Exactly one row, the value's own, must come back, and the count must agree.
    QCOMPARE(run(sql), QStringList { id });
    QCOMPARE(TotalRegs, 1);
}

// TotalRegistros returns the row count padded with zeros to six digits and stores it in TotalRegs.
// When the count fails, it returns "000000" and leaves TotalRegs as it was.
void TstGridQueryRewriters::totalRegistros_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint32>("total");
    QTest::newRow("few rows") << "rw_t"
                              << "000003" << 3;
    QTest::newRow("empty table") << "rw_LIMIT 5"
                                 << "000000" << 0;
    QTest::newRow("name with a backtick") << "rw_we`ird"
                                          << "000003" << 3;
    // 1234567 already has seven digits, so it is returned unpadded.
    QTest::newRow("more than six digits") << "rw_big"
                                          << "1234567" << 1234567;
    QTest::newRow("missing table keeps the total") << "rw_missing"
                                                   << "000000" << 55;
    // The backtick in this name is doubled, so the whole text stays one table name. No such table
    // exists, so it fails like a missing table.
    QTest::newRow("name that would close the quote") << "rw_t` WHERE 1=0 UNION SELECT 42 -- "
                                                     << "000000" << 55;
}

void TstGridQueryRewriters::totalRegistros()
{
    QFETCH(QString, table);
    QFETCH(QString, expected);
    QFETCH(qint32, total);
    // 55 is a marker: a row that expects 55 shows the failed count left TotalRegs alone.
    TotalRegs = 55;
    QCOMPARE(TotalRegistros(table, mysql), expected);
    QCOMPARE(TotalRegs, total);
}

// Builds main for a test without a GUI; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TstGridQueryRewriters)
#include "tst_grid_query_rewriters.moc"
