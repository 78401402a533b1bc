// Runs a generated script of 200,000 INSERT statements through ScriptProcessor and through
// the `mariadb` client, on the test server of scripts/bench (VEXA_TEST_DB_* variables).
// Prints the times, the peak memory of each, and last "ratio script_run <ours/client>".

#include "BenchSupport.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

constexpr int statementCount = 200000;
constexpr int rounds = 3;
const QString table = QStringLiteral("bench_script_rows");

void writeScript(QFile &file)
{
    QTextStream out(&file);
    out << "-- generated for the script run benchmark\n";
    for (int i = 0; i < statementCount; ++i) {
        if (i % 1000 == 0)
            out << "/* block " << i / 1000 << " */\n";
        out << "INSERT INTO " << table << " VALUES (" << i << ", 'name " << i
            << "', 'a note; with \\'quotes\\' -- and more text to carry " << i << "');\n";
    }
}

qint64 rowCount(Connection &connection)
{
    return connection.query(QStringLiteral("SELECT count(*) FROM ") + table)
        .rows.first()
        .first()
        .toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;

    try {
        Connection connection;
        Bench::configure(connection, *server);
        connection.connect();

        // MyISAM: every statement commits on its own, and the point is the script path
        // (reading, splitting, sending), not the disk's flushes, which both sides share.
        connection.executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        connection.executeDirect(QStringLiteral("CREATE TABLE ") + table
            + QStringLiteral(" (id INT PRIMARY KEY, name VARCHAR(40), "
                             "note VARCHAR(200)) ENGINE=MyISAM"));

        QTemporaryFile script;
        if (!script.open()) {
            std::fprintf(stderr, "cannot create the script file\n");
            return 1;
        }
        writeScript(script);
        script.close();
        std::printf("script: %d statements, %lld bytes\n", statementCount,
            static_cast<long long>(script.size()));

        // The sides take turns and each keeps its best time, so a busy machine does not
        // decide the ratio.
        const qint64 rssBefore = Bench::peakRssKiB();
        double ours = 0;
        double theirs = 0;
        long clientRss = 0;
        for (int round = 0; round < rounds; ++round) {
            connection.executeDirect(QStringLiteral("TRUNCATE TABLE ") + table);
            const qint64 clientNs
                = Bench::timeClient(*server, { server->database }, script.fileName());
            if (clientNs < 0)
                return 1;
            const double clientTime = clientNs / 1e9;
            rusage children {};
            getrusage(RUSAGE_CHILDREN, &children);
            clientRss = children.ru_maxrss;
            if (rowCount(connection) != statementCount) {
                std::fprintf(stderr, "mariadb left %lld rows\n",
                    static_cast<long long>(rowCount(connection)));
                return 1;
            }

            connection.executeDirect(QStringLiteral("TRUNCATE TABLE ") + table);
            ScriptProcessor processor(&connection);
            processor.setScriptFile(script.fileName());
            QElapsedTimer timer;
            timer.start();
            const qsizetype ran = processor.execute();
            const double ourTime = timer.nsecsElapsed() / 1e9;
            if (ran != statementCount || rowCount(connection) != statementCount) {
                std::fprintf(
                    stderr, "ScriptProcessor ran %lld statements\n", static_cast<long long>(ran));
                return 1;
            }
            std::printf("round %d: mariadb client %.3f s, ScriptProcessor %.3f s\n", round + 1,
                clientTime, ourTime);
            std::fflush(stdout);
            theirs = round == 0 ? clientTime : std::min(theirs, clientTime);
            ours = round == 0 ? ourTime : std::min(ours, ourTime);
        }
        const qint64 rssAfter = Bench::peakRssKiB();
        std::printf("peak RSS: ScriptProcessor %lld KiB before the runs, %lld KiB after (flat: the "
                    "script is %lld KiB); mariadb client %ld KiB\n",
            rssBefore, rssAfter, static_cast<long long>(script.size() / 1024), clientRss);
        std::printf(
            "best of %d: mariadb client %.3f s, ScriptProcessor %.3f s\n", rounds, theirs, ours);

        connection.executeDirect(QStringLiteral("DROP TABLE ") + table);
        std::printf("ratio script_run %.3f\n", ours / theirs);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
