// Reads a generated result of a million rows and ten columns with a Query and copies it
// into a MemDataset the way the program fills its lists (CopiaDataset rebuilding the list's
// fields from the query's, with the bound views suspended). Compares the time, in
// alternating rounds, with the mariadb command-line client reading the same result to
// /dev/null (its connect cost taken off), and prints the memory the copied rows hold and
// the peak of the whole fill against their raw text size, with the client's own peak.
// VEXA_BENCH_FIELD_BY_FIELD=1 copies into fields defined first instead, the way CopiaDataset
// fills a list whose fields the caller chose (append, set each value by position, post).
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.
// An optional argument gives the row count (at most 1,000,000).

#include "BenchSupport.h"
#include "core/DataUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"
#include "support/HeldSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

QString statement(int rows)
{
    return QStringLiteral(
        "SELECT seq AS id, seq * 3 AS big, CAST(seq AS DOUBLE) / 7 AS ratio,"
        " CAST(seq / 100 AS DECIMAL(12,2)) AS amount, CONCAT('name ', seq) AS nome,"
        " REPEAT('x', 1 + seq % 30) AS filler,"
        " DATE('2020-01-01') + INTERVAL (seq % 1000) DAY AS day,"
        " IF(seq % 10 = 0, NULL, seq % 97) AS maybe,"
        " TIMESTAMP('2020-01-01 00:00:00') + INTERVAL seq SECOND AS moment,"
        " IF(seq % 2 = 0, 'even', 'odd') AS parity"
        " FROM seq_1_to_%1")
        .arg(rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    const int rowCount = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 1000000) : 1000000;
    const QString sql = statement(rowCount);

    Connection connection;
    Bench::configure(connection, *server);

    const bool fieldByField = qEnvironmentVariable("VEXA_BENCH_FIELD_BY_FIELD") == u"1";
    qint64 rawBytes = 0;
    Bench::Rounds rounds("mariadb client");
    try {
        heldSession(connection).connect();
        rawBytes = Bench::rawTextBytes(connection, sql);
        const auto ours = [&]() -> qint64 {
            Bench::MemoryProbe memory;
            memory.start();
            QElapsedTimer timer;
            timer.start();
            Query query(&connection);
            query.setSql(sql);
            query.setReadOnly(true);
            query.open();
            const qint64 readNs = timer.nsecsElapsed();
            MemDataset list;
            if (fieldByField) {
                for (const Field &field : query.fields())
                    list.addField(field.name, field.type, field.size);
                list.reserve(query.recordCount());
            }
            CopiaDataset(list, query, !fieldByField);
            query.close(); // the list keeps its own values
            const qint64 ns = timer.nsecsElapsed();
            rounds.addMemory(memory.heldKiB(), memory.peakKiB());
            // Scrolling must not stall: walk the model as a view would.
            QElapsedTimer walk;
            walk.start();
            qint64 nulls = 0;
            for (int r = 0; r < list.rowCount(); r += 37) {
                for (int c = 0; c < list.columnCount(); ++c)
                    nulls += list.data(list.index(r, c), Dataset::IsNullRole).toBool();
            }
            std::printf("  query read %.1f ms; model walk over every 37th row %.1f ms (%lld NULL"
                        " cells)\n",
                readNs / 1e6, walk.nsecsElapsed() / 1e6, nulls);
            if (list.recordCount() != rowCount) {
                std::fprintf(stderr, "copied %d rows of %d\n", list.recordCount(), rowCount);
                return -1;
            }
            return ns;
        };
        const auto client = [&] {
            return rounds.runConnectedClient(
                *server, { QStringLiteral("-N"), server->database, QStringLiteral("-e"), sql });
        };
        if (!rounds.run(ours, client))
            return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("rows %d, %.0f rows/s\n", rowCount, rowCount * 1000.0 / rounds.medianOursMs());
    rounds.printMemory("memdataset_fill", rowCount, rawBytes);
    rounds.printRatio("memdataset_fill", Bench::asFastAsPeer);
    return 0;
}
