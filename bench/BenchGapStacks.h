#pragma once

// Where the UI thread was while its event loop could not run: a watcher thread notes when the
// UI thread's own 10 ms timer is late by more than a threshold, and for as long as it stays
// late, samples the UI thread's stack every millisecond (a signal whose handler takes the
// backtrace). For each of the longest gaps, print() says how long it was, how much of it the
// UI thread spent running (the rest it waited for a CPU or slept), and its sampled stacks,
// the most frequent first. For finding what freezes a window in a heartbeat benchmark; it
// costs nothing while the UI thread keeps to its timer. Linux only, header-only.

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace Bench {

class GapStacks
{
public:
    // Gaps longer than thresholdMs beyond the timer's interval are sampled.
    explicit GapStacks(double thresholdMs)
        : m_thresholdNs(qint64(thresholdMs * 1e6))
        , m_ui(pthread_self())
    {
        self() = this;
        void *warm[4];
        backtrace(warm, 4); // loads the unwinder outside the signal handler
        struct sigaction action = {};
        action.sa_handler = &GapStacks::sample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPROF, &action, &m_previous);
        pthread_getcpuclockid(m_ui, &m_uiClock);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_lastTickNs.store(nowNs()); });
        m_lastTickNs.store(nowNs());
        m_timer.start();
        m_watcher = std::thread([this] { watch(); });
    }

    ~GapStacks()
    {
        m_stop.store(true);
        m_watcher.join();
        sigaction(SIGPROF, &m_previous, nullptr);
        self() = nullptr;
    }

    // Gaps are looked for only while armed (from construction on): the work measured, not what
    // the benchmark does around it.
    void setArmed(bool armed)
    {
        m_lastTickNs.store(nowNs());
        m_armed.store(armed);
    }

    // Forgets the gaps seen so far (after a warm-up).
    void clear()
    {
        m_reset.store(true);
        while (m_reset.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The `count` longest gaps seen, each with at most `stacks` of its stacks, to stderr.
    void print(int count = 5, int stacks = 3)
    {
        m_pause.store(true);
        while (!m_paused.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<const Gap *> longest;
        for (const Gap &gap : m_gaps)
            longest.push_back(&gap);
        std::sort(longest.begin(), longest.end(),
            [](const Gap *a, const Gap *b) { return a->wallNs > b->wallNs; });
        if (longest.size() > size_t(count))
            longest.resize(size_t(count));
        for (const Gap *gap : longest) {
            std::fprintf(stderr, "gap of %.1f ms (UI thread running %.1f ms of it), %d samples\n",
                gap->wallNs / 1e6, gap->cpuNs / 1e6, int(gap->samples.size()));
            std::map<std::vector<void *>, int> counted;
            for (const auto &stack : gap->samples)
                ++counted[stack];
            std::vector<std::pair<int, const std::vector<void *> *>> order;
            for (const auto &[stack, times] : counted)
                order.emplace_back(times, &stack);
            std::sort(order.begin(), order.end(),
                [](const auto &a, const auto &b) { return a.first > b.first; });
            for (int i = 0; i < int(order.size()) && i < stacks; ++i) {
                std::fprintf(stderr, "  %d x\n", order[size_t(i)].first);
                for (void *frame : *order[size_t(i)].second)
                    std::fprintf(stderr, "    %s\n", qPrintable(symbol(frame)));
            }
        }
        m_pause.store(false);
    }

private:
    static constexpr int intervalMs = 10;
    static constexpr int depth = 40;

    struct Gap
    {
        qint64 wallNs = 0;
        qint64 cpuNs = 0;
        std::vector<std::vector<void *>> samples;
    };

    static GapStacks *&self()
    {
        static GapStacks *instance = nullptr;
        return instance;
    }

    static qint64 nowNs()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    qint64 uiCpuNs() const
    {
        timespec now;
        clock_gettime(m_uiClock, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // On the UI thread, in the signal handler: one stack into the slot the watcher offered.
    static void sample(int)
    {
        GapStacks *stacks = self();
        if (!stacks || stacks->m_sampleReady.load())
            return;
        stacks->m_sampleDepth = backtrace(stacks->m_sample.data(), depth);
        stacks->m_sampleReady.store(true);
    }

    void watch()
    {
        bool inGap = false;
        Gap gap;
        qint64 gapStartCpu = 0;
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (m_reset.exchange(false)) {
                m_gaps.clear();
                inGap = false;
            }
            if (m_pause.load()) {
                m_paused.store(true);
                while (m_pause.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                m_paused.store(false);
            }
            if (!m_armed.load()) {
                inGap = false;
                m_sampleReady.store(false);
                continue;
            }
            const qint64 last = m_lastTickNs.load();
            const qint64 late = nowNs() - last - qint64(intervalMs) * 1000000;
            if (m_sampleReady.load()) {
                if (inGap && m_sampleDepth > 2)
                    gap.samples.emplace_back(
                        m_sample.begin() + 2, m_sample.begin() + m_sampleDepth);
                m_sampleReady.store(false);
            }
            if (!inGap && late > m_thresholdNs) {
                inGap = true;
                gap = Gap();
                gap.wallNs = late + qint64(intervalMs) * 1000000;
                gapStartCpu = uiCpuNs();
                m_gapStart = last;
            } else if (inGap && m_lastTickNs.load() != m_gapStart) {
                inGap = false;
                gap.wallNs = m_lastTickNs.load() - m_gapStart - qint64(intervalMs) * 1000000;
                gap.cpuNs = uiCpuNs() - gapStartCpu;
                m_gaps.push_back(std::move(gap));
                continue;
            }
            if (inGap)
                pthread_kill(m_ui, SIGPROF);
        }
    }

    static QString symbol(void *frame)
    {
        Dl_info info;
        if (!dladdr(frame, &info) || !info.dli_fname)
            return QStringLiteral("%1").arg(quintptr(frame), 0, 16);
        const quintptr offset = quintptr(frame) - quintptr(info.dli_fbase) - 1;
        QString name;
        if (info.dli_sname) {
            int status = 0;
            char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = QString::fromUtf8(status == 0 ? demangled : info.dli_sname);
            std::free(demangled);
        } else {
            QProcess lookup;
            lookup.start(QStringLiteral("addr2line"),
                { QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-s"),
                    QStringLiteral("-e"), QString::fromLocal8Bit(info.dli_fname),
                    QStringLiteral("0x%1").arg(offset, 0, 16) });
            lookup.waitForFinished();
            const QStringList lines
                = QString::fromLocal8Bit(lookup.readAllStandardOutput()).split(u'\n');
            name = lines.value(0) + u' ' + lines.value(1);
        }
        return name.left(160) + QStringLiteral("  [")
            + QString::fromLocal8Bit(info.dli_fname).section(u'/', -1) + u']';
    }

    const qint64 m_thresholdNs;
    const pthread_t m_ui;
    clockid_t m_uiClock = CLOCK_MONOTONIC;
    struct sigaction m_previous = {};
    QTimer m_timer;
    std::atomic<qint64> m_lastTickNs = 0;
    qint64 m_gapStart = 0;
    std::array<void *, depth> m_sample = {};
    int m_sampleDepth = 0;
    std::atomic<bool> m_sampleReady = false;
    std::atomic<bool> m_armed = true;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_reset = false;
    std::atomic<bool> m_pause = false;
    std::atomic<bool> m_paused = false;
    std::vector<Gap> m_gaps;
    std::thread m_watcher;
};

} // namespace Bench
