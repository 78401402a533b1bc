/*
 * Unit-tests the MySQL and MariaDB column DDL helpers without a dialog. mySqlTypeRules tells which
 * controls and attributes each type allows; GeraDDLCampoMySQL builds ADD COLUMN and CHANGE COLUMN
 * statements; mySqlColumnDefault decides whether a typed default is SQL or a value to quote;
 * parseColumnType splits catalogue COLUMN_TYPE text. Cases describe a form as an Edit lambda
 * applied to a MySqlColumnForm. A changed-column case first builds the loaded form's statement
 * with mySqlColumnStatement and passes it in, which lets the generator return an empty string when
 * nothing differs. Only statementsRunOnTheServer needs a server.
 */
#include "schema/ColumnSql.h"
#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(MySqlColumnForm &)>;

// A varchar(20) column a that allows nulls, after id, as the editor loads it.
MySqlColumnForm loadedColumn()
{
    // Fields not set here keep the form's own defaults.
    MySqlColumnForm form;
    form.name = QStringLiteral("a");
    form.type = QStringLiteral("varchar");
    form.size = QStringLiteral("20");
    form.after = QStringLiteral("id");
    return form;
}

// Original values keyed as the editor keys them, nome_campo for the name; the changed-column cases
// pass them to both statement builders.
OriginalValues loadedValues(const MySqlColumnForm &form)
{
    return { { QStringLiteral("nome_campo"), form.name },
        { QStringLiteral("tipo_campo"), form.type },
        { QStringLiteral("comentario"), form.comment } };
}

// Created and dropped within statementsRunOnTheServer only.
const QString fixtureDatabase = QStringLiteral("vexa_column_sql");

} // namespace

// Registered so QFETCH can carry Edit lambdas and whole forms as test data.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(MySqlColumnForm)

class TestColumnSql : public QObject
{
    Q_OBJECT

private slots:
    void typeRules_data();
    void typeRules();
    void newColumn_data();
    void newColumn();
    void changedColumn_data();
    void changedColumn();
    void typedDefaults_data();
    void typedDefaults();
    void statementsRunOnTheServer();
    void columnTypeFromTheCatalogue_data();
    void columnTypeFromTheCatalogue();
};

void TestColumnSql::typeRules_data()
{
    QTest::addColumn<QString>("type");
    // Letters s, d, v, c and a mark the controls the type enables; "sc" for varchar is size and
    // collation.
    QTest::addColumn<QString>("enabled"); // s size, d decimals, v values, c collation, a auto inc.
    QTest::addColumn<QStringList>("attributes");

    // Integer and floating types take these attributes, led by an empty choice.
    const QStringList numeric { QString(), "unsigned", "unsigned zerofill" };
    const QStringList text { QString(), "binary" };
    for (const char *type :
        { "int", "tinyint", "smallint", "mediumint", "integer", "bigint", "real", "numeric" })
        QTest::newRow(type) << type << "sa" << numeric;
    for (const char *type : { "float", "double", "decimal" })
        QTest::newRow(type) << type << "sd" << numeric;
    for (const char *type : { "char", "varchar" })
        QTest::newRow(type) << type << "sc" << QStringList();
    for (const char *type : { "tinytext", "text", "mediumtext", "longtext" })
        QTest::newRow(type) << type << "c" << text;
    for (const char *type : { "enum", "set" })
        QTest::newRow(type) << type << "vc" << QStringList();
    for (const char *type : { "bit", "binary", "varbinary" })
        QTest::newRow(type) << type << "s" << QStringList();
    // These types enable no control and take no attribute.
    for (const char *type :
        { "date", "year", "blob", "longblob", "geometry", "point", "boolean", "serial" })
        QTest::newRow(type) << type << "" << QStringList();
    // Their size is the precision of the fractions of a second.
    for (const char *type : { "time", "timestamp", "datetime" })
        QTest::newRow(type) << type << "s" << QStringList();
    // Type names are matched without regard to case.
    QTest::newRow("upper case") << "VARCHAR"
                                << "sc" << QStringList();
}

void TestColumnSql::typeRules()
{
    QFETCH(QString, type);
    QFETCH(QString, enabled);
    QFETCH(QStringList, attributes);

    const MySqlTypeRules rules = mySqlTypeRules(type);
    QCOMPARE(rules.size, enabled.contains(u's'));
    QCOMPARE(rules.decimals, enabled.contains(u'd'));
    QCOMPARE(rules.values, enabled.contains(u'v'));
    QCOMPARE(rules.collation, enabled.contains(u'c'));
    QCOMPARE(rules.autoIncrement, enabled.contains(u'a'));
    // The attribute control is on exactly when the type has attributes to pick from.
    QCOMPARE(rules.attribute, !attributes.isEmpty());
    QCOMPARE(rules.attributes, attributes);
    // Every type but timestamp offers the same four defaults; timestamp offers CURRENT_TIMESTAMP
    // instead of the numbers.
    const QStringList defaults = type == u"timestamp"
        ? QStringList { QString(), "NULL", "CURRENT_TIMESTAMP" }
        : QStringList { QString(), "0", "0.00", "NULL" };
    QCOMPARE(rules.defaults, defaults);
}

void TestColumnSql::newColumn_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("statement");

    // The form the editor proposes for a new column: new_field, INT, NOT NULL, after name.
    const Edit proposed = [](MySqlColumnForm &f) {
        f.name = "new_field";
        f.type = "int";
        f.nullable = false;
        f.after = "name";
    };
    // Applies the proposal first, then the case's own changes, so each row differs from the
    // proposal only in what it sets.
    const auto with = [proposed](Edit more) {
        return Edit([proposed, more](MySqlColumnForm &f) {
            proposed(f);
            more(f);
        });
    };
    // An empty schema leaves the table name unqualified.
    QTest::newRow("as proposed") << QString() << "t" << proposed
                                 << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n"
                                    "  INT NOT NULL AFTER `name`;";
    QTest::newRow("in the shown database, first")
        << "shop"
        << "t" << with([](auto &f) { f.first = true; })
        << "ALTER TABLE `shop`.`t`\r\n  ADD COLUMN `new_field`\r\n  INT NOT NULL FIRST;";
    QTest::newRow("after no column: no position")
        << QString() << "t" << with([](auto &f) { f.after.clear(); })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  INT NOT NULL;";
    // Backticks inside every identifier are doubled, so each name stays one quoted identifier: t`;
    // becomes `t``;`.
    QTest::newRow("hostile names")
        << "d`b"
        << "t`; DROP TABLE x; --" << with([](auto &f) {
               f.name = "n`1";
               f.after = "a`b";
           })
        << "ALTER TABLE `d``b`.`t``; DROP TABLE x; --`\r\n  ADD COLUMN `n``1`\r\n"
           "  INT NOT NULL AFTER `a``b`;";
    // The quote is doubled and, in Escape mode, the backslash too; a COMMENT clause ends in a
    // space before its CRLF.
    QTest::newRow("comment with quotes and a trailing backslash")
        << QString() << "t" << with([](auto &f) { f.comment = "it's \\"; })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  INT NOT NULL\r\n"
           "  COMMENT 'it''s \\\\' \r\n  AFTER `name`;";
    // AUTO_INCREMENT drops the typed default 5, and the attribute follows the type as UNSIGNED.
    QTest::newRow("auto increment suppresses the default")
        << QString() << "t" << with([](auto &f) {
               f.autoIncrement = true;
               f.defaultValue = "5";
               f.attribute = "unsigned";
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n"
           "  INT UNSIGNED NOT NULL AUTO_INCREMENT AFTER `name`;";
    // A double gets a size only together with decimals, so 10 alone is left out.
    QTest::newRow("double without decimals has no size") << QString() << "t" << with([](auto &f) {
        f.type = "double";
        f.size = "10";
    }) << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  DOUBLE NOT NULL AFTER `name`;";
    QTest::newRow("double with decimals") << QString() << "t" << with([](auto &f) {
        f.type = "double";
        f.size = "10";
        f.decimals = "2";
    }) << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  DOUBLE(10,2) NOT NULL AFTER `name`;";
    // Zero decimals are omitted, giving DECIMAL(10), not DECIMAL(10,0).
    QTest::newRow("decimal with no decimals") << QString() << "t" << with([](auto &f) {
        f.type = "decimal";
        f.size = "10";
        f.decimals = "0";
    }) << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  DECIMAL(10) NOT NULL AFTER `name`;";
    // A default typed as a quoted literal passes unchanged, and the collation is quoted after it.
    QTest::newRow("string default as typed, collation")
        << QString() << "t" << with([](auto &f) {
               f.type = "varchar";
               f.size = "30";
               f.defaultValue = "'it''s \\\\ x'";
               f.collation = "utf8mb4_bin";
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  VARCHAR(30) NOT NULL\r\n"
           "  DEFAULT 'it''s \\\\ x' COLLATE 'utf8mb4_bin'\r\n  AFTER `name`;";
    // Enum values go in the parentheses; the size 3 is ignored.
    QTest::newRow("enum values") << QString() << "t" << with([](auto &f) {
        f.type = "enum";
        f.values = "'a','b'";
        f.size = "3";
    }) << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  ENUM('a','b') NOT NULL AFTER `name`;";
    QTest::newRow("timestamp default and update")
        << QString() << "t" << with([](auto &f) {
               f.type = "timestamp";
               f.defaultValue = "CURRENT_TIMESTAMP";
               f.onUpdate = true;
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  TIMESTAMP NOT NULL\r\n"
           "  DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP AFTER `name`;";
    // The update rule is written even with no default.
    QTest::newRow("update rule without a default")
        << QString() << "t" << with([](auto &f) {
               f.type = "timestamp";
               f.onUpdate = true;
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  TIMESTAMP NOT NULL\r\n"
           "  ON UPDATE CURRENT_TIMESTAMP AFTER `name`;";
    QTest::newRow("fractions of a second")
        << QString() << "t" << with([](auto &f) {
               f.type = "datetime";
               f.size = "3";
               f.defaultValue = "current_timestamp(3)";
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  DATETIME(3) NOT NULL\r\n"
           "  DEFAULT current_timestamp(3) AFTER `name`;";
    // A generated column gets neither NOT NULL nor the typed default.
    QTest::newRow("generated column: no nulls, no default")
        << QString() << "t" << with([](auto &f) {
               f.generation = "STORED";
               f.generationExpression = "`a` * 2";
               f.defaultValue = "5";
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n"
           "  INT GENERATED ALWAYS AS (`a` * 2) STORED AFTER `name`;";
    // COMPRESSED follows the type, while INVISIBLE and CHECK follow the default.
    QTest::newRow("compressed, invisible, checked")
        << QString() << "t" << with([](auto &f) {
               f.type = "varchar";
               f.size = "10";
               f.compressed = true;
               f.invisible = true;
               f.defaultValue = "'q'";
               f.check = "`new_field` <> ''";
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  VARCHAR(10) COMPRESSED NOT NULL\r\n"
           "  DEFAULT 'q' INVISIBLE CHECK (`new_field` <> '') AFTER `name`;";
    QTest::newRow("update rule after another default")
        << QString() << "t" << with([](auto &f) {
               f.type = "datetime";
               f.defaultValue = "'2020-01-01 00:00:00'";
               f.onUpdate = true;
           })
        << "ALTER TABLE `t`\r\n  ADD COLUMN `new_field`\r\n  DATETIME NOT NULL\r\n"
           "  DEFAULT '2020-01-01 00:00:00' ON UPDATE CURRENT_TIMESTAMP AFTER `name`;";
}

void TestColumnSql::newColumn()
{
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(Edit, edit);
    QFETCH(QString, statement);

    MySqlColumnForm form;
    edit(form);
    // true marks a new column, so there are no original values and no initial statement to compare
    // with.
    QCOMPARE(GeraDDLCampoMySQL(schema, table, true, form, {}, QString(), BackslashMode::Escape),
        statement);
}

void TestColumnSql::changedColumn_data()
{
    QTest::addColumn<MySqlColumnForm>("loaded");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("statement");

    const MySqlColumnForm loaded = loadedColumn();
    const int escape = int(BackslashMode::Escape);
    // A changed column with no default first gets this DROP DEFAULT statement, as in the renamed
    // row.
    const QString dropDefault = "ALTER TABLE `t`\r\n \tALTER `a` DROP DEFAULT; \r\n";

    // An unchanged form yields an empty string, not a statement.
    QTest::newRow("nothing changed") << loaded << Edit([](auto &) {}) << escape << QString();
    QTest::newRow("renamed") << loaded << Edit([](auto &f) { f.name = "b"; }) << escape
                             << dropDefault
            + "ALTER TABLE `t`\r\n  CHANGE COLUMN `a` `b`\r\n  VARCHAR(20) NULL AFTER `id`;";
    // The new name's backticks are doubled, so the text after it stays part of the name.
    QTest::newRow("renamed to a hostile name")
        << loaded << Edit([](auto &f) { f.name = "b` INT, DROP COLUMN `id"; }) << escape
        << dropDefault
            + "ALTER TABLE `t`\r\n  CHANGE COLUMN `a` `b`` INT, DROP COLUMN ``id`\r\n"
              "  VARCHAR(20) NULL AFTER `id`;";
    QTest::newRow("with a default: no DROP DEFAULT")
        << loaded << Edit([](auto &f) { f.defaultValue = "'x'"; }) << escape
        << "ALTER TABLE `t`\r\n  CHANGE COLUMN `a` `a`\r\n  VARCHAR(20) NULL\r\n"
           "  DEFAULT 'x' AFTER `id`;";
    // A text column with no default gets no DROP DEFAULT before its CHANGE.
    MySqlColumnForm text = loaded;
    text.type = "text";
    text.size.clear();
    QTest::newRow("text column: no DROP DEFAULT")
        << text << Edit([](auto &f) { f.nullable = false; }) << escape
        << "ALTER TABLE `t`\r\n  CHANGE COLUMN `a` `a`\r\n  TEXT NOT NULL AFTER `id`;";
    // Clearing a comment writes COMMENT '' so the old comment is removed.
    QTest::newRow("comment removed") <<
        [] {
            MySqlColumnForm commented = loadedColumn();
            commented.comment = "old";
            commented.defaultValue = "NULL";
            return commented;
        }() << Edit([](auto &f) { f.comment.clear(); })
                                     << escape
                                     << "ALTER TABLE `t`\r\n  CHANGE COLUMN `a` `a`\r\n"
                                        "  VARCHAR(20) NULL\r\n  DEFAULT NULL\r\n"
                                        "  COMMENT '' \r\n  AFTER `id`;";
    // With backslashes ordinary only the quote is doubled: a\'b becomes 'a\''b'.
    QTest::newRow("comment, backslashes ordinary")
        << loaded << Edit([](auto &f) { f.comment = "a\\'b"; }) << int(BackslashMode::Ordinary)
        << dropDefault
            + "ALTER TABLE `t`\r\n  CHANGE COLUMN `a` `a`\r\n  VARCHAR(20) NULL\r\n"
              "  COMMENT 'a\\''b' \r\n  AFTER `id`;";
}

void TestColumnSql::changedColumn()
{
    QFETCH(MySqlColumnForm, loaded);
    QFETCH(Edit, edit);
    QFETCH(int, mode);
    QFETCH(QString, statement);

    const OriginalValues original = loadedValues(loaded);
    const BackslashMode backslashes = BackslashMode(mode);
    // The loaded form's own statement; GeraDDLCampoMySQL compares against it to find unchanged
    // forms.
    const QString initial
        = mySqlColumnStatement(QString(), "t", false, loaded, original, backslashes);
    MySqlColumnForm form = loaded;
    edit(form);
    QCOMPARE(
        GeraDDLCampoMySQL(QString(), "t", false, form, original, initial, backslashes), statement);
}

void TestColumnSql::typedDefaults_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("written");
    // Adds a row in the order typed, loaded, written; loaded is empty unless given.
    const auto row
        = [](const char *name, const QString &typed, const QString &written,
              const QString &loaded = {}) { QTest::newRow(name) << typed << loaded << written; };
    row("number", u"-1.5e3"_qs, u"-1.5e3"_qs);
    row("NULL in lower case", u"null"_qs, u"null"_qs);
    row("quoted literal", u"'it''s \\' x'"_qs, u"'it''s \\' x'"_qs);
    row("double-quoted literal", u"\"a\""_qs, u"\"a\""_qs);
    row("hex and bit literals", u"0x1F"_qs, u"0x1F"_qs);
    row("bit literal", u"b'01'"_qs, u"b'01'"_qs);
    row("parenthesised expression", u"(concat('a', ')'))"_qs, u"(concat('a', ')'))"_qs);
    row("keyword with precision", u"current_timestamp(3)"_qs, u"current_timestamp(3)"_qs);
    // Bare text is not SQL, so it is wrapped in quotes.
    row("bare text", u"n/a"_qs, u"'n/a'"_qs);
    // Text running past the closing quote is no single literal, so all of it is quoted with each
    // inner quote doubled.
    row("statements after a literal", u"'0'; CREATE DATABASE inj_proof; -- "_qs,
        u"'''0''; CREATE DATABASE inj_proof; -- '"_qs);
    // Two parenthesised parts with a statement between them are not one expression, so the whole
    // is quoted.
    row("two expressions", u"(1); DROP TABLE t; (2)"_qs, u"'(1); DROP TABLE t; (2)'"_qs);
    // Starting and ending with a quote is not enough; 'a' 'b is no single literal and is quoted
    // whole.
    row("literal closed early", u"'a' 'b"_qs, u"'''a'' ''b'"_qs);
    // In Escape mode a backslash in quoted text is doubled.
    row("backslash", u"a\\b"_qs, u"'a\\\\b'"_qs);
    // Only exact keywords pass bare; a longer word is quoted.
    row("word that is no keyword", u"CURRENT_TIMESTAMPS"_qs, u"'CURRENT_TIMESTAMPS'"_qs);
    // The catalogue writes string defaults quoted and expressions bare.
    row("loaded literal left as it was", u"'n/a'"_qs, u"'n/a'"_qs, u"'n/a'"_qs);
    // A default equal to the loaded one is written unchanged, even bare text such as 1 + 2.
    row("loaded expression left as it was", u"1 + 2"_qs, u"1 + 2"_qs, u"1 + 2"_qs);
}

// A default reads as SQL only when it is one; anything else is the value, as one literal.
void TestColumnSql::typedDefaults()
{
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    QFETCH(QString, written);
    MySqlColumnForm form;
    form.name = u"c"_qs;
    form.type = u"varchar"_qs;
    form.defaultValue = typed;
    form.loadedDefault = loaded;
    // The default as written, and the full statement must contain DEFAULT followed by it, in any
    // letter case.
    QCOMPARE(mySqlColumnDefault(form, BackslashMode::Escape), written);
    QVERIFY(GeraDDLCampoMySQL(QString(), u"t"_qs, true, form, {}, QString(), BackslashMode::Escape)
                .contains(u"DEFAULT "_qs + written, Qt::CaseInsensitive));
}

void TestColumnSql::statementsRunOnTheServer()
{
    REQUIRE_TEST_SERVER();
    const auto server = TestServer::connect();
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + fixtureDatabase);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + fixtureDatabase);
    // Table and column names with backticks check the quoting against the server itself.
    const QString table = u"t`x"_qs;
    heldSession(*server).executeDirect(u"CREATE TABLE %1 (id INT, `na``me` VARCHAR(5))"_qs.arg(
        quoteQualifiedName(fixtureDatabase, table)));

    MySqlColumnForm form;
    form.name = u"c`1"_qs;
    form.type = u"timestamp"_qs;
    form.onUpdate = true;
    // A comment ending in a backslash is written with the server's own backslashMode, so the
    // server reads it back unchanged.
    form.comment = u"it's \\ end\\"_qs;
    form.after = u"na`me"_qs;
    heldSession(*server).executeDirect(GeraDDLCampoMySQL(
        fixtureDatabase, table, true, form, {}, QString(), server->backslashMode()));

    // Original values of the column as just added; the change below is judged against them.
    const OriginalValues original { { u"nome_campo"_qs, form.name },
        { u"tipo_campo"_qs, form.type }, { u"comentario"_qs, form.comment } };
    const QString initial = mySqlColumnStatement(
        fixtureDatabase, table, false, form, original, server->backslashMode());
    // Renamed, made nullable with a NULL default and the update rule dropped, all in one
    // statement.
    MySqlColumnForm changed = form;
    changed.name = u"c2"_qs;
    changed.nullable = true;
    changed.defaultValue = u"NULL"_qs;
    changed.onUpdate = false;
    heldSession(*server).executeDirect(GeraDDLCampoMySQL(
        fixtureDatabase, table, false, changed, original, initial, server->backslashMode()));

    const ResultSet columns = heldSession(*server).query(
        u"SELECT column_name, column_comment, is_nullable FROM information_schema.columns "
        "WHERE table_schema = '%1' ORDER BY ordinal_position"_qs.arg(fixtureDatabase));
    // The table holds id, na`me and the added column in that order, so the third row is the
    // renamed one.
    QCOMPARE(columns.rows.size(), qsizetype(3));
    QCOMPARE(columns.rows[2].value(0).toString(), u"c2"_qs);
    // The comment survives both statements unchanged.
    QCOMPARE(columns.rows[2].value(1).toString(), form.comment);
    QCOMPARE(columns.rows[2].value(2).toString(), u"YES"_qs);
    heldSession(*server).executeDirect(u"DROP DATABASE "_qs + fixtureDatabase);
}

void TestColumnSql::columnTypeFromTheCatalogue_data()
{
    QTest::addColumn<QString>("columnType");
    // Expected type, size, decimals, values and attribute, with empty strings for the missing
    // parts.
    QTest::addColumn<QStringList>("parts"); // type, size, decimals, values, attribute

    QTest::newRow("int with its display width")
        << "int(11)" << QStringList { "int", "11", "", "", "" };
    QTest::newRow("boolean-like tinyint")
        << "tinyint(1)" << QStringList { "tinyint", "1", "", "", "" };
    QTest::newRow("unsigned zerofill")
        << "int(10) unsigned zerofill" << QStringList { "int", "10", "", "", "unsigned zerofill" };
    QTest::newRow("decimal") << "decimal(10,2)" << QStringList { "decimal", "10", "2", "", "" };
    QTest::newRow("double without numbers") << "double" << QStringList { "double", "", "", "", "" };
    QTest::newRow("fractional seconds")
        << "datetime(3)" << QStringList { "datetime", "3", "", "", "" };
    // The values text is kept as written inside the outer parentheses, including a quoted ',)' and
    // the backslash.
    QTest::newRow("enum with quotes, commas and parentheses")
        << "enum('a','b''c',',)','d\\')"
        << QStringList { "enum", "", "", "'a','b''c',',)','d\\'", "" };
    // COMPRESSED inside the versioned comment sets the flag and is dropped from the type.
    QTest::newRow("compressed") << "varchar(10) /*M!100301 COMPRESSED*/"
                                << QStringList { "varchar", "10", "", "", "" };
    QTest::newRow("set") << "set('x','y')" << QStringList { "set", "", "", "'x','y'", "" };
    // The type name is lower-cased and the size kept.
    QTest::newRow("upper case") << "VARCHAR(20)" << QStringList { "varchar", "20", "", "", "" };
}

void TestColumnSql::columnTypeFromTheCatalogue()
{
    QFETCH(QString, columnType);
    QFETCH(QStringList, parts);

    const MySqlColumnType parsed = parseColumnType(columnType);
    // The compressed flag must be set exactly when the text says COMPRESSED.
    QCOMPARE(parsed.compressed, columnType.contains(u"COMPRESSED"));
    QCOMPARE((QStringList {
                 parsed.type, parsed.size, parsed.decimals, parsed.values, parsed.attribute }),
        parts);
}

QTEST_MAIN(TestColumnSql)
#include "tst_column_sql.moc"
