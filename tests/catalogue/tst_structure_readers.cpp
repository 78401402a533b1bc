/*
 * Checks that the structure readers turn a table's definition text into in-memory datasets
 * matching what the server's information_schema reports. initTestCase builds the fixture database
 * over an admin connection and installs a test language that maps each title key to its own
 * upper-case text. It also sets the shared Conexao and qrMetadados globals the readers use, and
 * cleanupTestCase releases them in reverse before dropping the fixture. Each data-driven test gets
 * the definition through ObtemDDLTabela, optionally with CR LF breaks, runs one reader, and checks
 * field names, titles and visibility. It then compares each parsed row with a catalogue query run
 * through a held admin session.
 */
#include "catalogue/uMetadadosMariaDB.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "support/StructureFixture.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

// Every key the structure readers title their columns with; the test language gives each
// its own name in capitals, so a test sees which key a column took.
const QStringList titleKeys = [] {
    // Yields 29 keys in all, each prefix numbered from 1: add("tc", 10) appends lmdb_tc1 through
    // lmdb_tc10.
    QStringList keys;
    const auto add = [&keys](const char *prefix, int count) {
        for (int i = 1; i <= count; ++i)
            keys << QStringLiteral("lmdb_%1%2").arg(QLatin1String(prefix)).arg(i);
    };
    add("tc", 10);
    add("vc", 9);
    add("ch", 4);
    add("che", 6);
    return keys;
}();

// Builds the labels a reader must give once the test language is loaded: titles("ch", 4) gives
// LMDB_CH1 to LMDB_CH4, the upper-case text initTestCase maps each lmdb_ch key to.
QStringList titles(const char *prefix, int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result
            << QStringLiteral("LMDB_%1%2").arg(QLatin1String(prefix).toString().toUpper()).arg(i);
    return result;
}

// Takes labels in field order, hidden fields included, which is why callers compare only a leading
// slice.
QStringList labels(const Dataset &dataset)
{
    QStringList result;
    for (const Field &field : dataset.fields())
        result << field.displayLabel;
    return result;
}

QStringList visibleNames(const Dataset &dataset)
{
    QStringList result;
    for (const Field &field : dataset.fields()) {
        if (field.visible)
            result << field.name;
    }
    return result;
}

// The text of a value as a test compares it: NULL apart from every text.
QString shown(const QVariant &value)
{
    // A NULL value becomes "<null>", so an empty text and a missing value never compare equal.
    return value.isNull() ? QStringLiteral("<null>") : valueText(value);
}

QString literal(const QString &text)
{
    return quoteLiteral(text);
}

// What the catalogue's column_type says the atributos column must hold.
QString attributesOf(const QString &columnType)
{
    // Order matters: "unsigned zerofill" is tested before "unsigned" because the second is a
    // substring of the first. For set and enum the prefix and the closing parenthesis are cut:
    // "enum('a','b')" has 13 characters, so mid(5, 7) gives 'a','b'.
    if (columnType.contains(u"unsigned zerofill"))
        return QStringLiteral("unsigned zerofill");
    if (columnType.contains(u"unsigned"))
        return QStringLiteral("unsigned");
    if (columnType.contains(u"binary"))
        return QStringLiteral("binary");
    if (columnType.startsWith(u"set("))
        return columnType.mid(4, columnType.size() - 5);
    if (columnType.startsWith(u"enum("))
        return columnType.mid(5, columnType.size() - 6);
    // Any other type yields an empty text, so the reader must store an empty, non-NULL value
    // there; shown() would turn a NULL into "<null>".
    return {};
}

} // namespace

class TestStructureReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void columnsMatchTheCatalogue_data();
    void columnsMatchTheCatalogue();
    void keysMatchTheStatistics_data();
    void keysMatchTheStatistics();
    void foreignKeysMatchTheCatalogue_data();
    void foreignKeysMatchTheCatalogue();
    void blankNamesAndEmptyTextsGiveEmptyLists();
    void viewColumnsShowNullabilityAsCheckBoxes();

private:
    QString definitionOf(const QString &table, const QString &lineBreak) const;

    // Admin connection that creates and drops the fixture and queries information_schema, kept
    // apart from Conexao, which the readers use.
    std::unique_ptr<Connection> m_admin;
};

void TestStructureReaders::initTestCase()
{
    REQUIRE_TEST_SERVER();
    m_admin = TestServer::connect();
    StructureFixture::create(*m_admin);

    // One "key=KEY" line per key, e.g. lmdb_tc1=LMDB_TC1, so every title shows exactly which key
    // produced it.
    QString language;
    for (const QString &key : titleKeys)
        language += key + u'=' + key.toUpper() + u'\n';
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(language);

    // The query is built on the connection's raw pointer, so the connection must exist first and
    // must outlive it.
    Conexao = TestServer::connect(StructureFixture::database());
    qrMetadados = std::make_unique<Query>(Conexao.get());
}

void TestStructureReaders::cleanupTestCase()
{
    // The query goes before the connection it points into.
    qrMetadados.reset();
    Conexao.reset();
    Traducoes.reset();
    // m_admin stays empty when initTestCase returned before connecting, so there is then no
    // fixture to drop.
    if (m_admin)
        StructureFixture::drop(*m_admin);
}

QString TestStructureReaders::definitionOf(const QString &table, const QString &lineBreak) const
{
    QString ddl = ObtemDDLTabela(table);
    // Each LF becomes the requested break, e.g. CR LF, so each reader is fed both styles.
    if (lineBreak != u"\n")
        ddl.replace(u'\n', lineBreak);
    return ddl;
}

void TestStructureReaders::columnsMatchTheCatalogue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("lineBreak");
    // Two rows per fixture table, so every table is parsed with each line-break style.
    for (const QString &table : StructureFixture::tables()) {
        // The definition pane hands the readers its text with CR LF line breaks.
        QTest::addRow("%s, CR LF", qPrintable(table)) << table << QStringLiteral("\r\n");
        QTest::addRow("%s, LF", qPrintable(table)) << table << QStringLiteral("\n");
    }
}

void TestStructureReaders::columnsMatchTheCatalogue()
{
    QFETCH(QString, table);
    QFETCH(QString, lineBreak);
    const QString ddl = definitionOf(table, lineBreak);
    QVERIFY(!ddl.isEmpty());

    MemDataset dataset;
    // Seeding a non-empty value proves that the reader overwrites ListaCampos rather than leaving
    // it.
    ListaCampos = QStringLiteral("left over");
    CarregaCamposTabela(ddl, table, &dataset);
    // CarregaCamposTabela returns with controls still disabled, and re-enabling them is left to
    // the caller.
    QVERIFY(dataset.controlsDisabled()); // the caller resumes them
    dataset.enableControls();
    QVERIFY(!dataset.controlsDisabled());

    QCOMPARE(dataset.fieldNames(),
        QStringList({ "nome_campo", "tipo_campo", "tamanho", "decimal", "collation", "atributos",
            "aceita_nulo", "valor_padrao", "extra", "comentario", "chave", "privilegios" }));
    // There are 12 fields but only 10 titles and 10 visible fields, so just the leading ten labels
    // are compared.
    QCOMPARE(labels(dataset).mid(0, 10), titles("tc", 10));
    QCOMPARE(visibleNames(dataset).size(), 10);
    // The decimal column, field 3, must be right-aligned.
    QCOMPARE(dataset.field(3).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(dataset.recNo(), 0);

    // Ordered by ORDINAL_POSITION, so catalogue row i must match dataset row i.
    const ResultSet catalogue = heldSession(*m_admin).query(
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, "
                       "EXTRA, COLUMN_COMMENT FROM information_schema.COLUMNS WHERE "
                       "TABLE_SCHEMA = %1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
            .arg(literal(StructureFixture::database()), literal(table)));
    QCOMPARE(dataset.recordCount(), catalogue.rows.size());
    QStringList names;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        const Row &expected = catalogue.rows.at(row);
        const QString name = expected.at(0).toString();
        // Each name is double-quoted with inner quotes doubled, so a"b becomes "a""b"; the
        // comma-joined list is what ListaCampos must end up holding.
        names << u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
        const auto value = [&](const char *field) {
            return shown(dataset.valueAt(row, dataset.fieldIndex(QString::fromLatin1(field))));
        };
        QCOMPARE(value("nome_campo"), name);
        QCOMPARE(value("tipo_campo"), expected.at(1).toString());
        // The reader's atributos must match what attributesOf derives from COLUMN_TYPE, not
        // DATA_TYPE.
        QCOMPARE(value("atributos"), attributesOf(expected.at(2).toString()));
        QCOMPARE(value("aceita_nulo"), expected.at(3).toString());
        // The server itself says "NULL" for a column declared DEFAULT NULL and gives no
        // value for one without a default: a comment or a default string that merely
        // mentions DEFAULT NULL must not make a difference.
        QCOMPARE(value("valor_padrao"), shown(expected.at(4)));
        QCOMPARE(value("extra"), expected.at(5).toString());
        QCOMPARE(value("comentario"), expected.at(6).toString());
    }
    QCOMPARE(ListaCampos, names.join(u','));
}

void TestStructureReaders::keysMatchTheStatistics_data()
{
    QTest::addColumn<QString>("table");
    for (const QString &table : StructureFixture::tables())
        QTest::newRow(qPrintable(table)) << table;
}

void TestStructureReaders::keysMatchTheStatistics()
{
    QFETCH(QString, table);
    MemDataset keys;
    // CR LF breaks, as the definition pane supplies them.
    CarregaChaves(definitionOf(table, QStringLiteral("\r\n")), &keys);
    QCOMPARE(keys.fieldNames(), QStringList({ "nome", "indice_unico", "campos", "tipo_indice" }));
    QCOMPARE(labels(keys), titles("ch", 4));
    // Unlike CarregaCamposTabela, this reader must leave controls enabled.
    QVERIFY(!keys.controlsDisabled());

    // Collects one index from its STATISTICS rows.
    struct Key
    {
        bool unique = false;
        QStringList columns;
        QString method;
    };
    std::map<QString, Key> expected;
    const ResultSet statistics = heldSession(*m_admin).query(
        QStringLiteral("SELECT INDEX_NAME, NON_UNIQUE, COLUMN_NAME, SUB_PART, COLLATION, "
                       "INDEX_TYPE FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 "
                       "AND TABLE_NAME = %2 ORDER BY INDEX_NAME, SEQ_IN_INDEX")
            .arg(literal(StructureFixture::database()), literal(table)));
    // Rows come grouped by index and sorted by SEQ_IN_INDEX, so columns are appended in key order;
    // uniqueness and method are rewritten with the same value on every row.
    for (const Row &row : statistics.rows) {
        const QString name = row.at(0).toString();
        Key &key = expected[name];
        // NON_UNIQUE is 0 for unique indexes.
        key.unique = row.at(1).toInt() == 0; // the primary key included
        key.method = row.at(5).toString();
        QString column = row.at(2).toString();
        // A spatial key's prefix is implied and not written out.
        if (!row.at(3).isNull() && key.method != u"SPATIAL")
            column += QStringLiteral("(%1)").arg(row.at(3).toString());
        // COLLATION "D" marks a descending column.
        if (row.at(4).toString() == u"D")
            column += QStringLiteral(" DESC");
        key.columns << column;
    }

    QStringList parsedNames;
    for (int row = 0; row < keys.recordCount(); ++row)
        parsedNames << keys.valueAt(row, 0).toString();
    QStringList expectedNames;
    // std::map iterates in sorted key order, so the parsed names are sorted before comparing.
    for (const auto &[name, key] : expected)
        expectedNames << name;
    parsedNames.sort();
    QCOMPARE(parsedNames, expectedNames);

    for (int row = 0; row < keys.recordCount(); ++row) {
        const QString name = keys.valueAt(row, 0).toString();
        const Key &key = expected.at(name);
        QCOMPARE(keys.valueAt(row, 1).toBool(), key.unique);
        // Key columns are expected joined by a bare comma.
        QCOMPARE(keys.valueAt(row, 2).toString(), key.columns.join(u','));
        const QString method = keys.valueAt(row, 3).toString();
        // The server leaves out USING for its default method; the primary key shows it.
        if (name == u"PRIMARY")
            QCOMPARE(method, key.method);
        QCOMPARE(method.isEmpty() ? QStringLiteral("BTREE") : method, key.method);
    }
}

void TestStructureReaders::foreignKeysMatchTheCatalogue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    // The first table is expected to hold 18 constraints; the keys table serves as a table without
    // any.
    QTest::newRow("every rule pair, composite, other database")
        << StructureFixture::foreignKeysTable() << 18;
    QTest::newRow("no foreign key") << StructureFixture::keysTable() << 0;
}

void TestStructureReaders::foreignKeysMatchTheCatalogue()
{
    QFETCH(QString, table);
    QFETCH(int, count);
    MemDataset foreignKeys;
    CarregaChavesEstr(definitionOf(table, QStringLiteral("\r\n")), &foreignKeys);
    QCOMPARE(foreignKeys.fieldNames(),
        QStringList(
            { "nome", "campos", "tabela_ref", "campos_ref", "update_tipo", "delete_tipo" }));
    QCOMPARE(labels(foreignKeys), titles("che", 6));

    const QString db = StructureFixture::database();
    const ResultSet catalogue = heldSession(*m_admin).query(QStringLiteral(
        "SELECT r.CONSTRAINT_NAME, k.COLUMN_NAME, k.REFERENCED_TABLE_SCHEMA, "
        "k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, r.UPDATE_RULE, r.DELETE_RULE FROM "
        "information_schema.REFERENTIAL_CONSTRAINTS r JOIN information_schema.KEY_COLUMN_USAGE "
        "k ON k.CONSTRAINT_SCHEMA = r.CONSTRAINT_SCHEMA AND k.TABLE_NAME = r.TABLE_NAME AND "
        "k.CONSTRAINT_NAME = r.CONSTRAINT_NAME WHERE r.CONSTRAINT_SCHEMA = %1 AND "
        "r.TABLE_NAME = %2 ORDER BY r.CONSTRAINT_NAME, k.ORDINAL_POSITION")
                                                                .arg(literal(db), literal(table)));
    // Each value holds child columns, referenced table, referenced columns, update rule and delete
    // rule, in the order the reader's columns 1 to 5 use.
    std::map<QString, QStringList> expected; // name -> columns, table, columns, rules
    for (const Row &row : catalogue.rows) {
        QStringList &fk = expected[row.at(0).toString()];
        const QString schema = row.at(2).toString();
        // The referenced table is schema-qualified only when it lives in another database, e.g.
        // other_db.parent.
        const QString referenced
            = (schema == db ? QString() : schema + u'.') + row.at(3).toString();
        if (fk.isEmpty()) {
            fk = { row.at(1).toString(), referenced, row.at(4).toString(), row.at(5).toString(),
                row.at(6).toString() };
        } else {
            // A composite key's extra rows extend both column lists with ", ", a separator unlike
            // the bare comma used for keys.
            fk[0] += QStringLiteral(", ") + row.at(1).toString();
            fk[2] += QStringLiteral(", ") + row.at(4).toString();
        }
    }
    // Checking the catalogue count as well as the parsed count means a fixture that lost
    // constraints fails here instead of passing with matching but smaller lists.
    QCOMPARE(int(expected.size()), count);
    QCOMPARE(foreignKeys.recordCount(), count);
    for (int row = 0; row < foreignKeys.recordCount(); ++row) {
        const QString name = foreignKeys.valueAt(row, 0).toString();
        QVERIFY2(expected.count(name), qPrintable(name));
        QStringList parsed;
        // Columns 1 to 5 are compared as one list, in the order the expected value was built.
        for (int column = 1; column < 6; ++column)
            parsed << foreignKeys.valueAt(row, column).toString();
        QCOMPARE(parsed, expected.at(name));
    }
}

void TestStructureReaders::blankNamesAndEmptyTextsGiveEmptyLists()
{
    MemDataset columns;
    ListaCampos = QStringLiteral("left over");
    // With a blank table name ListaCampos is cleared, and the dataset gets a field list with
    // auto_incremento in place of extra, every field typed Boolean and no rows.
    CarregaCamposTabela(
        ObtemDDLTabela(StructureFixture::parentTable()), QStringLiteral(" \t"), &columns);
    QCOMPARE(ListaCampos, QString());
    QCOMPARE(columns.fieldNames(),
        QStringList({ "nome_campo", "tipo_campo", "tamanho", "decimal", "collation", "atributos",
            "aceita_nulo", "valor_padrao", "auto_incremento", "comentario", "chave",
            "privilegios" }));
    for (const Field &field : columns.fields())
        QCOMPARE(field.type, FieldType::Boolean);
    QVERIFY(columns.isActive());
    QVERIFY(columns.isEmpty());
    QCOMPARE(visibleNames(columns).size(), 10);
    QCOMPARE(labels(columns).mid(0, 10), titles("tc", 10));
    // The caller's resume after the call is harmless here.
    QVERIFY(!columns.controlsDisabled());

    MemDataset viewColumns;
    // Empty names and a null grid still define the 11 view fields, all Boolean, with no rows.
    CarregaCamposVisao(QString(), QString(), nullptr, &viewColumns);
    QCOMPARE(viewColumns.fieldNames(),
        QStringList({ "nome_campo", "tipo_campo", "tamanho", "decimal", "collation", "atributos",
            "aceita_nulo", "valor_padrao", "comentario", "chave", "privilegios" }));
    for (const Field &field : viewColumns.fields())
        QCOMPARE(field.type, FieldType::Boolean);
    QVERIFY(viewColumns.isEmpty());

    // A text without keys (a refused SHOW CREATE gives the empty text) empties the lists.
    MemDataset keys;
    // Filling the dataset first proves the empty text below clears rows that were really there.
    CarregaChaves(ObtemDDLTabela(StructureFixture::keysTable()), &keys);
    QVERIFY(!keys.isEmpty());
    // The four fields stay defined and the dataset stays active while its rows are dropped.
    CarregaChaves(QString(), &keys);
    QCOMPARE(keys.fieldCount(), 4);
    QVERIFY(keys.isActive());
    QVERIFY(keys.isEmpty());
    MemDataset foreignKeys;
    CarregaChavesEstr(QString(), &foreignKeys);
    QCOMPARE(foreignKeys.fieldCount(), 6);
    QVERIFY(foreignKeys.isEmpty());
}

void TestStructureReaders::viewColumnsShowNullabilityAsCheckBoxes()
{
    DataGrid grid;
    MemDataset dataset;
    CarregaCamposVisao(QStringLiteral("not_read"), StructureFixture::view(), &grid, &dataset);
    // The reader binds the grid to the dataset it fills.
    QCOMPARE(grid.dataset(), &dataset);
    QCOMPARE(dataset.fieldNames(),
        QStringList({ "nome_campo", "tipo_campo", "tamanho", "decimal", "collation", "atributos",
            "aceita_nulo", "valor_padrao", "comentario", "chave", "privilegios" }));
    QCOMPARE(labels(dataset).mid(0, 9), titles("vc", 9));
    QCOMPARE(visibleNames(dataset).size(), 9);
    // With 11 fields and 9 visible, chave and privilegios, columns 9 and 10, are hidden in the
    // grid.
    QVERIFY(grid.isColumnHidden(9));
    QVERIFY(grid.isColumnHidden(10));
    // aceita_nulo, column 6, is drawn as a check box whose checked and unchecked values are the
    // catalogue's YES and NO.
    const auto checkBox = grid.checkBoxColumn(6);
    QVERIFY(checkBox.has_value());
    QCOMPARE(checkBox->checked.toString(), QStringLiteral("YES"));
    QCOMPARE(checkBox->unchecked.toString(), QStringLiteral("NO"));
    // The comentario column, 8, is kept to a width of at most 400.
    QVERIFY(grid.columnWidth(8) <= 400);

    const ResultSet catalogue = heldSession(*m_admin).query(
        QStringLiteral("SELECT COLUMN_NAME, IS_NULLABLE FROM information_schema.COLUMNS WHERE "
                       "TABLE_SCHEMA = %1 AND TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
            .arg(literal(StructureFixture::database()), literal(StructureFixture::view())));
    QCOMPARE(dataset.recordCount(), catalogue.rows.size());
    // Only the name and the nullability of each view column are checked against the catalogue.
    for (int row = 0; row < dataset.recordCount(); ++row) {
        QCOMPARE(dataset.valueAt(row, 0).toString(), catalogue.rows.at(row).at(0).toString());
        QCOMPARE(dataset.valueAt(row, 6).toString(), catalogue.rows.at(row).at(1).toString());
    }
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(TestStructureReaders)
#include "tst_structure_readers.moc"
