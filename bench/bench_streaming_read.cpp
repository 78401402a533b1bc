// Streams a generated million-row result through Connection::openCursor and compares the
// time, in alternating rounds, with the mariadb command-line client reading the same rows in
// its streaming mode (--quick; its connect cost taken off). Peak memory must stay flat: a
// streaming read holds one row at a time, and so does the client with --quick.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "support/HeldSession.h"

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
    const QString sql = QString::fromLatin1(kSql);
    Bench::Rounds rounds("mariadb --quick");
    qint64 rawBytes = 0;
    try {
        heldSession(connection).connect();
        rawBytes = Bench::rawTextBytes(connection, sql);
        const auto ours = [&]() -> qint64 {
            Bench::MemoryProbe memory;
            memory.start();
            QElapsedTimer timer;
            timer.start();
            auto cursor = heldSession(connection).openCursor(sql);
            qint64 rows = 0;
            // Every value read as the program reads it; the decimal stays the server's text.
            qint64 checksum = 0;
            while (cursor->next()) {
                ++rows;
                checksum += cursor->value(0).toLongLong() + cursor->value(1).toString().size()
                    + cursor->value(2).toString().size();
            }
            const qint64 ns = timer.nsecsElapsed();
            rounds.addMemory(memory.heldKiB(), memory.peakKiB());
            std::printf("  %lld rows, checksum %lld, peak growth %lld KiB\n", rows, checksum,
                memory.peakKiB());
            return ns;
        };
        const auto client = [&] {
            return rounds.runConnectedClient(*server,
                { QStringLiteral("--quick"), QStringLiteral("-N"), QStringLiteral("-e"), sql,
                    server->database });
        };
        if (!rounds.run(ours, client))
            return 1;
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    rounds.printMemory("streaming_read", 1000000, rawBytes);
    rounds.printRatio("streaming_read", Bench::asFastAsPeer);
    return 0;
}
