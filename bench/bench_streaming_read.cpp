// Streams a generated million-row result through Connection::openCursor and compares the
// time with the mariadb command-line client reading the same rows. Peak memory must stay
// flat: a streaming read holds one row at a time.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const char *const kSql = "SELECT seq, REPEAT('x', 50), seq * 1.5 FROM seq_1_to_1000000";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    Connection connection;
    Bench::configure(connection, *server);
    qint64 rows = 0;
    qint64 ourMs = 0;
    const qint64 peakBefore = Bench::peakRssKiB();
    try {
        connection.connect();
        QElapsedTimer timer;
        timer.start();
        auto cursor = connection.openCursor(QString::fromLatin1(kSql));
        double checksum = 0;
        while (cursor->next()) {
            ++rows;
            checksum += cursor->value(2).toDouble();
        }
        ourMs = qMax<qint64>(timer.elapsed(), 1);
        std::printf("checksum %.1f\n", checksum);
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const qint64 peakAfter = Bench::peakRssKiB();
    std::printf(
        "streamed %lld rows in %lld ms: %.0f rows/s\n", rows, ourMs, rows * 1000.0 / double(ourMs));
    std::printf("peak RSS before %lld KiB, after %lld KiB, growth %lld KiB\n", peakBefore,
        peakAfter, peakAfter - peakBefore);

    const qint64 clientMs = Bench::timeClientMs(*server,
        { QStringLiteral("-N"), QStringLiteral("-e"), QString::fromLatin1(kSql),
            server->database });
    if (clientMs < 0)
        return 1;
    std::printf("mariadb client read the same rows in %lld ms\n", clientMs);
    std::printf("ratio streaming_read %.3f\n", double(ourMs) / double(clientMs));
    return 0;
}
