/*
 * Runs a test suite against a live test server for the cached-update path: a Query opened on one
 * table gathers edits, deletes and inserts in memory, applyUpdates sends them to the server, and
 * readBackWrittenRows refreshes the rows written. Before each test, init opens a fresh connection
 * and rebuilds the people table with three known rows. After each test, cleanup drops the shared
 * tables and releases the connection. Outcomes are checked through serverRows on a separate
 * connection, so only what the server has made visible to other sessions counts. The general log,
 * the session's status counters and its transaction state show which statements the test session
 * actually sent.
 */
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/db/UpdateResolver.h"
#include "support/ServerSessions.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QTest>

#include <memory>

// Cached edits committed to the real server: one transaction, nothing lost when the
// server refuses, and no edit passed off as written when its row is gone.
class TestCachedUpdates : public QObject
{
    Q_OBJECT

private:
    // The test session, made in init and reset in cleanup. The run helper, every Query and
    // applyUpdates all use it, so its open transaction and its statement log are what the tests
    // inspect.
    std::unique_ptr<Connection> m_connection;

    // Runs setup statements, and user-level statements such as START TRANSACTION, on the same
    // session the Query writes through.
    void run(const QString &sql) { heldSession(*m_connection).executeDirect(sql); }

    // The table's rows as the server has them now, read on a connection of their own.
    static QList<Row> serverRows(const QString &sql)
    {
        // Opens a new connection for each call, so the read is not inside the test session's open
        // transaction. userTransactionStaysOpenAndUncommitted relies on this to show that
        // uncommitted rows are invisible. The extra connection ends when the function returns.
        const auto other = TestServer::connect();
        return heldSession(*other).query(sql).rows;
    }

    // The update table is set before open here. resultOfAnotherDatabaseIsWrittenThere instead sets
    // it after open, from the result's columns. The ORDER BY fixes row positions, so tests can
    // address rows by index: in people, position 0 is id 1, position 1 is bob and position 2 is
    // cy.
    std::unique_ptr<Query> openQuery(const QString &table, const QString &order)
    {
        auto query = std::make_unique<Query>(m_connection.get());
        query->setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
        query->setUpdateTable(table);
        query->open();
        return query;
    }

    // Puts one changed field into the cache for the row at a position in the current order. A
    // remove or a sort shifts later positions, as keylessTableChangesOneOfEqualRows and
    // sortedRowsKeepTheirCachedEdits show. The moveTo must come before edit so the change lands on
    // the intended row.
    static void editRow(Query &query, int row, QStringView field, const QVariant &value)
    {
        query.moveTo(row);
        query.edit();
        query.setValue(field, value);
        query.post();
    }

    // The SELECT statements this session ran so far.
    qlonglong selectsRun()
    {
        // Reads the first result row, second column: the counter's value beside its name. Reading
        // the counter may itself count as a SELECT, which is why writtenRowsAreReadBackByTheirKeys
        // measures what this call adds by itself.
        return heldSession(*m_connection)
            .query(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"))
            .rows.at(0)
            .at(1)
            .toLongLong();
    }

private slots:
    void init()
    {
        REQUIRE_TEST_SERVER();
        m_connection = TestServer::connect();
        // The ids 1 to 3 are given explicitly, so the next generated id is 4, as
        // editsDeleteAndInsertCommitTogether expects. name is UNIQUE, so reusing an existing name
        // is the duplicate-key refusal several tests provoke. bob's note starts as NULL. InnoDB
        // gives the transactions and savepoints that userTransactionStaysOpenAndUncommitted needs.
        for (const char *sql : {
                 "DROP TABLE IF EXISTS people",
                 "CREATE TABLE people (id INT AUTO_INCREMENT PRIMARY KEY,"
                 " name VARCHAR(40) NOT NULL UNIQUE, note TEXT) ENGINE=InnoDB"
                 " DEFAULT CHARSET=utf8mb4",
                 "INSERT INTO people (id, name, note) VALUES (1, 'ann', 'a'), (2, 'bob', NULL),"
                 " (3, 'cy', 'c')",
             })
            run(QString::fromLatin1(sql));
    }

    void cleanup()
    {
        // init sets the connection only after REQUIRE_TEST_SERVER, so it can still be null here,
        // and then nothing is sent.
        if (m_connection)
            run(QStringLiteral("DROP TABLE IF EXISTS people, pairs, renumbered, big"));
        // The next init then starts on a new session instead of one carrying this test's state.
        m_connection.reset();
    }

    // After a commit the rows written are read back with one SELECT for the batch, found by
    // a key of two columns: they show the default and what the trigger set.
    void writtenRowsAreReadBackByTheirKeys()
    {
        // A key of two columns, plus two columns whose stored values the client never types: note
        // falls back to its default, and shout is set by the insert trigger.
        run(QStringLiteral("CREATE TABLE pairs (a INT, b VARCHAR(5), note VARCHAR(20) "
                           "NOT NULL DEFAULT 'dflt', shout VARCHAR(20), PRIMARY KEY (a, b))"));
        run(QStringLiteral("CREATE TRIGGER pairs_shout BEFORE INSERT ON pairs FOR EACH ROW "
                           "SET NEW.shout = UPPER(NEW.b)"));
        // An existing row, so editing position 0 becomes an UPDATE, while the two appended rows
        // become INSERTs. The trigger fires only on insert, so the typed shout of this row stays
        // as typed.
        run(QStringLiteral("INSERT INTO pairs (a, b) VALUES (1, 'x')"));
        auto query = openQuery(QStringLiteral("pairs"), QStringLiteral("a, b"));
        editRow(*query, 0, u"shout", QStringLiteral("typed"));
        // The appended rows leave note and shout unset. The server fills them with 'dflt' and with
        // UPPER(b), and the cache holds these values only after the read back.
        for (const auto &[a, b] : { std::pair { 2, "y" }, std::pair { 3, "z" } }) {
            query->append();
            query->setValue(u"a", a);
            query->setValue(u"b", QString::fromLatin1(b));
            query->post();
        }
        // One updated row and two inserted ones, so three written rows.
        const WrittenRows written = applyUpdates(*query, *m_connection);
        QCOMPARE(written.rows.size(), size_t(3));
        // What reading the count costs by itself, then the read back.
        const qlonglong first = selectsRun();
        // Worked example: if one counter read adds 1 to Com_select, own is 1. The difference
        // around readBackWrittenRows, minus that 1, must then be exactly 1, meaning one SELECT
        // served all three rows.
        const qlonglong own = selectsRun() - first;
        const qlonglong before = selectsRun();
        readBackWrittenRows(*query, written, *m_connection);
        QCOMPARE(selectsRun() - before - own, qlonglong(1));
        // Collects all four columns of every cached row, in the cache's order, to compare with the
        // server's rows ordered the same way.
        QList<Row> shown;
        for (int row = 0; row < query->recordCount(); ++row)
            shown << Row { query->valueAt(row, 0), query->valueAt(row, 1), query->valueAt(row, 2),
                query->valueAt(row, 3) };
        QCOMPARE(
            shown, serverRows(QStringLiteral("SELECT a, b, note, shout FROM pairs ORDER BY a")));
        // The appended row a = 2, b = 'y' shows the default 'dflt' and the trigger's 'Y'. INT
        // columns come back as qlonglong.
        QCOMPARE(shown.at(1),
            (Row {
                qlonglong(2), QStringLiteral("y"), QStringLiteral("dflt"), QStringLiteral("Y") }));
        QVERIFY(!query->updatesPending());
    }

    // A row the key does not find (a trigger changed the key) has the statement read again,
    // the current row kept at its position.
    void aRowNotFoundByItsKeyHasTheRowsReadAgain()
    {
        // The trigger adds 100 to every inserted id, including the two rows inserted next. The
        // table therefore holds 101 and 102, and the appended id 3 is stored as 103.
        run(QStringLiteral("CREATE TABLE renumbered (id INT PRIMARY KEY, name VARCHAR(10))"));
        run(QStringLiteral("CREATE TRIGGER renumber BEFORE INSERT ON renumbered FOR EACH ROW "
                           "SET NEW.id = NEW.id + 100"));
        run(QStringLiteral("INSERT INTO renumbered VALUES (1, 'one'), (2, 'two')"));
        auto query = openQuery(QStringLiteral("renumbered"), QStringLiteral("id"));
        query->append();
        query->setValue(u"id", 3);
        query->setValue(u"name", QStringLiteral("three"));
        query->post();
        // Puts the current row at position 1 before the commit, so the later recNo check shows the
        // position survived the re-read.
        query->moveTo(1);
        // The cache holds id 3 while the server stored 103, so a read back by key finds nothing.
        // The test expects the whole statement read again: three rows, the new one at position 2
        // with id 103.
        const WrittenRows written = applyUpdates(*query, *m_connection);
        readBackWrittenRows(*query, written, *m_connection);
        QCOMPARE(query->recordCount(), 3);
        QCOMPARE(query->recNo(), 1);
        QCOMPARE(query->valueAt(2, 0), QVariant(qlonglong(103)));
        QCOMPARE(query->valueAt(2, 1), QVariant(QStringLiteral("three")));
    }

    // A row holding a long text and a binary value, larger than a compact store keeps beside
    // other rows, edited in one column and committed: only that column is written, and after
    // the read back the row shows what the server holds, whether a trigger or another session
    // changed a large value or nothing did.
    void largeRowEditedInOneColumn_data()
    {
        QTest::addColumn<QString>("field"); // the column edited
        QTest::addColumn<QString>("trigger"); // the body of a BEFORE UPDATE trigger, or none
        QTest::addColumn<QString>("meanwhile"); // what another session does before the commit

        // Only the short column changes, with no trigger and no other session: the baseline.
        QTest::newRow("small column") << QStringLiteral("note") << QString() << QString();
        // The long text itself is replaced, by 'typed ' followed by 70000 'ç', which is 70006
        // characters.
        QTest::newRow("the text itself") << QStringLiteral("doc") << QString() << QString();
        // The trigger fires on the UPDATE that writes only note, yet it changes doc's first
        // character. The stored doc then differs from what the cache read, and the read back must
        // show the server's version.
        QTest::newRow("a trigger rewrites the text")
            << QStringLiteral("note")
            << QStringLiteral("SET NEW.doc = CONCAT('Z', SUBSTRING(NEW.doc, 2))") << QString();
        // The same as the previous row, but the trigger changes the first byte of the binary
        // column.
        QTest::newRow("a trigger rewrites the binary value")
            << QStringLiteral("note")
            << QStringLiteral("SET NEW.picture = CONCAT(UNHEX('FF'), SUBSTRING(NEW.picture, 2))")
            << QString();
        // Another session appends to doc before the commit. Since the commit writes only note,
        // that change must survive and then appear in the cache.
        QTest::newRow("another session changed the text")
            << QStringLiteral("note") << QString()
            << QStringLiteral("UPDATE big SET doc = CONCAT(doc, 'tail') WHERE id = 1");
    }

    void largeRowEditedInOneColumn()
    {
        QFETCH(QString, field);
        QFETCH(QString, trigger);
        QFETCH(QString, meanwhile);
        run(QStringLiteral("CREATE TABLE big (id INT PRIMARY KEY, note VARCHAR(20), doc LONGTEXT, "
                           "picture LONGBLOB) DEFAULT CHARSET=utf8mb4"));
        // Row 1 holds 300000 characters of non-ASCII text (five characters repeated 60000 times)
        // and 120000 bytes of binary data (three bytes repeated 40000 times). Row 2 is small and
        // has a NULL picture, so the comparison covers both sizes and a NULL.
        run(QStringLiteral("INSERT INTO big VALUES (1, 'first', REPEAT('ação ', 60000), "
                           "REPEAT(UNHEX('00FF10'), 40000)), (2, 'second', 'short', NULL)"));
        // An empty trigger cell means no trigger is created.
        if (!trigger.isEmpty())
            run(QStringLiteral("CREATE TRIGGER big_rewrite BEFORE UPDATE ON big FOR EACH ROW ")
                + trigger);
        auto query = openQuery(QStringLiteral("big"), QStringLiteral("id"));
        const QString typed = field == u"note" ? QStringLiteral("typed")
                                               : QStringLiteral("typed ") + QString(70000, u'ç');
        editRow(*query, 0, field, typed);
        // Runs on a separate session, so the change is already on the server when the test session
        // commits.
        if (!meanwhile.isEmpty())
            heldSession(*TestServer::connect()).executeDirect(meanwhile);

        // Opened before the commit; its statements are filtered below by the test session's id.
        const GeneralLog log;
        const WrittenRows written = applyUpdates(*query, *m_connection);
        readBackWrittenRows(*query, written, *m_connection);

        QStringList updates;
        for (const QString &sql : log.queries(serverSessionId(*m_connection))) {
            if (sql.startsWith(u"UPDATE"))
                updates << sql;
        }
        // Exactly one UPDATE: only the edited column in SET and only the primary key in WHERE. The
        // large values are therefore never sent back, and the other session's change to doc is not
        // overwritten.
        QCOMPARE(updates,
            QStringList {
                QStringLiteral("UPDATE `big` SET `%1` = '%2' WHERE `id` = 1").arg(field, typed) });
        QList<Row> shown;
        for (int row = 0; row < query->recordCount(); ++row)
            shown << Row { query->valueAt(row, 0), query->valueAt(row, 1), query->valueAt(row, 2),
                query->valueAt(row, 3) };
        // SELECT * gives id, note, doc and picture, the same column order valueAt reads from the
        // cache.
        const QList<Row> stored = serverRows(QStringLiteral("SELECT * FROM big ORDER BY id"));
        QCOMPARE(shown.size(), stored.size());
        for (qsizetype row = 0; row < stored.size(); ++row) {
            for (qsizetype column = 0; column < 4; ++column) {
                const QVariant &got = shown.at(row).at(column);
                const QVariant &want = stored.at(row).at(column);
                // The type is compared as well as the value, so a value that is equal only after
                // conversion to another type still fails.
                QVERIFY2(got.typeId() == want.typeId() && got == want,
                    qPrintable(QStringLiteral("row %1, column %2").arg(row).arg(column)));
            }
        }
        // Column 1 is note: the typed value when note was edited, otherwise the original 'first'.
        QCOMPARE(
            query->valueAt(0, 1).toString(), field == u"note" ? typed : QStringLiteral("first"));
        QVERIFY(!query->updatesPending());
    }

    void editsDeleteAndInsertCommitTogether()
    {
        // One of each kind of change: two updates, on positions 0 and 1, a delete of cy and an
        // insert with no id.
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        editRow(*query, 0, u"name", QStringLiteral("anna"));
        editRow(*query, 1, u"note", QStringLiteral("b"));
        query->moveTo(2);
        query->remove();
        query->append();
        query->setValue(u"name", QStringLiteral("dee"));
        query->post();

        // All four changes go in one call. The expected server rows below show the UPDATEs, the
        // DELETE and the INSERT all written.
        applyUpdates(*query, *m_connection);

        QVERIFY(!query->updatesPending());
        QCOMPARE(serverRows(QStringLiteral("SELECT id, name, note FROM people ORDER BY id")),
            QList<Row>({ { qlonglong(1), QStringLiteral("anna"), QStringLiteral("a") },
                { qlonglong(2), QStringLiteral("bob"), QStringLiteral("b") },
                { qlonglong(4), QStringLiteral("dee"), QVariant() } }));
        // The key the server generated shows in the inserted row.
        QVERIFY(query->locate(u"name", QStringLiteral("dee")));
        // The generated key 4 is in the cache, not only on the server.
        QCOMPARE(query->value(u"id"), QVariant(qlonglong(4)));
    }

    // A statement the server rejects leaves the table as it was and every edit in the
    // cache; once corrected, the same cache commits.
    void rejectedCommitKeepsCacheAndRetrySucceeds()
    {
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        // The note of cy is changed first, so a valid change sits in the cache beside the one that
        // will fail.
        editRow(*query, 2, u"note", QStringLiteral("changed"));
        // ann renamed to bob clashes with the UNIQUE name of id 2.
        editRow(*query, 0, u"name", QStringLiteral("bob")); // duplicate of row 2

        try {
            applyUpdates(*query, *m_connection);
            QFAIL("a duplicate key was committed");
        } catch (const SqlError &error) {
            QVERIFY2(error.serverMessage().contains(u"Duplicate"), qPrintable(error.message()));
        }
        // Both edits remain pending after the refusal.
        QCOMPARE(query->pendingUpdates().size(), 2);
        // cy's note is still 'c' and ann's name still 'ann', so neither edit stayed on the server.
        QCOMPARE(serverRows(QStringLiteral("SELECT name, note FROM people WHERE id IN (1, 3)"
                                           " ORDER BY id")),
            QList<Row>({ { QStringLiteral("ann"), QStringLiteral("a") },
                { QStringLiteral("cy"), QStringLiteral("c") } }));

        // Replaces the cached name of ann with a unique one. The earlier note edit of cy is still
        // in the cache and commits with it.
        editRow(*query, 0, u"name", QStringLiteral("ann2"));
        applyUpdates(*query, *m_connection);
        QVERIFY(!query->updatesPending());
        QCOMPARE(serverRows(QStringLiteral("SELECT name, note FROM people WHERE id IN (1, 3)"
                                           " ORDER BY id")),
            QList<Row>({ { QStringLiteral("ann2"), QStringLiteral("a") },
                { QStringLiteral("cy"), QStringLiteral("changed") } }));
    }

    // With the user's own transaction open on the session (a script page's START
    // TRANSACTION), a commit of the cached edits neither commits nor rolls that transaction
    // back: the edits go inside it under a savepoint, which a refused edit rolls back to, and
    // nothing is on the server for anyone else until the user commits.
    void userTransactionStaysOpenAndUncommitted_data()
    {
        // true renames bob to 'ann', which the UNIQUE name refuses.
        QTest::addColumn<bool>("refused"); // the second edit breaks the unique name
        QTest::addColumn<QList<Row>>("afterUserCommit"); // id, name, note

        // Both grid edits are kept: bob becomes bobby and cy's note becomes grid, beside the
        // user's own note on ann.
        QTest::newRow("edits written")
            << false
            << QList<Row>({ { qlonglong(1), QStringLiteral("ann"), QStringLiteral("user") },
                   { qlonglong(2), QStringLiteral("bobby"), QVariant() },
                   { qlonglong(3), QStringLiteral("cy"), QStringLiteral("grid") } });
        // The savepoint rollback drops both grid edits, including cy's note, which came before the
        // refused one. Only the user's own change to ann remains.
        QTest::newRow("edit refused")
            << true
            << QList<Row>({ { qlonglong(1), QStringLiteral("ann"), QStringLiteral("user") },
                   { qlonglong(2), QStringLiteral("bob"), QVariant() },
                   { qlonglong(3), QStringLiteral("cy"), QStringLiteral("c") } });
    }

    void userTransactionStaysOpenAndUncommitted()
    {
        QFETCH(bool, refused);
        QFETCH(QList<Row>, afterUserCommit);
        // Opened before START TRANSACTION, so that statement is in the log and marks where to
        // start looking.
        const GeneralLog log;
        const QString rowsSql = QStringLiteral("SELECT id, name, note FROM people ORDER BY id");
        // A snapshot from another connection, taken before any change, so it stays valid for the
        // invisibility check.
        const QList<Row> before = serverRows(rowsSql);

        run(QStringLiteral("START TRANSACTION"));
        // The user's uncommitted change; it must survive the commit of the cached edits and also
        // their rollback.
        run(QStringLiteral("UPDATE people SET note = 'user' WHERE id = 1"));
        QVERIFY(sessionInTransaction(*m_connection));
        // Opened on the same session, so the Query reads and writes inside the user's transaction.
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        editRow(*query, 2, u"note", QStringLiteral("grid"));
        editRow(*query, 1, u"name", refused ? QStringLiteral("ann") : QStringLiteral("bobby"));

        bool failed = false;
        try {
            const WrittenRows written = applyUpdates(*query, *m_connection);
            // applyUpdates reports that it wrote inside a transaction it did not start.
            QVERIFY(written.insideUserTransaction);
        } catch (const SqlError &error) {
            failed = true;
            QVERIFY2(error.serverMessage().contains(u"Duplicate"), qPrintable(error.message()));
        }
        QCOMPARE(failed, refused);
        // A refused commit leaves the edits in the cache; a successful one clears it.
        QCOMPARE(query->updatesPending(), refused);

        // Still the user's transaction, still uncommitted: another session sees none of it.
        QVERIFY(sessionInTransaction(*m_connection));
        // Another session still sees the snapshot, without even the user's own UPDATE, so nothing
        // has been committed.
        QCOMPARE(serverRows(rowsSql), before);
        const QStringList sent = log.queries(serverSessionId(*m_connection));
        const qsizetype start = sent.indexOf(QStringLiteral("START TRANSACTION"));
        QVERIFY2(start >= 0, qPrintable(sent.join(u'\n')));
        QStringList transactionControl;
        // Keeps only statements after START TRANSACTION whose first word, upper-cased, is a
        // transaction-control word. ROLLBACK TO SAVEPOINT therefore counts under ROLLBACK.
        for (const QString &sql : sent.mid(start + 1)) {
            const QString head = sql.section(u' ', 0, 0).toUpper();
            if (QStringList { "START", "BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE" }
                    .contains(head))
                transactionControl << sql;
        }
        // Worked example: a refused commit gives SAVEPOINT, ROLLBACK TO SAVEPOINT, RELEASE;
        // otherwise SAVEPOINT, RELEASE. There is no COMMIT, ROLLBACK or BEGIN of the whole
        // transaction.
        QStringList expected { QStringLiteral("SAVEPOINT vexa_data_write") };
        if (refused)
            expected << QStringLiteral("ROLLBACK TO SAVEPOINT vexa_data_write");
        expected << QStringLiteral("RELEASE SAVEPOINT vexa_data_write");
        QCOMPARE(transactionControl, expected);

        // The user's COMMIT keeps the user's own change and what the savepoint kept.
        run(QStringLiteral("COMMIT"));
        // The user's COMMIT ends the transaction the session had kept open throughout.
        QVERIFY(!sessionInTransaction(*m_connection));
        QCOMPARE(serverRows(rowsSql), afterUserCommit);
    }

    void rowGoneMeanwhileFailsTheCommit_data()
    {
        // In both cases row id 2 is changed in the cache and then deleted on the server by another
        // session.
        QTest::addColumn<bool>("deleteIt"); // false: edit the row

        QTest::newRow("edited row") << false;
        QTest::newRow("deleted row") << true;
    }

    void rowGoneMeanwhileFailsTheCommit()
    {
        QFETCH(bool, deleteIt);
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        // A valid edit on id 1, so the test can show that it too is undone when the commit fails.
        editRow(*query, 0, u"note", QStringLiteral("first"));
        if (deleteIt) {
            query->moveTo(1);
            query->remove();
        } else {
            editRow(*query, 1, u"note", QStringLiteral("second"));
        }
        // Removes id 2 on a separate session before the commit, so the cached UPDATE or DELETE for
        // id 2 matches no row.
        heldSession(*TestServer::connect())
            .executeDirect(QStringLiteral("DELETE FROM people WHERE id = 2"));

        try {
            applyUpdates(*query, *m_connection);
            QFAIL("a commit that missed its row passed as success");
        } catch (const SqlError &error) {
            // The failure is raised as SqlError, and its server message contains 'not found'.
            QVERIFY2(error.serverMessage().contains(u"not found"), qPrintable(error.message()));
        }
        // Both changes are still pending after the failure.
        QCOMPARE(query->pendingUpdates().size(), 2);
        // The edit of the first row was undone with the rest.
        QCOMPARE(serverRows(QStringLiteral("SELECT id, note FROM people ORDER BY id")),
            QList<Row>(
                { { qlonglong(1), QStringLiteral("a") }, { qlonglong(3), QStringLiteral("c") } }));
    }

    // Another user wrote the same value first: the row is still found, so the commit is
    // not refused.
    void updateThatChangesNothingStillCounts()
    {
        // The server already holds 'same' when the UPDATE runs, so the row changes nothing. The
        // test expects the commit to succeed and clear the cache, not to report the row as
        // missing.
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        editRow(*query, 0, u"note", QStringLiteral("same"));
        heldSession(*TestServer::connect())
            .executeDirect(QStringLiteral("UPDATE people SET note = 'same' WHERE id = 1"));
        applyUpdates(*query, *m_connection);
        QVERIFY(!query->updatesPending());
    }

    void keylessTableChangesOneOfEqualRows()
    {
        // Dropped first because cleanup does not list this table, and a failed earlier run may
        // have left it.
        run(QStringLiteral("DROP TABLE IF EXISTS loose"));
        run(QStringLiteral("CREATE TABLE loose (n INT, ratio FLOAT, label VARCHAR(10))"));
        // Three identical rows and one different row, with no key at all. The equal rows cannot be
        // told apart by any column.
        run(QStringLiteral("INSERT INTO loose VALUES (1, 0.1, NULL), (1, 0.1, NULL),"
                           " (1, 0.1, NULL), (2, -123456.7, 'x')"));
        auto query = openQuery(QStringLiteral("loose"), QStringLiteral("n"));
        // describeUpdateTarget finds no key columns for this table.
        QCOMPARE(describeUpdateTarget(*query, heldSession(*m_connection).session()).keys,
            std::vector<int>());

        editRow(*query, 0, u"label", QStringLiteral("one"));
        query->moveTo(1);
        query->remove();
        editRow(*query, 2, u"ratio", 4.5); // the row of n = 2 after the delete
        // A label edit, a delete and a FLOAT change, all on a table with no key.
        applyUpdates(*query, *m_connection);

        // Worked example: of the three equal rows, one is deleted, one gets label 'one' and one is
        // unchanged, so each change touched exactly one of the equal rows. The NULL label sorts
        // first, and the n = 2 row shows ratio 4.5.
        QCOMPARE(serverRows(QStringLiteral("SELECT n, label, ratio FROM loose ORDER BY n, label")),
            QList<Row>(
                { { qlonglong(1), QVariant(), 0.1 }, { qlonglong(1), QStringLiteral("one"), 0.1 },
                    { qlonglong(2), QStringLiteral("x"), 4.5 } }));
        run(QStringLiteral("DROP TABLE loose"));
    }

    void keyChoice_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QStringList>("keyColumns");

        // The primary key wins over a UNIQUE NOT NULL column.
        QTest::newRow("primary key")
            << "a INT, b INT PRIMARY KEY, c INT UNIQUE NOT NULL" << QStringList { "b" };
        // The key columns come in the key's order, c then a, not in the table's column order.
        QTest::newRow("composite primary key")
            << "a INT, b INT, c INT, PRIMARY KEY (c, a)" << QStringList { "c", "a" };
        QTest::newRow("unique NOT NULL key")
            << "a INT, b INT NOT NULL, UNIQUE KEY (b)" << QStringList { "b" };
        // A unique key that allows NULL is not used as a key, so no key columns are expected.
        QTest::newRow("unique key that allows NULL")
            << "a INT, b INT, UNIQUE KEY (b)" << QStringList {};
        // A plain, non-unique index does not count as a key.
        QTest::newRow("no key") << "a INT, b INT, KEY (a)" << QStringList {};
    }

    void keyChoice()
    {
        QFETCH(QString, definition);
        QFETCH(QStringList, keyColumns);
        run(QStringLiteral("DROP TABLE IF EXISTS keyed"));
        run(QStringLiteral("CREATE TABLE keyed (%1)").arg(definition));
        // ORDER BY 1 only satisfies the ORDER BY openQuery adds; the table is empty anyway.
        auto query = openQuery(QStringLiteral("keyed"), QStringLiteral("1"));
        QStringList found;
        // keys holds field indexes, which are mapped to column names here for the comparison.
        for (const int i : describeUpdateTarget(*query, heldSession(*m_connection).session()).keys)
            found.append(query->fields().at(i).name);
        // Dropped before the QCOMPARE, since a failing QCOMPARE returns from the test and would
        // skip the drop.
        run(QStringLiteral("DROP TABLE keyed"));
        QCOMPARE(found, keyColumns);
    }

    void cancelUpdatesRestoresRowsAsRead()
    {
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        QList<Row> asRead;
        // Snapshot of every row's values in position order, taken before any change.
        for (int row = 0; row < query->recordCount(); ++row) {
            query->moveTo(row);
            asRead.append(query->currentValues());
        }
        editRow(*query, 0, u"name", QStringLiteral("zed"));
        query->moveTo(1);
        query->remove();
        query->append();
        query->setValue(u"name", QStringLiteral("new"));
        query->post();

        // Undoes the edit, the delete and the insert together, in memory only.
        query->cancelUpdates();

        QVERIFY(!query->updatesPending());
        QList<Row> now;
        for (int row = 0; row < query->recordCount(); ++row) {
            query->moveTo(row);
            now.append(query->currentValues());
        }
        // The same rows, with the same values, at the same positions as when read.
        QCOMPARE(now, asRead);
        // The original names are all still on the server, so nothing was sent.
        QCOMPARE(serverRows(QStringLiteral("SELECT COUNT(*) FROM people WHERE name IN"
                                           " ('ann', 'bob', 'cy')")),
            QList<Row>({ { qlonglong(3) } }));
    }

    // Sorting in memory reorders rows the cache keeps by record: a rollback brings back
    // every row in the sorted order, and a commit after a sort writes the rows changed.
    void sortedRowsKeepTheirCachedEdits()
    {
        const auto names = [](const Query &query) {
            QStringList result;
            for (int row = 0; row < query.recordCount(); ++row)
                result << valueText(query.valueAt(row, 1));
            return result;
        };
        auto query = openQuery(QStringLiteral("people"), QStringLiteral("id"));
        // The sort happens in memory, so positions now follow names in descending order.
        query->setSort(QStringLiteral("name"), Qt::DescendingOrder);
        QCOMPARE(names(*query), (QStringList { "cy", "bob", "ann" }));
        editRow(*query, 0, u"name", QStringLiteral("al")); // cy, which stays where it is
        query->moveTo(1);
        query->remove(); // bob
        query->append();
        query->setValue(u"name", QStringLiteral("dee"));
        query->post();
        // bob is gone, and the renamed cy and the new dee take their places in the new order.
        query->setSort(QStringLiteral("name"), Qt::AscendingOrder);
        QCOMPARE(names(*query), (QStringList { "al", "ann", "dee" }));

        // After the cancel, the rows as read come back in the current ascending order: ann, bob,
        // cy.
        query->cancelUpdates();
        QCOMPARE(names(*query), (QStringList { "ann", "bob", "cy" }));
        QVERIFY(!query->updatesPending());

        // In ascending order, position 2 is cy.
        editRow(*query, 2, u"note", QStringLiteral("cee")); // cy
        query->moveTo(0);
        // Position 0 is ann.
        query->remove(); // ann
        // The rows are re-sorted before the commit, so positions change while the edits still
        // follow their records.
        query->setSort(QStringLiteral("note"), Qt::DescendingOrder);
        applyUpdates(*query, *m_connection);
        // ann is deleted and cy has note 'cee'; bob is untouched.
        QCOMPARE(serverRows(QStringLiteral("SELECT name, note FROM people ORDER BY id")),
            QList<Row>({ { QStringLiteral("bob"), QVariant() },
                { QStringLiteral("cy"), QStringLiteral("cee") } }));
    }

    // The rows of a result read from another database go back there, not to the table of
    // the same name in the session's database; the source table is the result's one.
    void resultOfAnotherDatabaseIsWrittenThere()
    {
        // Derived from the test database's name, and dropped first in case a failed run left it
        // behind.
        const QString other = TestServer::database() + QStringLiteral("_other");
        run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(other));
        run(QStringLiteral("CREATE DATABASE `%1`").arg(other));
        // The same table name as the session's own people, with other rows, so a write to the
        // wrong database would show.
        run(QStringLiteral("CREATE TABLE `%1`.people (id INT PRIMARY KEY, name VARCHAR(40),"
                           " note TEXT)")
                .arg(other));
        run(QStringLiteral("INSERT INTO `%1`.people VALUES (1, 'far ann', NULL),"
                           " (7, 'far gil', NULL)")
                .arg(other));

        // openQuery is not used because the SELECT must name the other database, and the update
        // table is taken from the result after open.
        Query query(m_connection.get());
        query.setSql(QStringLiteral("SELECT * FROM `%1`.people ORDER BY id").arg(other));
        query.open();
        // Derives the database and table from the result's column metadata.
        const std::optional<SourceTable> source = singleSourceTable(query.columns());
        QVERIFY(source);
        QCOMPARE(source->database, other);
        QCOMPARE(source->table, QStringLiteral("people"));
        query.setUpdateTable(source->table, source->database);
        editRow(query, 0, u"note", QStringLiteral("written far"));
        query.moveTo(1);
        query.remove();
        query.append();
        query.setValue(u"id", 8);
        query.setValue(u"name", QStringLiteral("far hal"));
        query.post();
        // Updates id 1, deletes id 7 and inserts id 8, all in the other database.
        applyUpdates(query, *m_connection);

        QCOMPARE(
            serverRows(
                QStringLiteral("SELECT id, name, note FROM `%1`.people ORDER BY id").arg(other)),
            QList<Row>({ { qlonglong(1), QStringLiteral("far ann"), QStringLiteral("written far") },
                { qlonglong(8), QStringLiteral("far hal"), QVariant() } }));
        // The session's own people are untouched.
        QCOMPARE(serverRows(QStringLiteral("SELECT id, name, note FROM people ORDER BY id")),
            QList<Row>({ { qlonglong(1), QStringLiteral("ann"), QStringLiteral("a") },
                { qlonglong(2), QStringLiteral("bob"), QVariant() },
                { qlonglong(3), QStringLiteral("cy"), QStringLiteral("c") } }));
        // Reached only if every compare passed, since QCOMPARE returns on failure; a failed run
        // leaves the database for the next run's drop.
        run(QStringLiteral("DROP DATABASE `%1`").arg(other));
    }

    void sourceTableOfAResult_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table"); // empty: none

        QTest::newRow("one table") << "SELECT * FROM people"
                                   << "people";
        // Expression columns next to columns from one table still give that table.
        QTest::newRow("one table and expressions")
            << "SELECT id, UPPER(name) AS name, 1 + 1 AS two FROM people"
            << "people";
        // The alias resolves to the real table name.
        QTest::newRow("an alias") << "SELECT p.name FROM people p"
                                  << "people";
        QTest::newRow("a join of two tables")
            << "SELECT p.id, o.n FROM people p JOIN other_rows o ON o.id = p.id"
            << "";
        // A single table that is used twice still gives no source table.
        QTest::newRow("a table joined with itself")
            << "SELECT a.name, b.name FROM people a JOIN people b ON b.id = a.id + 1"
            << "";
        QTest::newRow("expressions only") << "SELECT 1 AS a, NOW() AS b"
                                          << "";
    }

    void sourceTableOfAResult()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        // other_rows is needed only for the join row; the other rows do not read it.
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS other_rows (id INT PRIMARY KEY, n INT)"));
        const ResultSet result = heldSession(*m_connection).query(sql);
        // Dropped right after the query, so the answer comes from the result's columns alone.
        run(QStringLiteral("DROP TABLE other_rows"));
        const std::optional<SourceTable> source = singleSourceTable(result.columns);
        // An empty expected table means no source table should be found.
        QCOMPARE(source ? source->table : QString(), table);
        if (source)
            QCOMPARE(source->database, TestServer::database());
    }

    // An expression whose alias is the name of a column of the table is not that column:
    // it is neither written nor used to find the row.
    void expressionNamedLikeAColumnIsNotWritten()
    {
        Query query(m_connection.get());
        query.setSql(
            QStringLiteral("SELECT id, UPPER(name) AS name, note FROM people ORDER BY id"));
        query.setUpdateTable(QStringLiteral("people"));
        query.open();
        const UpdateTarget target
            = describeUpdateTarget(query, heldSession(*m_connection).session());
        // Only id and note are writable. UPPER(name), though aliased name, is excluded from
        // writing, and also from finding the row.
        QCOMPARE(target.writable, (std::vector<int> { 0, 2 }));
        editRow(query, 0, u"note", QStringLiteral("changed"));
        applyUpdates(query, *m_connection);
        // name is still 'ann', not the cached 'ANN', so the expression's value was never written
        // back.
        QCOMPARE(serverRows(QStringLiteral("SELECT name, note FROM people WHERE id = 1")),
            QList<Row>({ { QStringLiteral("ann"), QStringLiteral("changed") } }));
    }

    void valuesSurviveRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        // Quotes, backslashes, LIKE wildcards, a semicolon and a four-byte character, which needs
        // the utf8mb4 table.
        QTest::newRow("utf8mb4 and quotes")
            << QStringLiteral("Zoë 😀 ' \" \\ \\' %_ ;") << QByteArray("plain");
        // The length is given explicitly because the data starts with a NUL, and the pointer-only
        // QByteArray constructor would stop there.
        QTest::newRow("binary with NUL, quote, backslash, high bytes")
            << QStringLiteral("x") << QByteArray("\0'\\\xff\x80\r\n\x1a", 8);
        // Zero-length values in both columns.
        QTest::newRow("empty values") << QString() << QByteArray("");
    }

    // Each value is written by an UPDATE and then found again by a DELETE keyed on it, so the
    // literal is exact both as a value and in a condition.
    void valuesSurviveRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Dropped first because cleanup does not list this table.
        run(QStringLiteral("DROP TABLE IF EXISTS vals"));
        run(QStringLiteral("CREATE TABLE vals (id INT PRIMARY KEY, t TEXT, b BLOB)"
                           " DEFAULT CHARSET=utf8mb4"));
        // Row 2 shows that the keyed DELETE removes only the row it matches.
        run(QStringLiteral("INSERT INTO vals VALUES (1, 'old', 'old'), (2, 'keep', 'keep')"));
        auto query = openQuery(QStringLiteral("vals"), QStringLiteral("id"));
        query->moveTo(0);
        query->edit();
        query->setValue(u"t", text);
        query->setValue(u"b", bytes);
        query->post();
        applyUpdates(*query, *m_connection);

        // A new query reads the values back from the server, not from the edited cache.
        auto reread = openQuery(QStringLiteral("vals"), QStringLiteral("id"));
        QCOMPARE(reread->value(u"t").toString(), text);
        QCOMPARE(reread->value(u"b").toByteArray(), bytes);

        // Makes the written values themselves the condition that finds the row. The DELETE
        // succeeds only if both literals match the stored values exactly.
        reread->setKeyFields({ QStringLiteral("t"), QStringLiteral("b") });
        reread->remove();
        applyUpdates(*reread, *m_connection);
        // Only id 2 remains, so the DELETE matched exactly the edited row.
        QCOMPARE(
            serverRows(QStringLiteral("SELECT id FROM vals")), QList<Row>({ { qlonglong(2) } }));
        run(QStringLiteral("DROP TABLE vals"));
    }
};

// Runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCachedUpdates)
#include "tst_cached_updates.moc"
