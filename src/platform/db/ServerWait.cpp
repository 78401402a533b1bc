#include "ServerWait.h"

#include "Connection.h"
#include "ServerTask.h"
#include "ServerWaitInput.h"
#include "SqlError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace {

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// ---------------------------------------------------------------- input during a wait

namespace {

// What the main thread's waits share: how deep they nest, how each can be stopped, and what
// was put off until none runs.
struct WaitState
{
    int depth = 0;
    std::vector<std::function<void()>> stops; // of the waits that can be stopped, innermost last
    // The modal window each wait began under, innermost last: one opened since (a box a timer
    // raised meanwhile) takes input as usual, or nobody could close it.
    std::vector<QPointer<QObject>> modalAtStart;
    struct Deferred
    {
        bool bound; // to `context`: dropped once it is gone
        QPointer<QObject> context;
        std::function<void()> action;
    };
    std::vector<Deferred> deferred;
    // What runs after every outermost wait; `posted` while a call is on its way.
    struct Watcher
    {
        QPointer<QObject> context;
        std::function<void()> action;
        bool posted = false;
    };
    std::vector<std::shared_ptr<Watcher>> watchers;
    std::unique_ptr<QObject> inputHold;
};

WaitState &waitState()
{
    static WaitState state;
    return state;
}

void runDeferred()
{
    WaitState &state = waitState();
    auto deferred = std::exchange(state.deferred, {});
    for (WaitState::Deferred &step : deferred) {
        QObject *target = step.bound ? step.context.data() : QCoreApplication::instance();
        if (!target)
            continue;
        // A wait that starts before the event loop comes to it puts it off again.
        QTimer::singleShot(0, target,
            [bound = step.bound, context = step.context, action = std::move(step.action)] {
                if (serverWaitDepth() == 0)
                    action();
                else if (!bound || context)
                    afterServerWaits(context, action);
            });
    }
}

void postWatchers()
{
    WaitState &state = waitState();
    std::erase_if(state.watchers, [](const auto &watcher) { return !watcher->context; });
    for (const std::shared_ptr<WaitState::Watcher> &watcher : state.watchers) {
        if (std::exchange(watcher->posted, true))
            continue;
        QTimer::singleShot(0, watcher->context.data(), [watcher] {
            watcher->posted = false;
            watcher->action();
        });
    }
}

} // namespace

ServerWaitScope::ServerWaitScope(std::function<void()> stop)
    : m_active(onMainThread())
    , m_stoppable(m_active && bool(stop))
{
    if (!m_active)
        return;
    WaitState &state = waitState();
    if (m_stoppable)
        state.stops.push_back(std::move(stop));
    state.modalAtStart.emplace_back(activeModalWindow());
    if (state.depth++ == 0)
        state.inputHold = holdInput();
}

ServerWaitScope::~ServerWaitScope()
{
    if (!m_active)
        return;
    WaitState &state = waitState();
    if (m_stoppable)
        state.stops.pop_back();
    state.modalAtStart.pop_back();
    if (--state.depth == 0) {
        state.inputHold.reset();
        runDeferred();
        postWatchers();
    }
}

void stopStoppableWaits()
{
    // A copy: a stop may end a wait, which takes its own entry away.
    const std::vector<std::function<void()>> stops = waitState().stops;
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
        (*it)();
}

QObject *modalAtWaitStart()
{
    const WaitState &state = waitState();
    return state.modalAtStart.empty() ? nullptr : state.modalAtStart.back().data();
}

int serverWaitDepth()
{
    return waitState().depth;
}

void afterServerWaits(QObject *context, std::function<void()> action)
{
    WaitState &state = waitState();
    state.deferred.push_back({ context != nullptr, context, std::move(action) });
    if (state.depth == 0)
        runDeferred();
}

void afterEveryServerWait(QObject *context, std::function<void()> action)
{
    auto watcher = std::make_shared<WaitState::Watcher>();
    watcher->context = context;
    watcher->action = std::move(action);
    waitState().watchers.push_back(std::move(watcher));
}

void whenSessionFree(QObject *context, Connection &connection, std::function<void()> action)
{
    const bool bound = context != nullptr;
    afterServerWaits(context,
        [bound, context = QPointer<QObject>(context), &connection,
            action = std::move(action)]() mutable {
            if (!connection.inUse()) {
                action();
                return;
            }
            // Called on the thread that lets go of the hold: it only posts the next look, which
            // the main thread takes only while the context lives.
            connection.whenReleased([bound, context, &connection, action = std::move(action)] {
                QCoreApplication *application = QCoreApplication::instance();
                if (!application)
                    return;
                QMetaObject::invokeMethod(
                    application,
                    [bound, context, &connection, action] {
                        if (bound && !context)
                            return;
                        whenSessionFree(context.data(), connection, action);
                    },
                    Qt::QueuedConnection);
            });
        });
}

void wakeServerWait()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] {}, Qt::QueuedConnection);
}

void holdInputWhile(const std::function<bool()> &finished, std::function<void()> stop)
{
    const ServerWaitScope scope(std::move(stop));
    // Events are handled here rather than in a local QEventLoop: a loop's exec() returns at
    // once after the application was told to end, so waiting in one would spin.
    while (!finished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void waitForServer(Connection &connection, const std::function<void(Session &)> &work)
{
    ServerTask task(connection, [&work](ServerTask &, Session &session) { work(session); });
    const ServerTask::Report &report = task.run(ServerTask::Runner::SharedWorker);
    if (report.failure)
        std::rethrow_exception(report.failure);
}

// ---------------------------------------------------------------- streamed rows

namespace {

using Clock = std::chrono::steady_clock;

// The first rows go to the main thread as they arrive, so that a grid shows them whatever
// pauses the server makes; the grid opens once it has a screenful of them, or what came in the
// first interval after the first one. Later rows go in batches at growing intervals: each
// hand-over leaves the end of a chunk of the row store unused. How many rows the main thread
// takes at once is sized by time, not by a number of rows: see StreamedRows::nextRows.
constexpr qsizetype rowByRow = 100;
// Among the first rows, those that come closer together than this share a hand-over (and so a
// chunk).
constexpr Clock::duration rowSpacing = std::chrono::milliseconds(1);
constexpr Clock::duration firstInterval = std::chrono::milliseconds(20);
constexpr Clock::duration longestInterval = std::chrono::milliseconds(40);
// After a step of the main thread's views over rows it took (adding them, repainting), the
// next rows wait for twice the time that step took, within this, the main thread handling its
// events meanwhile: a repaint of a grid costs the same whatever the rows added, and grows with
// the rows it holds (a view places its rows anew once rows were added), so the steps are spaced
// out rather than made smaller, and the windows keep at least two thirds of the main thread.
constexpr Clock::duration longestPause = std::chrono::milliseconds(100);

} // namespace

struct StreamedRows::Shared
{
    std::mutex mutex;
    QList<ColumnInfo> columns;
    std::deque<RowStore> arrived; // batches handed over by the worker, not yet taken
    qsizetype arrivedRows = 0;
    bool delivered = false; // the columns and the first row are there
    bool ended = false;
    std::exception_ptr failure;
    std::atomic<bool> stopping = false;
    // The main thread's waits in progress (they may nest: a timer in one may start another).
    int waiting = 0;
    // On the main thread: when nextRows() last returned rows, and how many.
    Clock::time_point handedAt;
    qsizetype handedRows = 0;

    // Under the lock.
    void wake()
    {
        if (waiting > 0)
            wakeServerWait();
    }

    void handOver(RowStore &rows, bool end)
    {
        const std::lock_guard lock(mutex);
        if (!rows.isEmpty()) {
            arrivedRows += rows.size();
            arrived.push_back(std::move(rows));
            rows = RowStore();
        }
        delivered = true;
        ended = ended || end;
        wake();
    }

    // The whole read, on the thread that runs it.
    void read(Session &session, const QString &sql, const QByteArray &bytes)
    {
        RowStore rows;
        try {
            if (session.engineFamily() != u"mysql") {
                // Other engines read as Session::query() does, in one piece.
                ResultSet result = session.query(sql);
                {
                    const std::lock_guard lock(mutex);
                    columns = std::move(result.columns);
                }
                rows.appendAll(std::move(result.rows));
            } else {
                std::unique_ptr<Cursor> cursor
                    = bytes.isNull() ? session.openCursor(sql) : session.openCursor(sql, bytes);
                {
                    const std::lock_guard lock(mutex);
                    columns = cursor->columns();
                }
                Clock::time_point last = Clock::now();
                Clock::duration interval = firstInterval;
                qsizetype handed = 0;
                // When the rows held now are next due to go.
                const auto dueAt
                    = [&] { return last + (handed < rowByRow ? rowSpacing : interval); };
                const auto handOverHeld = [&](Clock::time_point now) {
                    if (handed >= rowByRow)
                        interval = std::min(interval * 2, longestInterval);
                    last = now;
                    handed += rows.size();
                    handOver(rows, false);
                };
                while (!stopping.load(std::memory_order_relaxed)) {
                    // Rows held for a later hand-over go when it is due even if the server
                    // has paused meanwhile: they would otherwise wait out the pause here.
                    if (!rows.isEmpty() && !cursor->waitForRow(dueAt()))
                        handOverHeld(Clock::now());
                    if (!cursor->next())
                        break;
                    cursor->appendTo(rows);
                    const qsizetype count = rows.size();
                    // The clock is read for every row of a slow stream, and for every 64th of
                    // a fast one.
                    if (count >= 64 && count % 64 != 0)
                        continue;
                    const Clock::time_point now = Clock::now();
                    if (handed > 0 && now < dueAt())
                        continue;
                    handOverHeld(now);
                }
                cursor.reset(); // a read stopped early drains the rest here
            }
        } catch (...) {
            const std::lock_guard lock(mutex);
            failure = std::current_exception();
        }
        handOver(rows, true);
    }

    // On the main thread: waits as waitForServer does until `ready` (called under the lock)
    // holds, asking it on every hand-over and, given a `recheck`, at least that often. Esc, or
    // the user closing a window, stops the read meanwhile.
    template<typename Ready> void waitUntil(Ready ready, Clock::duration recheck = {})
    {
        {
            const std::lock_guard lock(mutex);
            if (ready())
                return;
            ++waiting;
        }
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        if (recheck > Clock::duration {})
            poll.start(std::chrono::ceil<std::chrono::milliseconds>(recheck));
        holdInputWhile(
            [&] {
                const std::lock_guard lock(mutex);
                return ready();
            },
            [this] { stopping.store(true, std::memory_order_relaxed); });
        const std::lock_guard lock(mutex);
        --waiting;
    }
};

StreamedRows::StreamedRows(Connection &connection, const QString &sql, const QByteArray &bytes)
    : m_shared(std::make_shared<Shared>())
    , m_task(std::make_unique<ServerTask>(
          connection, [shared = m_shared, sql, bytes](ServerTask &, Session &session) {
              // The worker keeps its own share: it may end after a wait that gave up on it.
              shared->read(session, sql, bytes);
          }))
{
    m_task->start(ServerTask::Runner::SharedWorker);
    // Refused at once when the session is held: nothing was sent.
    if (m_task->ended() && m_task->report().failure)
        std::rethrow_exception(m_task->report().failure);
}

StreamedRows::~StreamedRows()
{
    stop();
    // The connection stays in use until the worker has let go of it.
    m_task->wait();
}

QList<ColumnInfo> StreamedRows::columns()
{
    Shared &shared = *m_shared;
    shared.waitUntil([&] { return shared.delivered; });
    // A grid fits its columns to the rows it opens with: a screenful, or what comes soon.
    const Clock::time_point firstRowAt = Clock::now();
    shared.waitUntil(
        [&] {
            return shared.ended || shared.arrivedRows >= rowByRow
                || Clock::now() - firstRowAt >= firstInterval;
        },
        firstInterval);
    const std::lock_guard lock(shared.mutex);
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    return shared.columns;
}

bool StreamedRows::nextRows(RowStore &rows, qsizetype mostRows)
{
    Shared &shared = *m_shared;
    // How long the caller's views took over the last rows handed: the next wait for twice that.
    const Clock::time_point now = Clock::now();
    Clock::time_point notBefore = now;
    if (shared.handedRows > 0)
        notBefore = now + std::min<Clock::duration>((now - shared.handedAt) * 2, longestPause);
    const auto ready
        = [&] { return shared.ended || (!shared.arrived.empty() && Clock::now() >= notBefore); };
    shared.waitUntil(ready, notBefore - now);
    const std::lock_guard lock(shared.mutex);
    if (shared.ended && shared.failure) {
        shared.arrived.clear();
        shared.arrivedRows = 0;
        std::rethrow_exception(shared.failure);
    }
    // Every batch that has come, within mostRows (but at least one): a window whose steps are
    // slow (a repaint under load) keeps up with the rows in fewer, not more, steps.
    const qsizetype before = rows.size();
    while (!shared.arrived.empty()
        && (rows.size() == before
            || rows.size() - before + shared.arrived.front().size() <= mostRows)) {
        shared.arrivedRows -= shared.arrived.front().size();
        rows.appendStore(std::move(shared.arrived.front()));
        shared.arrived.pop_front();
    }
    shared.handedRows = rows.size() - before;
    shared.handedAt = Clock::now();
    return !shared.ended || !shared.arrived.empty();
}

void StreamedRows::takeRows(RowStore &rows)
{
    const std::lock_guard lock(m_shared->mutex);
    for (RowStore &batch : m_shared->arrived)
        rows.appendStore(std::move(batch));
    m_shared->arrived.clear();
    m_shared->arrivedRows = 0;
}

void StreamedRows::stop()
{
    m_shared->stopping.store(true, std::memory_order_relaxed);
}
