/*
 * Checks the free functions that turn schema objects into SQL text by comparing each result,
 * character for character, with a string written out by hand. Each check is a QtTest data-driven
 * pair: the _data slot declares columns and adds named rows, and QtTest then runs the slot of the
 * same name once per row, which reads the row with QFETCH and calls QCOMPARE. Object kinds and
 * reference pages travel through the rows as int and are cast back to SchemaObject or
 * ReferencePage in the test slot. Script lines are joined by CRLF in the expectations, while any
 * "\n" inside a server-supplied definition is expected to pass through untouched.
 */
#include "schema/ObjectScripts.h"

#include <QtTest>

namespace {

// Separator the scripts put between their own lines; expectations must use the same pair or every
// multi-line row fails.
const QString crlf = QStringLiteral("\r\n");

// Joins the UTF-8 parts with CRLF between them and none after the last, so lines({"a", "b"}) gives
// "a\r\nb"; a row whose text ends in a line break appends crlf itself.
QString lines(std::initializer_list<const char *> parts)
{
    QStringList all;
    for (const char *part : parts)
        all << QString::fromUtf8(part);
    return all.join(crlf);
}

} // namespace

// The texts of the object actions: templates, edit scripts and drop statements, written out
// in full. That they run on the server is shown by the actions' own test.
class TestObjectScripts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs each slot below with the one named like it plus _data, feeding it one row at a
    // time.
    void templatesAreTheFixedTexts_data();
    void templatesAreTheFixedTexts();
    void createOrReplaceByServerVersion_data();
    void createOrReplaceByServerVersion();
    void editScripts_data();
    void editScripts();
    void dropStatements_data();
    void dropStatements();
    void createTexts_data();
    void createTexts();
    void referencePages_data();
    void referencePages();
    void commentStatements_data();
    void commentStatements();
    void renameStatements_data();
    void renameStatements();
    void triggerRenameCreates_data();
    void triggerRenameCreates();
    void routineRenameCreates_data();
    void routineRenameCreates();
    void routineGrants_data();
    void routineGrants();
};

void TestObjectScripts::templatesAreTheFixedTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The view and event templates end with a trailing CRLF, the routine and trigger templates end
    // at "DELIMITER ;" with none; these rows pin that difference, as well as the trailing spaces
    // and tabs inside the lines.
    QTest::newRow("view") << int(SchemaObject::View)
                          << lines({ "CREATE ",
                                 "    /*[ALGORITHM = {UNDEFINED | MERGE | TEMPTABLE}] ",
                                 "    [DEFINER = { user | CURRENT_USER }] ",
                                 "    [SQL SECURITY { DEFINER | INVOKER }]*/ ",
                                 "    VIEW `view_name` ", "    AS ", "(SELECT * FROM ...); " })
            + crlf;
    // Routine and trigger templates sit between DELIMITER $$ and DELIMITER ; so a client that
    // splits scripts on ';' keeps the semicolons of the body inside one statement.
    QTest::newRow("routine") << int(SchemaObject::Routine)
                             << lines({ "DELIMITER $$",
                                    "CREATE PROCEDURE `name`(IN `Param1` INT, OUT `Param2` INT, "
                                    "INOUT `Param3` INT)",
                                    " \tLANGUAGE SQL", " \tNOT DETERMINISTIC", " \tCONTAINS SQL",
                                    " \tSQL SECURITY DEFINER", " \tCOMMENT 'comment'", "BEGIN",
                                    "  /* Event Code */", "END $$", "DELIMITER ;" });
    QTest::newRow("trigger") << int(SchemaObject::Trigger)
                             << lines({ "DELIMITER $$", "CREATE ",
                                    "  [DEFINER = { user | CURRENT_USER }] ",
                                    "  TRIGGER trigger_name trigger_time trigger_event ",
                                    "  ON tbl_name FOR EACH ROW ", "BEGIN", "  /* Trigger Code */",
                                    "END $$", "DELIMITER ;" });
    QTest::newRow("event") << int(SchemaObject::Event)
                           << lines({ "CREATE EVENT `event_name` ON SCHEDULE", "\t\tEVERY 1 DAY",
                                  "\tON COMPLETION NOT PRESERVE", "\tENABLE",
                                  "\tCOMMENT 'event_comment'", "\tDO", "BEGIN",
                                  "  /* Event Code */", "END" })
            + crlf;
}

void TestObjectScripts::templatesAreTheFixedTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // The whole template is compared, so any change of whitespace in the fixed text breaks the
    // row.
    QCOMPARE(newObjectTemplate(SchemaObject(kind)), expected);
}

void TestObjectScripts::createOrReplaceByServerVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("has");
    // Only versions tagged -MariaDB from 10.1.4 upward give true: 10.11 and 11.4 must count as
    // newer than 10.1.4, while 10.1.3 and 5.5 do not. Untagged versions give false whatever their
    // number, and so does an empty version string.
    QTest::newRow("MariaDB 10.11") << "10.11.6-MariaDB-0+deb12u1" << true;
    QTest::newRow("MariaDB 10.1.4") << "10.1.4-MariaDB" << true;
    QTest::newRow("MariaDB 10.1.3") << "10.1.3-MariaDB" << false;
    QTest::newRow("MariaDB 5.5") << "5.5.68-MariaDB" << false;
    QTest::newRow("MariaDB 11") << "11.4.2-MariaDB-log" << true;
    QTest::newRow("MySQL 8") << "8.0.36" << false;
    QTest::newRow("MySQL 5.7 log") << "5.7.44-log" << false;
    QTest::newRow("unknown") << "" << false;
}

void TestObjectScripts::createOrReplaceByServerVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, has);
    QCOMPARE(serverHasCreateOrReplace(version), has);
}

void TestObjectScripts::editScripts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("database");
    // orReplace chooses between CREATE OR REPLACE and a DROP ahead of the unchanged CREATE; views
    // and events are turned into ALTER instead.
    QTest::addColumn<bool>("orReplace");
    // Names FUNCTION or PROCEDURE; the lower-case "function" row still yields DROP FUNCTION, so
    // the kind is upper-cased or matched without regard to case.
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("expected");

    const QString procedure = QStringLiteral(
        "CREATE DEFINER=`u`@`%` PROCEDURE `p`(IN x INT)\n    COMMENT 'c'\nBEGIN SELECT x; END");
    // The routine name gains the database qualifier, " $$" closes the body and a CRLF plus
    // "DELIMITER ;" follow; the "\n" inside the definition stays as it was.
    QTest::newRow("procedure, or replace")
        << int(SchemaObject::Routine) << procedure << "p"
        << "db" << true << "PROCEDURE"
        << "DELIMITER $$\r\nCREATE OR REPLACE DEFINER=`u`@`%` PROCEDURE `db`.`p`(IN x INT)\n"
           "    COMMENT 'c'\nBEGIN SELECT x; END $$\r\nDELIMITER ;";
    // With orReplace false, "DROP FUNCTION IF EXISTS" with the qualified name comes first, and
    // CREATE is kept as written.
    QTest::newRow("function, drop and create")
        << int(SchemaObject::Routine)
        << "CREATE DEFINER=`u`@`%` FUNCTION `f`() RETURNS int(11)\nRETURN 1"
        << "f"
        << "db" << false << "function"
        << "DROP FUNCTION IF EXISTS `db`.`f`;\r\nDELIMITER $$\r\nCREATE DEFINER=`u`@`%` FUNCTION "
           "`db`.`f`() RETURNS int(11)\nRETURN 1 $$\r\nDELIMITER ;";
    // Backticks are doubled inside backtick quotes for both parts: database "d`b" becomes `d``b`
    // and name "a`b;" becomes `a``b;`, the ';' staying inside the quotes.
    QTest::newRow("routine named with a backtick")
        << int(SchemaObject::Routine) << "CREATE DEFINER=`u`@`%` PROCEDURE `a``b;`()\nSELECT 1"
        << "a`b;"
        << "d`b" << true << "PROCEDURE"
        << "DELIMITER $$\r\nCREATE OR REPLACE DEFINER=`u`@`%` PROCEDURE `d``b`.`a``b;`()\n"
           "SELECT 1 $$\r\nDELIMITER ;";
    // The name also stands in DEFINER=`p`; only the occurrence after PROCEDURE is qualified, the
    // definer is left as it was.
    QTest::newRow("routine whose name also stands in its definer")
        << int(SchemaObject::Routine) << "CREATE DEFINER=`p`@`%` PROCEDURE `p`()\nSELECT 1"
        << "p"
        << "db" << true << "PROCEDURE"
        << "DELIMITER $$\r\nCREATE OR REPLACE DEFINER=`p`@`%` PROCEDURE `db`.`p`()\nSELECT 1 "
           "$$\r\nDELIMITER ;";
    // An empty routine definition still yields the drop and the delimiter frame, with nothing but
    // " $$" between the delimiter lines.
    QTest::newRow("routine that could not be read")
        << int(SchemaObject::Routine) << ""
        << "p"
        << "db" << false << "PROCEDURE"
        << "DROP PROCEDURE IF EXISTS `db`.`p`;\r\nDELIMITER $$\r\n $$\r\nDELIMITER ;";
    const QString trigger = QStringLiteral(
        "CREATE DEFINER=`u`@`%` TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET @a = 1; END");
    // Unlike routines, the trigger name is not qualified with the database and the definition
    // passes through unchanged apart from OR REPLACE.
    QTest::newRow("trigger, or replace")
        << int(SchemaObject::Trigger) << trigger << "t"
        << "db" << true << ""
        << "DELIMITER $$\r\nCREATE OR REPLACE DEFINER=`u`@`%` TRIGGER t BEFORE INSERT ON x FOR "
           "EACH ROW BEGIN SET @a = 1; END $$\r\nDELIMITER ;";
    // The drop form for triggers is DROP TRIGGER with the quoted bare name and no IF EXISTS.
    QTest::newRow("trigger, drop and create")
        << int(SchemaObject::Trigger) << trigger << "t"
        << "db" << false << ""
        << "DROP TRIGGER `t`;\r\nDELIMITER $$\r\n" + trigger + " $$\r\nDELIMITER ;";
    // The leading "create" is replaced by ALTER whatever its case, but only once, so the alias
    // `create` in the select list stays; views get no delimiter frame and no semicolon.
    QTest::newRow("view in lower case")
        << int(SchemaObject::View)
        << "create ALGORITHM=UNDEFINED DEFINER=`u`@`%` SQL SECURITY DEFINER VIEW `v` AS select 1 "
           "AS `create`"
        << "v"
        << "db" << true << ""
        << "ALTER ALGORITHM=UNDEFINED DEFINER=`u`@`%` SQL SECURITY DEFINER VIEW `db`.`v` AS "
           "select 1 AS `create`";
    // For views and events an empty definition gives an empty script, unlike routines.
    QTest::newRow("view that could not be read") << int(SchemaObject::View) << ""
                                                 << "v"
                                                 << "db" << true << ""
                                                 << "";
    // An event becomes ALTER with a qualified name and is framed by delimiter lines because its
    // body holds several statements.
    QTest::newRow("event, between delimiter lines")
        << int(SchemaObject::Event)
        << "CREATE DEFINER=`u`@`%` EVENT `e` ON SCHEDULE EVERY 1 DAY STARTS '2024-01-01 00:00:00' "
           "ON COMPLETION NOT PRESERVE DISABLE DO BEGIN SELECT 1; SELECT 2; END"
        << "e"
        << "db" << true << ""
        << "DELIMITER $$\r\nALTER DEFINER=`u`@`%` EVENT `db`.`e` ON SCHEDULE EVERY 1 DAY STARTS "
           "'2024-01-01 00:00:00' ON COMPLETION NOT PRESERVE DISABLE DO BEGIN SELECT 1; SELECT 2; "
           "END $$\r\nDELIMITER ;";
    // The swap to ALTER here only matches the upper-case word: the lower-case "create" at the head
    // stays, and the first upper-case CREATE, inside the DO body, becomes ALTER.
    QTest::newRow("event: only the upper-case CREATE")
        << int(SchemaObject::Event)
        << "create DEFINER=`u`@`%` EVENT `e` ON SCHEDULE EVERY 1 DAY DO CREATE TABLE t (a INT)"
        << "e"
        << "db" << true << ""
        << "DELIMITER $$\r\ncreate DEFINER=`u`@`%` EVENT `db`.`e` ON SCHEDULE EVERY 1 DAY DO "
           "ALTER TABLE t (a INT) $$\r\nDELIMITER ;";
    QTest::newRow("event that could not be read") << int(SchemaObject::Event) << ""
                                                  << "e"
                                                  << "db" << true << ""
                                                  << "";
}

void TestObjectScripts::editScripts()
{
    QFETCH(int, kind);
    QFETCH(QString, definition);
    QFETCH(QString, name);
    QFETCH(QString, database);
    QFETCH(bool, orReplace);
    QFETCH(QString, routineKind);
    QFETCH(QString, expected);
    QCOMPARE(
        objectEditScript(SchemaObject(kind), definition, name, database, orReplace, routineKind),
        expected);
}

// family chooses the quoting: the "mysql" rows use backticks and a database qualifier, the others
// double quotes and no qualifier.
void TestObjectScripts::dropStatements_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    // Carries the argument list of a "postgresql" function or the table of a "postgresql" trigger;
    // the other rows leave it empty.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("expected");

    const int view = int(SchemaObject::View);
    const int routine = int(SchemaObject::Routine);
    const int trigger = int(SchemaObject::Trigger);
    const int event = int(SchemaObject::Event);
    QTest::newRow("view") << view << "mysql"
                          << "v"
                          << ""
                          << ""
                          << "DROP VIEW `db`.`v`;";
    // The backtick in the name is doubled, so the whole name, with its ';' and "--", stays one
    // quoted identifier in one DROP VIEW.
    QTest::newRow("view, hostile name") << view << "mysql"
                                        << "x`; DROP DATABASE db; --"
                                        << ""
                                        << ""
                                        << "DROP VIEW `db`.`x``; DROP DATABASE db; --`;";
    // Under "sqlite" the name goes in double quotes, an embedded double quote is doubled, and
    // there is no database prefix.
    QTest::newRow("view, sqlite") << view << "sqlite"
                                  << "a\"b"
                                  << ""
                                  << ""
                                  << "DROP VIEW \"a\"\"b\";";
    QTest::newRow("function") << routine << "mysql"
                              << "f"
                              << "FUNCTION"
                              << ""
                              << "DROP FUNCTION `db`.`f`;";
    QTest::newRow("procedure") << routine << "mysql"
                               << "p`q"
                               << "PROCEDURE"
                               << ""
                               << "DROP PROCEDURE `db`.`p``q`;";
    // An empty routineKind still gives DROP PROCEDURE under "firebird", DROP FUNCTION with the
    // detail in parentheses under "postgresql", and an empty string under "sqlite".
    QTest::newRow("routine, firebird") << routine << "firebird"
                                       << "P"
                                       << ""
                                       << ""
                                       << "DROP PROCEDURE \"P\";";
    QTest::newRow("routine, postgresql") << routine << "postgresql"
                                         << "f"
                                         << ""
                                         << "integer, text"
                                         << "DROP FUNCTION \"f\"(integer, text);";
    QTest::newRow("routine, sqlite") << routine << "sqlite"
                                     << "f"
                                     << ""
                                     << ""
                                     << "";
    // Characters such as ';' or a single quote need no escaping inside backticks; unlike the edit
    // script, the mysql trigger drop is qualified with the database.
    QTest::newRow("trigger") << trigger << "mysql"
                             << "t;1"
                             << ""
                             << ""
                             << "DROP TRIGGER `db`.`t;1`;";
    // The "postgresql" trigger drop names its table from detail after ON, quoted like the trigger
    // name.
    QTest::newRow("trigger, postgresql") << trigger << "postgresql"
                                         << "t"
                                         << ""
                                         << "notes"
                                         << "DROP TRIGGER \"t\" ON \"notes\";";
    QTest::newRow("event") << event << "mysql"
                           << "e'1"
                           << ""
                           << ""
                           << "DROP EVENT `db`.`e'1`;";
}

void TestObjectScripts::dropStatements()
{
    QFETCH(int, kind);
    QFETCH(QString, family);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    QFETCH(QString, detail);
    QFETCH(QString, expected);
    // Only the mysql family gets the database "db"; the other families get a null QString,
    // matching expectations without a qualifier.
    QCOMPARE(objectDropStatement(SchemaObject(kind), family, name,
                 family == u"mysql" ? QStringLiteral("db") : QString(), routineKind, detail),
        expected);
}

void TestObjectScripts::createTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("page");
    // The view text gets a bare ';' in both forms, while routine, trigger and event page texts are
    // framed by delimiter lines and the clipboard form just appends ';'.
    const QString view = QStringLiteral("CREATE VIEW `v` AS select 1 AS `one`");
    QTest::newRow("view") << int(SchemaObject::View) << view << view + u';' << view + u';';
    const QString routine = QStringLiteral("CREATE PROCEDURE `p`()\nBEGIN SELECT 1; SELECT 2; END");
    QTest::newRow("routine") << int(SchemaObject::Routine) << routine << routine + u';'
                             << "DELIMITER $$\r\n" + routine + " $$\r\nDELIMITER ;";
    const QString trigger = QStringLiteral(
        "CREATE TRIGGER t BEFORE INSERT ON x FOR EACH ROW BEGIN SET @a = 1; SET @b = 2; END");
    QTest::newRow("trigger") << int(SchemaObject::Trigger) << trigger << trigger + u';'
                             << "DELIMITER $$\r\n" + trigger + " $$\r\nDELIMITER ;";
    const QString event
        = QStringLiteral("CREATE EVENT `e` ON SCHEDULE EVERY 1 DAY DO BEGIN SELECT 1; END");
    QTest::newRow("event") << int(SchemaObject::Event) << event << event + u';'
                           << "DELIMITER $$\r\n" + event + " $$\r\nDELIMITER ;";
    // An empty routine definition gives ";" in both forms, with no delimiter frame on the page.
    QTest::newRow("routine that could not be read") << int(SchemaObject::Routine) << ""
                                                    << ";"
                                                    << ";";
}

void TestObjectScripts::createTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, definition);
    QFETCH(QString, clipboard);
    QFETCH(QString, page);
    // The third argument is false for the clipboard text and true for the page text.
    QCOMPARE(objectCreateText(SchemaObject(kind), definition, false), clipboard);
    QCOMPARE(objectCreateText(SchemaObject(kind), definition, true), page);
}

void TestObjectScripts::referencePages_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("address");
    const int table = int(ReferencePage::CreateTable);
    const int view = int(ReferencePage::CreateView);
    const int procedure = int(ReferencePage::CreateProcedure);
    // Each mysql-family page is the matching create page of one documentation site, and the
    // postgresql procedure page is its create-function page.
    QTest::newRow("view, mysql") << view << "mysql"
                                 << "https://mariadb.com/kb/en/create-view/";
    QTest::newRow("table, mysql") << table << "mysql"
                                  << "https://mariadb.com/kb/en/create-table/";
    QTest::newRow("procedure, mysql") << procedure << "mysql"
                                      << "https://mariadb.com/kb/en/create-procedure/";
    QTest::newRow("procedure, postgresql")
        << procedure << "postgresql"
        << "https://www.postgresql.org/docs/9.2/sql-createfunction.html";
    QTest::newRow("view, firebird") << view << "firebird"
                                    << "https://firebirdsql.org/refdocs/langrefupd25-ddl-view.html";
    QTest::newRow("table, sqlite") << table << "sqlite"
                                   << "https://www.sqlite.org/lang_createtable.html";
    // A family without the page, and an empty family before any connection, both give an empty
    // address.
    QTest::newRow("procedure, sqlite: none") << procedure << "sqlite"
                                             << "";
    QTest::newRow("before a connection: none") << view << ""
                                               << "";
}

void TestObjectScripts::referencePages()
{
    QFETCH(int, page);
    QFETCH(QString, family);
    QFETCH(QString, address);
    QCOMPARE(referencePageAddress(ReferencePage(page), family), address);
}

void TestObjectScripts::commentStatements_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("expected");
    // The comment literal arrives already quoted, with its apostrophe doubled, and is inserted as
    // given; only routines and events get a statement, views and triggers an empty string.
    QTest::newRow("function") << int(SchemaObject::Routine) << "f"
                              << "function"
                              << "ALTER FUNCTION `db`.`f` COMMENT 'it''s'";
    // The backtick in the routine name is doubled so ';' and "DROP" remain part of the identifier.
    QTest::newRow("procedure, hostile name") << int(SchemaObject::Routine) << "p`; DROP"
                                             << "PROCEDURE"
                                             << "ALTER PROCEDURE `db`.`p``; DROP` COMMENT 'it''s'";
    QTest::newRow("event") << int(SchemaObject::Event) << "e"
                           << ""
                           << "ALTER EVENT `db`.`e` COMMENT 'it''s'";
    QTest::newRow("view: none") << int(SchemaObject::View) << "v"
                                << ""
                                << "";
    QTest::newRow("trigger: none") << int(SchemaObject::Trigger) << "t"
                                   << ""
                                   << "";
}

void TestObjectScripts::commentStatements()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, routineKind);
    QFETCH(QString, expected);
    QCOMPARE(objectCommentStatement(SchemaObject(kind), name, QStringLiteral("db"),
                 QStringLiteral("'it''s'"), routineKind),
        expected);
}

void TestObjectScripts::renameStatements_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // A view is renamed with RENAME TABLE and an event with ALTER EVENT ... RENAME TO, both names
    // qualified with the same database; routines and triggers give an empty string.
    QTest::newRow("view") << int(SchemaObject::View) << "RENAME TABLE `db`.`a` TO `db`.`b``; x`";
    QTest::newRow("event") << int(SchemaObject::Event)
                           << "ALTER EVENT `db`.`a` RENAME TO `db`.`b``; x`";
    QTest::newRow("routine: none") << int(SchemaObject::Routine) << "";
    QTest::newRow("trigger: none") << int(SchemaObject::Trigger) << "";
}

void TestObjectScripts::renameStatements()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // The new name "b`; x" shows the doubling of its backtick in every expected statement.
    QCOMPARE(objectRenameStatement(SchemaObject(kind), QStringLiteral("a"), QStringLiteral("b`; x"),
                 QStringLiteral("db")),
        expected);
}

void TestObjectScripts::triggerRenameCreates_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("expected"); // for the old name `t` and the new name "n`1"
    // The body holds 'FOR EACH ROW' in a string, so the rows check that FOLLOWS is placed only
    // after the head's FOR EACH ROW and the body is kept as is.
    const QString body = QStringLiteral(" SET NEW.a = 'FOR EACH ROW'; ");
    // The new name, qualified and quoted as `db`.`n``1`, replaces the old one after TRIGGER, and
    // "FOLLOWS `t`" with the old name is added after FOR EACH ROW; the definer stays.
    QTest::newRow("quoted, definer")
        << u"CREATE DEFINER=`root`@`localhost` TRIGGER `t` BEFORE INSERT ON `x` FOR EACH ROW"_qs
            + body
        << u"CREATE DEFINER=`root`@`localhost` TRIGGER `db`.`n``1` BEFORE INSERT ON `x` FOR "
           u"EACH ROW FOLLOWS `t`"_qs
            + body;
    // Keywords are found in lower case and across line breaks, and the bare qualified db.t is
    // replaced too; the table reference db.x stays as written, and the added FOLLOWS is upper
    // case.
    QTest::newRow("bare, qualified, lower case, line breaks")
        << u"create definer=`a b`@`%` trigger db.t\nafter update on db.x\nfor each row"_qs + body
        << u"create definer=`a b`@`%` trigger `db`.`n``1`\nafter update on db.x\nfor each row "
           u"FOLLOWS `t`"_qs
            + body;
    // An existing PRECEDES clause, quoted name with doubled backtick included, is replaced by
    // FOLLOWS `t`; IF NOT EXISTS is kept.
    QTest::newRow("ordering clause replaced")
        << u"CREATE TRIGGER IF NOT EXISTS `t` AFTER DELETE ON x FOR EACH ROW PRECEDES `o``1`"_qs
            + body
        << u"CREATE TRIGGER IF NOT EXISTS `db`.`n``1` AFTER DELETE ON x FOR EACH ROW FOLLOWS `t`"_qs
            + body;
    QTest::newRow("unreadable") << QString() << QString();
    // A comment between TRIGGER and the name gives an empty result, as does an empty definition.
    QTest::newRow("comment in the head")
        << u"CREATE TRIGGER /* x */ `t` AFTER DELETE ON x FOR EACH ROW"_qs + body << QString();
}

void TestObjectScripts::triggerRenameCreates()
{
    QFETCH(QString, definition);
    QFETCH(QString, expected);
    // Old name t, new name n`1 and database db are the same for every row.
    QCOMPARE(triggerRenameCreate(definition, u"t"_qs, u"n`1"_qs, u"db"_qs), expected);
}

void TestObjectScripts::routineRenameCreates_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("routineKind");
    QTest::addColumn<QString>("expected");
    // Only the quoted old name in the head, `p``1` for "p`1", is replaced; the same identifier
    // later in the body stays, and the new name keeps its quote and line break inside backticks.
    QTest::newRow("procedure")
        << u"CREATE DEFINER=`r`@`%` PROCEDURE `p``1`(IN x INT)\nCOMMENT 'p' SELECT `p``1`"_qs
        << "PROCEDURE"
        << u"CREATE DEFINER=`r`@`%` PROCEDURE `db`.`n'\n`(IN x INT)\nCOMMENT 'p' SELECT `p``1`"_qs;
    QTest::newRow("function") << u"CREATE FUNCTION `p``1`() RETURNS int(11) RETURN 1"_qs
                              << "function"
                              << u"CREATE FUNCTION `db`.`n'\n`() RETURNS int(11) RETURN 1"_qs;
    // A routineKind other than the definition's kind gives an empty result, as does an empty
    // definition.
    QTest::newRow("kind differs") << u"CREATE FUNCTION `p``1`() RETURNS int(11) RETURN 1"_qs
                                  << "PROCEDURE" << QString();
    QTest::newRow("unreadable") << QString() << "PROCEDURE" << QString();
}

void TestObjectScripts::routineRenameCreates()
{
    QFETCH(QString, definition);
    QFETCH(QString, routineKind);
    QFETCH(QString, expected);
    // The old name is passed unquoted and must match its backtick-quoted, doubled form in the
    // definition.
    QCOMPARE(
        routineRenameCreate(definition, routineKind, u"p`1"_qs, u"n'\n"_qs, u"db"_qs), expected);
}

void TestObjectScripts::routineGrants_data()
{
    QTest::addColumn<QString>("procPriv");
    QTest::addColumn<QString>("expected");
    // procPriv is the comma list as stored: each privilege is upper-cased and joined by ", ",
    // while Grant becomes WITH GRANT OPTION rather than a listed privilege; an empty list gives an
    // empty statement.
    QTest::newRow("execute") << "Execute"
                             << "GRANT EXECUTE ON FUNCTION `db`.`f` TO 'u'@'h'";
    QTest::newRow("all, grant option")
        << "Execute,Alter Routine,Grant"
        << "GRANT EXECUTE, ALTER ROUTINE ON FUNCTION `db`.`f` TO 'u'@'h' WITH GRANT OPTION";
    QTest::newRow("none") << ""
                          << "";
}

void TestObjectScripts::routineGrants()
{
    QFETCH(QString, procPriv);
    QFETCH(QString, expected);
    // The grantee arrives already quoted as 'u'@'h' and is inserted as given.
    QCOMPARE(routineGrantStatement(u"FUNCTION"_qs, u"f"_qs, u"db"_qs, u"'u'@'h'"_qs, procPriv),
        expected);
}

// Builds main on a core application with no GUI; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestObjectScripts)
#include "tst_object_scripts.moc"
