#pragma once

// Where a freeze of the UI thread comes from, for the heartbeat benchmarks: while a
// LateTickStacks lives and VEXA_BENCH_STACKS is set (to a number of milliseconds, 16 when
// empty), a watchdog thread samples the UI thread's stack every millisecond once the UI
// thread's own 10 ms timer is late, and report() prints, for each gap between two ticks that
// was longer than that many milliseconds beyond the interval, its length and its samples
// grouped by stack, the most frequent first, symbolised with addr2line, and the most time the
// UI thread ran between two ticks (a figure the machine's load does not change, where a tick's
// lateness also counts the time the thread waited for a core). Header-only, as each benchmark
// is an executable of its own.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <time.h>

namespace Bench {

class LateTickStacks
{
public:
    LateTickStacks()
    {
        if (!qEnvironmentVariableIsSet("VEXA_BENCH_STACKS"))
            return;
        const int threshold = qEnvironmentVariableIntValue("VEXA_BENCH_STACKS");
        m_thresholdNs = qint64(threshold > 0 ? threshold : 16) * 1000000;
        m_clock.start();
        m_samples.resize(maxSamples);
        instance() = this;
        void *warm[4];
        backtrace(warm, 4); // loads the unwinder before a signal needs it
        struct sigaction action = {};
        action.sa_handler = &LateTickStacks::sample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPROF, &action, &m_previous);
        m_uiThread = pthread_self();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        m_lastTickNs.store(m_clock.nsecsElapsed());
        m_lastTickCpuNs = threadCpuNs();
        m_watchdog = std::thread([this] { watch(); });
    }

    ~LateTickStacks()
    {
        if (!m_watchdog.joinable())
            return;
        m_stop.store(true);
        m_watchdog.join();
        sigaction(SIGPROF, &m_previous, nullptr);
        instance() = nullptr;
    }

    LateTickStacks(const LateTickStacks &) = delete;
    LateTickStacks &operator=(const LateTickStacks &) = delete;

    // Prints the gaps over the threshold seen since the last report, and forgets them.
    void report(const char *round)
    {
        if (!m_watchdog.joinable())
            return;
        tick();
        // Symbolising takes its time on this thread: that is no freeze of the window's.
        m_paused.store(true);
        for (const Gap &gap : m_gaps) {
            std::printf("  %s: UI thread late %.1f ms, of which it ran %.1f ms, %d samples\n",
                round, gap.lateNs / 1e6, gap.cpuNs / 1e6, int(gap.stacks.size()));
            QMap<QByteArray, int> counts;
            for (const Stack &stack : gap.stacks)
                counts[QByteArray(reinterpret_cast<const char *>(stack.frames.data()),
                    int(stack.depth * sizeof(void *)))]++;
            std::vector<std::pair<int, QByteArray>> ordered;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                ordered.emplace_back(it.value(), it.key());
            std::sort(ordered.begin(), ordered.end(),
                [](const auto &a, const auto &b) { return a.first > b.first; });
            for (size_t i = 0; i < ordered.size() && i < 4; ++i) {
                std::printf("    %d samples:\n", ordered[i].first);
                const auto *frames = reinterpret_cast<void *const *>(ordered[i].second.constData());
                const int depth = int(ordered[i].second.size() / int(sizeof(void *)));
                // The handler's own frame and the signal's return come first.
                for (int frame = 2; frame < depth && frame < 40; ++frame)
                    std::printf("      %s\n", qPrintable(symbol(frames[frame])));
            }
        }
        // The time the UI thread ran between two ticks does not depend on the load: more
        // than the interval is one step that kept the event loop from running.
        std::printf("  %s: the UI thread ran at most %.1f ms between two ticks\n", round,
            m_mostCpuNs / 1e6);
        std::fflush(stdout);
        m_gaps.clear();
        m_mostCpuNs = 0;
        m_lastTickNs.store(m_clock.nsecsElapsed());
        m_lastTickCpuNs = threadCpuNs();
        m_paused.store(false);
    }

private:
    static constexpr int intervalMs = 10;
    static constexpr int maxDepth = 48;
    static constexpr int maxSamples = 4096;

    struct Stack
    {
        std::array<void *, maxDepth> frames {};
        int depth = 0;
    };
    struct Gap
    {
        qint64 lateNs = 0;
        qint64 cpuNs = 0; // the time the UI thread ran since the tick before
        std::vector<Stack> stacks;
    };

    static LateTickStacks *&instance()
    {
        static LateTickStacks *current = nullptr;
        return current;
    }

    static void sample(int)
    {
        LateTickStacks *self = instance();
        if (!self)
            return;
        const int slot = self->m_sampleCount.load();
        if (slot >= maxSamples)
            return;
        Stack &stack = self->m_samples[size_t(slot)];
        stack.depth = backtrace(stack.frames.data(), maxDepth);
        self->m_sampleCount.store(slot + 1);
    }

    void tick()
    {
        // The signal runs on this thread: held back here, no sample is written while this
        // takes them.
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGPROF);
        pthread_sigmask(SIG_BLOCK, &held, nullptr);
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 late = now - m_lastTickNs.load() - qint64(intervalMs) * 1000000;
        m_lastTickNs.store(now);
        const qint64 cpu = threadCpuNs();
        const qint64 cpuSinceTick = cpu - m_lastTickCpuNs;
        m_lastTickCpuNs = cpu;
        m_mostCpuNs = std::max(m_mostCpuNs, cpuSinceTick);
        const int count = m_sampleCount.exchange(0);
        if (late > m_thresholdNs) {
            Gap gap;
            gap.lateNs = late;
            gap.cpuNs = cpuSinceTick;
            gap.stacks.assign(m_samples.begin(), m_samples.begin() + count);
            m_gaps.push_back(std::move(gap));
        }
        pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    }

    static qint64 threadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    void watch()
    {
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const qint64 since = m_clock.nsecsElapsed() - m_lastTickNs.load();
            if (!m_paused.load() && since > qint64(intervalMs + 2) * 1000000)
                pthread_kill(m_uiThread, SIGPROF);
        }
    }

    // "function (file:line)" of an address, or its module and offset.
    QString symbol(void *address)
    {
        const auto known = m_symbols.constFind(address);
        if (known != m_symbols.cend())
            return *known;
        Dl_info info {};
        QString text;
        if (dladdr(address, &info) && info.dli_fname) {
            // A return address points after its call: one byte back is inside it.
            const quintptr offset = quintptr(address) - quintptr(info.dli_fbase) - 1;
            QProcess addr2line;
            addr2line.start(QStringLiteral("addr2line"),
                { QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                    QString::fromLocal8Bit(info.dli_fname),
                    QStringLiteral("0x%1").arg(offset, 0, 16) });
            addr2line.waitForFinished();
            const QStringList lines
                = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split(u'\n');
            const QString function = lines.value(0);
            const QString where = lines.value(1).section(u'/', -1);
            text = function == u"??"
                ? QStringLiteral("%1+0x%2")
                      .arg(QString::fromLocal8Bit(info.dli_fname).section(u'/', -1))
                      .arg(offset, 0, 16)
                : function.left(160) + QStringLiteral("  (") + where + u')';
        } else {
            text = QStringLiteral("0x%1").arg(quintptr(address), 0, 16);
        }
        m_symbols.insert(address, text);
        return text;
    }

    qint64 m_thresholdNs = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
    pthread_t m_uiThread {};
    std::thread m_watchdog;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_paused { false };
    std::atomic<qint64> m_lastTickNs { 0 };
    qint64 m_lastTickCpuNs = 0;
    qint64 m_mostCpuNs = 0;
    std::atomic<int> m_sampleCount { 0 };
    std::vector<Stack> m_samples;
    std::vector<Gap> m_gaps;
    QHash<void *, QString> m_symbols;
    struct sigaction m_previous = {};
};

} // namespace Bench
