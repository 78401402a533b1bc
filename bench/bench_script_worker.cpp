// Restores a mariadb-dump file of about 500 MB (VEXA_BENCH_SCRIPT_MB sets the size) into
// fresh databases in alternating rounds: with the `mariadb` client reading the file, and the
// way a user runs a file: File > Open into a page of the script window, then F9 (the progress
// dialog's run on its worker thread), each side connecting in its time. Prints each round with
// the open's and the run's share, the longest the window went without its event loop in each,
// the memory the open page holds and what the run adds to it, relative to the file, the
// client's peak, and last "ratio script_worker <median>". The page's first paint with the text,
// between the open and F9, is measured apart from both.
//
// Server details come from the VEXA_TEST_DB_* variables that scripts/testdb-start writes.

#include "BenchProgram.h"
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/ScriptRunReport.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"
#include "scripts/uThreadExecScript.h"
#include "support/HeldSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

const QString sourceDatabase = QStringLiteral("bench_script_worker_src");
const QString clientDatabase = QStringLiteral("bench_script_worker_client");
const QString ourDatabase = QStringLiteral("bench_script_worker_ours");
// A row of the generated table takes about this much room in the dump.
constexpr qint64 dumpBytesPerRow = 260;
constexpr qint64 rowsPerInsert = 250000;

void recreate(Connection &connection, const QString &database)
{
    heldSession(connection)
        .executeDirect(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
    heldSession(connection).executeDirect(QStringLiteral("CREATE DATABASE `%1`").arg(database));
}

// Quotes, backslashes and accented letters in the texts, a procedure and a trigger (written
// between DELIMITER lines by the dump), so the run goes through every part of the splitter.
void generateSource(Connection &connection, qint64 rows)
{
    recreate(connection, sourceDatabase);
    heldSession(connection).executeDirect(QStringLiteral("USE `%1`").arg(sourceDatabase));
    heldSession(connection)
        .executeDirect(
            QStringLiteral("CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(60), note TEXT,"
                           " amount DECIMAL(12,2), created DATETIME) ENGINE=InnoDB"));
    heldSession(connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE item_log (id INT AUTO_INCREMENT PRIMARY KEY, item INT) ENGINE=InnoDB"));
    heldSession(connection)
        .executeDirect(QStringLiteral("CREATE TRIGGER items_ai AFTER INSERT ON items FOR EACH ROW "
                                      "BEGIN IF NEW.id % 100000 = 0 THEN INSERT INTO item_log "
                                      "(item) VALUES (NEW.id); END IF; "
                                      "END"));
    heldSession(connection)
        .executeDirect(QStringLiteral(
            "CREATE PROCEDURE item_count(OUT n INT) BEGIN SELECT COUNT(*) INTO n FROM items; END"));
    for (qint64 first = 1; first <= rows; first += rowsPerInsert) {
        const qint64 last = qMin(rows, first + rowsPerInsert - 1);
        heldSession(connection)
            .executeDirect(QStringLiteral("INSERT INTO items SELECT seq, CONCAT('it''s row ', seq),"
                                          " CONCAT('ação \\\\ ', REPEAT(MD5(seq), 6)), seq * 1.25,"
                                          " '2024-01-01' + INTERVAL (seq MOD 500000) MINUTE"
                                          " FROM seq_%1_to_%2")
                               .arg(first)
                               .arg(last));
    }
}

bool dump(const Bench::Server &server, const QString &file)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), server.password);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(file);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("mariadb-dump"),
        { QStringLiteral("--no-defaults"), QStringLiteral("-h") + server.host,
            QStringLiteral("-P") + QString::number(server.port), QStringLiteral("-u") + server.user,
            QStringLiteral("--routines"), QStringLiteral("--triggers"),
            QStringLiteral("--single-transaction"), sourceDatabase });
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QString contents(Connection &connection, const QString &database)
{
    const ResultSet set
        = heldSession(connection)
              .query(
                  QStringLiteral("SELECT COUNT(*), SUM(CRC32(CONCAT_WS('|', id, name, note, amount,"
                                 " created))), (SELECT COUNT(*) FROM `%1`.item_log),"
                                 " (SELECT COUNT(*) FROM information_schema.ROUTINES"
                                 " WHERE ROUTINE_SCHEMA = '%1') FROM `%1`.items")
                      .arg(database));
    QStringList values;
    for (const QVariant &value : set.rows.first())
        values.append(value.toString());
    return values.join(u' ');
}

// What our side's round measured besides its time.
struct WindowFigures
{
    qint64 loadNs = 0;
    qint64 runNs = 0;
    double loadDelayMs = 0; // the longest the event loop did not run during the open
    double pagePaintDelayMs = 0; // the same as the page is then painted with the text
    double runDelayMs = 0;
    qint64 openKiB = 0; // what the open page holds
    qint64 runKiB = 0; // the run's peak over the open page
    QString report; // what the run's dialog showed at its end
};

// Our side: File > Open of the script into a page of the script window, then F9, the dialog
// answered as a user would: closed once the run has ended.
WindowFigures runThroughWindow(const QString &file)
{
    WindowFigures figures;
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window)
        return figures;
    // The user sees the window before choosing File > Open: its first paint is not the open's.
    QCoreApplication::processEvents();
    Bench::MemoryProbe memory;
    memory.start();
    Bench::Heartbeat heartbeat;
    QElapsedTimer timer;
    timer.start();
    DialogSeamTesting::queueFileName(file);
    window->btedAbrirClick();
    figures.loadNs = timer.nsecsElapsed();
    figures.loadDelayMs = heartbeat.longestDelayMs();
    figures.openKiB = memory.heldKiB();
    // The user looks at the page before pressing F9: its first paint with the text is neither
    // the open's nor the run's.
    heartbeat.reset();
    {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }
    figures.pagePaintDelayMs = heartbeat.longestDelayMs();

    const qint64 openRss = Bench::currentRssKiB();
    Bench::resetPeakRss();
    DialogSeamTesting::queueExec([&figures](QDialog &dialog) {
        auto &form = static_cast<TfThreadExecScripts &>(dialog);
        // The run's end reaches the dialog from the event loop, after its last step.
        if (const TMinhaThread *worker = form.ThreadScript.get()) {
            while (!worker->isFinished())
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        figures.report = form.Memo1->text();
        form.BitBtn1->click();
    });
    heartbeat.reset();
    timer.restart();
    window->btedExecutarScriptClick();
    figures.runNs = timer.nsecsElapsed();
    figures.runDelayMs = heartbeat.longestDelayMs();
    figures.runKiB = Bench::peakRssKiB() - openRss;
    // The page is unchanged: the window closes without asking.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete fScriptSQL.data();
    PaineisScript.clear();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<Bench::Server> server = Bench::serverFromEnvironment();
    if (!server)
        return 2;
    // The window as the program shows it: its texts, the data module's highlighter, and every
    // box or dialog answered here.
    if (!Bench::startProgramServices())
        return 1;
    const DialogSeamTesting::Scope seam;
    bool ok = false;
    qint64 megabytes = qEnvironmentVariableIntValue("VEXA_BENCH_SCRIPT_MB", &ok);
    if (!ok || megabytes <= 0)
        megabytes = 500;
    const qint64 rows = megabytes * 1000 * 1000 / dumpBytesPerRow;

    try {
        Connection admin;
        Bench::configure(admin, *server);
        heldSession(admin).connect();

        std::printf("generating %lld rows (about %lld MB of dump) ...\n", rows, megabytes);
        std::fflush(stdout);
        generateSource(admin, rows);

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("dump.sql"));
        if (!folder.isValid() || !dump(*server, file)) {
            std::fprintf(stderr, "mariadb-dump failed\n");
            return 1;
        }
        const qint64 fileBytes = QFileInfo(file).size();
        std::printf("dump: %lld bytes\n", fileBytes);
        std::fflush(stdout);

        Bench::Rounds rounds("mariadb client");
        const auto client = [&]() -> qint64 {
            recreate(admin, clientDatabase);
            const Bench::ClientRun run = Bench::runClient(*server, { clientDatabase }, file);
            rounds.addPeerPeak(run.peakKiB);
            return run.ns;
        };
        bool differ = false;
        std::vector<double> loadMs, runMs, loadDelays, pagePaintDelays, runDelays, openKiB, runKiB;
        const auto ours = [&]() -> qint64 {
            recreate(admin, ourDatabase);
            QElapsedTimer timer;
            timer.start();
            Conexao = std::make_unique<Connection>();
            Bench::configure(*Conexao, *server, ourDatabase);
            heldSession(*Conexao).connect();
            ProcessadorScript = std::make_unique<ScriptProcessor>(Conexao.get());
            TipoBanco = QStringLiteral("mysql");
            const WindowFigures figures = runThroughWindow(file);
            const qint64 ns = timer.nsecsElapsed();
            const QString &report = figures.report;
            rounds.addMemory(figures.openKiB, figures.openKiB + figures.runKiB);
            loadMs.push_back(figures.loadNs / 1e6);
            runMs.push_back(figures.runNs / 1e6);
            loadDelays.push_back(figures.loadDelayMs);
            pagePaintDelays.push_back(figures.pagePaintDelayMs);
            runDelays.push_back(figures.runDelayMs);
            openKiB.push_back(double(figures.openKiB));
            runKiB.push_back(double(figures.runKiB));
            std::printf("  open %.0f ms (longest without the event loop %.0f ms, then the page's "
                        "first paint %.0f ms), run %.0f ms (%.0f ms); open page %.2fx the file, "
                        "the run's peak over it %.3fx\n",
                figures.loadNs / 1e6, figures.loadDelayMs, figures.pagePaintDelayMs,
                figures.runNs / 1e6, figures.runDelayMs, figures.openKiB / (fileBytes / 1024.0),
                figures.runKiB / (fileBytes / 1024.0));
            // Only the closing box: no statement failed.
            if (report != scriptSummary(u' ' + textOf("dtred_9") + u' ')) {
                std::fprintf(
                    stderr, "the worker reported failures:\n%s\n", qPrintable(report.left(4000)));
                return -1;
            }
            const QString theirs = contents(admin, clientDatabase);
            const QString restored = contents(admin, ourDatabase);
            if (theirs != restored) {
                std::fprintf(stderr, "the databases differ: client %s, worker %s\n",
                    qPrintable(theirs), qPrintable(restored));
                differ = true;
                return -1;
            }
            ProcessadorScript.reset();
            Conexao.reset();
            return ns;
        };
        // The client goes first, so that the first comparison of contents has its database.
        if (client() < 0 || !rounds.run(ours, client) || differ)
            return 1;
        std::printf("restored alike: %s\n", qPrintable(contents(admin, ourDatabase)));
        const double fileKiB = fileBytes / 1024.0;
        const Bench::Goal freezeGoal { 100, " ms" };
        std::printf("open into a page: median %.0f ms, longest without the event loop %.0f ms "
                    "(%s); the page's first paint then %.0f ms\n",
            Bench::median(loadMs), Bench::median(loadDelays),
            qPrintable(freezeGoal.text(Bench::median(loadDelays))), Bench::median(pagePaintDelays));
        std::printf("F9: median %.0f ms, longest without the event loop %.0f ms (%s)\n",
            Bench::median(runMs), Bench::median(runDelays),
            qPrintable(freezeGoal.text(Bench::median(runDelays))));
        const Bench::Goal heldGoal { 2.3, "x" };
        std::printf("memory: the open page holds %.2fx the file (%s); the run adds %.3fx "
                    "(goal: no second copy, well under 1x)\n",
            Bench::median(openKiB) / fileKiB,
            qPrintable(heldGoal.text(Bench::median(openKiB) / fileKiB)),
            Bench::median(runKiB) / fileKiB);
        rounds.printFileMemory("script_worker", fileBytes);

        Conexao.reset();
        ProcessadorScript.reset();
        for (const QString &database : { sourceDatabase, clientDatabase, ourDatabase })
            heldSession(admin).executeDirect(QStringLiteral("DROP DATABASE `%1`").arg(database));
        rounds.printRatio("script_worker", Bench::asFastAsPeer);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
