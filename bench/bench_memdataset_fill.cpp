// Reads a generated result of a million rows and ten columns with a Query and copies it
// row by row into a MemDataset, the way the program fills its lists (append, set each
// value by position, post, with the bound views suspended). Compares the time with the
// mariadb command-line client reading the same result to /dev/null, and reports the peak
// memory per row, which the rows kept as QVariant cells decide.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.
// An optional argument gives the row count (at most 1,000,000).

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/SqlError.h"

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

    const qint64 peakBefore = Bench::peakRssKiB();
    qint64 readMs = 0;
    qint64 ourMs = 0;
    int copied = 0;
    try {
        connection.connect();
        QElapsedTimer timer;
        timer.start();
        Query query(&connection);
        query.setSql(sql);
        query.setReadOnly(true);
        query.open();
        readMs = timer.elapsed();

        MemDataset list;
        {
            ControlsDisabled sourceQuiet(query);
            ControlsDisabled listQuiet(list);
            for (const Field &field : query.fields())
                list.addField(field.name, field.type, field.size);
            list.reserve(query.recordCount());
            list.createDataset();
            const int columns = query.fieldCount();
            for (query.first(); !query.eof(); query.next()) {
                list.append();
                for (int c = 0; c < columns; ++c)
                    list.setValue(c, query.valueAt(query.recNo(), c));
                list.post();
            }
        }
        query.close(); // the list keeps its own values
        ourMs = qMax<qint64>(timer.elapsed(), 1);
        copied = list.recordCount();
        // Scrolling must not stall: walk the model as a view would.
        QElapsedTimer walk;
        walk.start();
        qint64 nulls = 0;
        for (int r = 0; r < list.rowCount(); r += 37) {
            for (int c = 0; c < list.columnCount(); ++c)
                nulls += list.data(list.index(r, c), Dataset::IsNullRole).toBool();
        }
        std::printf("model walk over every 37th row: %lld ms (%lld NULL cells)\n",
            qint64(walk.elapsed()), nulls);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const qint64 peakAfter = Bench::peakRssKiB();

    const qint64 clientMs
        = Bench::timeClientMs(*server, { server->database, QStringLiteral("-e"), sql });
    if (clientMs < 0)
        return 1;

    std::printf("rows %d, query read %lld ms, read + copy %lld ms, %.0f rows/s\n", copied, readMs,
        ourMs, copied * 1000.0 / double(ourMs));
    std::printf("peak memory %lld KiB (%lld KiB before), %.0f bytes per row\n", peakAfter,
        peakBefore, double(peakAfter) * 1024.0 / double(qMax(copied, 1)));
    std::printf("mariadb client %lld ms\n", clientMs);
    std::printf("ratio memdataset_fill %.2f\n", double(ourMs) / double(clientMs));
    return 0;
}
