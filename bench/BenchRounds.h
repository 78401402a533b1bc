#pragma once

// What the responsiveness benchmarks share: the median of their rounds, and a heartbeat that
// measures how long the UI thread's event loop was kept from running. Header-only, as each
// benchmark is an executable of its own.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Bench {

// Rounds after the warm-up, each side alternating within a round.
constexpr int measuredRounds = 5;

// Whether a heartbeat benchmark measures the old way (its argument --on-ui-thread): every
// statement waits for the server on the UI thread, for the figure to compare with.
inline bool onUiThread(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == u"--on-ui-thread")
            return true;
    }
    return false;
}

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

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

// The rounds of a heartbeat benchmark: a warm-up, then measuredRounds rounds, each returning its
// longest heartbeat delay in ms and saying in `detail` what else it measured. Prints every
// round, then last "heartbeat <name> <median of the rounds' longest delays>". A round's
// exception goes to the caller.
inline void heartbeatRounds(
    const char *name, bool onUiThread, const std::function<double(QString &detail)> &round)
{
    QList<double> delays;
    for (int number = 0; number <= measuredRounds; ++number) {
        QString detail;
        const double delayMs = round(detail);
        if (number == 0) {
            std::printf("warm-up: longest delay %.1f ms, %s\n", delayMs, qPrintable(detail));
            continue;
        }
        delays << delayMs;
        std::printf("round %d: longest delay %.1f ms, %s\n", number, delayMs, qPrintable(detail));
        std::fflush(stdout);
    }
    std::printf("statements %s; goal 100 ms\n", onUiThread ? "on the UI thread" : "on a worker");
    std::printf("heartbeat %s %.1f\n", name, median(delays));
}

} // namespace Bench
