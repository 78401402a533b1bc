// Starts the program to its main window's first paint, as the program's own start does (the
// start-up title, the splash with its timer, which creates the data module, then the main
// window shown), in a fresh process per round, and compares the time with a fresh process
// that paints a bare QMainWindow. Prints the memory either holds once start-up has settled,
// resident (VmRSS) and proportional (Pss, shared pages divided among the processes that map
// them), against the goals: the first paint at most 200 ms after the splash's 1000 ms, and
// under 50 MB resident.
//
// Measured offscreen and, when an X display is given (DISPLAY, or a platform the caller set
// in QT_QPA_PLATFORM), on that display too: a real display loads its platform's libraries,
// fonts and cursors, which the offscreen platform does not.
//
// Each round runs this benchmark again as a child ("--program" or "--bare") with its own
// empty settings folder; the child prints "at <phase> <ns>" as it passes each phase of the
// start, timed from the moment the parent started it, and "idle <VmRSS KiB> <Pss KiB>" a
// second after its main window's first frame, and ends. Needs no server.

#include "BenchSupport.h"
#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"
#include "core/ErrorHandler.h"
#include "core/uDados.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// The splash's designed time on screen, and what the first paint may add to it.
constexpr double splashTimeMs = 1000;
constexpr double firstPaintAfterSplashMs = 200;
constexpr double idleGoalMiB = 50;

// How long a child idles after its first frame before its memory is read.
constexpr int settleMs = 1000;

// The variable through which the parent hands the moment it started the child to the child.
constexpr char startVariable[] = "VEXA_BENCH_STARTED_NS";

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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

// Prints that the child passed a phase, with the time since the parent started it.
void mark(const char *phase)
{
    static const qint64 started = qEnvironmentVariable(startVariable).toLongLong();
    std::printf("at %s %lld\n", phase, monotonicNs() - started);
    std::fflush(stdout);
}

// Marks a phase at the first event of a kind an object receives, and then runs what follows
// that phase, if anything.
class FirstEvent : public QObject
{
public:
    FirstEvent(
        QObject *watched, QEvent::Type type, const char *phase, std::function<void()> then = {})
        : QObject(watched)
        , m_type(type)
        , m_phase(phase)
        , m_then(std::move(then))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type) {
            watched->removeEventFilter(this);
            mark(m_phase);
            if (m_then)
                m_then();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    const char *m_phase;
    std::function<void()> m_then;
};

// Watches the main window for its first frame: its first paint event, then the return to the
// event loop, by which time the frame has gone to the display. Prints "painted" then, and
// "idle <VmRSS KiB> <Pss KiB>" once start-up has settled, and then ends the event loop.
void reportFirstFrameAndIdle(QWidget &window)
{
    new FirstEvent(&window, QEvent::Paint, "first paint event", [] {
        QTimer::singleShot(0, [] {
            mark("painted");
            QTimer::singleShot(settleMs, [] {
                std::printf("idle %lld %lld\n", Bench::currentRssKiB(), pssKiB());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        });
    });
}

int runProgram(int &argc, char **argv)
{
    VexaApplication app(argc, argv);
    mark("application");
    // The program finds its resources beside its own executable, one folder up from here.
    setProgramFolder(QStringLiteral(VEXA_BINARY_DIR));
    setStartupTitle();
    {
        auto splash = std::make_unique<TfSplashScreen>();
        fSplashScreen = splash.get();
        mark("splash created");
        new FirstEvent(splash.get(), QEvent::Paint, "splash painted");
        new FirstEvent(splash->Timer1, QEvent::Timer, "splash timer");
        Dialogs::execDialog(*splash);
        splash->hide();
    }
    fSplashScreen = nullptr;
    mark("splash closed");
    int result = 0;
    {
        auto window = std::make_unique<TfrmInicial>();
        frmInicial = window.get();
        mark("main window created");
        if (window->endRequested()) {
            result = 1;
        } else {
            reportFirstFrameAndIdle(*window);
            window->show();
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
    reportFirstFrameAndIdle(window);
    window.show();
    return QApplication::exec();
}

struct Start
{
    QMap<QByteArray, qint64> phasesNs; // by phase, since the child was started
    qint64 idleKiB = -1;
    qint64 idlePssKiB = -1;
};

// Runs this executable as a child in the given mode on the platform, to its idle figures.
Start startChild(const char *self, const char *mode, const QString &platform)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    Start start;
    environment.insert(QString::fromLatin1(startVariable), QString::number(monotonicNs()));
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(self), { QString::fromLatin1(mode) });
    while (child.waitForReadyRead(30000) || child.canReadLine()) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("at ")) {
                const qsizetype space = line.lastIndexOf(' ');
                start.phasesNs.insert(line.mid(3, space - 3), line.mid(space + 1).toLongLong());
            } else if (line.startsWith("idle ")) {
                const QList<QByteArray> figures = line.mid(5).split(' ');
                start.idleKiB = figures.value(0).toLongLong();
                start.idlePssKiB = figures.value(1, "-1").toLongLong();
            }
        }
        if (start.idleKiB >= 0)
            break;
    }
    child.waitForFinished(30000);
    if (!start.phasesNs.contains("painted") || start.idleKiB < 0) {
        std::fprintf(stderr, "%s start on %s failed: %s\n", mode, qPrintable(platform),
            child.readAllStandardError().constData());
        return {};
    }
    return start;
}

// The platforms to measure on: offscreen, and the display the caller gave.
QStringList platforms()
{
    QStringList chosen { QStringLiteral("offscreen") };
    const QString callers = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (callers == chosen.first())
        std::printf("QT_QPA_PLATFORM=offscreen: offscreen only\n");
    else if (!callers.isEmpty())
        chosen << callers;
    else if (qEnvironmentVariableIsSet("DISPLAY"))
        chosen << QStringLiteral("xcb");
    else
        std::printf("no display given (DISPLAY or QT_QPA_PLATFORM): offscreen only\n");
    return chosen;
}

// Measures both sides on one platform and prints the figures; false when a start failed.
bool measure(const char *self, const QString &platform)
{
    std::printf("== on %s%s\n", qPrintable(platform),
        platform == u"xcb"
            ? qPrintable(QStringLiteral(" (DISPLAY=%1)").arg(qEnvironmentVariable("DISPLAY")))
            : "");
    std::fflush(stdout);
    std::vector<double> oursIdle;
    std::vector<double> bareIdle;
    std::vector<double> oursPss;
    std::vector<double> barePss;
    QMap<QByteArray, std::vector<double>> phases;
    const auto ours = [&]() -> qint64 {
        const Start start = startChild(self, "--program", platform);
        oursIdle.push_back(double(start.idleKiB));
        oursPss.push_back(double(start.idlePssKiB));
        for (auto phase = start.phasesNs.cbegin(); phase != start.phasesNs.cend(); ++phase)
            phases[phase.key()].push_back(double(phase.value()));
        return start.phasesNs.value("painted", -1);
    };
    const auto bare = [&]() -> qint64 {
        const Start start = startChild(self, "--bare", platform);
        bareIdle.push_back(double(start.idleKiB));
        barePss.push_back(double(start.idlePssKiB));
        return start.phasesNs.value("painted", -1);
    };
    Bench::Rounds rounds("bare QMainWindow");
    if (!rounds.run(ours, bare))
        return false;
    // The phases in the order the program passes them, each a median over the rounds.
    std::vector<std::pair<double, QByteArray>> ordered;
    for (auto phase = phases.cbegin(); phase != phases.cend(); ++phase)
        ordered.emplace_back(Bench::median(phase.value()), phase.key());
    std::sort(ordered.begin(), ordered.end());
    std::printf("phases of our start (medians, ms since the process was started):\n");
    for (const auto &[ns, phase] : ordered)
        std::printf("  %7.1f  %s\n", ns / 1e6, phase.constData());
    const Bench::Goal startGoal {
        .limit = splashTimeMs + firstPaintAfterSplashMs, .unit = " ms", .of = "start-up"
    };
    const Bench::Goal idleGoal { .limit = idleGoalMiB, .unit = " MB", .below = true };
    std::printf("start-up to the main window's first frame on %s: %.0f ms (the splash's %.0f ms "
                "+ %.0f ms; %s), bare QMainWindow %.0f ms\n",
        qPrintable(platform), rounds.medianOursMs(), splashTimeMs, firstPaintAfterSplashMs,
        qPrintable(startGoal.text(rounds.medianOursMs())), rounds.medianPeerMs());
    std::printf("idle memory after start-up on %s (VmRSS): ours %.1f MB (%s), bare "
                "QMainWindow %.1f MB\n",
        qPrintable(platform), Bench::median(oursIdle) / 1024.0,
        qPrintable(idleGoal.text(Bench::median(oursIdle) / 1024.0)),
        Bench::median(bareIdle) / 1024.0);
    std::printf("idle memory after start-up on %s (Pss): ours %.1f MB, bare QMainWindow %.1f MB\n",
        qPrintable(platform), Bench::median(oursPss) / 1024.0, Bench::median(barePss) / 1024.0);
    rounds.printRatio(
        platform == u"offscreen" ? "startup" : qPrintable(QStringLiteral("startup_") + platform),
        startGoal.text(rounds.medianOursMs()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    for (const QString &platform : platforms()) {
        if (!measure(argv[0], platform))
            return 1;
    }
    return 0;
}
