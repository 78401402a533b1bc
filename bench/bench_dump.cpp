// The database dump three ways, on two databases of a table of 3,000,000 rows each and a few
// objects (a view, a procedure, a function, a trigger and an event), each into a file of one
// folder:
//
// - through the program's window as a user takes it: the main window connected to the
//   database by a double click on its saved connection, Tools › Dump database, the file's
//   name put in the wizard's field and its start button clicked, timed until the file is in
//   place and the wizard says the dump is done (its message box);
// - dump-database, the dump writer without its window, as a child process;
// - mariadb-dump --single-transaction --routines --events --triggers, as a child process: the
//   server's own tool, told to write what ours writes.
//
// The databases are a narrow table (two INT columns, a VARCHAR and a DECIMAL) and a wider one
// of six columns with NULLs, dates and text. After a warm-up of each, the three take turns in
// rounds, a different one going first in each round. Prints each round's times (wall and
// processor: the window's as this process's, the others' as the child's own) and file sizes,
// the peak memory of each (the children's own; the window's as the growth of this process),
// the window's longest freeze while it dumped (a 10 ms heartbeat on the UI thread), the goals
// beside the figures, and last "ratio dump <window/mariadb-dump>": the worse of the two
// databases' median ratios.
//
// Arguments name the databases to measure (vexa_bench_dump_narrow, vexa_bench_dump); none
// measures both. Runs offscreen unless QT_QPA_PLATFORM names another platform (xcb on an X
// display).

#include "BenchSupport.h"

#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"
#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uDatabaseDumpSQL.h"
#include "support/HeldSession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <sys/resource.h>

namespace {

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
    heldSession(connection).connect();
    heldSession(connection)
        .executeDirect(
            QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(shape.database));
    heldSession(connection).executeDirect(QStringLiteral("USE ") + quoteIdentifier(shape.database));
    Bench::ensureTable(connection, QStringLiteral("orders"), rowCount, shape.columns, shape.rows);
    // The objects every dump of the program holds: a few of each kind.
    for (const char *sql : {
             "CREATE OR REPLACE VIEW recent_orders AS SELECT id FROM orders WHERE id > 2999000",
             "CREATE OR REPLACE FUNCTION order_count() RETURNS BIGINT READS SQL DATA "
             "RETURN (SELECT COUNT(*) FROM orders)",
             "CREATE OR REPLACE PROCEDURE clear_order(IN which INT) MODIFIES SQL DATA "
             "BEGIN DELETE FROM orders WHERE id = which; END",
             "CREATE OR REPLACE TRIGGER orders_checked BEFORE INSERT ON orders FOR EACH ROW "
             "SET NEW.id = ABS(NEW.id)",
             "CREATE OR REPLACE EVENT orders_trimmed ON SCHEDULE EVERY 1 DAY DISABLE "
             "DO DELETE FROM orders WHERE id < 0",
         })
        heldSession(connection).executeDirect(QString::fromLatin1(sql));
}

// The program, started as a user starts it, in a home folder of its own whose settings hold
// a saved connection to each database (no password saved: the connect asks for it).
class Program
{
public:
    Program(const Bench::Server &server)
        : m_server(server)
    {
        setProgramFolder(QStringLiteral(VEXA_BINARY_DIR));
        const QString folder = QDir::homePath() + QStringLiteral("/.vexaadmin");
        const QString settings = folder + QStringLiteral("/vexaamdb.db");
        if (!QDir().mkpath(folder)
            || !QFile::copy(QStringLiteral(VEXA_BINARY_DIR "/vexaadmin.db"), settings)
            || !QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("the settings file could not be made");
        Connection file;
        file.setProtocol(QStringLiteral("sqlite-3"));
        file.setDatabase(settings);
        heldSession(file).connect();
        const auto literal
            = [](const QString &text) { return quoteLiteral(text, QStringLiteral("sqlite")); };
        for (const Shape &shape : shapes) {
            heldSession(file).executeDirect(
                QStringLiteral("INSERT INTO hosts (nome, tipo, host, porta, login, senha, "
                               "charset, collation, banco, status) VALUES (%1, %2, %3, %4, %5, "
                               "'', '', '', %6, '')")
                    .arg(literal(shape.database),
                        literal(QStringLiteral("MySQL 5.x / MariaDB 5.x")), literal(server.host),
                        literal(QString::number(server.port)), literal(server.user),
                        literal(shape.database)));
        }
        heldSession(file).disconnect();

        setStartupTitle();
        {
            TfSplashScreen splash;
            splash.Timer1Timer();
        }
        m_window = std::make_unique<TfrmInicial>();
        frmInicial = m_window.get();
        if (m_window->endRequested())
            throw std::runtime_error("the main window did not start");
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            throw std::runtime_error("the main window was not shown");
    }

    ~Program()
    {
        m_window.reset();
        dm.reset();
    }

    // Double-clicks the saved connection named after the database.
    void connectTo(const QString &database)
    {
        auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("GridConexoes"));
        if (!grid)
            throw std::runtime_error("the saved connections are not shown");
        const int column = grid->dataset()->fieldIndex(u"nome");
        QModelIndex row;
        for (int i = 0; i < grid->model()->rowCount(); ++i) {
            const QModelIndex cell = grid->model()->index(i, column);
            if (cell.data().toString() == database)
                row = cell;
        }
        if (!row.isValid())
            throw std::runtime_error("no saved connection to the database");
        grid->scrollTo(row);
        const QPoint at = grid->visualRect(row).center();
        DialogSeamTesting::queueText(m_server.password);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        if (!Conexao || !Conexao->isConnected() || Conexao->database() != database)
            throw std::runtime_error("the connection did not open on the database");
        QCoreApplication::processEvents();
        // The password is kept for the session once given: a later connect may not ask.
        DialogSeamTesting::reset();
    }

    // Tools › Dump database into the file; the time from the click on the start button to
    // the wizard's message that the dump is done, or -1.
    qint64 dump(const QString &path)
    {
        auto *menu = m_window->findChild<QAction *>(QStringLiteral("MenuItem255"));
        if (!menu || !menu->isEnabled())
            throw std::runtime_error("Tools › Dump database is not there");
        QElapsedTimer timer;
        qint64 ns = -1;
        bool shown = false;
        DialogSeamTesting::queueExec([&](QDialog &wizard) {
            shown = true;
            auto *name = wizard.findChild<QLineEdit *>(QStringLiteral("edFileName"));
            auto *start = wizard.findChild<QPushButton *>(QStringLiteral("BitBtn1"));
            auto *close = wizard.findChild<QPushButton *>(QStringLiteral("BitBtn2"));
            if (!name || !start || !close)
                return;
            name->setText(path);
            DialogSeamTesting::queueButton(QMessageBox::Ok, [&] { ns = timer.nsecsElapsed(); });
            timer.start();
            QTest::mouseClick(start, Qt::LeftButton);
            QTest::mouseClick(close, Qt::LeftButton);
        });
        menu->trigger();
        const QList<DialogSeamTesting::ShownDialog> boxes = DialogSeamTesting::shown();
        DialogSeamTesting::clearShown();
        if (!shown || boxes.isEmpty() || boxes.last().text != textOf("ddump_c1")) {
            std::fprintf(stderr, "the wizard did not say the dump was done: %s\n",
                boxes.isEmpty() ? "no message" : qPrintable(boxes.last().text));
            return -1;
        }
        return ns;
    }

private:
    Bench::Server m_server;
    DialogSeamTesting::Scope m_dialogs;
    std::unique_ptr<TfrmInicial> m_window;
};

struct Side
{
    const char *name;
    QString file;
    std::function<Bench::ClientRun()> run;
    int cpuOf; // whose processor time is the side's: RUSAGE_SELF or RUSAGE_CHILDREN
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    qint64 peakKiB = 0;
};

// The processor time (user and system) used so far by this process or by its children that
// ended: unlike the wall time, it does not grow with the machine's load.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds
        = [](const timeval &time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Dumps the shape's database the three ways in turns; the median ratios of the window to the
// headless tool and to mariadb-dump.
std::array<double, 2> measure(
    const Bench::Server &server, const Shape &shape, const QTemporaryDir &folder, Program &program)
{
    program.connectTo(shape.database);
    const QString windowFile = folder.filePath(QStringLiteral("window.sql"));
    const QString headlessFile = folder.filePath(QStringLiteral("headless.sql"));
    const QString theirFile = folder.filePath(QStringLiteral("theirs.sql"));
    const QStringList headless { QCoreApplication::applicationDirPath()
            + QStringLiteral("/dump-database"),
        QStringLiteral("--host"), server.host, QStringLiteral("--port"),
        QString::number(server.port), QStringLiteral("--user"), server.user,
        QStringLiteral("--database"), shape.database, QStringLiteral("--out"), headlessFile };
    const QStringList theirs { QStringLiteral("mariadb-dump"), QStringLiteral("--no-defaults"),
        QStringLiteral("-h") + server.host, QStringLiteral("-P") + QString::number(server.port),
        QStringLiteral("-u") + server.user, QStringLiteral("--single-transaction"),
        QStringLiteral("--routines"), QStringLiteral("--events"), QStringLiteral("--triggers"),
        shape.database };
    // Passwords through the environment, never the command line.
    const QStringList headlessEnvironment { QStringLiteral("VEXA_DUMP_PASSWORD=")
        + server.password };
    const QStringList theirEnvironment { QStringLiteral("MYSQL_PWD=") + server.password };

    // Each run starts without the file of the run before, which is removed outside the timed
    // run: freeing it costs the file system more when the kernel already wrote it to disk
    // (ours, synced at its commit) than when it still sits in memory (theirs, never synced),
    // which says nothing about either dump.
    std::vector<double> longestFreezes; // the window's, in ms, warm-up included
    Side sides[] = {
        { "window", windowFile,
            [&] {
                QFile::remove(windowFile);
                Bench::MemoryProbe memory;
                memory.start();
                Bench::Heartbeat heartbeat;
                Bench::ClientRun run;
                run.ns = program.dump(windowFile);
                run.peakKiB = memory.peakKiB();
                longestFreezes.push_back(heartbeat.longestDelayMs());
                return run;
            },
            RUSAGE_SELF, {}, {}, 0 },
        { "dump-database", headlessFile,
            [&] {
                QFile::remove(headlessFile);
                return Bench::runProgram(headless, headlessEnvironment);
            },
            RUSAGE_CHILDREN, {}, {}, 0 },
        { "mariadb-dump", theirFile,
            [&] {
                QFile::remove(theirFile);
                return Bench::runProgram(theirs, theirEnvironment, {}, theirFile);
            },
            RUSAGE_CHILDREN, {}, {}, 0 },
    };
    constexpr int sideCount = int(std::size(sides));

    std::printf("== %s: %s\n", qPrintable(shape.database), qPrintable(shape.columns));
    std::fflush(stdout);
    // Warm-up: the table into the buffer pool.
    for (Side &side : sides) {
        if (side.run().ns < 0)
            return { -1, -1 };
    }
    std::vector<double> toHeadless;
    std::vector<double> toTheirs;
    const int rounds = Bench::roundCount();
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in turn: all meet the others' page cache and the machine's
        // load alike.
        for (int turn = 0; turn < sideCount; ++turn) {
            Side &side = sides[(round + turn) % sideCount];
            const double cpuBefore = cpuSeconds(side.cpuOf);
            const Bench::ClientRun run = side.run();
            if (run.ns < 0)
                return { -1, -1 };
            side.cpuSeconds.push_back(cpuSeconds(side.cpuOf) - cpuBefore);
            side.seconds.push_back(double(run.ns) / 1e9);
            side.peakKiB = std::max(side.peakKiB, run.peakKiB);
        }
        std::printf("round %d:", round + 1);
        for (const Side &side : sides) {
            std::printf(" %s %.3f s (processor %.3f s, %.1f MB)", side.name, side.seconds.back(),
                side.cpuSeconds.back(), double(QFile(side.file).size()) / 1e6);
        }
        std::printf("\n");
        std::fflush(stdout);
        toHeadless.push_back(sides[0].seconds.back() / sides[1].seconds.back());
        toTheirs.push_back(sides[0].seconds.back() / sides[2].seconds.back());
    }
    std::printf("median:");
    for (const Side &side : sides)
        std::printf(" %s %.3f s", side.name, Bench::median(side.seconds));
    std::printf("\nmedian processor time:");
    for (const Side &side : sides)
        std::printf(" %s %.3f s", side.name, Bench::median(side.cpuSeconds));
    std::printf("\n");
    std::printf("peak memory: window +%.1f MiB, dump-database %.1f MiB (goal <= %.0f), "
                "mariadb-dump %.1f MiB\n",
        double(sides[0].peakKiB) / 1024, double(sides[1].peakKiB) / 1024, memoryGoalMiB,
        double(sides[2].peakKiB) / 1024);
    std::printf("window's longest freeze while it dumped: median %.1f ms, worst %.1f ms\n",
        Bench::median(longestFreezes),
        *std::max_element(longestFreezes.begin(), longestFreezes.end()));
    const std::array<double, 2> ratios { Bench::median(toHeadless), Bench::median(toTheirs) };
    std::printf("median ratio of %s: window/dump-database %.3f (goal <= %.1f), "
                "window/mariadb-dump %.3f (goal <= %.1f)\n",
        qPrintable(shape.database), ratios[0], timeGoal, ratios[1], timeGoal);
    return ratios;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    // The program's settings and the desktop's secret store stay out of reach: a home of its
    // own, and no session bus.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    VexaApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 1;
    // Arguments name the databases to measure; none, both.
    const QStringList measured = app.arguments().mid(1);
    QTemporaryDir folder;
    double worstToHeadless = 0;
    double worst = 0;
    try {
        for (const Shape &shape : shapes)
            prepare(*server, shape);
        Program program(*server);
        for (const Shape &shape : shapes) {
            if (!measured.isEmpty() && !measured.contains(shape.database))
                continue;
            const std::array<double, 2> ratios = measure(*server, shape, folder, program);
            if (ratios[0] < 0)
                return 1;
            worstToHeadless = std::max(worstToHeadless, ratios[0]);
            worst = std::max(worst, ratios[1]);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("window/dump-database %.3f (goal <= %.1f)\n", worstToHeadless, timeGoal);
    Bench::printResult("ratio", "dump", worst, 3, Bench::Goal { timeGoal });
    return 0;
}
