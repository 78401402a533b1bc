/*
 * Tests the key and foreign-key statement builders in two ways: as exact text, and by running the
 * statements on a test server and reading SHOW CREATE TABLE back. Small helpers turn C strings
 * into KeyColumn, KeyForm and ForeignKeyForm values so each data row fits on a line. Each `_data`
 * slot fills QtTest columns and its paired slot fetches them. The two server tests share one
 * fixture database, which each drops and recreates at its start and drops at its end.
 */
#include "schema/KeySql.h"
#include "platform/db/Connection.h"
#include "platform/db/Result.h"
#include "platform/db/SqlError.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QtTest>

namespace {

// Each server test drops and recreates this database at its start, so anything left in it from an
// earlier run is discarded rather than causing a clash.
const QString fixtureDatabase = QStringLiteral("vexa_key_sql");

// An empty length or order means the column has no prefix length or sort direction, and the
// builders then write the bare quoted name, as the "new full-text" row shows with (`a`).
KeyColumn column(const char *name, const char *length = "", const char *order = "")
{
    return KeyColumn { QString::fromUtf8(name), QString::fromUtf8(length),
        QString::fromUtf8(order) };
}

// The kind string is what the builders branch on (KEY, UNIQUE, FULLTEXT, SPATIAL, PRIMARY in the
// rows below). The last KeyForm member is always left as an empty QString here.
KeyForm keyForm(const char *name, const char *kind, QList<KeyColumn> columns,
    const char *algorithm = "", const char *comment = "")
{
    return KeyForm { QString::fromUtf8(name), QString::fromUtf8(kind), QString::fromUtf8(algorithm),
        QString::fromUtf8(comment), std::move(columns), QString() };
}

// Both rules default to RESTRICT, which the server test expects SHOW CREATE TABLE to leave out.
// refSchema stays empty unless a row sets it, and the expected text then qualifies the referenced
// table with the key's own database, as in `db`.`p`.
ForeignKeyForm foreignKey(const char *name, const QStringList &columns, const char *refTable,
    const QStringList &refColumns, const char *onUpdate = "RESTRICT",
    const char *onDelete = "RESTRICT")
{
    ForeignKeyForm form;
    form.name = QString::fromUtf8(name);
    form.columns = columns;
    form.refTable = QString::fromUtf8(refTable);
    form.refColumns = refColumns;
    form.onUpdate = QString::fromUtf8(onUpdate);
    form.onDelete = QString::fromUtf8(onDelete);
    return form;
}

// A unique key on b, then a descending, shared by the "unchanged" and "reordered" rows so that
// only the column order differs between form and loaded.
const KeyForm composite = keyForm("k", "UNIQUE", { column("b"), column("a", "", "DESC") });

} // namespace

// Registering these types lets KeyForm and ForeignKeyForm values travel through QTest data columns
// and QFETCH.
Q_DECLARE_METATYPE(KeyForm)
Q_DECLARE_METATYPE(ForeignKeyForm)

// The key and foreign-key statements: read back the lists the structure lists give, write
// names through the identifier quoting, and change only what the form changed.
class TestKeySql : public QObject
{
    Q_OBJECT

private slots:
    void columnListsReadBack_data();
    void columnListsReadBack();
    void keyStatements_data();
    void keyStatements();
    void foreignKeyStatements_data();
    void foreignKeyStatements();
    void keysRunOnTheServer_data();
    void keysRunOnTheServer();
    void foreignKeyRulesRunOnTheServer_data();
    void foreignKeyRulesRunOnTheServer();
};

// tableColumns is the list of names the table really has. The rows show the parser using it to
// keep together names that hold commas, blanks, parentheses or the word DESC, where splitting on
// the raw text would break them apart.
void TestKeySql::columnListsReadBack_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("tableColumns");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("written");

    const QStringList ab { QStringLiteral("a"), QStringLiteral("b") };
    QTest::newRow("plain") << u"a,b"_qs << ab << ab << u"a,b"_qs;
    QTest::newRow("blank after the comma") << u"a, b"_qs << ab << ab << u"a,b"_qs;
    QTest::newRow("listed order kept")
        << u"b,a"_qs << ab << QStringList { u"b"_qs, u"a"_qs } << u"b,a"_qs;
    QTest::newRow("prefix and order")
        << u"a(10) DESC, b ASC"_qs << ab << ab << u"a(10) DESC,b ASC"_qs;
    QTest::newRow("order in lower case")
        << u"a desc"_qs << ab << QStringList { u"a"_qs } << u"a DESC"_qs;
    // The known names include both x and "x,y (1)". The expected result takes the longer one,
    // leaving (5) as its prefix, then a. Reading only up to the first comma would have yielded x.
    QTest::newRow("name with a comma, a blank and parentheses")
        << u"x,y (1)(5),a"_qs << QStringList { u"x"_qs, u"x,y (1)"_qs, u"a"_qs }
        << QStringList { u"x,y (1)"_qs, u"a"_qs } << u"x,y (1)(5),a"_qs;
    // The text ends in DESC DESC. The last DESC is read as the order and "we`ird DESC" as the
    // name, the longer of the two known names that fit.
    QTest::newRow("name with a backtick and DESC in it")
        << u"we`ird DESC DESC"_qs << QStringList { u"we`ird DESC"_qs, u"we`ird"_qs }
        << QStringList { u"we`ird DESC"_qs } << u"we`ird DESC DESC"_qs;
    // A name missing from tableColumns still yields its name, prefix and order, so a key on a
    // dropped column can be read and written back unchanged.
    QTest::newRow("name the table lacks")
        << u"gone(4) ASC,a"_qs << ab << QStringList { u"gone"_qs, u"a"_qs } << u"gone(4) ASC,a"_qs;
}

void TestKeySql::columnListsReadBack()
{
    QFETCH(QString, list);
    QFETCH(QStringList, tableColumns);
    QFETCH(QStringList, names);
    QFETCH(QString, written);

    // Comparing both the bare names and the rewritten list checks that parsing keeps everything
    // needed to write the list again.
    const QList<KeyColumn> columns = parseKeyColumns(list, tableColumns);
    QCOMPARE(keyColumnNames(columns), names);
    QCOMPARE(keyColumnList(columns), written);
}

void TestKeySql::keyStatements_data()
{
    QTest::addColumn<bool>("newKey");
    QTest::addColumn<KeyForm>("form");
    QTest::addColumn<KeyForm>("loaded");
    QTest::addColumn<QString>("statement");

    // The database and table names each contain a backtick, so the shared head shows the qualified
    // name doubling it inside each quoted part. Every statement line ends in CRLF.
    const QString head = u"ALTER TABLE `d``b`.`t``x` \r\n"_qs;
    const KeyForm none;
    // The key name carries a semicolon and SQL text. The expected output keeps all of it inside
    // one backtick-quoted identifier, with the inner backtick doubled, and does the same for the
    // column a`b with prefix 10.
    QTest::newRow("new index with a hostile name")
        << true << keyForm("k`; DROP TABLE t; --", "KEY", { column("a`b", "10") }) << none
        << head + u"  ADD INDEX `k``; DROP TABLE t; --` (`a``b`(10));\r\n"_qs;
    QTest::newRow("new unique, composite, descending, algorithm")
        << true << keyForm("u", "UNIQUE", { column("b"), column("a", "", "DESC") }, "BTREE") << none
        << head + u"  ADD UNIQUE INDEX `u` (`b`,`a` DESC) USING BTREE;\r\n"_qs;
    QTest::newRow("new full-text") << true << keyForm("f", "FULLTEXT", { column("a") }) << none
                                   << head + u"  ADD FULLTEXT INDEX `f` (`a`);\r\n"_qs;
    QTest::newRow("new spatial") << true << keyForm("s", "SPATIAL", { column("g") }) << none
                                 << head + u"  ADD SPATIAL INDEX `s` (`g`);\r\n"_qs;
    // The PRIMARY kind is written as ADD PRIMARY KEY with no name, which matches what the server
    // test at the end of keysRunOnTheServer shows the server requires.
    QTest::newRow("new primary key has no name")
        << true << keyForm("PRIMARY", "PRIMARY", { column("id") }) << none
        << head + u"  ADD PRIMARY KEY (`id`);\r\n"_qs;
    // The length, order and algorithm here are not values the builder accepts. They are dropped
    // rather than written out, so the statement reduces to a plain index on `a`.
    QTest::newRow("order and algorithm only as the server knows them")
        << true << keyForm("k", "KEY", { column("a", "x)", "DESC) , DROP TABLE t") }, "HASH; DROP")
        << none << head + u"  ADD INDEX `k` (`a`);\r\n"_qs;
    // With no columns the builder returns an empty string, meaning there is nothing to run.
    QTest::newRow("no column ticked") << true << keyForm("k", "KEY", {}) << none << QString();

    // For an existing key the builder compares the form with keyOriginalValues(loaded). An
    // identical form gives an empty string.
    QTest::newRow("unchanged") << false << composite << composite << QString();
    KeyForm reordered = composite;
    std::swap(reordered.columns[0], reordered.columns[1]);
    // A change to an existing key is made as a drop and a re-add in one ALTER TABLE, joined by ",
    // \r\n". The re-add writes the columns in the form's new order, a DESC then b.
    QTest::newRow("reordered") << false << reordered << composite
                               << head
            + u"  DROP INDEX `k`, \r\n  ADD UNIQUE INDEX `k` (`a` DESC,`b`);\r\n"_qs;
    KeyForm commented = keyForm("k", "KEY", { column("a") }, "", "why");
    KeyForm renamed = commented;
    renamed.name = u"k2"_qs;
    // The re-add under the new name repeats the loaded comment as a quoted literal, so renaming
    // does not lose it.
    QTest::newRow("renamed keeps the comment")
        << false << renamed << commented
        << head + u"  DROP INDEX `k`, \r\n  ADD INDEX `k2` (`a`) COMMENT 'why';\r\n"_qs;
    KeyForm toPrimary = commented;
    toPrimary.name = u"PRIMARY"_qs;
    // The drop follows the loaded key, an ordinary index named k. The form's kind is still KEY, so
    // the new name PRIMARY is written as an index name rather than turning into a primary key.
    QTest::newRow("renamed to PRIMARY drops only itself")
        << false << toPrimary << commented
        << head + u"  DROP INDEX `k`, \r\n  ADD INDEX `PRIMARY` (`a`) COMMENT 'why';\r\n"_qs;
    const KeyForm primary = keyForm("PRIMARY", "PRIMARY", { column("id") });
    KeyForm widened = primary;
    widened.columns << column("a");
    // When the loaded key is primary, it is removed with DROP PRIMARY KEY instead of DROP INDEX by
    // name.
    QTest::newRow("primary key widened")
        << false << widened << primary
        << head + u"  DROP PRIMARY KEY, \r\n  ADD PRIMARY KEY (`id`,`a`);\r\n"_qs;
}

void TestKeySql::keyStatements()
{
    QFETCH(bool, newKey);
    QFETCH(KeyForm, form);
    QFETCH(KeyForm, loaded);
    QFETCH(QString, statement);

    // Every row expects the same text in both backslash modes, because no key statement here holds
    // a backslash. A new key passes empty original values.
    for (const BackslashMode mode : { BackslashMode::Escape, BackslashMode::Ordinary })
        QCOMPARE(GeraDDLChaveMySQL(u"d`b"_qs, u"t`x"_qs, newKey, form,
                     newKey ? OriginalValues() : keyOriginalValues(loaded), mode),
            statement);
}

void TestKeySql::foreignKeyStatements_data()
{
    QTest::addColumn<ForeignKeyForm>("form");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<ForeignKeyForm>("loaded");
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("add");

    const ForeignKeyForm hostile = foreignKey(
        "f`k", { u"a`"_qs, u"b"_qs }, "p`", { u"x"_qs, u"y`"_qs }, "SET NULL", "CASCADE");
    const QString hostileAdd = u"ALTER TABLE `db`.`t` \r\n  ADD CONSTRAINT `f``k` \r\n"
                               "  FOREIGN KEY (`a```,`b`)\r\n"
                               "  REFERENCES `db`.`p``` (`x`,`y```)\r\n"
                               "  ON UPDATE SET NULL ON DELETE CASCADE;\r\n"_qs;
    QTest::newRow("new, hostile names")
        << hostile << false << ForeignKeyForm() << QString() << hostileAdd;
    ForeignKeyForm elsewhere = foreignKey("f", { u"a"_qs }, "p", { u"x"_qs }, "NO ACTION; --");
    elsewhere.refSchema = u"other"_qs;
    QTest::newRow("other database, unknown rule left out")
        << elsewhere << false << ForeignKeyForm() << QString()
        << u"ALTER TABLE `db`.`t` \r\n  ADD CONSTRAINT `f` \r\n  FOREIGN KEY (`a`)\r\n"
           "  REFERENCES `other`.`p` (`x`)\r\n  ON DELETE RESTRICT;\r\n"_qs;
    QTest::newRow("no referenced column") << foreignKey("f", { u"a"_qs }, "p", {}) << false
                                          << ForeignKeyForm() << QString() << QString();
    QTest::newRow("unchanged") << hostile << true << hostile << QString() << QString();
    ForeignKeyForm swapped = hostile;
    swapped.columns = QStringList { u"b"_qs, u"a`"_qs };
    QTest::newRow("columns reordered")
        << swapped << true << hostile
        << u"ALTER TABLE `db`.`t` \r\n  DROP FOREIGN KEY `f``k`;\r\n"_qs
        << QString(hostileAdd).replace(u"(`a```,`b`)"_qs, u"(`b`,`a```)"_qs);
}

void TestKeySql::foreignKeyStatements()
{
    QFETCH(ForeignKeyForm, form);
    QFETCH(bool, edit);
    QFETCH(ForeignKeyForm, loaded);
    QFETCH(QString, drop);
    QFETCH(QString, add);

    const ForeignKeyStatements statements
        = ::foreignKeyStatements(u"db"_qs, u"t"_qs, form, edit ? &loaded : nullptr);
    QCOMPARE(statements.drop, drop);
    QCOMPARE(statements.add, add);
    // text() must be exactly the drop followed by the add.
    QCOMPARE(statements.text(), drop + add);
    // After any drop, restore must equal the add statement that would create the loaded key on its
    // own.
    if (!drop.isEmpty())
        QCOMPARE(
            statements.restore, ::foreignKeyStatements(u"db"_qs, u"t"_qs, loaded, nullptr).add);
}

// createdLine and editedLine are substrings that SHOW CREATE TABLE must contain after each
// statement runs, in the server's own spelling (KEY, not INDEX).
void TestKeySql::keysRunOnTheServer_data()
{
    QTest::addColumn<KeyForm>("created");
    QTest::addColumn<KeyForm>("edited");
    QTest::addColumn<QString>("createdLine");
    QTest::addColumn<QString>("editedLine");

    QTest::newRow("index") << keyForm("k", "KEY", { column("name", "4") })
                           << keyForm("k2", "KEY", { column("id"), column("name", "", "DESC") })
                           << u"KEY `k` (`name`(4))"_qs << u"KEY `k2` (`id`,`name` DESC)"_qs;
    QTest::newRow("unique") << keyForm("u", "UNIQUE", { column("id"), column("name") })
                            << keyForm("u", "UNIQUE", { column("name"), column("id") }, "HASH")
                            << u"UNIQUE KEY `u` (`id`,`name`)"_qs
                            << u"UNIQUE KEY `u` (`name`,`id`) USING HASH"_qs;
    QTest::newRow("full-text") << keyForm("f", "FULLTEXT", { column("body") })
                               << keyForm("f", "FULLTEXT", { column("body"), column("name") })
                               << u"FULLTEXT KEY `f` (`body`)"_qs
                               << u"FULLTEXT KEY `f` (`body`,`name`)"_qs;
    // The edited line expects the comment's single quote doubled and its backslash shown doubled,
    // in both SQL modes. The (25) prefix is the form the server reports for this column.
    QTest::newRow("spatial") << keyForm("s", "SPATIAL", { column("place") })
                             << keyForm("s", "KEY", { column("place", "", "") }, "", "it's \\ x")
                             << u"SPATIAL KEY `s` (`place`)"_qs
                             << u"KEY `s` (`place`(25)) COMMENT 'it''s \\\\ x'"_qs;
    QTest::newRow("primary key") << keyForm("PRIMARY", "PRIMARY", { column("name", "8") })
                                 << keyForm(
                                        "PRIMARY", "PRIMARY", { column("id"), column("name", "8") })
                                 << u"PRIMARY KEY (`name`(8))"_qs
                                 << u"PRIMARY KEY (`id`,`name`(8))"_qs;
}

void TestKeySql::keysRunOnTheServer()
{
    QFETCH(KeyForm, created);
    QFETCH(KeyForm, edited);
    QFETCH(QString, createdLine);
    QFETCH(QString, editedLine);
    // Skips the test when no test server is configured.
    REQUIRE_TEST_SERVER();
    const auto server = TestServer::connect();
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + fixtureDatabase);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + fixtureDatabase);
    // Each call runs SHOW CREATE TABLE again and returns its second column, the statement text, so
    // checks always see the table's current state.
    const auto definition = [&server] {
        return heldSession(*server)
            .query(u"SHOW CREATE TABLE %1.keyed"_qs.arg(fixtureDatabase))
            .rows.first()
            .value(1)
            .toString();
    };
    // Each row runs twice, in the default SQL mode and with NO_BACKSLASH_ESCAPES. CREATE OR
    // REPLACE gives each pass a table with no keys.
    for (const QString &mode : { u""_qs, u"NO_BACKSLASH_ESCAPES"_qs }) {
        heldSession(*server).executeDirect(
            u"CREATE OR REPLACE TABLE %1.keyed (id INT NOT NULL, "
            "name VARCHAR(20) NOT NULL, body TEXT, place POINT NOT NULL)"_qs.arg(fixtureDatabase));
        // The SQL mode is set on the session after the table exists and lasts for the rest of this
        // pass. server->backslashMode() then tells the builder which quoting the session expects.
        const SessionSqlMode sqlMode(*server, mode);
        heldSession(*server).executeDirect(GeraDDLChaveMySQL(
            fixtureDatabase, u"keyed"_qs, true, created, {}, server->backslashMode()));
        QVERIFY2(definition().contains(createdLine), qPrintable(definition()));
        // The edit passes the created form's original values as the loaded state, just as editing
        // a key read from the table would.
        heldSession(*server).executeDirect(GeraDDLChaveMySQL(fixtureDatabase, u"keyed"_qs, false,
            edited, keyOriginalValues(created), server->backslashMode()));
        const QString after = definition();
        QVERIFY2(after.contains(editedLine), qPrintable(after));
        // Exactly one "KEY " (PRIMARY KEY counts too) means the created key was replaced, not left
        // beside the edited one.
        QVERIFY2(after.count(u"KEY "_qs) == 1, qPrintable(after));
        // The key is dropped under its edited name, so the check below and the next pass both see
        // a table with no keys.
        heldSession(*server).executeDirect(created.kind == u"PRIMARY"
                ? u"ALTER TABLE %1.keyed DROP PRIMARY KEY"_qs.arg(fixtureDatabase)
                : u"ALTER TABLE %1.keyed DROP INDEX "_qs.arg(fixtureDatabase)
                    + quoteIdentifier(edited.name));
        QVERIFY2(!definition().contains(u"KEY "_qs), qPrintable(definition()));
    }
    // The server refuses a primary key given a name, and takes it without one.
    try {
        // This runs on the table as the last pass left it, with no keys.
        heldSession(*server).executeDirect(
            u"ALTER TABLE %1.keyed ADD PRIMARY KEY `PRIMARY` (id)"_qs.arg(fixtureDatabase));
        QFAIL("a named primary key was taken");
    } catch (const SqlError &error) {
        QCOMPARE(error.code(), 1280);
    }
    heldSession(*server).executeDirect(u"DROP DATABASE "_qs + fixtureDatabase);
}

void TestKeySql::foreignKeyRulesRunOnTheServer_data()
{
    QTest::addColumn<QString>("onUpdate");
    QTest::addColumn<QString>("onDelete");
    // The nested loops give sixteen rows, one for each pair of update and delete rules.
    const QStringList rules { u"CASCADE"_qs, u"NO ACTION"_qs, u"RESTRICT"_qs, u"SET NULL"_qs };
    for (const QString &onUpdate : rules)
        for (const QString &onDelete : rules)
            QTest::addRow("%s / %s", qPrintable(onUpdate), qPrintable(onDelete))
                << onUpdate << onDelete;
}

void TestKeySql::foreignKeyRulesRunOnTheServer()
{
    QFETCH(QString, onUpdate);
    QFETCH(QString, onDelete);
    // Skips the test when no test server is configured.
    REQUIRE_TEST_SERVER();
    const auto server = TestServer::connect();
    heldSession(*server).executeDirect(u"DROP DATABASE IF EXISTS "_qs + fixtureDatabase);
    heldSession(*server).executeDirect(u"CREATE DATABASE "_qs + fixtureDatabase);
    heldSession(*server).executeDirect(
        u"CREATE TABLE %1.p (x INT, y INT, PRIMARY KEY (x, y))"_qs.arg(fixtureDatabase));
    heldSession(*server).executeDirect(u"CREATE TABLE %1.c (a INT, b INT)"_qs.arg(fixtureDatabase));
    // The child columns b, a deliberately differ in order from the parent's key x, y, so the check
    // shows that the builder keeps the listed order.
    ForeignKeyForm form = foreignKey("fk", { u"b"_qs, u"a"_qs }, "p", { u"x"_qs, u"y"_qs });
    form.onUpdate = onUpdate;
    form.onDelete = onDelete;
    heldSession(*server).executeDirect(
        ::foreignKeyStatements(fixtureDatabase, u"c"_qs, form, nullptr).add);
    const QString definition = heldSession(*server)
                                   .query(u"SHOW CREATE TABLE %1.c"_qs.arg(fixtureDatabase))
                                   .rows[0][1]
                                   .toString();
    // SHOW CREATE TABLE separates columns with ", ", omits RESTRICT, and writes ON DELETE before
    // ON UPDATE. For RESTRICT / SET NULL, for example, the text must end in " ON UPDATE SET NULL".
    QString expected = u"CONSTRAINT `fk` FOREIGN KEY (`b`, `a`) REFERENCES `p` (`x`, `y`)"_qs;
    if (onDelete != u"RESTRICT")
        expected += u" ON DELETE "_qs + onDelete;
    if (onUpdate != u"RESTRICT")
        expected += u" ON UPDATE "_qs + onUpdate;
    // The trailing newline requires the constraint line to end right after the expected text, so
    // an extra rule the server kept would fail the check.
    QVERIFY2(definition.contains(expected + u'\n'), qPrintable(definition));
    heldSession(*server).executeDirect(u"DROP DATABASE "_qs + fixtureDatabase);
}

QTEST_MAIN(TestKeySql)
#include "tst_key_sql.moc"
