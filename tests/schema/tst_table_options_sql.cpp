/*
 * Checks the DDL text that the table-options page produces, with no server involved. For MySQL,
 * GeraDDLOpcoesTabelaMySQL compares an edited form against the original values taken when the
 * table was loaded. It emits one ALTER TABLE with a clause for each changed option. Each MySQL row
 * builds both the loaded and the edited form from loadedForm, and the test turns the loaded one
 * into original values. The Firebird and SQLite generators each get the single option they handle.
 * The last tests cover the helpers that read MERGE options, CREATE_OPTIONS text and engine names
 * from the server's own output.
 */
#include "schema/TableOptionsSql.h"

#include <QtTest>

namespace {

using Options = QMap<QString, QString>;

// A MariaDB/MySQL page as loaded from an InnoDB table t with nothing changed yet.
MySqlTableOptions loadedForm()
{
    MySqlTableOptions form;
    form.name = QStringLiteral("t");
    form.collation = QStringLiteral("utf8mb4_general_ci");
    form.engine = QStringLiteral("InnoDB");
    form.rowFormat = QStringLiteral("DEFAULT");
    return form;
}

// Keys match the option names the generator looks up. Checksum is "1" when on and has no value
// when off. avgRowLength and maxRows get no entry here at all, so the numbers row compares them
// against nothing.
OriginalValues loadedValues(const MySqlTableOptions &form)
{
    return { { QStringLiteral("name"), form.name }, { QStringLiteral("comment"), form.comment },
        { QStringLiteral("collation"), form.collation },
        { QStringLiteral("auto_increment"), form.autoIncrement },
        { QStringLiteral("row_format"), form.rowFormat }, { QStringLiteral("engine"), form.engine },
        { QStringLiteral("checksum"), form.checksum ? QStringLiteral("1") : QString() } };
}

// Maps each collation to its character set and a flag. The convert rows show the flag acting as
// "is the charset's default collation": utf8mb4_general_ci gives CONVERT TO CHARSET utf8mb4 alone,
// while utf8mb4_bin adds COLLATE utf8mb4_bin.
const CollationTable collations {
    { QStringLiteral("utf8mb4_general_ci"), { QStringLiteral("utf8mb4"), true } },
    { QStringLiteral("utf8mb4_bin"), { QStringLiteral("utf8mb4"), false } },
    { QStringLiteral("latin1_swedish_ci"), { QStringLiteral("latin1"), true } },
    { QStringLiteral("binary"), { QStringLiteral("binary"), true } },
};

} // namespace

// Registers both types so they can be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(MySqlTableOptions)
Q_DECLARE_METATYPE(BackslashMode)

class TestTableOptionsSql : public QObject
{
    Q_OBJECT

private slots:
    void mySqlStatement_data();
    void mySqlStatement();
    void firebirdAndSqliteStatements_data();
    void firebirdAndSqliteStatements();
    void mergeOptionsFromDefinition_data();
    void mergeOptionsFromDefinition();
    void createOptionsAndEngineNames();
};

void TestTableOptionsSql::mySqlStatement_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    QTest::addColumn<MySqlTableOptions>("loaded"); // the form as the loader left it
    QTest::addColumn<MySqlTableOptions>("form"); // as the user left it
    QTest::addColumn<BackslashMode>("mode");
    QTest::addColumn<QString>("statement");

    const MySqlTableOptions loaded = loadedForm();
    // Each edited form starts as a copy of the loaded one and changes only what the lambda sets,
    // so every clause in the expected text comes from that change alone.
    const auto with = [&loaded](auto change) {
        MySqlTableOptions form = loaded;
        change(form);
        return form;
    };
    const BackslashMode escape = BackslashMode::Escape;
    const QString none;

    // Identical forms give a null string rather than an empty ALTER TABLE.
    QTest::newRow("nothing changed") << none << "t" << loaded << loaded << escape << QString();
    // Clauses are indented by two spaces and joined by a comma and CRLF, and the last ends with a
    // semicolon. RENAME TO comes before ENGINE.
    QTest::newRow("rename and engine") << none << "t" << loaded << with([](auto &f) {
        f.name = "u";
        f.engine = "MyISAM";
    }) << escape << "ALTER TABLE `t`\r\n  RENAME TO `u`,\r\n  ENGINE=MyISAM;";
    // With a schema, both the old and the new name are qualified with it, so the rename stays in
    // the shown database.
    QTest::newRow("in the shown database")
        << "shop"
        << "t" << loaded << with([](auto &f) { f.name = "u"; }) << escape
        << "ALTER TABLE `shop`.`t`\r\n  RENAME TO `shop`.`u`;";
    // Backticks in the schema and in both table names are doubled, so the injected text stays
    // inside the identifier.
    QTest::newRow("hostile names")
        << "a`b"
        << "t`; DROP TABLE x; --" << with([](auto &f) { f.name = "t`; DROP TABLE x; --"; })
        << with([](auto &f) { f.name = "new`name"; }) << escape
        << "ALTER TABLE `a``b`.`t``; DROP TABLE x; --`\r\n"
           "  RENAME TO `a``b`.`new``name`;";
    // A single quote inside the comment literal is doubled.
    QTest::newRow("comment with a quote")
        << none << "t" << loaded << with([](auto &f) { f.comment = "a'b"; }) << escape
        << "ALTER TABLE `t`\r\n  COMMENT='a''b';";
    // The server keeps exactly what was typed: no blank crept in before the closing quote.
    QTest::newRow("comment ending in a backslash")
        << none << "t" << loaded << with([](auto &f) { f.comment = "a\\"; }) << escape
        << "ALTER TABLE `t`\r\n  COMMENT='a\\\\';";
    // In Escape mode the backslash is doubled and the quote is doubled separately, so x\'y becomes
    // 'x\\''y'.
    QTest::newRow("comment with backslash before a quote")
        << none << "t" << loaded << with([](auto &f) { f.comment = "x\\'y"; }) << escape
        << "ALTER TABLE `t`\r\n  COMMENT='x\\\\''y';";
    // In Ordinary mode only quotes are doubled, so both backslashes, including the trailing one,
    // stay single.
    QTest::newRow("comment, backslashes ordinary")
        << none << "t" << loaded << with([](auto &f) { f.comment = "x\\'y\\"; })
        << BackslashMode::Ordinary << "ALTER TABLE `t`\r\n  COMMENT='x\\''y\\';";
    // Clearing a comment still emits COMMENT='', because the loaded value "old" differs from the
    // form's empty one.
    QTest::newRow("comment emptied") << none << "t" << with([](auto &f) { f.comment = "old"; })
                                     << loaded << escape << "ALTER TABLE `t`\r\n  COMMENT='';";
    QTest::newRow("convert alone, default collation")
        << none << "t" << loaded << with([](auto &f) { f.convert = true; }) << escape
        << "ALTER TABLE `t`\r\n  CONVERT TO CHARSET utf8mb4;";
    // The collation is unchanged here, so only the CONVERT clause is written. It carries COLLATE
    // because utf8mb4_bin is not flagged as the charset default.
    QTest::newRow("convert alone, collation not the default")
        << none << "t" << with([](auto &f) { f.collation = "utf8mb4_bin"; }) << with([](auto &f) {
               f.collation = "utf8mb4_bin";
               f.convert = true;
           })
        << escape << "ALTER TABLE `t`\r\n  CONVERT TO CHARSET utf8mb4 COLLATE utf8mb4_bin;";
    // When the collation changes and convert is set, both clauses are written: first the table's
    // COLLATE=, then CONVERT.
    QTest::newRow("collation changed and converted")
        << none << "t" << loaded << with([](auto &f) {
               f.collation = "utf8mb4_bin";
               f.convert = true;
           })
        << escape
        << "ALTER TABLE `t`\r\n  COLLATE='utf8mb4_bin',\r\n"
           "  CONVERT TO CHARSET utf8mb4 COLLATE utf8mb4_bin;";
    QTest::newRow("collation changed, not converted")
        << none << "t" << loaded << with([](auto &f) { f.collation = "latin1_swedish_ci"; })
        << escape << "ALTER TABLE `t`\r\n  COLLATE='latin1_swedish_ci';";
    // binary is its own charset and is flagged as the default, so no COLLATE follows.
    QTest::newRow("convert to binary")
        << none << "t" << with([](auto &f) { f.collation = "binary"; }) << with([](auto &f) {
               f.collation = "binary";
               f.convert = true;
           })
        << escape << "ALTER TABLE `t`\r\n  CONVERT TO CHARSET binary;";
    // The charset for CONVERT comes from the collation. With no collation, or one missing from the
    // collation table, the whole statement is dropped, not just that clause.
    QTest::newRow("convert without a collation")
        << none << "t" << with([](auto &f) { f.collation.clear(); }) << with([](auto &f) {
               f.collation.clear();
               f.convert = true;
           })
        << escape << QString();
    QTest::newRow("convert, collation the server does not list")
        << none << "t" << with([](auto &f) { f.collation = "nowhere_ci"; }) << with([](auto &f) {
               f.collation = "nowhere_ci";
               f.convert = true;
           })
        << escape << QString();
    // Checksum is written only when its on/off state differs from the loaded one: 1 when turned
    // on, 0 when turned off.
    QTest::newRow("checksum on") << none << "t" << loaded
                                 << with([](auto &f) { f.checksum = true; }) << escape
                                 << "ALTER TABLE `t`\r\n  CHECKSUM=1;";
    QTest::newRow("checksum kept on")
        << none << "t" << with([](auto &f) { f.checksum = true; })
        << with([](auto &f) { f.checksum = true; }) << escape << QString();
    QTest::newRow("checksum off") << none << "t" << with([](auto &f) { f.checksum = true; })
                                  << loaded << escape << "ALTER TABLE `t`\r\n  CHECKSUM=0;";
    // The four clauses come out in this fixed order whatever order the fields were set in.
    QTest::newRow("row format and numbers")
        << none << "t" << loaded << with([](auto &f) {
               f.rowFormat = "DYNAMIC";
               f.autoIncrement = "100";
               f.avgRowLength = "50";
               f.maxRows = "1000";
           })
        << escape
        << "ALTER TABLE `t`\r\n  ROW_FORMAT=DYNAMIC,\r\n  AUTO_INCREMENT=100,\r\n"
           "  AVG_ROW_LENGTH=50,\r\n  MAX_ROWS=1000;";

    // A loaded MERGE table. mySqlStatement adds its union and insert method to the original
    // values, so unchanged ones are not written again.
    const MySqlTableOptions merge = with([](auto &f) {
        f.engine = "MERGE";
        f.unionTables = "`a`,`b`";
        f.insertMethod = "LAST";
    });
    QTest::newRow("MERGE table unchanged") << none << "t" << merge << merge << escape << QString();
    QTest::newRow("MERGE insert method changed") << none << "t" << merge << with([](auto &f) {
        f.engine = "MERGE";
        f.unionTables = "`a`,`b`";
        f.insertMethod = "FIRST";
    }) << escape << "ALTER TABLE `t`\r\n  INSERT_METHOD=FIRST;";
    // Switching to MERGE writes the insert method but not the empty union list.
    QTest::newRow("switched to MERGE") << none << "t" << loaded << with([](auto &f) {
        f.engine = "MERGE";
        f.insertMethod = "NO";
    }) << escape << "ALTER TABLE `t`\r\n  ENGINE=MERGE,\r\n  INSERT_METHOD=NO;";
    // Leaving MERGE writes only the engine; the old union and insert method are not repeated.
    QTest::newRow("MERGE left for MyISAM")
        << none << "t" << merge << with([](auto &f) { f.engine = "MyISAM"; }) << escape
        << "ALTER TABLE `t`\r\n  ENGINE=MyISAM;";
}

void TestTableOptionsSql::mySqlStatement()
{
    QFETCH(QString, schema);
    QFETCH(QString, table);
    QFETCH(MySqlTableOptions, loaded);
    QFETCH(MySqlTableOptions, form);
    QFETCH(BackslashMode, mode);
    QFETCH(QString, statement);

    // Only a loaded MERGE table gets union and insert_method entries.
    OriginalValues original = loadedValues(loaded);
    if (loaded.engine == u"MERGE") {
        original.insert(QStringLiteral("union"), loaded.unionTables);
        original.insert(QStringLiteral("insert_method"), loaded.insertMethod);
    }
    QCOMPARE(GeraDDLOpcoesTabelaMySQL(schema, table, form, original, mode, collations), statement);
}

void TestTableOptionsSql::firebirdAndSqliteStatements_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("statement");

    // Firebird quotes identifiers with double quotes and doubles any inside, doubles single quotes
    // in the literal and leaves the backslash as typed. Each statement ends with a semicolon and
    // CRLF.
    QTest::newRow("firebird: comment set") << "firebird"
                                           << "T\"1"
                                           << ""
                                           << "it's a\\"
                                           << "COMMENT ON TABLE \"T\"\"1\" IS 'it''s a\\';\r\n";
    // Unlike the MySQL generator, a non-empty Firebird comment is written even when unchanged.
    // Only a comment empty both before and after gives nothing.
    QTest::newRow("firebird: unchanged comment still written")
        << "firebird"
        << "T"
        << "x"
        << "x"
        << "COMMENT ON TABLE \"T\" IS 'x';\r\n";
    QTest::newRow("firebird: comment removed") << "firebird"
                                               << "T"
                                               << "x"
                                               << ""
                                               << "COMMENT ON TABLE \"T\" IS '';\r\n";
    QTest::newRow("firebird: no comment before or after") << "firebird"
                                                          << "T"
                                                          << ""
                                                          << ""
                                                          << "";
    // The SQLite rename has two spaces before RENAME TO and is written only when the name changed.
    QTest::newRow("sqlite: rename") << "sqlite"
                                    << "a\"b"
                                    << "a\"b"
                                    << "c\"d"
                                    << "ALTER TABLE \"a\"\"b\"  RENAME TO \"c\"\"d\";\r\n";
    QTest::newRow("sqlite: same name") << "sqlite"
                                       << "t"
                                       << "t"
                                       << "t"
                                       << "";
}

void TestTableOptionsSql::firebirdAndSqliteStatements()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, loaded);
    QFETCH(QString, value);
    QFETCH(QString, statement);

    if (engine == u"firebird") {
        // The loaded value is passed as the original under the one key each generator reads:
        // comment for Firebird, name for SQLite.
        QCOMPARE(GeraDDLOpcoesTabelaFirebird(table, value, { { "comment", loaded } }), statement);
    } else {
        QCOMPARE(GeraDDLOpcoesTabelaSQLite(table, value, { { "name", loaded } }), statement);
    }
}

void TestTableOptionsSql::mergeOptionsFromDefinition_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("insertMethod");
    QTest::addColumn<QString>("unionTables");

    // The method and the text inside UNION=(...) are taken from the table options that follow the
    // column list.
    QTest::newRow("both") << "CREATE TABLE `mm` (\n  `a` int(11) DEFAULT NULL\n) "
                             "ENGINE=MRG_MyISAM DEFAULT CHARSET=utf8mb4 "
                             "COLLATE=utf8mb4_general_ci INSERT_METHOD=LAST UNION=(`m1`,`m2`)"
                          << "LAST"
                          << "`m1`,`m2`";
    // Without INSERT_METHOD the method is reported as NO.
    QTest::newRow("no insert method") << "CREATE TABLE `m3` (\n  `a` int(11)\n) "
                                         "ENGINE=MRG_MyISAM UNION=(`m1`)"
                                      << "NO"
                                      << "`m1`";
    // The table name, a column comment and the table comment all hold look-alike options, and only
    // the real ones count. The union keeps quoted names that contain a parenthesis or a database
    // prefix.
    QTest::newRow("look-alikes in comments and names")
        << "CREATE TABLE `UNION=(x)` (\n  `a` int COMMENT 'INSERT_METHOD=FIRST'\n) "
           "ENGINE=MRG_MyISAM INSERT_METHOD=FIRST UNION=(`p)q`,`db`.`r`) "
           "COMMENT='x INSERT_METHOD=LAST UNION=(q)'"
        << "FIRST"
        << "`p)q`,`db`.`r`";
    // A definition for a non-MERGE engine gives method NO and an empty union.
    QTest::newRow("not a MERGE table") << "CREATE TABLE `t` (\n  `a` int\n) ENGINE=InnoDB"
                                       << "NO"
                                       << "";
}

void TestTableOptionsSql::mergeOptionsFromDefinition()
{
    QFETCH(QString, definition);
    QFETCH(QString, insertMethod);
    QFETCH(QString, unionTables);

    const MergeTableOptions options = mergeTableOptions(definition);
    QCOMPARE(options.insertMethod, insertMethod);
    QCOMPARE(options.unionTables, unionTables);
}

void TestTableOptionsSql::createOptionsAndEngineNames()
{
    // Space-separated key=value pairs become map entries keyed by the text before the equals sign.
    const OriginalValues options
        = parseCreateOptions(QStringLiteral("checksum=1 row_format=DYNAMIC max_rows=10"));
    QCOMPARE(options.value("checksum"), QStringLiteral("1"));
    QCOMPARE(options.value("row_format"), QStringLiteral("DYNAMIC"));
    QCOMPARE(options.value("max_rows"), QStringLiteral("10"));
    // An empty options string gives an empty map.
    QVERIFY(parseCreateOptions(QString()).isEmpty());

    // Both spellings of the merge engine's internal name map to MERGE; other names pass through
    // unchanged.
    QCOMPARE(listedEngine(QStringLiteral("MRG_MyISAM")), QStringLiteral("MERGE"));
    QCOMPARE(listedEngine(QStringLiteral("MRG_MYISAM")), QStringLiteral("MERGE"));
    QCOMPARE(listedEngine(QStringLiteral("InnoDB")), QStringLiteral("InnoDB"));
}

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestTableOptionsSql)
#include "tst_table_options_sql.moc"
