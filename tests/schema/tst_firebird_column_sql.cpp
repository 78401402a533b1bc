/*
 * Checks the Firebird column script builder as plain text, with no server involved.
 * firebirdTypeRules reports which form fields a type enables. GeraDDLCampoFirebird writes the
 * script for a new column (second argument true, no original values) or for a changed one (false,
 * compared against OriginalValues). firebirdColumnType turns catalogue numbers back into form
 * values, and firebirdDefaultValue pulls the value out of a stored default clause. Each _data slot
 * fills a table of rows that its paired slot fetches and compares. The helpers build a form or
 * original values with fixed defaults and then apply a row's change lambda, so a row states only
 * what differs; expected scripts are spelled out in full, CR LF line ends and trailing spaces
 * included.
 */
#include "schema/FirebirdColumnSql.h"

#include <QtTest>

#include <functional>

namespace {

using Change = std::function<void(FirebirdColumnForm &)>;

// Every expected line ends in CR LF; since scripts are compared text for text, a bare LF anywhere
// in the output fails the row.
const QString crlf = QStringLiteral("\r\n");

// The change runs last, so a row may override any default, even clear after. The default after of
// "1-B" is why most expected scripts end in position3: in these rows the number before the dash
// plus two becomes the POSITION, so "1-B" gives 3, "0-A" gives 2 and "3-E" gives 5, while first
// gives POSITION 1.
FirebirdColumnForm form(const QString &name, const QString &type, const Change &change = {})
{
    FirebirdColumnForm f;
    f.name = name;
    f.type = type;
    f.after = QStringLiteral("1-B");
    if (change)
        change(f);
    return f;
}

// Only the generator, trigger and procedure names are preset; the trigger and procedure flags keep
// their struct defaults, and the initial-value row shows that without them neither block is
// written. The change is called unconditionally, so callers pass one even when it is an empty
// lambda.
FirebirdAutoIncrement autoIncrement(const std::function<void(FirebirdAutoIncrement &)> &change)
{
    FirebirdAutoIncrement a;
    a.enabled = true;
    a.newGeneratorName = QStringLiteral("GEN_T_ID");
    a.triggerName = QStringLiteral("TG_T_BI");
    a.procedureName = QStringLiteral("SP_T_ID");
    change(a);
    return a;
}

// Appends CR LF after each line, the last one included, so a block built here ends in CR LF just
// as the expected trigger and procedure texts do.
QString lines(const QStringList &text)
{
    QString joined;
    for (const QString &line : text)
        joined += line + crlf;
    return joined;
}

// Expected trigger text for column ID of table T, with the generator name quoted. A null ID takes
// the generator's next value. Otherwise, if the given ID is above the generator's current value,
// the generator is advanced by the difference so that later values follow it. The extra CR LF
// after the block is part of the expected output.
QString trigger(const QString &generator)
{
    const QString g = u'"' + generator + u'"';
    return lines({ "SET TERM !! ;", "CREATE TRIGGER \"TG_T_BI\" FOR \"T\"",
               "ACTIVE BEFORE INSERT POSITION 0 ", "AS ", "DECLARE VARIABLE V_TEMP DECIMAL(18,0);",
               "BEGIN ", "  IF (NEW.\"ID\" IS NULL) THEN ",
               "    NEW.\"ID\" = GEN_ID(" + g + ", 1);", "  ELSE ", "  BEGIN ",
               "    V_TEMP = GEN_ID(" + g + ", 0);", "    IF (V_TEMP < NEW.\"ID\") THEN ",
               "      V_TEMP = GEN_ID(" + g + ", NEW.\"ID\" - V_TEMP);", "  END", "END!!",
               "SET TERM ; !!" })
        + crlf;
}

// Expected procedure that returns the generator's next value; unlike the trigger it has no blank
// line after its SET TERM block.
QString procedure(const QString &generator)
{
    return lines({ "SET TERM !! ;", "CREATE PROCEDURE \"SP_T_ID\"", "RETURNS (NEW_VALUE INTEGER) ",
        "AS ", "BEGIN ", "  NEW_VALUE = GEN_ID(\"" + generator + "\", 1);", "END!!",
        "SET TERM ; !!" });
}

// What after "1-B" produces: the column is moved to position 3.
const QString position3 = "ALTER TABLE \"T\" ALTER COLUMN \"ID\"" + crlf + " POSITION 3;";

// A column as loaded for an edit: ID of INTEGER, second of three, nulls allowed.
OriginalValues loaded(const std::function<void(OriginalValues &)> &change = {})
{
    // posicao holds the whole stored position statement, not a number. asLoaded's after of "0-A"
    // produces exactly this text, which is why an untouched form yields no position statement. A
    // field_not_null_constraint of "0" means nulls are allowed.
    OriginalValues values { { "nome_campo", "ID" },
        { "posicao", "ALTER TABLE \"T\" ALTER COLUMN \"ID\"" + crlf + " POSITION 2;" },
        { "field_description", "" }, { "field_not_null_constraint", "0" }, { "dominio_name", "" },
        { "field_default_value", "" } };
    if (change)
        change(values);
    return values;
}

// Mirrors loaded(): column ID of INTEGER after "0-A", so with no change the generator finds
// nothing to alter; a row's change is applied on top.
FirebirdColumnForm asLoaded(const Change &change = {})
{
    return form("ID", "INTEGER", [&change](FirebirdColumnForm &f) {
        f.after = "0-A";
        if (change)
            change(f);
    });
}

} // namespace

// QTest::addColumn and QFETCH need these custom types registered as metatypes.
Q_DECLARE_METATYPE(FirebirdColumnForm)
Q_DECLARE_METATYPE(OriginalValues)

// The Firebird column script, text for text: every name quoted, every literal by Firebird's
// rules.
class TestFirebirdColumnSql : public QObject
{
    Q_OBJECT

private slots:
    void typeRules_data();
    void typeRules();
    void newColumn_data();
    void newColumn();
    void changedColumn_data();
    void changedColumn();
    void catalogueTypes_data();
    void catalogueTypes();
    void catalogueDefault_data();
    void catalogueDefault();
};

// Each enabled string has one letter per flag, in the order of the comment below, with a dash
// meaning disabled; both character set and collation are marked C.
void TestFirebirdColumnSql::typeRules_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("subtype");
    // size, decimals, subtype, character set, collation, auto increment
    QTest::addColumn<QString>("enabled");

    QTest::newRow("integer") << "INTEGER"
                             << ""
                             << "-----A";
    QTest::newRow("numeric") << "NUMERIC"
                             << ""
                             << "SD---A";
    QTest::newRow("varchar") << "VARCHAR"
                             << ""
                             << "S--CC-";
    QTest::newRow("blob text") << "BLOB"
                               << "TEXT"
                               << "S-TC--";
    QTest::newRow("blob binary") << "BLOB"
                                 << "BINARY"
                                 << "S-T---";
    QTest::newRow("double precision") << "DOUBLE PRECISION"
                                      << ""
                                      << "------";
    // Type names are matched as written: a lower-case integer enables nothing, not even auto
    // increment.
    QTest::newRow("written in lower case: as written, not known") << "integer"
                                                                  << ""
                                                                  << "------";
}

void TestFirebirdColumnSql::typeRules()
{
    QFETCH(QString, type);
    QFETCH(QString, subtype);
    QFETCH(QString, enabled);

    // Joining the six flags into one string makes a failing row show every flag at once.
    const FirebirdTypeRules r = firebirdTypeRules(type, subtype);
    const auto mark = [](bool on, char letter) { return on ? QChar::fromLatin1(letter) : u'-'; };
    QCOMPARE(QString() + mark(r.size, 'S') + mark(r.decimals, 'D') + mark(r.subtype, 'T')
            + mark(r.charset, 'C') + mark(r.collation, 'C') + mark(r.autoIncrement, 'A'),
        enabled);
}

void TestFirebirdColumnSql::newColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<FirebirdColumnForm>("form");
    QTest::addColumn<QString>("script");

    // Order of a full script: ADD, position, CREATE GENERATOR, trigger, procedure, with blank
    // lines between them.
    QTest::newRow("integer with generator, trigger and procedure")
        << "T"
        << form("ID", "INTEGER",
               [](auto &f) {
                   f.autoIncrement = autoIncrement([](auto &a) { a.trigger = a.procedure = true; });
               })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" INTEGER;" + crlf + crlf + position3 + crlf
            + crlf + "CREATE GENERATOR \"GEN_T_ID\";" + crlf + crlf + trigger("GEN_T_ID")
            + procedure("GEN_T_ID");
    // An initial value adds SET GENERATOR right after the new generator is created; with trigger
    // and procedure off, neither block is written.
    QTest::newRow("initial value sets the new generator")
        << "T"
        << form("ID", "INTEGER",
               [](auto &f) {
                   f.autoIncrement = autoIncrement([](auto &a) { a.initialValue = 5; });
               })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" INTEGER;" + crlf + crlf + position3 + crlf
            + crlf + "CREATE GENERATOR \"GEN_T_ID\";" + crlf + crlf
            + "SET GENERATOR \"GEN_T_ID\" TO 5;" + crlf + crlf;
    // With newGenerator off, no CREATE GENERATOR appears and the trigger names the chosen existing
    // generator instead of newGeneratorName.
    QTest::newRow("existing generator is used, none created")
        << "T"
        << form("ID", "INTEGER",
               [](auto &f) {
                   f.autoIncrement = autoIncrement([](auto &a) {
                       a.newGenerator = false;
                       a.existingGenerator = "OLD_GEN";
                       a.trigger = true;
                   });
               })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" INTEGER;" + crlf + crlf + position3 + crlf
            + crlf + trigger("OLD_GEN");
    // For a BLOB the size goes out as SEGMENT SIZE and TEXT becomes SUB_TYPE 1; once a character
    // set follows, the semicolon stands on a line of its own.
    QTest::newRow("text blob with segment size") << "T"
                                                 << form("ID", "BLOB",
                                                        [](auto &f) {
                                                            f.subtype = "TEXT";
                                                            f.size = "80";
                                                            f.charset = "UTF8";
                                                        })
                                                 << "ALTER TABLE \"T\" ADD " + crlf
            + "\"ID\" BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET UTF8" + crlf + ";" + crlf + crlf
            + position3;
    // No size means no SEGMENT SIZE clause at all; the server refuses one with nothing after it.
    QTest::newRow("binary blob without a segment size")
        << "T" << form("ID", "BLOB", [](auto &f) { f.subtype = "BINARY"; })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" BLOB SUB_TYPE 0;" + crlf + crlf + position3;
    // Dimensions are trimmed and follow the size directly. DEFAULT, NOT NULL, CHECK and PRIMARY
    // KEY each start a new line, and COLLATE comes after all of them. first gives POSITION 1. In
    // the comment the quote is doubled while the backslash stays as it is.
    QTest::newRow("everything of a basic type; collate after the constraints")
        << "T"
        << form("ID", "VARCHAR",
               [](auto &f) {
                   f.size = "20";
                   f.dimensions = " [1:3] ";
                   f.charset = "ISO8859_1";
                   f.collation = "PT_BR";
                   f.defaultValue = "'x'";
                   f.notNull = true;
                   f.check = "VALUE > ''";
                   f.primaryKey = true;
                   f.first = true;
                   f.comment = "it's C:\\";
               })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" VARCHAR(20)[1:3] CHARACTER SET ISO8859_1"
            + crlf + " DEFAULT 'x'" + crlf + " NOT NULL" + crlf + " CHECK(VALUE > '')" + crlf
            + " PRIMARY KEY COLLATE PT_BR" + crlf + ";" + crlf + crlf
            + "ALTER TABLE \"T\" ALTER COLUMN \"ID\"" + crlf + " POSITION 1;" + crlf
            + "COMMENT ON COLUMN \"T\".\"ID\" IS " + crlf + "'it''s C:\\';";
    // Decimals of "0" are left out, so the type reads NUMERIC(10), not NUMERIC(10,0).
    QTest::newRow("numeric with decimals; zero decimals left out")
        << "T"
        << form("ID", "NUMERIC",
               [](auto &f) {
                   f.size = "10";
                   f.decimals = "0";
               })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" NUMERIC(10);" + crlf + crlf + position3;
    // Table, column, generator and procedure names are each wrapped in double quotes with inner
    // quotes doubled, as in "gen""x"; the comment statement follows the position statement with no
    // blank line.
    QTest::newRow("names are quoted with their quotes doubled")
        << "Mixed\"Q"
        << form("Mixed", "INTEGER",
               [](auto &f) {
                   f.comment = "c";
                   f.autoIncrement = autoIncrement([](auto &a) {
                       a.newGeneratorName = "gen\"x";
                       a.procedure = true;
                       a.procedureName = "sp";
                   });
               })
        << "ALTER TABLE \"Mixed\"\"Q\" ADD " + crlf + "\"Mixed\" INTEGER;" + crlf + crlf
            + "ALTER TABLE \"Mixed\"\"Q\" ALTER COLUMN \"Mixed\"" + crlf + " POSITION 3;" + crlf
            + "COMMENT ON COLUMN \"Mixed\"\"Q\".\"Mixed\" IS " + crlf + "'c';" + crlf + crlf
            + "CREATE GENERATOR \"gen\"\"x\";" + crlf + crlf
            + lines(
                { "SET TERM !! ;", "CREATE PROCEDURE \"sp\"", "RETURNS (NEW_VALUE INTEGER) ", "AS ",
                    "BEGIN ", "  NEW_VALUE = GEN_ID(\"gen\"\"x\", 1);", "END!!", "SET TERM ; !!" });
    // For a domain column the quoted domain name replaces the type, and INTEGER in the form is
    // ignored; the default stays on the type's line.
    QTest::newRow("domain") << "T"
                            << form("ID", "INTEGER",
                                   [](auto &f) {
                                       f.kind = FirebirdColumnKind::Domain;
                                       f.domain = "D_CODE";
                                       f.defaultValue = "NULL";
                                       f.notNull = true;
                                       f.check = "VALUE <> 0";
                                   })
                            << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" \"D_CODE\" DEFAULT NULL"
            + crlf + " NOT NULL" + crlf + " CHECK(VALUE <> 0)" + crlf + ";" + crlf + crlf
            + position3;
    // A computed column drops NOT NULL, the default and the auto increment even though the form
    // sets all three; only the expression and the comment remain. The double space before COMPUTED
    // is part of the expected text.
    QTest::newRow("computed: no nulls rule, no default, no auto increment")
        << "T"
        << form("ID", "INTEGER",
               [](auto &f) {
                   f.kind = FirebirdColumnKind::Computed;
                   f.expression = "A * 2";
                   f.notNull = true;
                   f.defaultValue = "0";
                   f.comment = "twice";
                   f.autoIncrement = autoIncrement([](auto &) {});
               })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\"  COMPUTED BY (A * 2)" + crlf + ";" + crlf
            + crlf + position3 + crlf + "COMMENT ON COLUMN \"T\".\"ID\" IS " + crlf + "'twice';";
    // With after cleared and first off, the script has no position statement.
    QTest::newRow("after nothing chosen: no position statement")
        << "T" << form("ID", "DATE", [](auto &f) { f.after.clear(); })
        << "ALTER TABLE \"T\" ADD " + crlf + "\"ID\" DATE;" + crlf + crlf;
}

void TestFirebirdColumnSql::newColumn()
{
    QFETCH(QString, table);
    QFETCH(FirebirdColumnForm, form);
    QFETCH(QString, script);

    // true marks a new column, so the original values are empty.
    QCOMPARE(GeraDDLCampoFirebird(table, true, form, {}), script);
}

void TestFirebirdColumnSql::changedColumn_data()
{
    QTest::addColumn<FirebirdColumnForm>("form");
    QTest::addColumn<OriginalValues>("original");
    QTest::addColumn<QString>("script");

    const QString alter = "ALTER TABLE \"T\" ALTER COLUMN \"ID\"";
    // When nothing differs from loaded() the script is just two CR LF; in the other rows the
    // leading CR LF runs are part of the expected text as well.
    QTest::newRow("nothing changed: blank") << asLoaded() << loaded() << crlf + crlf;
    // The rename comes first and later statements name the new column. The position statement
    // appears even though the place is unchanged, because its text now names Mixed and so differs
    // from the stored posicao.
    QTest::newRow("renamed: the later statements name the new column")
        << asLoaded([](auto &f) {
               f.name = "Mixed";
               f.comment = "n";
           })
        << loaded()
        << "ALTER TABLE \"T\" ALTER \"ID\" TO \"Mixed\";" + crlf + crlf
            + "ALTER TABLE \"T\" ALTER COLUMN \"Mixed\"" + crlf + " POSITION 2;" + crlf + crlf
            + crlf + "COMMENT ON COLUMN \"T\".\"Mixed\" IS " + crlf + "'n';" + crlf + crlf;
    // After "3-E" gives POSITION 5, the number before the dash plus two.
    QTest::newRow("moved after the item numbered 3")
        << asLoaded([](auto &f) { f.after = "3-E"; }) << loaded()
        << alter + crlf + " POSITION 5;" + crlf + crlf;
    // A stored comment with an empty form comment is cleared by writing an empty literal, not left
    // as it was.
    QTest::newRow("comment removed")
        << asLoaded() << loaded([](auto &v) { v["field_description"] = "old"; })
        << crlf + crlf + crlf + "COMMENT ON COLUMN \"T\".\"ID\" IS " + crlf + "'';" + crlf + crlf;
    // notNull on against a stored "0" gives SET NOT NULL; the reverse, in the next row, gives DROP
    // NOT NULL.
    QTest::newRow("nulls refused") << asLoaded([](auto &f) { f.notNull = true; }) << loaded()
                                   << crlf + crlf + alter + " SET NOT NULL;" + crlf + crlf;
    QTest::newRow("nulls allowed again")
        << asLoaded() << loaded([](auto &v) { v["field_not_null_constraint"] = "1"; })
        << crlf + crlf + alter + " DROP NOT NULL;" + crlf + crlf;
    // A changed default is written exactly as typed, quotes included; an emptied one, in the next
    // row, gives DROP DEFAULT.
    QTest::newRow("default changed") << asLoaded([](auto &f) { f.defaultValue = "'it''s'"; })
                                     << loaded([](auto &v) { v["field_default_value"] = "0"; })
                                     << crlf + crlf + alter + " SET DEFAULT 'it''s';" + crlf + crlf;
    QTest::newRow("default removed")
        << asLoaded() << loaded([](auto &v) { v["field_default_value"] = "0"; })
        << crlf + crlf + alter + " DROP DEFAULT;" + crlf + crlf;
    // A new domain is applied with TYPE before the nulls rule is set.
    QTest::newRow("another domain, then the nulls rule") << asLoaded([](auto &f) {
        f.kind = FirebirdColumnKind::Domain;
        f.domain = "D_NEW";
        f.notNull = true;
    }) << loaded([](auto &v) { v["dominio_name"] = "D_OLD"; })
                                                         << crlf + crlf + alter + " TYPE \"D_NEW\";"
            + crlf + crlf + alter + " SET NOT NULL;" + crlf + crlf;
    // A computed form writes nothing here, even though its nulls rule and default differ from the
    // originals.
    QTest::newRow("computed: neither nulls nor default") << asLoaded([](auto &f) {
        f.kind = FirebirdColumnKind::Computed;
        f.notNull = true;
        f.defaultValue = "1";
    }) << loaded() << crlf + crlf;
    // Adding auto increment to an existing column writes the generator and the trigger but no
    // ALTER of the column itself.
    QTest::newRow("auto increment added to the column") << asLoaded([](auto &f) {
        f.autoIncrement = autoIncrement([](auto &a) { a.trigger = true; });
    }) << loaded()
                                                        << crlf + crlf + crlf + crlf
            + "CREATE GENERATOR \"GEN_T_ID\";" + crlf + crlf + trigger("GEN_T_ID");
}

void TestFirebirdColumnSql::changedColumn()
{
    QFETCH(FirebirdColumnForm, form);
    QFETCH(OriginalValues, original);
    QFETCH(QString, script);

    // false marks a change; the table is always T, matching the names in loaded().
    QCOMPARE(GeraDDLCampoFirebird(QStringLiteral("T"), false, form, original), script);
}

void TestFirebirdColumnSql::catalogueTypes_data()
{
    // RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION,
    // RDB$FIELD_SCALE, RDB$SEGMENT_LENGTH
    QTest::addColumn<QList<int>>("catalogue");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QString>("subtype");

    QTest::newRow("smallint") << QList<int> { 7, 0, 0, 0, 0, 0 } << "SMALLINT"
                              << ""
                              << ""
                              << "";
    QTest::newRow("bigint") << QList<int> { 16, 0, 0, 0, 0, 0 } << "BIGINT"
                            << ""
                            << ""
                            << "";
    // Precision becomes the size and the negated scale becomes the decimals: precision 9 and scale
    // -2 give "9" and "2". The subtype picks NUMERIC or DECIMAL over the plain integer type.
    QTest::newRow("numeric kept in an integer") << QList<int> { 8, 1, 0, 9, -2, 0 } << "NUMERIC"
                                                << "9"
                                                << "2"
                                                << "";
    QTest::newRow("decimal kept in a bigint") << QList<int> { 16, 2, 0, 18, -4, 0 } << "DECIMAL"
                                              << "18"
                                              << "4"
                                              << "";
    // The size comes from the character length, 20, not from a byte length.
    QTest::newRow("varchar: characters, not bytes")
        << QList<int> { 37, 0, 20, 0, 0, 0 } << "VARCHAR"
        << "20"
        << ""
        << "";
    // For a BLOB the segment length becomes the size and subtype 1 reads TEXT; subtype 0 with
    // segment 0, in the next row, reads BINARY with an empty size.
    QTest::newRow("text blob") << QList<int> { 261, 1, 0, 0, 0, 80 } << "BLOB"
                               << "80"
                               << ""
                               << "TEXT";
    QTest::newRow("binary blob") << QList<int> { 261, 0, 0, 0, 0, 0 } << "BLOB"
                                 << ""
                                 << ""
                                 << "BINARY";
    QTest::newRow("double precision") << QList<int> { 27, 0, 0, 0, 0, 0 } << "DOUBLE PRECISION"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("timestamp") << QList<int> { 35, 0, 0, 0, 0, 0 } << "TIMESTAMP"
                               << ""
                               << ""
                               << "";
    // A type number the editor does not handle yields empty strings in every field.
    QTest::newRow("a type the editor lacks") << QList<int> { 40, 0, 0, 0, 0, 0 } << ""
                                             << ""
                                             << ""
                                             << "";
}

void TestFirebirdColumnSql::catalogueTypes()
{
    QFETCH(QList<int>, catalogue);
    QFETCH(QString, type);
    QFETCH(QString, size);
    QFETCH(QString, decimals);
    QFETCH(QString, subtype);

    // The six values are passed in the order given by the catalogue comment in the data slot.
    const FirebirdColumnType t = firebirdColumnType(
        catalogue[0], catalogue[1], catalogue[2], catalogue[3], catalogue[4], catalogue[5]);
    QCOMPARE(t.type, type);
    QCOMPARE(t.size, size);
    QCOMPARE(t.decimals, decimals);
    QCOMPARE(t.subtype, subtype);
}

void TestFirebirdColumnSql::catalogueDefault_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("value");

    // The leading DEFAULT keyword and the whitespace after it are removed, in any letter case and
    // across a line break. An empty source stays empty, and DEFAULTS is kept whole because the
    // keyword must stand alone.
    QTest::newRow("literal") << "DEFAULT 'a b'"
                             << "'a b'";
    QTest::newRow("lower case, line break") << "default\n 0"
                                            << "0";
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("a word that starts like the keyword") << "DEFAULTS"
                                                         << "DEFAULTS";
}

void TestFirebirdColumnSql::catalogueDefault()
{
    QFETCH(QString, source);
    QFETCH(QString, value);

    QCOMPARE(firebirdDefaultValue(source), value);
}

QTEST_MAIN(TestFirebirdColumnSql)
#include "tst_firebird_column_sql.moc"
