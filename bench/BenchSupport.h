#pragma once

// What the benchmarks share: the test server that scripts/bench starts, the paging table, the
// process's memory, the mariadb command-line client they are measured against (its time and
// its own peak memory), alternating rounds with their median, and the heartbeat that measures
// how long the UI thread's event loop was kept from running, and the goals printed beside the
// figures. Header-only, as each benchmark is an executable of its own.

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "support/HeldSession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Bench {

// The test server, as the VEXA_TEST_DB_* variables that scripts/testdb-start writes give it.
struct Server
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database; // the test database
};

// The test server's details, or nullopt (after saying how to get them) when none is set.
inline std::optional<Server> serverFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("VEXA_TEST_DB_HOST")) {
        std::fprintf(stderr, "VEXA_TEST_DB_* not set: run through scripts/bench\n");
        return std::nullopt;
    }
    Server server;
    server.host = qEnvironmentVariable("VEXA_TEST_DB_HOST");
    server.port = qEnvironmentVariableIntValue("VEXA_TEST_DB_PORT");
    server.user = qEnvironmentVariable("VEXA_TEST_DB_USER");
    server.password = qEnvironmentVariable("VEXA_TEST_DB_PASSWORD");
    server.database = qEnvironmentVariable("VEXA_TEST_DB_NAME", QStringLiteral("vexa_test"));
    return server;
}

// For a benchmark that opens windows, before its QApplication: the offscreen platform unless
// the caller chose one.
inline void preferOffscreenPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Whether a heartbeat benchmark measures the old way (its argument --on-ui-thread, which
// bench_heartbeat_first_connect takes): the session opens on the UI thread, for the figure to
// compare with.
inline bool onUiThread(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == u"--on-ui-thread")
            return true;
    }
    return false;
}

// Sets a Connection's settings to the server's without connecting; on the test database
// unless another one is named.
inline void configure(Connection &connection, const Server &server, const QString &database = {})
{
    connection.setProtocol(QStringLiteral("mysql-5"));
    connection.setHostName(server.host);
    connection.setPort(server.port);
    connection.setUser(server.user);
    connection.setPassword(server.password);
    connection.setDatabase(database.isEmpty() ? server.database : database);
}

// Makes a benchmark's table in the connection's database unless it is there with `rows` rows
// already: CREATE TABLE `table` (`columns`), then the rows from `select`, a SELECT over
// seq_1_to_<rows> (its %1 is the number of rows). Kept for later runs.
inline void ensureTable(Connection &connection, const QString &table, qint64 rows,
    const QString &columns, const QString &select)
{
    const ResultSet existing
        = heldSession(connection)
              .query(QStringLiteral("SELECT count(*) FROM information_schema.TABLES"
                                    " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1'")
                         .arg(table));
    if (existing.rows.first().value(0).toLongLong() == 1
        && heldSession(connection)
                .query(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(table)))
                .rows.first()
                .value(0)
                .toLongLong()
            == rows)
        return;
    std::printf("generating %lld rows of %s ...\n", rows, qPrintable(table));
    std::fflush(stdout);
    const QString name = quoteIdentifier(table);
    heldSession(connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
    heldSession(connection)
        .executeDirect(QStringLiteral("CREATE TABLE %1 (%2) ENGINE=InnoDB").arg(name, columns));
    heldSession(connection)
        .executeDirect(QStringLiteral("INSERT INTO %1 %2").arg(name, select.arg(rows)));
}

// The table the paging benchmarks read: bench_paging, pagingTableRows rows of an id, a text, a
// number and a time.
constexpr qint64 pagingTableRows = 3000000;

inline void ensurePagingTable(Connection &connection)
{
    ensureTable(connection, QStringLiteral("bench_paging"), pagingTableRows,
        QStringLiteral("id INT PRIMARY KEY, nome VARCHAR(40), valor DOUBLE, criado DATETIME"),
        QStringLiteral("SELECT seq, CONCAT('row ', seq), seq * 1.5,"
                       " '2024-01-01' + INTERVAL (seq MOD 100000) MINUTE FROM seq_1_to_%1"));
}

// The database of a big catalogue that the catalogue benchmarks read unless given another:
// 20,000 tables, 2,000 views, 1,000 routines, 1,000 triggers and 100 events.
inline QString generatedCatalogueDatabase()
{
    return QStringLiteral("vexa_bench_catalogue");
}

// Makes the generated catalogue database with scripts/bench-catalogue-data unless the server
// has it whole already (each run of scripts/bench starts a new server); another database is
// taken as it is. False, after saying so, when the generation failed.
inline bool ensureCatalogueDatabase(const Server &server, const QString &database)
{
    if (database != generatedCatalogueDatabase())
        return true;
    Connection admin;
    configure(admin, server, QStringLiteral("information_schema"));
    heldSession(admin).connect();
    const auto objectCount = [&] {
        return heldSession(admin)
            .query(QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE "
                                  "table_schema = %1) + (SELECT COUNT(*) FROM "
                                  "information_schema.routines WHERE routine_schema = %1) + "
                                  "(SELECT COUNT(*) FROM information_schema.triggers WHERE "
                                  "trigger_schema = %1) + (SELECT COUNT(*) FROM "
                                  "information_schema.events WHERE event_schema = %1)")
                       .arg(quoteLiteral(database)))
            .rows.at(0)
            .at(0)
            .toLongLong();
    };
    constexpr qint64 objects = 20000 + 2000 + 1000 + 1000 + 100;
    if (objectCount() >= objects)
        return true;
    std::printf("generating %s\n", qPrintable(database));
    std::fflush(stdout);
    const int status = QProcess::execute(
        QStringLiteral(VEXA_SOURCE_DIR "/scripts/bench-catalogue-data"), { database });
    if (status != 0 || objectCount() < objects) {
        std::fprintf(stderr, "scripts/bench-catalogue-data failed\n");
        return false;
    }
    return true;
}

// A field of the process's status as the kernel writes it (VmHWM, Cpus_allowed_list); empty
// when the kernel does not say. Of another process when a pid is given.
inline QByteArray statusField(const QByteArray &key, pid_t pid = 0)
{
    QFile status(
        pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// A figure of the process's status in KiB (VmHWM, VmRSS); -1 when the kernel does not say.
// Of another process when a pid is given.
inline qint64 statusKiB(const QByteArray &key, pid_t pid = 0)
{
    const QByteArray field = statusField(key, pid);
    return field.isEmpty() ? -1 : field.split(' ').first().toLongLong();
}

// The process's peak resident set so far, in KiB; -1 when the kernel does not say.
inline qint64 peakRssKiB()
{
    return statusKiB("VmHWM");
}

// The process's resident set now, in KiB; -1 when the kernel does not say.
inline qint64 currentRssKiB()
{
    return statusKiB("VmRSS");
}

// Hands freed heap back to the system and starts the peak resident set over from the
// current size, so that each round measures its own peak.
inline void resetPeakRss()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// What one run of a child program cost: its wall time and its own peak resident set.
struct ClientRun
{
    qint64 ns = -1; // -1: the program failed
    qint64 peakKiB = -1;
};

// Runs a program with entries added to our environment (an entry replaces ours of the same
// name), its input read from a file when one is named and its output written to a file, or
// thrown away. Its own messages go to our stderr.
inline ClientRun runProgram(const QStringList &command, const QStringList &extraEnvironment,
    const QString &inputFile = {}, const QString &outputFile = {})
{
    std::vector<QByteArray> storage;
    for (const QString &argument : command)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        const bool replaced = std::any_of(
            extraEnvironment.begin(), extraEnvironment.end(), [entry](const QString &extra) {
                const QByteArray name = extra.section(QLatin1Char('='), 0, 0).toLocal8Bit() + '=';
                return std::strncmp(*entry, name.constData(), size_t(name.size())) == 0;
            });
        if (!replaced)
            environment.emplace_back(*entry);
    }
    for (const QString &extra : extraEnvironment)
        environment.push_back(extra.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output
        = outputFile.isEmpty() ? QByteArray("/dev/null") : outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(
        &actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray input = inputFile.toLocal8Bit();
    if (!inputFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 0, input.constData(), O_RDONLY, 0);
    ClientRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "could not start %s\n", argv[0]);
        return run;
    }
    // The child's peak is read from its own status while it runs: the rusage of a spawned
    // child also counts the memory of the process it was spawned from, ours.
    int status = 0;
    for (;;) {
        run.peakKiB = qMax(run.peakKiB, statusKiB("VmHWM", pid));
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0) {
            std::fprintf(stderr, "lost %s\n", argv[0]);
            return {};
        }
        usleep(1000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        return {};
    }
    run.ns = timer.nsecsElapsed();
    return run;
}

// Runs the mariadb command-line client on the server with the given arguments after its
// connection options (the character set pinned to ours, utf8mb4), its output thrown away
// and, when a file is named, its input read from that file.
inline ClientRun runClient(
    const Server &server, const QStringList &arguments, const QString &inputFile = {})
{
    const QStringList all = QStringList { QStringLiteral("mariadb"),
        QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
        QStringLiteral("-h") + server.host, QStringLiteral("-P") + QString::number(server.port),
        QStringLiteral("-u") + server.user }
        + arguments;
    // The password goes through the environment: on the command line any user could read it.
    return runProgram(all, { QStringLiteral("MYSQL_PWD=") + server.password }, inputFile);
}

// The client's wall time in nanoseconds, or -1 when it failed.
inline qint64 timeClient(
    const Server &server, const QStringList &arguments, const QString &inputFile = {})
{
    return runClient(server, arguments, inputFile).ns;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What starting the client and connecting costs it: the median of five runs that only
// select 1, measured once per process.
inline qint64 clientConnectNs(const Server &server)
{
    static qint64 cost = -1;
    if (cost < 0) {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const qint64 ns = timeClient(
                server, { QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT 1") });
            if (ns < 0)
                return -1;
            runs.push_back(double(ns));
        }
        cost = qint64(median(runs));
        std::printf(
            "mariadb client start and connect: %.1f ms (taken off its times)\n", cost / 1e6);
    }
    return cost;
}

// runClient less the client's connect cost: for benchmarks that time our side on an open
// connection, so that neither side pays for connecting. At least 0.1 ms is left, so that a
// ratio over a tiny result stays finite.
inline ClientRun runClientConnected(
    const Server &server, const QStringList &arguments, const QString &inputFile = {})
{
    const qint64 connectNs = clientConnectNs(server);
    ClientRun run = runClient(server, arguments, inputFile);
    if (connectNs < 0 || run.ns < 0)
        return {};
    run.ns = qMax<qint64>(run.ns - connectNs, 100000);
    return run;
}

// The size of a statement's result as text: the sum of every value's length as the server
// writes it (NULL counts 0), in bytes. The memory a benchmark reports is measured against it.
inline qint64 rawTextBytes(Connection &connection, const QString &sql)
{
    const ResultSet shape
        = heldSession(connection)
              .query(QStringLiteral("SELECT * FROM (%1) AS measured LIMIT 0").arg(sql));
    QStringList lengths;
    for (const ColumnInfo &column : shape.columns)
        lengths << QStringLiteral("IFNULL(LENGTH(%1), 0)").arg(quoteIdentifier(column.name));
    const ResultSet sum = heldSession(connection)
                              .query(QStringLiteral("SELECT SUM(%1) FROM (%2) AS measured")
                                         .arg(lengths.join(QLatin1Char('+')), sql));
    return sum.rows.first().value(0).toLongLong();
}

// What our side adds to the process's memory during one piece of work: start() before it,
// heldKiB() (resident growth) and peakKiB() (peak growth) after it.
class MemoryProbe
{
public:
    void start()
    {
        resetPeakRss();
        m_baseKiB = currentRssKiB();
    }
    // What is still in use: the heap's free memory is handed back first, so that memory
    // freed but kept by the allocator does not count.
    qint64 heldKiB() const
    {
        malloc_trim(0);
        return currentRssKiB() - m_baseKiB;
    }
    // The resident growth as it stands, with whatever the allocator keeps.
    qint64 residentKiB() const { return currentRssKiB() - m_baseKiB; }
    qint64 peakKiB() const { return peakRssKiB() - m_baseKiB; }

private:
    qint64 m_baseKiB = 0;
};

// The number of measured rounds: VEXA_BENCH_ROUNDS, at least 5.
inline int roundCount()
{
    return qMax(5, qEnvironmentVariableIntValue("VEXA_BENCH_ROUNDS"));
}

// What a figure is held to on a machine of two cores, printed beside it with whether this run
// met it: the figure at most the limit, or under it.
struct Goal
{
    double limit = 0;
    const char *unit = ""; // after the limit: " ms", " MB", "x the file"
    bool below = false; // the figure must stay under the limit, not merely reach it
    const char *of = nullptr; // what the goal is on, when not the figure it is printed beside

    bool met(double value) const { return below ? value < limit : value <= limit; }

    // "goal <= 16 ms: pass", or with what it is on, "goal: start-up <= 1200 ms: miss".
    QString text(double value) const
    {
        return QStringLiteral("goal%1 %2 %3%4: %5")
            .arg(of ? QStringLiteral(": ") + QString::fromUtf8(of) : QString(),
                below ? QStringLiteral("<") : QStringLiteral("<="), QString::number(limit),
                QString::fromUtf8(unit),
                met(value) ? QStringLiteral("pass") : QStringLiteral("miss"));
    }
};

// The goal of a time against a peer where being as fast as the peer is the aim: within the
// spread that alternating rounds leave on a shared machine.
constexpr double asFastAsPeer = 1.1;

// Where this process runs, to label its figures with: the platform its windows use, when it
// chose one (scripts/bench runs the benchmarks with windows on an X display and offscreen),
// and the cores it may run on (scripts/bench's BENCH_CORES, or taskset).
inline QString runContext()
{
    QStringList parts;
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == u"xcb" && qEnvironmentVariableIsSet("DISPLAY"))
        parts << QStringLiteral("xcb on %1").arg(qEnvironmentVariable("DISPLAY"));
    else if (!platform.isEmpty())
        parts << platform;
    const QByteArray cores = statusField("Cpus_allowed_list");
    if (!cores.isEmpty())
        parts << QStringLiteral("cores ") + QString::fromLatin1(cores);
    return parts.join(QStringLiteral(", "));
}

// A benchmark's last line: "<kind> <name> <value>" first, as scripts and notes read it, then
// the goal and where it ran, as in "heartbeat catalogue_load 4.2 (goal <= 16 ms: pass;
// offscreen, cores 0,1)".
inline void printResult(
    const char *kind, const char *name, double value, int decimals, const QString &goal)
{
    const QString context = runContext();
    std::printf("%s %s %.*f (%s%s%s)\n", kind, name, decimals, value, qPrintable(goal),
        context.isEmpty() ? "" : "; ", qPrintable(context));
    std::fflush(stdout);
}

inline void printResult(
    const char *kind, const char *name, double value, int decimals, const Goal &goal)
{
    printResult(kind, name, value, decimals, goal.text(value));
}

// Alternating rounds of our side against a peer. Each side is a callable that does its work
// once and returns its time in nanoseconds (-1 on failure). One unmeasured warm-up of each
// comes first; then the rounds, ours first in the odd ones and the peer first in the even
// ones, each round's pair printed. The median ratio is the figure.
class Rounds
{
public:
    explicit Rounds(const char *peer)
        : m_peerName(peer)
    {
    }

    template<typename Ours, typename Peer> bool run(Ours &&ours, Peer &&peer)
    {
        std::printf("warm-up\n");
        std::fflush(stdout);
        if (ours() < 0 || peer() < 0)
            return false;
        const int rounds = roundCount();
        for (int round = 0; round < rounds; ++round) {
            qint64 oursNs = 0;
            qint64 peerNs = 0;
            if (round % 2 == 0) {
                oursNs = ours();
                peerNs = oursNs < 0 ? -1 : peer();
            } else {
                peerNs = peer();
                oursNs = peerNs < 0 ? -1 : ours();
            }
            if (oursNs < 0 || peerNs < 0)
                return false;
            add(round + 1, oursNs, peerNs);
        }
        return true;
    }

    // Records one round measured by the caller.
    void add(int round, qint64 oursNs, qint64 peerNs)
    {
        peerNs = qMax<qint64>(peerNs, 1);
        m_ours.push_back(double(oursNs));
        m_peer.push_back(double(peerNs));
        m_ratios.push_back(double(oursNs) / double(peerNs));
        std::printf("round %d: ours %.1f ms, %s %.1f ms, ratio %.3f\n", round, oursNs / 1e6,
            m_peerName, peerNs / 1e6, m_ratios.back());
        std::fflush(stdout);
    }

    // Memory figures of a round (KiB), for printMemory.
    void addMemory(qint64 heldKiB, qint64 peakKiB)
    {
        m_held.push_back(double(heldKiB));
        m_peak.push_back(double(peakKiB));
    }
    void addPeerPeak(qint64 peakKiB) { m_peerPeak.push_back(double(peakKiB)); }

    // The peer side of a benchmark that times ours on an open connection: the mariadb client
    // run with these arguments less its connect cost, its peak recorded. Its time, or -1.
    qint64 runConnectedClient(const Server &server, const QStringList &arguments)
    {
        const ClientRun run = runClientConnected(server, arguments);
        addPeerPeak(run.peakKiB);
        return run.ns;
    }

    // The medians of the memory figures for a result of rows, per row and relative to its raw
    // text size, against the goals (held at most 3 times the raw size, peak at most 4 times),
    // with the peer's own peak beside them.
    void printMemory(const char *name, qint64 rows, qint64 rawBytes) const
    {
        const double perRow = 1024.0 / double(qMax<qint64>(rows, 1));
        const double raw = double(qMax<qint64>(rawBytes, 1)) / 1024.0;
        const double held = median(m_held);
        const double peak = median(m_peak);
        const Goal heldGoal { 3, "x" };
        const Goal peakGoal { 4, "x" };
        // Narrow rows carry more fixed cost per byte: the row width goes beside the ratios.
        std::printf("memory %s, rows of %.1f raw bytes: held %.0f bytes per row (%.2fx raw, %s), "
                    "peak %.0f bytes per row (%.2fx raw, %s)\n",
            name, double(rawBytes) / double(qMax<qint64>(rows, 1)), held * perRow, held / raw,
            qPrintable(heldGoal.text(held / raw)), peak * perRow, peak / raw,
            qPrintable(peakGoal.text(peak / raw)));
        printPeerPeak(raw);
    }

    // The medians of the memory figures of work over a file (a script), relative to its size.
    void printFileMemory(const char *name, qint64 fileBytes) const
    {
        const double file = double(qMax<qint64>(fileBytes, 1)) / 1024.0;
        std::printf("memory %s: held %.0f KiB, peak %.0f KiB (%.3fx the file of %.0f KiB)\n", name,
            median(m_held), median(m_peak), median(m_peak) / file, file);
        printPeerPeak(file);
    }

    double medianOursMs() const { return median(m_ours) / 1e6; }
    double medianPeerMs() const { return median(m_peer) / 1e6; }
    double medianRatio() const { return median(m_ratios); }

    // The summary and, as the benchmark's last line, "ratio <name> <median>" with the goal of
    // the ratio beside it.
    void printRatio(const char *name, double goal) const
    {
        printRatio(name, Goal { goal }.text(medianRatio()));
    }

    // The same with a goal on another figure, in the words of Goal::text.
    void printRatio(const char *name, const QString &goal) const
    {
        std::printf(
            "median: ours %.1f ms, %s %.1f ms\n", medianOursMs(), m_peerName, medianPeerMs());
        printResult("ratio", name, medianRatio(), 3, goal);
    }

private:
    void printPeerPeak(double sizeKiB) const
    {
        if (m_peerPeak.empty())
            return;
        const double peerPeak = median(m_peerPeak);
        std::printf("%s peak %.0f KiB in all (%.3fx)\n", m_peerName, peerPeak, peerPeak / sizeKiB);
    }

    const char *m_peerName;
    std::vector<double> m_ours;
    std::vector<double> m_peer;
    std::vector<double> m_ratios;
    std::vector<double> m_held;
    std::vector<double> m_peak;
    std::vector<double> m_peerPeak;
};

// A 10 ms timer on the calling (UI) thread that records the longest wall-clock gap between two
// of its ticks beyond its interval: how long the window could not repaint or take a click.
// Started on construction; longestDelayMs() covers the time since then (or since reset()),
// including the time up to the call itself.
class Heartbeat
{
public:
    static constexpr int intervalMs = 10;

    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        reset();
    }

    void reset()
    {
        m_clock.start();
        m_lastNs = 0;
        m_longestNs = 0;
    }

    double longestDelayMs()
    {
        tick();
        return m_longestNs / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_lastNs - qint64(intervalMs) * 1000000);
        m_lastNs = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

// The rounds of a heartbeat benchmark: a warm-up, then roundCount() rounds, each returning its
// longest heartbeat delay in ms and saying in `detail` what else it measured. Prints every
// round, then what `summary` prints of the other figures, then last "heartbeat <name> <median
// of the rounds' longest delays>". A round's exception goes to the caller. The way to compare
// with (--on-ui-thread) is a run of its own.
inline void heartbeatRounds(const char *name, bool onUiThread,
    const std::function<double(QString &detail)> &round, const std::function<void()> &summary = {})
{
    std::vector<double> delays;
    const int rounds = roundCount();
    for (int number = 0; number <= rounds; ++number) {
        QString detail;
        const double delayMs = round(detail);
        if (number == 0) {
            std::printf("warm-up: longest delay %.1f ms, %s\n", delayMs, qPrintable(detail));
            continue;
        }
        delays.push_back(delayMs);
        std::printf("round %d: longest delay %.1f ms, %s\n", number, delayMs, qPrintable(detail));
        std::fflush(stdout);
    }
    if (summary)
        summary();
    std::printf("statements %s\n", onUiThread ? "on the UI thread" : "on a worker");
    // One frame.
    printResult("heartbeat", name, median(delays), 1, Goal { 16, " ms" });
}

} // namespace Bench
