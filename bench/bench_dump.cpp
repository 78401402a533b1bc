// The database dump against mariadb-dump on two tables of 3,000,000 rows each, in a database
// of its own: a narrow one (two INT columns, a VARCHAR and a DECIMAL) and a wider one of six
// columns with NULLs, dates and text. dump-database (the dump writer without its window) and
// mariadb-dump run as child processes in alternating rounds after a warm-up, each going first
// in every other round. Prints each pair's times and file sizes, both sides' peak memory (each
// child's own) with the goal beside it, and last "ratio dump <ours/theirs>": the worse of the
// two tables' median ratios.

#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int rounds = 5;
constexpr qint64 rowCount = 3000000;
constexpr double timeGoal = 1.0;
constexpr double memoryGoalMiB = 64;

struct Shape
{
    QString database;
    QString columns;
    QString rows; // a SELECT over seq_1_to_N giving the columns, %1 for N
};

const Shape shapes[] = {
    { QStringLiteral("vexa_bench_dump_narrow"),
        QStringLiteral("id INT NOT NULL PRIMARY KEY, quantity INT NOT NULL, "
                       "customer VARCHAR(40) NOT NULL, amount DECIMAL(12,2) NOT NULL"),
        QStringLiteral("SELECT seq, seq MOD 1000, CONCAT('customer ', seq MOD 9973), "
                       "(seq MOD 100000) / 100 FROM seq_1_to_%1") },
    { QStringLiteral("vexa_bench_dump"),
        QStringLiteral("id INT NOT NULL PRIMARY KEY, customer VARCHAR(40) NOT NULL, "
                       "amount DECIMAL(12,2) NOT NULL, placed DATETIME NOT NULL, "
                       "note VARCHAR(60) NULL, flag TINYINT NOT NULL"),
        QStringLiteral("SELECT seq, CONCAT('customer ', seq MOD 9973), (seq MOD 100000) / 100, "
                       "'2024-01-01 00:00:00' + INTERVAL (seq MOD 31536000) SECOND, "
                       "IF(seq MOD 7 = 0, NULL, CONCAT('note ', LEFT(MD5(seq), 12))), "
                       "seq MOD 2 FROM seq_1_to_%1") },
};

void prepare(const Bench::Server &server, const Shape &shape)
{
    Connection connection;
    Bench::configure(connection, server);
    connection.connect();
    connection.executeDirect(
        QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(shape.database));
    connection.executeDirect(QStringLiteral("USE ") + quoteIdentifier(shape.database));
    Bench::ensureTable(connection, QStringLiteral("orders"), rowCount, shape.columns, shape.rows);
}

// Dumps the shape's database with both programs in alternating rounds; the median ratio.
double measure(const Bench::Server &server, const Shape &shape, const QTemporaryDir &folder)
{
    const QString ourFile = folder.filePath(QStringLiteral("ours.sql"));
    const QString theirFile = folder.filePath(QStringLiteral("theirs.sql"));
    const QStringList ours { QCoreApplication::applicationDirPath()
            + QStringLiteral("/dump-database"),
        QStringLiteral("--host"), server.host, QStringLiteral("--port"),
        QString::number(server.port), QStringLiteral("--user"), server.user,
        QStringLiteral("--database"), shape.database, QStringLiteral("--out"), ourFile };
    const QStringList theirs { QStringLiteral("mariadb-dump"), QStringLiteral("--no-defaults"),
        QStringLiteral("-h") + server.host, QStringLiteral("-P") + QString::number(server.port),
        QStringLiteral("-u") + server.user, shape.database };
    // Passwords through the environment, never the command line.
    const QStringList ourEnvironment { QStringLiteral("VEXA_DUMP_PASSWORD=") + server.password };
    const QStringList theirEnvironment { QStringLiteral("MYSQL_PWD=") + server.password };

    // Each run starts without the file of the run before, which is removed outside the timed
    // run: freeing it costs the file system more when the kernel already wrote it to disk
    // (ours, synced at its commit) than when it still sits in memory (theirs, never synced),
    // which says nothing about either dump. dump-database writes its file itself.
    const auto runOurs = [&] {
        QFile::remove(ourFile);
        return Bench::runProgram(ours, ourEnvironment);
    };
    const auto runTheirs = [&] {
        QFile::remove(theirFile);
        return Bench::runProgram(theirs, theirEnvironment, {}, theirFile);
    };

    std::printf("== %s: %s\n", qPrintable(shape.database), qPrintable(shape.columns));
    // Warm-up: the table into the buffer pool.
    runOurs();
    runTheirs();
    std::vector<double> ratios;
    qint64 ourPeak = 0;
    qint64 theirPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        // Ours first in the odd rounds, theirs first in the even ones: each side meets the
        // other's page cache and the machine's load alike.
        Bench::ClientRun a;
        Bench::ClientRun b;
        if (round % 2 == 0) {
            a = runOurs();
            b = runTheirs();
        } else {
            b = runTheirs();
            a = runOurs();
        }
        if (a.ns < 0 || b.ns < 0)
            return -1;
        ourPeak = std::max(ourPeak, a.peakKiB);
        theirPeak = std::max(theirPeak, b.peakKiB);
        ratios.push_back(double(a.ns) / double(b.ns));
        std::printf("round %d: dump-database %.3f s (%.1f MB file), mariadb-dump %.3f s "
                    "(%.1f MB file)\n",
            round + 1, double(a.ns) / 1e9, double(QFile(ourFile).size()) / 1e6, double(b.ns) / 1e9,
            double(QFile(theirFile).size()) / 1e6);
    }
    const double ratio = Bench::median(ratios);
    std::printf("peak memory: dump-database %.1f MiB (goal <= %.0f), mariadb-dump %.1f MiB\n",
        double(ourPeak) / 1024, memoryGoalMiB, double(theirPeak) / 1024);
    std::printf(
        "median ratio of %s: %.3f (goal <= %.1f)\n", qPrintable(shape.database), ratio, timeGoal);
    return ratio;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 1;
    QTemporaryDir folder;
    double worst = 0;
    for (const Shape &shape : shapes) {
        prepare(*server, shape);
        const double ratio = measure(*server, shape, folder);
        if (ratio < 0)
            return 1;
        worst = std::max(worst, ratio);
    }
    Bench::printResult("ratio", "dump", worst, 3, Bench::Goal { timeGoal });
    return 0;
}
