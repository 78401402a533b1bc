// Exports a million-row table to CSV the way the tables list does (a streamed read written
// row by row) and compares the time with the mariadb client's batch output (-B) of the same
// rows and, where the account may write server files, with SELECT ... INTO OUTFILE. Peak
// memory must stay flat: the export holds one row at a time.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlError.h"
#include "platform/export/ExportSources.h"
#include "platform/export/Exporter.h"
#include "support/HeldSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Every query and file name below uses this one table, so a rebuilt table replaces the one kept
// from earlier runs.
const char *const kTable = "bench_export_rows";
const qint64 kRows = 1000000;

// Builds the table only when it is missing or does not hold exactly kRows rows, so later runs
// reuse it.
void createTable(Connection &connection)
{
    const ResultSet count
        = heldSession(connection)
              .query(QStringLiteral(
                  "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA ="
                  " DATABASE() AND TABLE_NAME = '%1'")
                         .arg(QLatin1StringView(kTable)));
    // The second COUNT runs only when the table exists; a table with any other count, say 999,000
    // rows after a broken fill, is dropped and filled again.
    if (count.rows.first().first().toLongLong() > 0
        && heldSession(connection)
                .query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1StringView(kTable)))
                .rows.first()
                .first()
                .toLongLong()
            == kRows)
        return;
    heldSession(connection)
        .executeDirect(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1StringView(kTable)));
    heldSession(connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE %1 (id INT PRIMARY KEY, name VARCHAR(60), amount DECIMAL(12,2),"
            " ratio DOUBLE, born DATE, note VARCHAR(40))")
                           .arg(QLatin1StringView(kTable)));
    // Fills ids 1 to kRows from the server's seq_1_to_N sequence table in one statement; the names
    // hold a double quote and a comma, and every seventh note is NULL while the rest hold a line
    // break, so the CSV writer must quote and escape.
    heldSession(connection)
        .executeDirect(
            QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('name \"', seq, '\", with comma'),"
                           " seq / 100, seq * 1.5, '2013-06-09' + INTERVAL (seq MOD 3650) DAY,"
                           " IF(seq MOD 7 = 0, NULL, 'line\\nbreak') FROM seq_1_to_%2")
                .arg(QLatin1StringView(kTable))
                .arg(kRows));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 means no server was configured, apart from 1 for a failed run.
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    QTemporaryDir folder;
    const QString select = QStringLiteral("SELECT * FROM %1").arg(QLatin1StringView(kTable));

    Connection connection;
    Bench::configure(connection, *server);
    std::vector<double> ours;
    std::vector<double> client;
    std::vector<double> outfile;
    qint64 peakGrowth = 0;
    qint64 written = 0;
    try {
        heldSession(connection).connect();
        createTable(connection);
        // The read alone, to tell the server and client library's share from the writing's.
        {
            QElapsedTimer timer;
            timer.start();
            auto cursor = heldSession(connection).openCursor(select);
            qint64 rows = 0;
            while (cursor->next())
                ++rows;
            std::printf("reading the %lld rows alone took %lld ms\n", rows, timer.elapsed());
        }
        // The peak is taken after the table is built and read, so the growth printed later covers
        // only the export rounds.
        const qint64 peakBefore = Bench::peakRssKiB();
        // Round 0 is a warm-up, so the loop runs roundCount() + 1 times.
        for (int round = 0; round <= Bench::roundCount(); ++round) {
            QElapsedTimer timer;
            timer.start();
            {
                Exporter exporter;
                exporter.fileName = folder.filePath(QStringLiteral("rows.csv"));
                auto cursor = heldSession(connection).openCursor(select);
                CursorExportSource source(*cursor);
                written = exporter.run(source);
            }
            // At least 1 ms, so the rows-per-second figure and the ratios never divide by zero.
            const double ourMs = double(qMax<qint64>(timer.elapsed(), 1));
            const qint64 clientNs = Bench::timeClient(
                *server, { QStringLiteral("-B"), QStringLiteral("-e"), select, server->database });
            // A negative time means the client could not be run, and the whole run fails.
            if (clientNs < 0)
                return 1;
            const double clientMs = double(clientNs) / 1e6;
            // The server writes this file itself, so it needs a name the server may create.
            const QString outfilePath = QDir::tempPath()
                + QStringLiteral("/vexa-bench-outfile-%1-%2.csv")
                      .arg(QCoreApplication::applicationPid())
                      .arg(round);
            double outfileMs = -1;
            // A refused OUTFILE leaves outfileMs at -1; the reason is printed once, in the
            // warm-up, and the round still counts for the other two measures.
            try {
                timer.restart();
                heldSession(connection)
                    .executeDirect(select
                        + QStringLiteral(" INTO OUTFILE %1 FIELDS TERMINATED BY ',' OPTIONALLY"
                                         " ENCLOSED BY '\"' LINES TERMINATED BY '\\r\\n'")
                              .arg(quoteLiteral(connection, outfilePath)));
                outfileMs = double(qMax<qint64>(timer.elapsed(), 1));
                QFile::remove(outfilePath);
            } catch (const SqlError &error) {
                if (round == 0)
                    std::printf("INTO OUTFILE not measured: %s\n", error.what());
            }
            if (round == 0)
                continue; // warm-up
            ours.push_back(ourMs);
            client.push_back(clientMs);
            if (outfileMs > 0)
                outfile.push_back(outfileMs);
        }
        peakGrowth = Bench::peakRssKiB() - peakBefore;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const double ourMs = Bench::median(ours);
    const double clientMs = Bench::median(client);
    // written comes from the last round; 1,000,000 rows in 2,000 ms prints 500,000 rows/s.
    std::printf("exported %lld rows to CSV in %.0f ms (median of %d): %.0f rows/s\n", written,
        ourMs, Bench::roundCount(), written * 1000.0 / ourMs);
    std::printf("mariadb -B read the same rows in %.0f ms\n", clientMs);
    // The goal is against the server's own export; the client's batch output is no export.
    const Bench::Goal goal { .limit = 1.5, .of = "against INTO OUTFILE" };
    // This text stands when no round's OUTFILE succeeded.
    QString goalText = QStringLiteral("goal: against INTO OUTFILE <= 1.5, not measured");
    if (!outfile.empty()) {
        const double outfileRatio = ourMs / Bench::median(outfile);
        goalText = goal.text(outfileRatio);
        std::printf("SELECT ... INTO OUTFILE wrote them in %.0f ms\n", Bench::median(outfile));
        std::printf("ratio export_csv_vs_outfile %.3f (%s)\n", outfileRatio, qPrintable(goalText));
    }
    std::printf("peak RSS growth over the rounds %lld KiB\n", peakGrowth);
    // The printed ratio is against the client's batch output, while the goal text judges the ratio
    // against INTO OUTFILE.
    Bench::printResult("ratio", "export_csv", ourMs / clientMs, 3, goalText);
    return 0;
}
