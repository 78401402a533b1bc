/*
 * Checks the exact text that the table statement helpers build, as data-driven Qt tests. Each
 * `_data` slot declares its columns and rows, and the matching slot fetches one row and compares
 * one helper's output with the expected string. The rows cover the drop statements for keys,
 * foreign keys, columns and tables on each engine, the trigger template and the create text. A row
 * whose expected text is empty records that this engine and drop kind give no statement.
 */
#include "schema/TableStatements.h"

#include <QtTest>

// The statements of the table drops and the texts of the table's script items, written out
// in full. That they run on the server is shown by the actions' own test.
class TestTableActionTexts : public QObject
{
    Q_OBJECT

private slots:
    void dropStatements_data();
    void dropStatements();
    void triggerTemplate_data();
    void triggerTemplate();
    void createText_data();
    void createText();
};

namespace {

// Picks which of the four drop helpers dropStatements calls. It is stored as an int column, and
// the slot casts it back with Drop(drop).
enum Drop { Key, ForeignKey, Column, Table };

} // namespace

void TestTableActionTexts::dropStatements_data()
{
    // The name column is read by the key, foreign key and column helpers only; Table rows pass a
    // null name that nothing uses.
    QTest::addColumn<int>("drop");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");

    // Only the exact spelling PRIMARY becomes DROP PRIMARY KEY; the next row shows that Primary is
    // dropped as an ordinary index by that name.
    QTest::newRow("primary key") << int(Key) << "mysql"
                                 << "notes"
                                 << "PRIMARY"
                                 << "db"
                                 << "ALTER TABLE `db`.`notes` DROP PRIMARY KEY;";
    QTest::newRow("key named primary in another case")
        << int(Key) << "mysql"
        << "notes"
        << "Primary"
        << "db"
        << "ALTER TABLE `db`.`notes` DROP INDEX `Primary`;";
    QTest::newRow("key") << int(Key) << "mysql"
                         << "notes"
                         << "by_name"
                         << "db"
                         << "ALTER TABLE `db`.`notes` DROP INDEX `by_name`;";
    // A null database leaves out the qualifier, so the table is written `notes` alone instead of
    // `db`.`notes`.
    QTest::newRow("key, no database")
        << int(Key) << "mysql"
        << "notes"
        << "by_name" << QString() << "ALTER TABLE `notes` DROP INDEX `by_name`;";
    QTest::newRow("foreign key") << int(ForeignKey) << "mysql"
                                 << "notes"
                                 << "fk_owner"
                                 << "db"
                                 << "ALTER TABLE `db`.`notes` DROP FOREIGN KEY `fk_owner`;";
    QTest::newRow("column") << int(Column) << "mysql"
                            << "notes"
                            << "name"
                            << "db"
                            << "ALTER TABLE `db`.`notes` DROP COLUMN `name`;";
    QTest::newRow("table") << int(Table) << "mysql"
                           << "notes" << QString() << "db"
                           << "DROP TABLE `db`.`notes`;";
    // Without a database the table drop is unqualified too, which gives the form used as script
    // text.
    QTest::newRow("table, script text")
        << int(Table) << "mysql"
        << "notes" << QString() << QString() << "DROP TABLE `notes`;";
    // Backticks in names are doubled: the name stays one name, whatever else it holds.
    QTest::newRow("hostile table, column")
        << int(Column) << "mysql"
        << "x`; DROP TABLE y; --"
        << "a`b"
        << "d`b"
        << "ALTER TABLE `d``b`.`x``; DROP TABLE y; --` DROP COLUMN `a``b`;";
    // Worked example: the table x`; DROP TABLE y; -- becomes `x``; DROP TABLE y; --`. The one
    // backtick is doubled, so the semicolon and the second statement stay inside the quoted name.
    QTest::newRow("hostile table") << int(Table) << "mysql"
                                   << "x`; DROP TABLE y; --" << QString() << "db"
                                   << "DROP TABLE `db`.`x``; DROP TABLE y; --`;";
    // Firebird quotes with double quotes and drops the database argument: "db" is passed, yet no
    // qualifier appears.
    QTest::newRow("firebird key") << int(Key) << "firebird"
                                  << "NOTES"
                                  << "BY_NAME"
                                  << "db"
                                  << "ALTER TABLE \"NOTES\" DROP INDEX \"BY_NAME\";";
    QTest::newRow("firebird foreign key") << int(ForeignKey) << "firebird"
                                          << "NOTES"
                                          << "FK"
                                          << "db"
                                          << "ALTER TABLE \"NOTES\" DROP FOREIGN KEY \"FK\";";
    // On Firebird a column drop has no COLUMN keyword, unlike the MySQL row above.
    QTest::newRow("firebird column") << int(Column) << "firebird"
                                     << "NOTES"
                                     << "NAME"
                                     << "db"
                                     << "ALTER TABLE \"NOTES\" DROP \"NAME\";";
    // On SQLite the database "main" is passed, but the statement is unqualified and uses double
    // quotes.
    QTest::newRow("sqlite table") << int(Table) << "sqlite"
                                  << "notes" << QString() << "main"
                                  << "DROP TABLE \"notes\";";
    // An empty expected text: for PostgreSQL columns and SQLite keys the helpers must return empty
    // text.
    QTest::newRow("postgresql column") << int(Column) << "postgresql"
                                       << "notes"
                                       << "name"
                                       << "db" << QString();
    QTest::newRow("sqlite key") << int(Key) << "sqlite"
                                << "notes"
                                << "by_name"
                                << "db" << QString();
}

void TestTableActionTexts::dropStatements()
{
    QFETCH(int, drop);
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    // Each of the four Drop values has its own case; only Table calls a helper without a name.
    switch (Drop(drop)) {
    case Key:
        QCOMPARE(keyDropStatement(table, name, engine, database), expected);
        break;
    case ForeignKey:
        QCOMPARE(foreignKeyDropStatement(table, name, engine, database), expected);
        break;
    case Column:
        QCOMPARE(columnDropStatement(table, name, engine, database), expected);
        break;
    case Table:
        QCOMPARE(tableDropStatement(table, engine, database), expected);
        break;
    }
}

void TestTableActionTexts::triggerTemplate_data()
{
    QTest::addColumn<QString>("timingEvent");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("expected");
    // Builds the expected trigger script with CRLF line ends inside a DELIMITER $$ wrapper. %1
    // takes the timing and event, and %2 takes the table name already quoted by the caller.
    const auto text = [](const char *timingEvent, const char *quotedTable) {
        return u"DELIMITER $$\r\nCREATE \r\n  DEFINER = CURRENT_USER \r\n"
               u"  TRIGGER trigger_name %1 \r\n  ON %2 FOR EACH ROW \r\nBEGIN\r\n"
               u"  /* Trigger Code */\r\nEND $$\r\nDELIMITER ;"_qs.arg(
                   QString::fromLatin1(timingEvent), QString::fromLatin1(quotedTable));
    };
    // Six rows, one for each timing and event pair, and each row is named after its pair.
    for (const char *timingEvent : { "BEFORE INSERT", "BEFORE UPDATE", "BEFORE DELETE",
             "AFTER INSERT", "AFTER UPDATE", "AFTER DELETE" })
        QTest::newRow(timingEvent) << timingEvent << "notes" << text(timingEvent, "`notes`");
    // In the ON clause the table x`; DROP TABLE y; -- must come out as `x``; DROP TABLE y; --`,
    // with its backtick doubled.
    QTest::newRow("hostile table")
        << "AFTER DELETE"
        << "x`; DROP TABLE y; --" << text("AFTER DELETE", "`x``; DROP TABLE y; --`");
}

void TestTableActionTexts::triggerTemplate()
{
    QFETCH(QString, timingEvent);
    QFETCH(QString, table);
    QFETCH(QString, expected);
    QCOMPARE(tableTriggerTemplate(timingEvent, table), expected);
}

void TestTableActionTexts::createText_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("expected");
    // tableCreateText keeps the definition as given, newlines included, and only appends a
    // semicolon.
    QTest::newRow("definition") << "CREATE TABLE `notes` (\n  `id` int(11) NOT NULL\n)"
                                << "CREATE TABLE `notes` (\n  `id` int(11) NOT NULL\n);";
    // An empty definition gives a lone ";".
    QTest::newRow("unread") << QString() << ";";
}

void TestTableActionTexts::createText()
{
    QFETCH(QString, definition);
    QFETCH(QString, expected);
    QCOMPARE(tableCreateText(definition), expected);
}

QTEST_GUILESS_MAIN(TestTableActionTexts)
#include "tst_table_action_texts.moc"
