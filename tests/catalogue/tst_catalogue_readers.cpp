/*
 * Exercises the catalogue reader functions against a live test server, checking the datasets,
 * grids and shared name lists they fill. initTestCase creates the fixture databases through a
 * separate admin connection and loads a language text whose titles are the keys in capitals. init
 * then gives each test a fresh global connection that qrMetadados is bound to. runReader picks a
 * reader by name, and the tests inspect the global lists, RegistroBancoAtual, field labels and
 * column widths afterwards. qrMetadados and Traducoes must exist before connectAs runs, because it
 * closes and rebinds that query.
 */
#include "catalogue/uMetadadosMariaDB.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "support/CatalogueFixture.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QHeaderView>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Titles are the key in capitals, so a test sees which key a column took; "lmdb_t8" is
// left out to show that a key without a text gives an empty title.
const QStringList titleKeys = [] {
    // "bancos_de_dados" is the title key of the database list; databaseListMarksTheCurrentDatabase
    // expects it as "BANCOS_DE_DADOS".
    QStringList keys { QStringLiteral("bancos_de_dados") };
    // Appends numbered keys from 1 to count inclusive, e.g. add("t", 3) gives lmdb_t1, lmdb_t2,
    // lmdb_t3.
    const auto add = [&keys](const char *prefix, int count) {
        for (int i = 1; i <= count; ++i)
            keys << QStringLiteral("lmdb_%1%2").arg(QLatin1String(prefix)).arg(i);
    };
    // The counts match the expected titles per reader: 10 for tables, 1 for views, 4 for routines,
    // 5 for triggers, 13 for events and 7 for users.
    add("t", 10);
    add("v", 1);
    add("r", 4);
    add("g", 5);
    add("e", 13);
    add("u", 7);
    return keys;
}();
// This key is kept out of the language text in initTestCase and blanked by title(), so both sides
// agree on its empty title.
const QString missingKey = QStringLiteral("lmdb_t8");

QString title(const QString &key)
{
    // Mirrors how initTestCase built the language text, e.g. "lmdb_t3" gives "LMDB_T3" and
    // "lmdb_t8" gives an empty string.
    return key == missingKey ? QString() : key.toUpper();
}

// Expected titles for numbered keys, e.g. titles("t", 10) holds ten entries with an empty one in
// eighth place.
QStringList titles(const char *prefix, int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result << title(QStringLiteral("lmdb_%1%2").arg(QLatin1String(prefix)).arg(i));
    return result;
}

// Lets a test read and overwrite each global list by name; an unknown name yields a null pointer,
// so callers pass only names from allListNames.
QString *nameList(const QString &name)
{
    static const QHash<QString, QString *> lists {
        { QStringLiteral("ListaTabelas"), &ListaTabelas },
        { QStringLiteral("ListaVisoes"), &ListaVisoes },
        { QStringLiteral("ListaFuncoes"), &ListaFuncoes },
        { QStringLiteral("ListaProcedimentos"), &ListaProcedimentos },
        { QStringLiteral("ListaGatilhos"), &ListaGatilhos },
        { QStringLiteral("ListaEventos"), &ListaEventos },
        { QStringLiteral("ListaColacoes"), &ListaColacoes },
    };
    return lists.value(name);
}

// The same seven names as the hash in nameList, used to prefill and to snapshot every list.
QStringList allListNames()
{
    return { "ListaTabelas", "ListaVisoes", "ListaFuncoes", "ListaProcedimentos", "ListaGatilhos",
        "ListaEventos", "ListaColacoes" };
}

QStringList fieldNamesOf(const Dataset &dataset)
{
    return dataset.fieldNames();
}

// The visible fields in field order: the grid's columns.
QList<int> visibleFields(const Dataset &dataset)
{
    // The indexes returned are field indexes, which the tests also use as grid column indexes.
    QList<int> fields;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        if (dataset.field(i).visible)
            fields << i;
    }
    return fields;
}

// Each row's value in one column, as text and in row order; an empty dataset gives an empty list.
QStringList columnValues(const Dataset &dataset, int column)
{
    QStringList values;
    for (int row = 0; row < dataset.recordCount(); ++row)
        values << valueText(dataset.valueAt(row, column));
    return values;
}

} // namespace

class TestCatalogueReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void readersBuildFieldsAndTitles_data();
    void readersBuildFieldsAndTitles();
    void nameListsFollowTheRows_data();
    void nameListsFollowTheRows();
    void tableRowsCarryTheCatalogueValues();
    void usersHideAndRelabelAccountColumns();
    void databaseListMarksTheCurrentDatabase_data();
    void databaseListMarksTheCurrentDatabase();
    void collationListHoldsEveryCollation();
    void gridsAreFittedToTheirContents_data();
    void gridsAreFittedToTheirContents();
    void failingReadKeepsListsAndRows_data();
    void failingReadKeepsListsAndRows();

private:
    void connectAs(const QString &database, const QString &user = {}, const QString &password = {});
    void runReader(const QString &reader, DataGrid *grid, MemDataset &dataset);

    // Separate from the global Conexao, so it survives the reconnects in connectAs and can kill
    // the tested session or query the server directly.
    std::unique_ptr<Connection> m_admin;
};

void TestCatalogueReaders::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    // The fixture databases must exist before init connects to one of them.
    CatalogueFixture::create(*m_admin);

    // Builds one "key=VALUE" line per key, e.g. "lmdb_t1=LMDB_T1\n", leaving missingKey without a
    // text.
    QString language;
    for (const QString &key : titleKeys) {
        if (key != missingKey)
            language += key + u'=' + key.toUpper() + u'\n';
    }
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(language);
    // Created once; connectAs rebinds it to every new connection.
    qrMetadados = std::make_unique<Query>();
}

void TestCatalogueReaders::cleanupTestCase()
{
    // The query goes before the connection it points to.
    qrMetadados.reset();
    Conexao.reset();
    Traducoes.reset();
    // m_admin is null if initTestCase stopped before connecting, and then there is nothing to
    // drop.
    if (m_admin)
        CatalogueFixture::drop(*m_admin);
}

void TestCatalogueReaders::init()
{
    // A fresh connection per test means a killed session or a switched user in one test does not
    // reach the next.
    connectAs(CatalogueFixture::database());
}

void TestCatalogueReaders::connectAs(
    const QString &database, const QString &user, const QString &password)
{
    // Closed first, because the query still points at the old connection, which is destroyed when
    // Conexao is reassigned below.
    qrMetadados->close();
    auto connection = std::make_unique<Connection>();
    TestServer::configure(*connection, database);
    // An empty user keeps the account that TestServer::configure set.
    if (!user.isEmpty()) {
        connection->setUser(user);
        connection->setPassword(password);
    }
    // The new connection is opened before it replaces Conexao, so the old one stays in place until
    // the move.
    heldSession(*connection).connect();
    Conexao = std::move(connection);
    qrMetadados->setConnection(Conexao.get());
}

void TestCatalogueReaders::runReader(const QString &reader, DataGrid *grid, MemDataset &dataset)
{
    // The readers take the database from the connection; a different name here shows that.
    const QString ignored = QStringLiteral("not_read");
    // Users and databases take no database name, databases gets the connection's database as the
    // current one, and collations fill only ListaColacoes, leaving the dataset untouched.
    if (reader == u"tables")
        CarregaTabelas(ignored, grid, &dataset);
    else if (reader == u"views")
        CarregaVisoes(ignored, grid, &dataset);
    else if (reader == u"routines")
        CarregaRotinas(ignored, grid, &dataset);
    else if (reader == u"triggers")
        CarregaGatilhos(ignored, grid, &dataset);
    else if (reader == u"events")
        CarregaEventos(ignored, grid, &dataset);
    else if (reader == u"users")
        CarregaUsuarios(grid, &dataset);
    else if (reader == u"databases")
        CarregaBancos(grid, &dataset, Conexao->database());
    else if (reader == u"collations")
        CarregaCollations();
    else
        QFAIL(qPrintable("unknown reader " + reader));
}

// Per reader: all field names in order, the titles of the visible columns, the hidden fields and
// the right-aligned fields.
void TestCatalogueReaders::readersBuildFieldsAndTitles_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("columnTitles");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("rightAligned");

    // Twelve fields with two hidden leave ten visible titles, matching titles("t", 10).
    QTest::newRow("tables") << "tables"
                            << QStringList { "nome_tabela", "engine", "numero_linhas", "tamanho",
                                   "auto_increment", "create_time", "update_time", "check_time",
                                   "table_collation", "table_comment", "create_options",
                                   "checksum" }
                            << titles("t", 10) << QStringList { "create_options", "checksum" }
                            << QStringList { "tamanho" };
    QTest::newRow("views") << "views" << QStringList { "nome_tabela" } << titles("v", 1)
                           << QStringList {} << QStringList {};
    QTest::newRow("routines") << "routines"
                              << QStringList { "nome", "tipo", "tipo_retorno", "comentario" }
                              << titles("r", 4) << QStringList {} << QStringList {};
    QTest::newRow("triggers") << "triggers"
                              << QStringList { "nome", "action_timing", "event_manipulation",
                                     "event_object_table", "action_order" }
                              << titles("g", 5) << QStringList {} << QStringList {};
    QTest::newRow("events") << "events"
                            << QStringList { "nome", "event_type", "execute_at", "interval_value",
                                   "interval_field", "starts", "ends", "status", "on_completion",
                                   "created", "last_altered", "last_executed", "comentario" }
                            << titles("e", 13) << QStringList {} << QStringList {};
}

void TestCatalogueReaders::readersBuildFieldsAndTitles()
{
    QFETCH(QString, reader);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, columnTitles);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, rightAligned);

    MemDataset dataset;
    // A null grid: the readers must fill the dataset without one.
    runReader(reader, nullptr, dataset);

    QVERIFY(dataset.isActive());
    // The reader leaves the cursor on the first record and closes qrMetadados, so the rows live
    // only in the dataset.
    QCOMPARE(dataset.recNo(), 0);
    QVERIFY(!qrMetadados->isActive());
    QCOMPARE(fieldNamesOf(dataset), fields);
    QStringList shownTitles;
    // Only visible fields give titles, so the hidden create_options and checksum add none.
    for (const int field : visibleFields(dataset))
        shownTitles << dataset.field(field).displayLabel;
    QCOMPARE(shownTitles, columnTitles);
    for (const Field &field : dataset.fields()) {
        // Each field is visible exactly when it is not listed as hidden.
        QCOMPARE(field.visible, !hidden.contains(field.name));
        if (rightAligned.contains(field.name))
            QVERIFY(field.alignment & Qt::AlignRight);
    }
}

// Each row names the database, the reader, the list it fills and the names that list must hold.
void TestCatalogueReaders::nameListsFollowTheRows_data()
{
    using namespace CatalogueFixture;
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("names");
    // The whole list where the server's row order cannot change it (at most one name).
    QTest::addColumn<QString>("exactText");

    // This sentinel, checked again in the test, skips the exact comparison where several names
    // could come in any order.
    const QString none = QStringLiteral("<order from the rows>");
    // The expected list is built with each double quote in a name doubled, so a name holding one
    // tests that quoting.
    QTest::newRow("tables, a name with a double quote doubled")
        << database() << "tables"
        << "ListaTabelas" << tables() << none;
    QTest::newRow("one view") << database() << "views"
                              << "ListaVisoes" << QStringList { view() } << "\"v_innodb\"";
    QTest::newRow("functions apart from procedures")
        << database() << "routines"
        << "ListaFuncoes" << QStringList { function() } << "\"f_double\"";
    QTest::newRow("procedures apart from functions")
        << database() << "routines"
        << "ListaProcedimentos" << QStringList { procedure() } << "\"p_touch\"";
    QTest::newRow("two triggers") << database() << "triggers"
                                  << "ListaGatilhos" << triggers() << none;
    QTest::newRow("one event") << database() << "events"
                               << "ListaEventos" << QStringList { CatalogueFixture::event() }
                               << "\"ev_cleanup\"";
    // The database name itself holds a quote, a backtick and a semicolon; the readers must still
    // list its single table.
    QTest::newRow("tables of a name with quote, backtick and semicolon")
        << oddDatabase() << "tables"
        << "ListaTabelas" << QStringList { oddTable() } << "\"only_table\"";
    QTest::newRow("views of that name") << oddDatabase() << "views"
                                        << "ListaVisoes" << QStringList {} << "";
    // One row per list for the empty database, each expecting an empty list; routines appears
    // twice because one reader fills both the function and procedure lists.
    for (const auto &[reader, list] :
        { std::pair { "tables", "ListaTabelas" }, { "views", "ListaVisoes" },
            { "routines", "ListaFuncoes" }, { "routines", "ListaProcedimentos" },
            { "triggers", "ListaGatilhos" }, { "events", "ListaEventos" } }) {
        QTest::addRow("empty database, %s", list)
            << emptyDatabase() << reader << list << QStringList {} << "";
    }
}

void TestCatalogueReaders::nameListsFollowTheRows()
{
    QFETCH(QString, database);
    QFETCH(QString, reader);
    QFETCH(QString, list);
    QFETCH(QStringList, names);
    QFETCH(QString, exactText);

    // Readers take the database from the connection, so the row's database is selected by
    // reconnecting.
    connectAs(database);
    // Every list is prefilled with a marker, so a reader that leaves its list untouched fails, and
    // for the empty database the list must be cleared to "".
    for (const QString &name : allListNames())
        *nameList(name) = QStringLiteral("left from before");
    MemDataset dataset;
    runReader(reader, nullptr, dataset);

    // The list holds the names in the order of the rows the grid shows.
    QStringList quoted;
    int found = 0;
    // The expected text keeps only the wanted names, which separates functions from procedures in
    // the routines rows, e.g. a"b becomes "a""b"; the names are joined by commas with no trailing
    // one.
    for (const QString &name : columnValues(dataset, 0)) {
        if (names.contains(name)) {
            quoted << u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
            ++found;
        }
    }
    // Every expected name must have appeared among the rows.
    QCOMPARE(found, names.size());
    QCOMPARE(*nameList(list), quoted.join(u','));
    if (exactText != u"<order from the rows>")
        QCOMPARE(*nameList(list), exactText);
    // The routines dataset holds functions and procedures together, so its row count can exceed
    // one list's size.
    if (reader != u"routines")
        QCOMPARE(dataset.recordCount(), names.size());
    QVERIFY(dataset.isActive());
    // Even with no rows the dataset stays active with its fields.
    QVERIFY(dataset.fieldCount() > 0);
}

void TestCatalogueReaders::tableRowsCarryTheCatalogueValues()
{
    MemDataset dataset;
    // Columns 1 and 9 read below are engine and table_comment in the field order checked by
    // readersBuildFieldsAndTitles.
    CarregaTabelas(QString(), nullptr, &dataset);

    QHash<QString, QString> engines;
    QHash<QString, QString> comments;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        const QString name = valueText(dataset.valueAt(row, 0));
        engines.insert(name, valueText(dataset.valueAt(row, 1)));
        comments.insert(name, valueText(dataset.valueAt(row, 9)));
    }
    QCOMPARE(engines.value("t_innodb"), "InnoDB");
    QCOMPARE(engines.value("t_myisam"), "MyISAM");
    QCOMPARE(engines.value("t_aria"), "Aria");
    QCOMPARE(comments.value("t_innodb"), "customers");
    QCOMPARE(comments.value("t_aria"), CatalogueFixture::longComment());

    QVERIFY(dataset.locate(u"nome_tabela", QStringLiteral("t_innodb")));
    // The size is shown as whole digits followed by " KB".
    QVERIFY(QRegularExpression("^\\d+ KB$").match(dataset.asString(u"tamanho")).hasMatch());
    QCOMPARE(dataset.asInteger(u"auto_increment"), 4);
    QVERIFY(!dataset.asString(u"create_time").isEmpty());
}

void TestCatalogueReaders::usersHideAndRelabelAccountColumns()
{
    MemDataset dataset;
    DataGrid grid;
    CarregaUsuarios(&grid, &dataset);

    QVERIFY(!qrMetadados->isActive());
    QCOMPARE(dataset.recNo(), 0);
    // The first two fields are named by the reader; the server's columns start at index 2, in
    // whatever case the server gives, hence toLower.
    QCOMPARE(dataset.field(0).name, "nome");
    QCOMPARE(dataset.field(1).name, "senha");
    QCOMPARE(dataset.field(2).name.toLower(), "host");
    QCOMPARE(dataset.field(3).name.toLower(), "user");
    QCOMPARE(dataset.field(4).name.toLower(), "password");
    // These take lmdb_u5 to lmdb_u7; lmdb_u1 to lmdb_u4 go to the four max_* columns checked
    // below.
    QCOMPARE(dataset.field(0).displayLabel, "LMDB_U5");
    QCOMPARE(dataset.field(1).displayLabel, "LMDB_U6");
    QCOMPARE(dataset.field(2).displayLabel, "LMDB_U7");
    // The user and password columns at 3 and 4 are hidden in the grid; from column 5 on, hiding
    // depends on the column name.
    QVERIFY(grid.isColumnHidden(3));
    QVERIFY(grid.isColumnHidden(4));
    QVERIFY(!grid.isColumnHidden(5));

    const QHash<QString, QString> relabelled { { "max_questions", "LMDB_U1" },
        { "max_updates", "LMDB_U2" }, { "max_connections", "LMDB_U3" },
        { "max_user_connections", "LMDB_U4" } };
    const QStringList hiddenByName { "plugin", "authentication_string", "password_expired",
        "ssl_type", "ssl_cipher", "x509_issuer", "x509_subject" };
    int relabelledSeen = 0;
    // From index 5 on, listed names are hidden, the four max_* columns get titles and all others
    // keep the server's name as label.
    for (int i = 5; i < dataset.fieldCount(); ++i) {
        const Field &field = dataset.field(i);
        const QString name = field.name.toLower();
        QCOMPARE(field.visible, !hiddenByName.contains(name));
        QCOMPARE(grid.isColumnHidden(i), hiddenByName.contains(name));
        if (relabelled.contains(name)) {
            QCOMPARE(field.displayLabel, relabelled.value(name));
            ++relabelledSeen;
        } else {
            QCOMPARE(field.displayLabel, field.name); // the server's own column name
        }
    }
    QCOMPARE(relabelledSeen, 4);

    // The viewer account exists once per host, and each host is collected in row order.
    QStringList viewerHosts;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        if (valueText(dataset.valueAt(row, 0)) == CatalogueFixture::viewerUser())
            viewerHosts << valueText(dataset.valueAt(row, 2));
    }
    QCOMPARE(viewerHosts, (QStringList { "127.0.0.1", "localhost" }));
}

// The last three rows have no exact, case-sensitive match, so the reader must fall back to the
// first row.
void TestCatalogueReaders::databaseListMarksTheCurrentDatabase_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("firstRowExpected");

    QTest::newRow("the fixture database") << CatalogueFixture::database() << false;
    QTest::newRow("a name with quote, backtick and semicolon")
        << CatalogueFixture::oddDatabase() << false;
    QTest::newRow("no current database") << QString() << true;
    QTest::newRow("a database that does not exist") << QStringLiteral("vexa_no_such_db") << true;
    QTest::newRow("differs only in letter case") << CatalogueFixture::database().toUpper() << true;
}

void TestCatalogueReaders::databaseListMarksTheCurrentDatabase()
{
    QFETCH(QString, current);
    QFETCH(bool, firstRowExpected);

    MemDataset dataset;
    DataGrid grid;
    grid.setDataset(&dataset);
    // Hidden here so the test can see that the reader shows the header again.
    grid.horizontalHeader()->hide();
    // A value no reader would leave, so the test sees it overwritten.
    RegistroBancoAtual = -7;
    CarregaBancos(&grid, &dataset, current);

    QCOMPARE(dataset.fieldNames(), (QStringList { "SCHEMA_NAME", "MARCADO" }));
    QCOMPARE(dataset.field(0).displayLabel, "BANCOS_DE_DADOS");
    QVERIFY(!dataset.field(1).visible);
    QVERIFY(grid.isColumnHidden(1));
    QVERIFY(!grid.horizontalHeader()->isHidden());
    QCOMPARE(grid.columnWidth(0), 3000);
    QVERIFY(!qrMetadados->isActive());

    const QStringList names = columnValues(dataset, 0);
    QVERIFY(names.contains(CatalogueFixture::database()));
    QVERIFY(names.contains(CatalogueFixture::oddDatabase()));
    // RegistroBancoAtual counts from 1: a match at row index 4 gives 5, and the fallback row 0
    // gives 1.
    const int expectedRow = firstRowExpected ? 0 : int(names.indexOf(current));
    QCOMPARE(RegistroBancoAtual, expectedRow + 1);
    QCOMPARE(dataset.recNo(), expectedRow);
    // Browse state means the edits to the second column were posted.
    QCOMPARE(dataset.state(), Dataset::State::Browse);
    for (int row = 0; row < dataset.recordCount(); ++row)
        QCOMPARE(dataset.valueAt(row, 1).toInt(), row == expectedRow ? 1 : 0);
}

void TestCatalogueReaders::collationListHoldsEveryCollation()
{
    // Marker so an untouched list fails the checks below.
    ListaColacoes = QStringLiteral("left from before");
    CarregaCollations();

    QVERIFY(!qrMetadados->isActive());
    // Unlike the other lists, collation names are not quoted.
    QVERIFY(!ListaColacoes.contains(u'"'));
    QVERIFY(!ListaColacoes.endsWith(u','));
    const QStringList listed = ListaColacoes.split(u',');
    QStringList expected;
    // The expected names come from the server through the admin connection, not through the
    // reader.
    for (const Row &row :
        heldSession(*m_admin)
            .query(QStringLiteral("SELECT COLLATION_NAME FROM information_schema.collations"))
            .rows)
        expected << row.at(0).toString();
    QVERIFY(expected.contains(QStringLiteral("utf8mb4_general_ci")));
    // Equal sets plus equal sizes mean no name is missing or repeated.
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
        QSet<QString>(expected.cbegin(), expected.cend()));
    QCOMPARE(listed.size(), expected.size());
}

void TestCatalogueReaders::gridsAreFittedToTheirContents_data()
{
    QTest::addColumn<QString>("reader");
    // Position among the visible columns, not the field index, since the test compares it with the
    // loop counter over visibleFields.
    QTest::addColumn<int>("commentColumn"); // -1: none
    QTest::addColumn<bool>("commentTooWide");

    QTest::newRow("tables, a comment wider than the limit") << "tables" << 9 << true;
    QTest::newRow("routines, a comment wider than the limit") << "routines" << 3 << true;
    QTest::newRow("events, a narrow comment") << "events" << 12 << false;
    QTest::newRow("views") << "views" << -1 << false;
    QTest::newRow("triggers") << "triggers" << -1 << false;
    QTest::newRow("users") << "users" << -1 << false;
}

void TestCatalogueReaders::gridsAreFittedToTheirContents()
{
    QFETCH(QString, reader);
    QFETCH(int, commentColumn);
    QFETCH(bool, commentTooWide);

    MemDataset dataset;
    DataGrid grid;
    // The grid is shown so that font metrics and column widths are real.
    grid.resize(900, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    runReader(reader, &grid, dataset);
    QCOMPARE(grid.dataset(), &dataset);

    const QList<int> columns = visibleFields(dataset);
    QVERIFY(!columns.isEmpty());
    // Widths the reader set, recorded before resizeColumnsToContents replaces them.
    QList<int> fitted;
    for (int column = 0; column < dataset.fieldCount(); ++column) {
        QCOMPARE(grid.isColumnHidden(column), !dataset.field(column).visible);
        fitted << grid.columnWidth(column);
    }
    grid.resizeColumnsToContents();

    for (int i = 0; i < columns.size(); ++i) {
        const int column = columns.at(i);
        const int natural = grid.columnWidth(column);
        // The first visible column gets its natural width plus 24 and is at least as wide as the
        // first row's text.
        if (i == 0) {
            QCOMPARE(fitted.at(column), natural + 24);
            QVERIFY(natural
                >= grid.fontMetrics().horizontalAdvance(valueText(dataset.valueAt(0, column))));
        } else if (i == commentColumn) {
            QCOMPARE(natural > 400, commentTooWide);
            QCOMPARE(fitted.at(column), qMin(natural, 400));
        } else {
            // Every other visible column keeps exactly its natural width.
            QCOMPARE(fitted.at(column), natural);
        }
    }
}

void TestCatalogueReaders::failingReadKeepsListsAndRows_data()
{
    QTest::addColumn<QString>("reader");
    // Two kinds of failure: a killed session, or an account without rights on mysql.user.
    QTest::addColumn<bool>("withoutRights"); // else: the session is killed

    for (const char *reader :
        { "tables", "views", "routines", "triggers", "events", "users", "databases", "collations" })
        QTest::addRow("%s, session killed", reader) << QString::fromLatin1(reader) << false;
    QTest::newRow("users, account without rights on mysql.user") << "users" << true;
}

void TestCatalogueReaders::failingReadKeepsListsAndRows()
{
    QFETCH(QString, reader);
    QFETCH(bool, withoutRights);

    MemDataset dataset;
    // A first successful read gives the lists, rows and mark that the failing read must leave
    // unchanged.
    runReader(reader, nullptr, dataset);
    if (reader == u"collations")
        QVERIFY(!ListaColacoes.isEmpty());
    QHash<QString, QString> listsBefore;
    for (const QString &name : allListNames())
        listsBefore.insert(name, *nameList(name));
    const QStringList fieldsBefore = dataset.fieldNames();
    const QStringList rowsBefore = columnValues(dataset, 0);
    QVERIFY(dataset.recordCount() > 0 || reader == u"collations");
    // Only the databases reader sets RegistroBancoAtual, but it is compared for every reader.
    const qint32 markedBefore = RegistroBancoAtual;

    if (withoutRights) {
        // The viewer account lacks rights on mysql.user, so the users reader must fail for it.
        connectAs(QStringLiteral("information_schema"), CatalogueFixture::viewerUser(),
            CatalogueFixture::viewerPassword());
    } else {
        // Asks the server for this session's id, then kills that session from the admin
        // connection.
        const QString session = heldSession(*Conexao)
                                    .query(QStringLiteral("SELECT CONNECTION_ID()"))
                                    .rows.at(0)
                                    .at(0)
                                    .toString();
        heldSession(*m_admin).executeDirect(QStringLiteral("KILL ") + session);
    }
    // A killed session would be renewed by the read: with the password no longer working,
    // renewing fails too.
    const QString password = Conexao->password();
    if (!withoutRights)
        Conexao->setPassword(QStringLiteral("not the password"));
    // Puts the password back when the test function returns, including returns caused by a failed
    // check.
    const auto restorePassword = qScopeGuard([&] { Conexao->setPassword(password); });
    // The reader must throw SqlError rather than return normally.
    QVERIFY_THROWS_EXCEPTION(SqlError, runReader(reader, nullptr, dataset));

    // Every list, not only the one this reader fills, must match its snapshot.
    for (const QString &name : allListNames())
        QCOMPARE(*nameList(name), listsBefore.value(name));
    // The collations reader has no dataset to compare.
    if (reader != u"collations") {
        QVERIFY(dataset.isActive());
        QCOMPARE(dataset.fieldNames(), fieldsBefore);
        QCOMPARE(columnValues(dataset, 0), rowsBefore);
    }
    QCOMPARE(RegistroBancoAtual, markedBefore);
    // qrMetadados is closed even after a failed read.
    QVERIFY(!qrMetadados->isActive());
}

QTEST_MAIN(TestCatalogueReaders)
#include "tst_catalogue_readers.moc"
