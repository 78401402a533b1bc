/*
 * Exercises Query against two backends: a MariaDB server reached through TestServer, where each
 * test starts with REQUIRE_TEST_SERVER and drops its table at the end, and LocalFileConnection
 * files created per test under a temporary directory. Tables are built and checked through
 * heldSession, outside the Query, so expected values come from the connection itself and changes
 * are verified in the database, not only in the model. The static helpers build query_types and
 * open a Query over it, compare every cell of a Dataset with rows read directly, and build Query
 * objects over configs and hosts in immediate update mode.
 */
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Queries over real connections: the fields a MariaDB result gives, and the settings
// tables edited in immediate mode on an SQLite file, which must survive a reopen.
class TestQuery : public QObject
{
    Q_OBJECT

private:
    // Holds the SQLite files of the settings tests; QTemporaryDir removes it together with the
    // test object.
    QTemporaryDir m_dir;
    // Numbers the settings files, so each settingsDatabase call opens a new empty file:
    // settings1.db, settings2.db, and so on.
    int m_files = 0;

    // "query_types": one column of each kind, a row of values (a binary value with NUL
    // bytes among them), a row of NULLs and a row of empty and zero values.
    static void createTypesTable(Connection &connection)
    {
        // Dropped first, so a table left behind by an earlier failed run does not stop the CREATE.
        heldSession(connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS query_types"));
        heldSession(connection)
            .executeDirect(QStringLiteral(
                "CREATE TABLE query_types (id INT PRIMARY KEY, i INT, u BIGINT UNSIGNED,"
                " d DECIMAL(10,4), f DOUBLE, dt DATE, t TIME, ts DATETIME(6),"
                " v VARCHAR(40) CHARACTER SET utf8mb4, tx TEXT, b BLOB, j JSON)"
                " CHARACTER SET utf8mb4"));
        // Row 1 holds edge values: the largest BIGINT UNSIGNED, the lowest MariaDB TIME, a leap
        // day, microseconds, an emoji outside the Basic Multilingual Plane that needs utf8mb4, and
        // the four blob bytes the tests compare with "a\0b\0"; row 3's empty strings and zeros
        // must stay apart from row 2's NULLs.
        heldSession(connection)
            .executeDirect(QString::fromUtf8(
                "INSERT INTO query_types VALUES (1, -7, 18446744073709551615, 12.34, 2.5,"
                " '2024-02-29', '-838:59:59', '2024-02-29 13:45:00.123456', 'São Paulo 日本 😀',"
                " 'long text', X'61006200', '{\"k\": 1}'),"
                " (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                " (3, 0, 0, 0, 0, '2000-01-01', '00:00:00', '2000-01-01 00:00:00', '', '', '', "
                "'{}')"));
    }

    // A query over a fresh "query_types", open; expected gets its rows as the connection
    // reads them.
    static std::unique_ptr<Query> openTypesQuery(Connection &connection, QList<Row> &expected)
    {
        createTypesTable(connection);
        const QString sql = QStringLiteral("SELECT * FROM query_types ORDER BY id");
        // The reference rows are read through the session before the Query exists, so they do not
        // depend on the Query's own reading.
        expected = heldSession(connection).query(sql).rows;
        auto query = std::make_unique<Query>(&connection);
        query->setSql(sql);
        // An update table without setUpdateMode leaves the query caching its edits, which the edit
        // tests on this query rely on.
        query->setUpdateTable(QStringLiteral("query_types"));
        query->open();
        return query;
    }

    // Every cell of the query, as the model gives it, is the value the connection reads for
    // it: the same type and the same value (NULL as NULL, empty as empty).
    static void compareWithConnection(Dataset &query, const QList<Row> &expected)
    {
        // A failing QCOMPARE or QVERIFY2 returns from this helper only; the calling test goes on
        // and is reported as failed.
        QCOMPARE(query.recordCount(), expected.size());
        for (int r = 0; r < query.recordCount(); ++r) {
            for (int c = 0; c < query.fieldCount(); ++c) {
                const QVariant want = expected.at(r).at(c);
                const QVariant got = query.data(query.index(r, c));
                // Failure label of row and field name, for example "0:b".
                const QByteArray where = QByteArray::number(r) + ':' + query.field(c).name.toUtf8();
                // Type, value and nullness are checked one by one, since two QVariants can compare
                // equal while differing in type or nullness.
                QVERIFY2(got.typeId() == want.typeId(), where.constData());
                QVERIFY2(got == want, where.constData());
                QVERIFY2(got.isNull() == want.isNull(), where.constData());
                // IsNullRole must be true exactly when the connection gave an invalid QVariant,
                // which is how a NULL arrives.
                QVERIFY2(
                    query.data(query.index(r, c), Dataset::IsNullRole).toBool() == !want.isValid(),
                    where.constData());
            }
        }
    }

    // A fresh settings-like database with a "configs" table without a key and a "hosts"
    // table keyed by name and type.
    std::unique_ptr<LocalFileConnection> settingsDatabase()
    {
        auto connection = std::make_unique<LocalFileConnection>();
        connection->setDatabase(m_dir.filePath(QStringLiteral("settings%1.db").arg(++m_files)));
        heldSession(*connection).connect();
        // Fixture rows: 'outro''grupo' shares the nome idioma_atual with opcoes_gerais to catch an
        // edit reaching the wrong group, sep_data has NULL in padrao and atual, and the PostgreSQL
        // host is the one the hosts filter hides.
        for (const char *sql : {
                 "CREATE TABLE configs (grupo TEXT, nome TEXT, padrao TEXT, atual TEXT)",
                 "INSERT INTO configs VALUES ('opcoes_gerais', 'idioma_atual', '', 'ingles')",
                 "INSERT INTO configs VALUES ('opcoes_gerais', 'simbolo_moeda', '$', '$')",
                 "INSERT INTO configs VALUES ('outro''grupo', 'idioma_atual', '', 'russo')",
                 "INSERT INTO configs VALUES ('opcoes_gerais', 'sep_data', NULL, NULL)",
                 "CREATE TABLE hosts (nome TEXT, tipo TEXT, host TEXT, porta TEXT, login TEXT,"
                 " senha TEXT, charset TEXT, collation TEXT, banco TEXT, status TEXT,"
                 " PRIMARY KEY (nome, tipo))",
                 "INSERT INTO hosts (nome, tipo, host, porta) VALUES"
                 " ('local', 'MySQL 5.x / MariaDB 5.x', '127.0.0.1', '3306'),"
                 " ('pg', 'PostgreSQL 9.x', 'db', '5432'),"
                 " ('remoto', 'MySQL 4.1', 'example.org', '3307')",
             })
            heldSession(*connection).executeDirect(QString::fromUtf8(sql));
        return connection;
    }

    static std::unique_ptr<Query> configs(LocalFileConnection &connection)
    {
        auto query = std::make_unique<Query>(connection);
        query->setSql(QStringLiteral("SELECT * FROM configs"));
        // Immediate mode writes each post and remove straight to the table, which the tests check
        // after closing and reopening.
        query->setUpdateMode(Query::UpdateMode::Immediate);
        query->setUpdateTable(QStringLiteral("configs"));
        // Filtering is switched on here; the configs tests that need a condition set it with
        // setFilter.
        query->setFiltered(true);
        return query;
    }

    static std::unique_ptr<Query> hosts(LocalFileConnection &connection)
    {
        auto query = std::make_unique<Query>(connection);
        query->setSql(QStringLiteral("SELECT * FROM hosts ORDER BY nome, tipo"));
        query->setUpdateMode(Query::UpdateMode::Immediate);
        query->setUpdateTable(QStringLiteral("hosts"));
        query->setFiltered(true);
        // '*' matches any text here: the filter keeps the two MySQL rows and hides the PostgreSQL
        // one, as hostsInsertDeleteAndKeyEditSurviveReopen expects.
        query->setFilter(QStringLiteral("tipo like 'MySQL*'"));
        return query;
    }

    static QString scalar(Connection &connection, const QString &sql)
    {
        const ResultSet result = heldSession(connection).query(sql);
        // "<no row>" makes an empty result fail visibly instead of comparing as an empty string.
        return result.rows.isEmpty() ? QStringLiteral("<no row>")
                                     : valueText(result.rows.first().first());
    }

private slots:
    // The settings tests create their files under m_dir, so an unusable directory stops the run
    // before any of them.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void mariaDbFieldsFollowTheColumnTypes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("rightAligned");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << "i" << int(FieldType::Integer) << true << QVariant(qlonglong(-7));
        // 18446744073709551615 is 2^64 − 1, beyond qlonglong, hence qulonglong.
        QTest::newRow("bigint unsigned") << "u" << int(FieldType::LargeInt) << true
                                         << QVariant(qulonglong(18446744073709551615ULL));
        // DECIMAL arrives as text with its four-digit scale, yet is right-aligned like the other
        // numbers.
        QTest::newRow("decimal") << "d" << int(FieldType::Decimal) << true << QVariant("12.3400");
        QTest::newRow("double") << "f" << int(FieldType::Float) << true << QVariant(2.5);
        QTest::newRow("date") << "dt" << int(FieldType::Date) << false << QVariant("2024-02-29");
        QTest::newRow("time") << "t" << int(FieldType::Time) << false << QVariant("-838:59:59");
        QTest::newRow("datetime(6)")
            << "ts" << int(FieldType::DateTime) << false << QVariant("2024-02-29 13:45:00.123456");
        QTest::newRow("varchar utf8mb4") << "v" << int(FieldType::String) << false
                                         << QVariant(QString::fromUtf8("São Paulo 日本 😀"));
        QTest::newRow("text") << "tx" << int(FieldType::Memo) << false << QVariant("long text");
        QTest::newRow("blob with NUL bytes")
            << "b" << int(FieldType::Blob) << false << QVariant(QByteArray("a\0b\0", 4));
        // JSON is typed Memo, like TEXT.
        QTest::newRow("json") << "j" << int(FieldType::Memo) << false << QVariant("{\"k\": 1}");
    }

    void mariaDbFieldsFollowTheColumnTypes()
    {
        REQUIRE_TEST_SERVER();
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(bool, rightAligned);
        QFETCH(QVariant, value);

        auto connection = TestServer::connect();
        createTypesTable(*connection);

        Query query(connection.get());
        query.setSql(QStringLiteral("SELECT * FROM query_types ORDER BY id"));
        query.open();
        QCOMPARE(query.recordCount(), 3);
        const int c = query.fieldIndex(column);
        // Column 0 is id, so every tested column has an index above 0.
        QVERIFY(c > 0);
        const Field &field = query.field(c);
        QCOMPARE(field.displayLabel, column);
        QCOMPARE(int(field.type), type);
        QCOMPARE(bool(field.alignment & Qt::AlignRight), rightAligned);
        // The header's alignment role must agree with the field's own alignment.
        QCOMPARE(
            bool(query.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                & Qt::AlignRight),
            rightAligned);
        QCOMPARE(query.data(query.index(0, c), Dataset::FieldTypeRole).toInt(), type);

        const QVariant read = query.data(query.index(0, c));
        // Doubles, byte arrays and strings are compared after conversion; only the integer rows
        // compare whole QVariants.
        if (value.typeId() == QMetaType::Double)
            QCOMPARE(read.toDouble(), value.toDouble());
        else if (value.typeId() == QMetaType::QByteArray)
            QCOMPARE(read.toByteArray(), value.toByteArray());
        else if (value.typeId() == QMetaType::QString)
            QCOMPARE(read.toString(), value.toString());
        else
            QCOMPARE(read, value);

        // NULL and an empty or zero value stay distinct.
        QVERIFY(!query.data(query.index(1, c)).isValid());
        // Row index 1 is the all-NULL row and row index 2 the one with empty and zero values.
        QVERIFY(query.data(query.index(1, c), Dataset::IsNullRole).toBool());
        QVERIFY(query.data(query.index(2, c)).isValid());
        QVERIFY(!query.data(query.index(2, c), Dataset::IsNullRole).toBool());
        heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE query_types"));
    }

    // The rows a query keeps are stored compactly, streamed into the store on the waits'
    // worker; what it gives back must be what the connection read,
    // before and after cached edits and their cancelling, and the connection is free again
    // once the result is read.
    void mariaDbRowsKeepTheValuesTheServerSent()
    {
        REQUIRE_TEST_SERVER();
        auto connection = TestServer::connect();
        QList<Row> expected;
        const auto opened = openTypesQuery(*connection, expected);
        Query &query = *opened;
        QVERIFY(!connection->inUse());
        compareWithConnection(query, expected);
        // Besides the full comparison, the NUL bytes of the blob and the trailing zeros of the
        // decimal are checked directly.
        QCOMPARE(query.data(query.index(0, query.fieldIndex(u"b"))).toByteArray(),
            QByteArray("a\0b\0", 4));
        QCOMPARE(query.data(query.index(0, query.fieldIndex(u"d"))).toString(),
            QStringLiteral("12.3400"));

        // Cached edits: the originals are the values as read, and cancelling puts them back.
        query.moveTo(0);
        query.edit();
        query.setValue(u"b", QByteArray("\0\xff", 2));
        query.setValue(u"v", QStringLiteral("changed"));
        // An invalid QVariant sets the field to NULL.
        query.setValue(u"ts", QVariant());
        query.post();
        query.moveTo(1);
        query.edit();
        query.setValue(u"d", QStringLiteral("1.5"));
        query.post();
        // valueAt gives the cached current value, not the original.
        QCOMPARE(query.valueAt(0, query.fieldIndex(u"b")).toByteArray(), QByteArray("\0\xff", 2));
        QVERIFY(!query.valueAt(0, query.fieldIndex(u"ts")).isValid());
        const auto updates = query.pendingUpdates();
        // One update per edited row: the three changes on row 0 make a single update.
        QCOMPARE(updates.size(), 2);
        for (const auto &update : updates) {
            // update.record is the row's position, which indexes the reference rows directly since
            // no row was inserted or deleted.
            const Row &original = expected.at(update.record);
            QCOMPARE(update.originalValues.size(), original.size());
            for (int c = 0; c < original.size(); ++c) {
                QCOMPARE(update.originalValues.at(c).typeId(), original.at(c).typeId());
                QCOMPARE(update.originalValues.at(c), original.at(c));
            }
        }
        // Cancelling must restore every cell, type included, as the comparison checks.
        query.cancelUpdates();
        compareWithConnection(query, expected);

        // Reading the rows again replaces them with the same values.
        query.reload();
        QVERIFY(!connection->inUse());
        compareWithConnection(query, expected);
        heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE query_types"));
    }

    // A list copies a query's rows as they are stored; the copy must give the values the
    // connection read (NULLs, binary values with NUL bytes, decimal and time texts), a row
    // changed in the cache as it is now, and leave the query's originals alone.
    void mariaDbRowsCopiedIntoAListKeepTheirValues()
    {
        REQUIRE_TEST_SERVER();
        auto connection = TestServer::connect();
        QList<Row> expected;
        const auto opened = openTypesQuery(*connection, expected);
        Query &query = *opened;
        MemDataset list;
        list.copyFrom(query);
        compareWithConnection(list, expected);
        QCOMPARE(list.valueAt(0, list.fieldIndex(u"b")).toByteArray(), QByteArray("a\0b\0", 4));
        QCOMPARE(list.valueAt(0, list.fieldIndex(u"d")), QVariant(QStringLiteral("12.3400")));
        QCOMPARE(list.valueAt(0, list.fieldIndex(u"ts")),
            QVariant(QStringLiteral("2024-02-29 13:45:00.123456")));

        // A posted cached edit and one still in the edit buffer are copied as they are now.
        query.moveTo(0);
        query.edit();
        query.setValue(u"b", QByteArray("\0\xff", 2));
        query.setValue(u"ts", QVariant());
        query.post();
        query.moveTo(1);
        query.edit();
        query.setValue(u"d", QStringLiteral("1.5"));
        // Row 1 is still in Edit state here, not posted, and its buffered value is what the list
        // receives.
        list.copyFrom(query);
        QCOMPARE(list.valueAt(0, list.fieldIndex(u"b")).toByteArray(), QByteArray("\0\xff", 2));
        QVERIFY(!list.valueAt(0, list.fieldIndex(u"ts")).isValid());
        QCOMPARE(list.valueAt(1, list.fieldIndex(u"d")), QVariant(QStringLiteral("1.5")));
        // Row 2's empty string arrives as an empty, valid string, not as NULL.
        QCOMPARE(list.valueAt(2, list.fieldIndex(u"v")), QVariant(QStringLiteral("")));

        // The copy is the list's own: editing it changes nothing in the query, whose
        // originals still give back the rows as read.
        list.moveTo(2);
        list.edit();
        list.setValue(u"v", QStringLiteral("list only"));
        list.post();
        // Posting row 1 now makes the second pending update, so both edited rows are counted.
        query.post();
        const auto updates = query.pendingUpdates();
        QCOMPARE(updates.size(), 2);
        for (const auto &update : updates)
            QCOMPARE(update.originalValues, expected.at(update.record));
        query.cancelUpdates();
        compareWithConnection(query, expected);
        QCOMPARE(list.valueAt(2, list.fieldIndex(u"v")), QVariant(QStringLiteral("list only")));
        QCOMPARE(list.valueAt(1, list.fieldIndex(u"d")), QVariant(QStringLiteral("1.5")));
        heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE query_types"));
    }

    void mariaDbOpenAndExec()
    {
        REQUIRE_TEST_SERVER();
        auto connection = TestServer::connect();
        Query query(connection.get());
        query.setSql(QStringLiteral("DROP TABLE IF EXISTS query_exec"));
        // execSql runs statements that give no rows; its result is the count of affected rows, 3
        // for the insert below.
        query.execSql();
        query.setSql(QStringLiteral("CREATE TABLE query_exec (n INT)"));
        query.execSql();
        query.setSql(QStringLiteral("INSERT INTO query_exec VALUES (1), (2), (3)"));
        QCOMPARE(query.execSql(), 3);
        query.setSql(QStringLiteral("SELECT n, n * 2 AS twice FROM query_exec ORDER BY n"));
        // The spy is set before open, so the single reset counted is the one open emits.
        QSignalSpy resets(&query, &QAbstractItemModel::modelReset);
        query.open();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(query.fieldNames(), (QStringList { "n", "twice" }));
        query.last();
        // The upper-case name still finds twice, and the last row has n = 3, so 6.
        QCOMPARE(query.asInteger(u"TWICE"), 6);
        query.close();
        QCOMPARE(query.rowCount(), 0);
        query.setSql(QStringLiteral("SELECT * FROM no_such_table_here"));
        // A failed open throws SqlError and leaves the query inactive, not half open.
        QVERIFY_THROWS_EXCEPTION(SqlError, query.open());
        QVERIFY(!query.isActive());
        heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE query_exec"));
    }

    void settingsEditSurvivesReopen()
    {
        auto connection = settingsDatabase();
        auto query = configs(*connection);
        query->setFilter(QStringLiteral("grupo = 'opcoes_gerais'"));
        query->open();
        // The filter keeps 3 of the 4 configs rows; 'outro''grupo' is left out.
        QCOMPARE(query->recordCount(), 3);
        // With the third argument true, the upper-case IDIOMA_ATUAL finds the row stored as
        // idioma_atual.
        QVERIFY(query->locate(u"nome", QStringLiteral("IDIOMA_ATUAL"), true));
        query->edit();
        // A single quote, double quotes and a backslash must reach the file unchanged.
        query->setValue(u"atual", QStringLiteral("it's \"portugues\" \\"));
        query->post();
        QVERIFY(query->locate(u"nome", QStringLiteral("sep_data")));
        query->edit();
        query->setValue(u"atual", QStringLiteral("/")); // a row found through its NULLs
        query->post();
        // Closing and opening again reads the rows back from the file, so the checks below see
        // what was written.
        query->close();

        query->open();
        QVERIFY(query->locate(u"nome", QStringLiteral("idioma_atual")));
        QCOMPARE(query->asString(u"atual"), QStringLiteral("it's \"portugues\" \\"));
        QVERIFY(query->locate(u"nome", QStringLiteral("sep_data")));
        QCOMPARE(query->asString(u"atual"), QStringLiteral("/"));
        // Only the edited field was written; padrao stays NULL.
        QVERIFY(query->isNull(u"padrao"));
        // The same key of the other group is untouched.
        QCOMPARE(scalar(*connection,
                     QStringLiteral("SELECT atual FROM configs WHERE grupo = "
                                    "'outro''grupo'")),
            QStringLiteral("russo"));

        // Changing the filter on the open query, without a reopen, shows the other group's single
        // row.
        query->setFilter(QStringLiteral("grupo = 'outro''grupo'"));
        QCOMPARE(query->recordCount(), 1);
    }

    void hostsInsertDeleteAndKeyEditSurviveReopen()
    {
        auto connection = settingsDatabase();
        auto query = hosts(*connection);
        query->open();
        QCOMPARE(query->recordCount(), 2); // the PostgreSQL row is filtered away

        // The new row sets four fields; the others stay NULL, as host shows after the reopen.
        query->append();
        query->setValue(u"nome", QStringLiteral("novo"));
        query->setValue(u"tipo", QStringLiteral("MySQL 5.x / MariaDB 5.x"));
        query->setValue(u"porta", QStringLiteral("3310"));
        query->setValue(u"status", QStringLiteral("salvo"));
        query->post();

        QVERIFY(query->locate(u"nome", QStringLiteral("remoto")));
        query->remove();

        QVERIFY(query->locate(u"nome", QStringLiteral("local")));
        query->edit();
        query->setValue(u"nome", QStringLiteral("local renamed")); // part of the key itself
        // The write must still find the row by the key as read, before the rename.
        query->post();
        query->close();

        query->open();
        QStringList names;
        // Sorted by nome, tipo: remoto is gone and the PostgreSQL row is still hidden.
        for (query->first(); !query->eof(); query->next())
            names.append(query->asString(u"nome"));
        QCOMPARE(names, (QStringList { "local renamed", "novo" }));
        QVERIFY(query->locate(u"nome", QStringLiteral("novo")));
        QCOMPARE(query->asString(u"porta"), QStringLiteral("3310"));
        QVERIFY(query->isNull(u"host"));
        // Three rows remain in the table: the hidden pg row, the renamed one and the new one.
        QCOMPARE(
            scalar(*connection, QStringLiteral("SELECT count(*) FROM hosts")), QStringLiteral("3"));
    }

    void vanishedRowThrowsAndKeepsTheEdit_data()
    {
        QTest::addColumn<bool>("keyed");
        // With a key the row is found through nome and tipo; without one through its column
        // values.
        QTest::newRow("table with a key") << true;
        QTest::newRow("table without a key") << false;
    }

    void vanishedRowThrowsAndKeepsTheEdit()
    {
        QFETCH(bool, keyed);
        auto connection = settingsDatabase();
        auto query = keyed ? hosts(*connection) : configs(*connection);
        query->open();
        const QString table = keyed ? QStringLiteral("hosts") : QStringLiteral("configs");
        QVERIFY(query->locate(
            u"nome", keyed ? QStringLiteral("remoto") : QStringLiteral("simbolo_moeda")));
        // The row is deleted behind the query's back through the session, taking its nome from the
        // query's current row.
        heldSession(*connection)
            .executeDirect(QStringLiteral("DELETE FROM %1 WHERE nome = '%2'")
                               .arg(table, query->asString(u"nome")));
        query->edit();
        query->setValue(keyed ? u"porta" : u"atual", QStringLiteral("changed"));
        // No row matches any more, so post throws; the query stays in Edit with the new value
        // kept.
        QVERIFY_THROWS_EXCEPTION(SqlError, query->post());
        QCOMPARE(query->state(), Dataset::State::Edit);
        QCOMPARE(query->asString(keyed ? u"porta" : u"atual"), QStringLiteral("changed"));
        // cancel ends the edit, so the remove below works on the row as read.
        query->cancel();

        // Deleting a row that is gone is refused the same way.
        QVERIFY_THROWS_EXCEPTION(SqlError, query->remove());
        // The failed remove leaves the vanished row in the query.
        QCOMPARE(query->asString(u"nome"),
            keyed ? QStringLiteral("remoto") : QStringLiteral("simbolo_moeda"));
    }

    void duplicateRowsWithoutKeyAreNotBothChanged()
    {
        auto connection = settingsDatabase();
        // A second identical row: a table without a key cannot tell the two apart.
        heldSession(*connection)
            .executeDirect(QStringLiteral(
                "INSERT INTO configs VALUES ('opcoes_gerais', 'simbolo_moeda', '$', '$')"));
        auto query = configs(*connection);
        query->open();
        QVERIFY(query->locate(u"nome", QStringLiteral("simbolo_moeda")));
        query->edit();
        query->setValue(u"atual", QStringLiteral("R$"));
        // The condition built from the row's values matches both copies, so post throws instead of
        // changing both.
        QVERIFY_THROWS_EXCEPTION(SqlError, query->post());
        QCOMPARE(
            scalar(*connection, QStringLiteral("SELECT count(*) FROM configs WHERE atual = '$'")),
            QStringLiteral("2"));
        // The settings connection is left outside any transaction.
        heldSession(*connection)
            .executeDirect(
                QStringLiteral("UPDATE configs SET padrao = 'x' WHERE nome = 'sep_data'"));
        // Reconnecting proves the UPDATE above was written, not held in a transaction left open by
        // the failed post.
        heldSession(*connection).disconnect();
        heldSession(*connection).connect();
        QCOMPARE(scalar(*connection,
                     QStringLiteral("SELECT padrao FROM configs WHERE nome = 'sep_data'")),
            QStringLiteral("x"));
    }

    // An expression aliased like a column of the table is not that column: it is neither
    // written nor part of the condition that finds a row of a table without a key.
    void mariaDbImmediateEditIgnoresExpressionNamedLikeAColumn()
    {
        REQUIRE_TEST_SERVER();
        auto connection = TestServer::connect();
        heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS query_alias"));
        heldSession(*connection)
            .executeDirect(
                QStringLiteral("CREATE TABLE query_alias (nome VARCHAR(20), atual VARCHAR(20))"));
        heldSession(*connection)
            .executeDirect(
                QStringLiteral("INSERT INTO query_alias VALUES ('a', 'one'), ('b', NULL)"));
        Query query(connection.get());
        query.setSql(
            QStringLiteral("SELECT nome, UPPER(nome) AS atual FROM query_alias ORDER BY nome"));
        query.setUpdateMode(Query::UpdateMode::Immediate);
        query.setUpdateTable(QStringLiteral("query_alias"));
        query.open();
        // The current row is a; atual reads A there, which matches nothing stored, so it must stay
        // out of both the condition and the written values.
        query.edit();
        query.setValue(u"nome", QStringLiteral("c"));
        query.post();
        query.next();
        // Row b has NULL in the table's atual but B in the alias; remove must find it by nome
        // alone.
        query.remove();
        // c=one shows row a renamed with its atual untouched and row b gone.
        QCOMPARE(scalar(*connection,
                     QStringLiteral("SELECT GROUP_CONCAT(CONCAT(nome, '=', IFNULL(atual, 'null'))"
                                    " ORDER BY nome) FROM query_alias")),
            QStringLiteral("c=one"));
        heldSession(*connection).executeDirect(QStringLiteral("DROP TABLE query_alias"));
    }

    void cachedUpdatesKeepOriginalsUntilCancelled()
    {
        auto connection = settingsDatabase();
        // No update mode is set, so edits stay in the cache until commitUpdates.
        Query query(*connection);
        query.setSql(QStringLiteral("SELECT nome, tipo, porta FROM hosts ORDER BY nome"));
        query.setUpdateTable(QStringLiteral("hosts"));
        query.open();
        QVERIFY(!query.updatesPending());

        query.moveTo(0);
        query.edit();
        query.setValue(u"porta", QStringLiteral("1"));
        query.post();
        query.edit(); // a second edit keeps the values first read
        query.setValue(u"porta", QStringLiteral("2"));
        query.post();
        // pg is removed; this becomes the Deleted update below, with its read values kept as
        // originals.
        query.moveTo(1);
        query.remove();
        query.moveTo(0);
        // insert at row 0 puts the new row before local, hence updateState(0) is Inserted and
        // updateState(1) Modified.
        query.insert();
        query.setValue(u"nome", QStringLiteral("aaa"));
        query.post();
        query.append();
        query.setValue(u"nome", QStringLiteral("gone"));
        query.post();
        query.remove(); // inserted and deleted: nothing to apply

        QVERIFY(query.updatesPending());
        QCOMPARE(query.updateState(0), Query::UpdateState::Inserted);
        QCOMPARE(query.updateState(1), Query::UpdateState::Modified);
        const auto updates = query.pendingUpdates();
        // Three updates: local modified, pg deleted, aaa inserted; the inserted row is listed last
        // though it sits at position 0.
        QCOMPARE(updates.size(), 3);
        QCOMPARE(updates[0].state, Query::UpdateState::Modified);
        // Column 2 is porta: the original stays 3306 across both edits, and the current value is
        // the second one.
        QCOMPARE(updates[0].originalValues.at(2).toString(), QStringLiteral("3306"));
        QCOMPARE(updates[0].currentValues.at(2).toString(), QStringLiteral("2"));
        QCOMPARE(updates[1].state, Query::UpdateState::Deleted);
        QCOMPARE(updates[1].originalValues.at(0).toString(), QStringLiteral("pg"));
        QCOMPARE(updates[2].state, Query::UpdateState::Inserted);
        // Nothing reached the database.
        QCOMPARE(
            scalar(*connection, QStringLiteral("SELECT porta FROM hosts WHERE nome = 'local'")),
            QStringLiteral("3306"));

        QSignalSpy resets(&query, &QAbstractItemModel::modelReset);
        // Cancelling emits a single model reset and brings back the three rows as read.
        query.cancelUpdates();
        QCOMPARE(resets.count(), 1);
        QVERIFY(!query.updatesPending());
        QStringList rows;
        for (int r = 0; r < query.recordCount(); ++r)
            rows.append(
                query.valueAt(r, 0).toString() + QLatin1Char(':') + query.valueAt(r, 2).toString());
        QCOMPARE(rows, (QStringList { "local:3306", "pg:5432", "remoto:3307" }));

        query.moveTo(2);
        query.remove();
        // commitUpdates applies the removal of remoto and clears the pending list, so the cancel
        // that follows has nothing to restore.
        query.commitUpdates();
        QVERIFY(!query.updatesPending());
        query.cancelUpdates();
        QCOMPARE(query.recordCount(), 2);

        // A read-only query refuses edit with DatasetError.
        query.setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(DatasetError, query.edit());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
