/*
 * Checks resolveUpdates, which turns cached row changes (Query::PendingUpdate) and an UpdateTarget
 * describing the table into SQL statements. The table-driven test makes one change against a fixed
 * five-column items table and a chosen key. It compares the single statement's SQL, record,
 * generated column and mustMatchOneRow flag. Another test supplies an escaping function. The last
 * keeps edits, inserts and deletes in a real Query over an in-memory SQLite database, then checks
 * the statements that each row's history reduces to.
 */
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateResolver.h"
#include "support/HeldSession.h"

#include <QTest>

#include <mysql.h>

#include <memory>

// Needed so PendingUpdate and a vector of key indexes can be columns of test data.
Q_DECLARE_METATYPE(Query::PendingUpdate)
Q_DECLARE_METATYPE(std::vector<int>)

// The statements cached edits turn into, without a server: which columns are written,
// how the row is found, and how values are spelled.
class TestUpdateResolver : public QObject
{
    Q_OBJECT

private:
    // items: id (auto-increment), name, ratio (FLOAT), data (BLOB), amount (DECIMAL)
    static QList<ColumnInfo> itemColumns()
    {
        // Builds one column of the items table with name and original name the same, so no alias
        // is involved.
        const auto column = [](const char *name, FieldType type, int serverType) {
            ColumnInfo info;
            info.name = info.originalName = QString::fromLatin1(name);
            info.table = info.originalTable = QStringLiteral("items");
            info.type = type;
            info.serverType = serverType;
            return info;
        };
        QList<ColumnInfo> columns {
            column("id", FieldType::LargeInt, MYSQL_TYPE_LONGLONG),
            column("name", FieldType::String, MYSQL_TYPE_VAR_STRING),
            column("ratio", FieldType::Float, MYSQL_TYPE_FLOAT),
            column("data", FieldType::Blob, MYSQL_TYPE_BLOB),
            column("amount", FieldType::Decimal, MYSQL_TYPE_NEWDECIMAL),
        };
        // id is auto-increment: the insert rows that leave it unset expect generatedColumn 0, the
        // one that sets it expects -1.
        columns[0].autoIncrement = true;
        // data is binary; its values appear as X'...' hex literals in the expected SQL.
        columns[3].binary = true;
        return columns;
    }

    static UpdateTarget itemsTarget(const QString &engine, const std::vector<int> &keys)
    {
        UpdateTarget target;
        target.engineFamily = engine;
        target.table = QStringLiteral("items");
        target.columns = itemColumns();
        // All five columns may be written.
        target.writable = { 0, 1, 2, 3, 4 };
        target.keys = keys;
        return target;
    }

    static Row readRow()
    {
        // The row as read: the name holds a quote and a backslash so key escaping shows up, the
        // blob holds a NUL byte, and the decimal arrives as text.
        return { QVariant(qlonglong(1)), QStringLiteral("O'Brien\\x"), QVariant(0.1),
            QByteArray("\0\x01", 2), QStringLiteral("12.50") };
    }

    // Modified change: original and current values start equal, and only the given column gets the
    // new value.
    static Query::PendingUpdate edited(int column, const QVariant &value, Row original = readRow())
    {
        Query::PendingUpdate update;
        update.state = Query::UpdateState::Modified;
        update.originalValues = original;
        update.currentValues = original;
        update.currentValues[column] = value;
        return update;
    }

    // Deleted change: current equals original, so the row is found by its values as read.
    static Query::PendingUpdate deleted(const Row &original = readRow())
    {
        Query::PendingUpdate update;
        update.state = Query::UpdateState::Deleted;
        update.originalValues = update.currentValues = original;
        return update;
    }

    // Inserted change: there are no original values, and assigned marks the columns the user set.
    static Query::PendingUpdate inserted(const Row &values, const std::vector<bool> &assigned)
    {
        Query::PendingUpdate update;
        update.state = Query::UpdateState::Inserted;
        update.currentValues = values;
        update.assigned = assigned;
        return update;
    }

private slots:
    void statementsForOneChange_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<std::vector<int>>("keys");
        QTest::addColumn<Query::PendingUpdate>("update");
        QTest::addColumn<QString>("expected"); // empty: no statement
        // The index of the column the server fills in, 0 for id, or -1 when none.
        QTest::addColumn<int>("generatedColumn");

        const QString mysql = QStringLiteral("mysql");
        const QVariant null;
        // The read row with a NULL name, for NULL handling in keys and in rows with no key.
        Row nullName = readRow();
        nullName[1] = null;

        // With id as key, only name, the changed column, appears in SET.
        QTest::newRow("primary key: only the changed column is set")
            << mysql << std::vector<int> { 0 } << edited(1, QStringLiteral("Ann"))
            << "UPDATE `items` SET `name` = 'Ann' WHERE `id` = 1" << -1;
        // The name O'Brien\x becomes 'O''Brien\\x', its quote and backslash both doubled, and the
        // decimal goes unquoted.
        QTest::newRow("composite key: every key column, quotes and backslashes escaped")
            << mysql << std::vector<int> { 0, 1 } << edited(4, QStringLiteral("13.000"))
            << "UPDATE `items` SET `amount` = 13.000 WHERE `id` = 1 AND `name` = 'O''Brien\\\\x'"
            << -1;
        // WHERE uses the original id 1, while SET writes the new 7.
        QTest::newRow("key changed: the row is found by its old key")
            << mysql << std::vector<int> { 0 } << edited(0, qlonglong(7))
            << "UPDATE `items` SET `id` = 7 WHERE `id` = 1" << -1;
        // With no key, every original column is compared with the NULL-safe <=>, and the FLOAT is
        // compared through its text form. LIMIT 1 ensures one row at most changes.
        QTest::newRow("no key: all original values, NULL-safe, FLOAT as read, one row")
            << mysql << std::vector<int> {} << edited(1, QStringLiteral("x"), nullName)
            << "UPDATE `items` SET `name` = 'x' WHERE `id` <=> 1 AND `name` <=> NULL AND "
               "CAST(CAST(`ratio` AS CHAR) AS DOUBLE) <=> 0.1 AND `data` <=> X'0001' AND `amount` "
               "<=> 12.50 "
               "LIMIT 1"
            << -1;
        // The NULL name is neither key nor compared, so it does not appear; only the new value
        // does.
        QTest::newRow("NULL original becomes a value")
            << mysql << std::vector<int> { 0 } << edited(1, QStringLiteral("set"), nullName)
            << "UPDATE `items` SET `name` = 'set' WHERE `id` = 1" << -1;
        QTest::newRow("value set to NULL")
            << mysql << std::vector<int> { 0 } << edited(4, null)
            << "UPDATE `items` SET `amount` = NULL WHERE `id` = 1" << -1;
        // A NULL value in a key column is matched with IS NULL, not with =.
        QTest::newRow("NULL key value of a composite key")
            << mysql << std::vector<int> { 0, 1 } << edited(2, 0.5, nullName)
            << "UPDATE `items` SET `ratio` = 0.5 WHERE `id` = 1 AND `name` IS NULL" << -1;
        // The four bytes a, NUL, b and 0xff become X'610062ff'.
        QTest::newRow("blob with NUL bytes as hex")
            << mysql << std::vector<int> { 0 } << edited(3, QByteArray("a\0b\xff", 4))
            << "UPDATE `items` SET `data` = X'610062ff' WHERE `id` = 1" << -1;
        QTest::newRow("utf8mb4 text kept as it is")
            << mysql << std::vector<int> { 0 } << edited(1, QStringLiteral("Zoë 😀"))
            << "UPDATE `items` SET `name` = 'Zoë 😀' WHERE `id` = 1" << -1;
        // A decimal value that does not read as a number is written as a quoted text.
        QTest::newRow("decimal that is not a number stays quoted")
            << mysql << std::vector<int> { 0 } << edited(4, QStringLiteral("1; DROP"))
            << "UPDATE `items` SET `amount` = '1; DROP' WHERE `id` = 1" << -1;
        // The current value equals the original, so no statement is made.
        QTest::newRow("edit that changed nothing")
            << mysql << std::vector<int> { 0 } << edited(1, readRow().at(1)) << QString() << -1;
        QTest::newRow("delete by primary key") << mysql << std::vector<int> { 0 } << deleted()
                                               << "DELETE FROM `items` WHERE `id` = 1" << -1;
        QTest::newRow("delete without key removes one row")
            << mysql << std::vector<int> {} << deleted(nullName)
            << "DELETE FROM `items` WHERE `id` <=> 1 AND `name` <=> NULL AND "
               "CAST(CAST(`ratio` AS CHAR) AS DOUBLE) <=> 0.1 AND `data` <=> X'0001' AND `amount` "
               "<=> 12.50 LIMIT 1"
            << -1;
        // Only assigned columns are listed; id is left out so the server generates it.
        QTest::newRow("insert: the columns the user set, the key left to the server")
            << mysql << std::vector<int> { 0 }
            << inserted({ null, QStringLiteral("new"), null, null, null },
                   { false, true, false, false, false })
            << "INSERT INTO `items` (`name`) VALUES ('new')" << 0;
        // An assigned NULL is written, and since id is given no column is generated.
        QTest::newRow("insert: a NULL the user set is written")
            << mysql << std::vector<int> { 0 }
            << inserted({ qlonglong(5), null, null, QByteArray("\0", 1), null },
                   { true, false, false, true, true })
            << "INSERT INTO `items` (`id`, `data`, `amount`) VALUES (5, X'00', NULL)" << -1;
        // With nothing assigned the insert lists no columns and no values, and the server
        // generates id.
        QTest::newRow("insert with nothing set")
            << mysql << std::vector<int> { 0 } << inserted({ null, null, null, null, null }, {})
            << "INSERT INTO `items` () VALUES ()" << 0;
        // SQLite quotes names with double quotes, compares with IS, and keeps the backslash
        // single. A keyless row is found by rowid through a subquery with LIMIT 1.
        QTest::newRow("sqlite without key: one row by rowid")
            << QStringLiteral("sqlite") << std::vector<int> {} << edited(1, QStringLiteral("x"))
            << "UPDATE \"items\" SET \"name\" = 'x' WHERE rowid = (SELECT rowid FROM \"items\" "
               "WHERE \"id\" IS 1 AND \"name\" IS 'O''Brien\\x' AND \"ratio\" IS 0.1 AND "
               "\"data\" IS X'0001' AND \"amount\" IS 12.50 LIMIT 1)"
            << -1;
    }

    void statementsForOneChange()
    {
        QFETCH(QString, engine);
        QFETCH(std::vector<int>, keys);
        QFETCH(Query::PendingUpdate, update);
        QFETCH(QString, expected);
        QFETCH(int, generatedColumn);

        // The record number is carried into the statement, as the check below shows.
        update.record = 4;
        const auto statements = resolveUpdates({ update }, itemsTarget(engine, keys));
        // An empty expected text means the change must produce no statement.
        if (expected.isEmpty()) {
            QVERIFY(statements.empty());
            return;
        }
        QCOMPARE(statements.size(), size_t(1));
        QCOMPARE(statements.front().sql, expected);
        QCOMPARE(statements.front().record, 4);
        QCOMPARE(statements.front().generatedColumn, generatedColumn);
        // Updates and deletes must match exactly one row; inserts do not.
        QCOMPARE(statements.front().mustMatchOneRow, update.state != Query::UpdateState::Inserted);
    }

    // The escaping of the connection is used for texts when given.
    void textsGoThroughTheGivenEscaping()
    {
        UpdateTarget target = itemsTarget(QStringLiteral("mysql"), { 0 });
        // The given function's output is placed inside the quotes, and the quote in a'b is not
        // doubled, so it replaces the built-in escaping of texts.
        target.escape = [](const QString &text) { return QStringLiteral("<%1>").arg(text); };
        const auto statements = resolveUpdates({ edited(1, QStringLiteral("a'b")) }, target);
        QCOMPARE(statements.front().sql,
            QStringLiteral("UPDATE `items` SET `name` = '<a'b>' WHERE `id` = 1"));
    }

    // The history of a cached row decides its statement: an insert then edited is one
    // INSERT of the last values, an insert then deleted leaves nothing, an edit then a
    // delete is a DELETE by the values as read. Kept by a real Query over SQLite.
    void rowHistoryMergesIntoOneStatement()
    {
        Connection connection;
        connection.setProtocol(QStringLiteral("sqlite-3"));
        connection.setDatabase(QStringLiteral(":memory:"));
        // An in-memory database lives only as long as this connection.
        heldSession(connection).connect();
        heldSession(connection)
            .executeDirect(QStringLiteral(
                "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, age INTEGER)"));
        heldSession(connection)
            .executeDirect(
                QStringLiteral("INSERT INTO people VALUES (1, 'ann', 30), (2, 'bob', 40)"));

        Query query(&connection);
        query.setSql(QStringLiteral("SELECT id, name, age FROM people ORDER BY id"));
        // The update table tells the query which table its cached changes are for.
        query.setUpdateTable(QStringLiteral("people"));
        query.open();

        // Row 0 is ann (id 1), in the SELECT's order by id.
        query.moveTo(0); // ann: edited twice, then deleted
        query.edit();
        query.setValue(u"name", QStringLiteral("anna"));
        query.post();
        query.edit();
        query.setValue(u"age", 31);
        query.post();
        query.remove();

        query.append(); // inserted, then edited
        query.setValue(u"name", QStringLiteral("cy"));
        query.post();
        query.edit();
        query.setValue(u"age", 20);
        query.post();

        query.append(); // inserted, then deleted
        query.setValue(u"name", QStringLiteral("gone"));
        query.post();
        query.remove();

        // The target is read from the open query and the session; id, the primary key, must be the
        // only key column.
        const UpdateTarget target = describeUpdateTarget(query, heldSession(connection).session());
        QCOMPARE(target.keys, std::vector<int> { 0 });
        QStringList sql;
        for (const ResolvedStatement &statement : resolveUpdates(query, target))
            sql.append(statement.sql);
        // ann's two edits and delete give one DELETE by id, cy's insert and edit give one INSERT
        // of name and age with id left to the database, "gone" gives nothing, and bob is
        // untouched.
        QCOMPARE(sql,
            QStringList({ QStringLiteral("DELETE FROM \"people\" WHERE \"id\" = 1"),
                QStringLiteral("INSERT INTO \"people\" (\"name\", \"age\") VALUES ('cy', 20)") }));
    }
};

QTEST_GUILESS_MAIN(TestUpdateResolver)
#include "tst_update_resolver.moc"
