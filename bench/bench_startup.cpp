// Starts the program to its main window, as the program's own start does (the start-up title,
// the splash with its timer, which creates the data module, then the main window shown), in a
// fresh process per round, and compares the time with a fresh process that shows a bare
// QMainWindow. Prints the memory either holds once idle after start-up, resident (VmRSS) and
// proportional (Pss, shared pages divided among the processes that map them), against the
// goal of under 50 MB resident.
//
// Each round runs this benchmark again as a child ("--program" or "--bare") with its own
// empty settings folder; the child prints "shown" once its window is shown and the event
// loop runs, then "idle <VmRSS KiB> <Pss KiB>" after half a second of idling, and ends. Needs no
// server.

#include "BenchSupport.h"
#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"
#include "core/ErrorHandler.h"
#include "core/uDados.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The proportional set size of this process in KiB, or -1 when the kernel does not say.
qint64 pssKiB()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Prints "shown" now and "idle <VmRSS KiB> <Pss KiB>" after half a second, then ends the event
// loop.
void reportShownAndIdle()
{
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QTimer::singleShot(500, [] {
            std::printf("idle %lld %lld\n", Bench::currentRssKiB(), pssKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
}

int runProgram(int &argc, char **argv)
{
    VexaApplication app(argc, argv);
    // The program finds its resources beside its own executable, one folder up from here.
    setProgramFolder(QStringLiteral(VEXA_BINARY_DIR));
    setStartupTitle();
    {
        auto splash = std::make_unique<TfSplashScreen>();
        fSplashScreen = splash.get();
        Dialogs::execDialog(*splash);
        splash->hide();
    }
    fSplashScreen = nullptr;
    int result = 0;
    {
        auto window = std::make_unique<TfrmInicial>();
        frmInicial = window.get();
        if (window->endRequested()) {
            result = 1;
        } else {
            window->show();
            reportShownAndIdle();
            result = QApplication::exec();
        }
    }
    dm.reset();
    return result;
}

int runBare(int &argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1000, 700);
    window.show();
    reportShownAndIdle();
    return QApplication::exec();
}

struct Start
{
    qint64 shownNs = -1;
    qint64 idleKiB = -1;
    qint64 idlePssKiB = -1;
};

// Runs this executable as a child in the given mode and times it to "shown".
Start startChild(const char *self, const char *mode)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    Start start;
    QElapsedTimer timer;
    timer.start();
    child.start(QString::fromLocal8Bit(self), { QString::fromLatin1(mode) });
    while (child.waitForReadyRead(30000) || child.canReadLine()) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "shown")
                start.shownNs = timer.nsecsElapsed();
            else if (line.startsWith("idle ")) {
                const QList<QByteArray> figures = line.mid(5).split(' ');
                start.idleKiB = figures.value(0).toLongLong();
                start.idlePssKiB = figures.value(1, "-1").toLongLong();
            }
        }
        if (start.idleKiB >= 0)
            break;
    }
    child.waitForFinished(30000);
    if (start.shownNs < 0 || start.idleKiB < 0) {
        std::fprintf(
            stderr, "%s start failed: %s\n", mode, child.readAllStandardError().constData());
        return {};
    }
    return start;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    std::vector<double> oursIdle;
    std::vector<double> bareIdle;
    std::vector<double> oursPss;
    std::vector<double> barePss;
    const auto ours = [&]() -> qint64 {
        const Start start = startChild(argv[0], "--program");
        oursIdle.push_back(double(start.idleKiB));
        oursPss.push_back(double(start.idlePssKiB));
        return start.shownNs;
    };
    const auto bare = [&]() -> qint64 {
        const Start start = startChild(argv[0], "--bare");
        bareIdle.push_back(double(start.idleKiB));
        barePss.push_back(double(start.idlePssKiB));
        return start.shownNs;
    };
    Bench::Rounds rounds("bare QMainWindow");
    if (!rounds.run(ours, bare))
        return 1;
    // The splash's designed second, and a fifth of one for the rest.
    const Bench::Goal startGoal { .limit = 1200, .unit = " ms", .of = "start-up" };
    const Bench::Goal idleGoal { .limit = 50, .unit = " MB", .below = true };
    std::printf("start-up to the main window shown: %.0f ms (the splash's timer included; %s)\n",
        rounds.medianOursMs(), qPrintable(startGoal.text(rounds.medianOursMs())));
    std::printf("idle memory after start-up (VmRSS): ours %.1f MB (%s), bare "
                "QMainWindow %.1f MB\n",
        Bench::median(oursIdle) / 1024.0,
        qPrintable(idleGoal.text(Bench::median(oursIdle) / 1024.0)),
        Bench::median(bareIdle) / 1024.0);
    std::printf("idle memory after start-up (Pss): ours %.1f MB, bare QMainWindow %.1f MB\n",
        Bench::median(oursPss) / 1024.0, Bench::median(barePss) / 1024.0);
    rounds.printRatio("startup", startGoal.text(rounds.medianOursMs()));
    return 0;
}
