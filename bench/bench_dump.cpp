// The database dump against mariadb-dump on a table of 3,000,000 rows (about 165 MB of
// script): dump-database (the dump writer without its window) and mariadb-dump run as child
// processes in alternating rounds after a warm-up. Prints each pair's times, both sides' peak
// memory, and last "ratio dump <ours/theirs>" (the median of the rounds' time ratios).

#include "BenchSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

constexpr int rounds = 5;
constexpr qint64 rowCount = 3000000;
const QString databaseName = QStringLiteral("vexa_bench_dump");

struct Measured
{
    double seconds = -1;
    qint64 peakKiB = -1;
};

// Runs a program with its output in a file and extra environment variables; the wall time
// and the child's own peak resident set.
Measured run(
    const QStringList &command, const QString &outFile, const QStringList &extraEnvironment)
{
    std::vector<QByteArray> storage;
    for (const QString &part : command)
        storage.push_back(part.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &part : storage)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentStorage;
    for (char **variable = environ; *variable; ++variable)
        environmentStorage.emplace_back(*variable);
    for (const QString &variable : extraEnvironment)
        environmentStorage.push_back(variable.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &variable : environmentStorage)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(
        &actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    Measured measured;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return measured;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        return measured;
    }
    measured.seconds = double(timer.nsecsElapsed()) / 1e9;
    measured.peakKiB = usage.ru_maxrss;
    return measured;
}

void prepare(const Bench::Server &server)
{
    Connection connection;
    Bench::configure(connection, server);
    connection.connect();
    connection.executeDirect(
        QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(databaseName));
    const QString table = quoteQualifiedName(databaseName, QStringLiteral("orders"));
    const ResultSet count = connection.query(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ")
        + quoteLiteral(connection, databaseName) + QStringLiteral(" AND TABLE_NAME = 'orders'"));
    if (count.rows.first().at(0).toInt() == 1
        && connection.query(QStringLiteral("SELECT COUNT(*) FROM ") + table)
                .rows.first()
                .at(0)
                .toLongLong()
            == rowCount)
        return;
    std::printf("generating %lld rows...\n", rowCount);
    std::fflush(stdout);
    connection.executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    connection.executeDirect(QStringLiteral("CREATE TABLE ") + table
        + QStringLiteral(" (id INT NOT NULL PRIMARY KEY, customer VARCHAR(40) NOT NULL, "
                         "amount DECIMAL(12,2) NOT NULL, placed DATETIME NOT NULL, "
                         "note VARCHAR(60) NULL, flag TINYINT NOT NULL) ENGINE=InnoDB"));
    connection.executeDirect(QStringLiteral("INSERT INTO ") + table
        + QStringLiteral(" SELECT seq, CONCAT('customer ', seq MOD 9973), (seq MOD 100000) / 100, "
                         "'2024-01-01 00:00:00' + INTERVAL (seq MOD 31536000) SECOND, "
                         "IF(seq MOD 7 = 0, NULL, CONCAT('note ', LEFT(MD5(seq), 12))), "
                         "seq MOD 2 FROM seq_1_to_")
        + QString::number(rowCount));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 1;
    prepare(*server);

    QTemporaryDir folder;
    const QString ourFile = folder.filePath(QStringLiteral("ours.sql"));
    const QString theirFile = folder.filePath(QStringLiteral("theirs.sql"));
    const QStringList ours { QCoreApplication::applicationDirPath()
            + QStringLiteral("/dump-database"),
        QStringLiteral("--host"), server->host, QStringLiteral("--port"),
        QString::number(server->port), QStringLiteral("--user"), server->user,
        QStringLiteral("--database"), databaseName, QStringLiteral("--out"), ourFile };
    const QStringList theirs { QStringLiteral("mariadb-dump"), QStringLiteral("--no-defaults"),
        QStringLiteral("-h") + server->host, QStringLiteral("-P") + QString::number(server->port),
        QStringLiteral("-u") + server->user, databaseName };
    // Passwords through the environment, never the command line.
    const QStringList ourEnvironment { QStringLiteral("VEXA_DUMP_PASSWORD=") + server->password };
    const QStringList theirEnvironment { QStringLiteral("MYSQL_PWD=") + server->password };

    run(ours, ourFile, ourEnvironment); // warm-up: the table into the buffer pool
    run(theirs, theirFile, theirEnvironment);
    std::vector<double> ratios;
    qint64 ourPeak = 0;
    qint64 theirPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const Measured a = run(ours, ourFile, ourEnvironment);
        const Measured b = run(theirs, theirFile, theirEnvironment);
        if (a.seconds < 0 || b.seconds < 0)
            return 1;
        ourPeak = std::max(ourPeak, a.peakKiB);
        theirPeak = std::max(theirPeak, b.peakKiB);
        ratios.push_back(a.seconds / b.seconds);
        std::printf("round %d: dump-database %.3f s (%.1f MB), mariadb-dump %.3f s (%.1f MB)\n",
            round + 1, a.seconds, double(QFile(ourFile).size()) / 1e6, b.seconds,
            double(QFile(theirFile).size()) / 1e6);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("peak memory: dump-database %.1f MB, mariadb-dump %.1f MB\n",
        double(ourPeak) / 1024, double(theirPeak) / 1024);
    std::printf("ratio dump %.3f\n", ratios[ratios.size() / 2]);
    return 0;
}
