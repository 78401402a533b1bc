#include "ServerWait.h"

#include "Connection.h"
#include "SqlError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The one thread the waits hand their work to, started on the first wait and ended when the
// program ends. One thread rather than one a wait: the memory a result is built in comes from
// the allocator's area of the thread that builds it, and a new thread each time could take a
// new area, leaving the freed rows of the last result unused beside the next one.
class ServerThread
{
public:
    static ServerThread &instance()
    {
        ensureClientLibrary(); // on the caller's thread, before the worker starts
        static ServerThread thread;
        return thread;
    }

    std::thread::id id() const { return m_thread.get_id(); }

    void post(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    ServerThread()
        : m_thread([this] { run(); })
    {
    }

    ~ServerThread()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void run()
    {
        const ClientThreadScope clientThread;
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is there
};

} // namespace

void waitForServer(Connection &connection, const std::function<void()> &work)
{
    if (!onMainThread()) {
        work();
        return;
    }
    if (connection.inUse())
        throw connectionBusyError();

    // Held for the worker from here, so that a timer firing before the work has started sees it
    // too, and a statement the UI thread sends meanwhile fails as busy.
    ServerThread &worker = ServerThread::instance();
    const ConnectionUse use(connection, worker.id());
    std::exception_ptr failure;
    // The worker says it is done and wakes the loop under the lock, so the loop (a local
    // here) is not touched once this thread has seen it done.
    std::mutex doneMutex;
    bool done = false;
    QEventLoop loop;
    worker.post([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(doneMutex);
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The windows keep repainting and timers keep firing, but no click or key can start
    // anything that would use the connection meanwhile.
    while (true) {
        {
            const std::lock_guard lock(doneMutex);
            if (done)
                break;
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- streamed rows

namespace {

using Clock = std::chrono::steady_clock;

// The first rows go to the main thread as they arrive, so that a grid shows them whatever
// pauses the server makes; the grid opens once it has a screenful of them, or what came in the
// first interval after the first one. Later rows go in batches at growing intervals: each
// hand-over costs the main thread a step of its views, and each leaves the end of a chunk of
// the row store unused.
constexpr qsizetype rowByRow = 100;
// Among the first rows, those that come closer together than this share a hand-over (and so a
// chunk).
constexpr Clock::duration rowSpacing = std::chrono::milliseconds(1);
constexpr Clock::duration firstInterval = std::chrono::milliseconds(20);
constexpr Clock::duration longestInterval = std::chrono::milliseconds(160);

} // namespace

struct StreamedRows::Shared
{
    std::mutex mutex;
    QList<ColumnInfo> columns;
    RowStore arrived; // handed over by the worker, not yet taken
    bool delivered = false; // the columns and the first row are there
    bool ended = false;
    std::exception_ptr failure;
    std::atomic<bool> stopping = false;
    // The main thread's waits in progress (they may nest: a timer in one may start another).
    std::vector<QEventLoop *> waiting;

    // Under the lock.
    void wake()
    {
        for (QEventLoop *loop : waiting)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }

    void handOver(RowStore &rows, bool end)
    {
        const std::lock_guard lock(mutex);
        arrived.appendStore(std::move(rows));
        delivered = true;
        ended = ended || end;
        wake();
    }

    // The whole read, on the thread that runs it.
    void read(Connection &connection, const QString &sql)
    {
        RowStore rows;
        try {
            if (connection.engineFamily() != u"mysql") {
                // Other engines read as Connection::query() does, in one piece.
                ResultSet result = connection.query(sql);
                {
                    const std::lock_guard lock(mutex);
                    columns = std::move(result.columns);
                }
                rows.appendAll(std::move(result.rows));
            } else {
                std::unique_ptr<Cursor> cursor = connection.openCursor(sql);
                {
                    const std::lock_guard lock(mutex);
                    columns = cursor->columns();
                }
                Clock::time_point last = Clock::now();
                Clock::duration interval = firstInterval;
                qsizetype handed = 0;
                while (!stopping.load(std::memory_order_relaxed) && cursor->next()) {
                    cursor->appendTo(rows);
                    const qsizetype count = rows.size();
                    // The clock is read for every row of a slow stream, and for every 64th of
                    // a fast one.
                    if (count >= 64 && count % 64 != 0)
                        continue;
                    const Clock::time_point now = Clock::now();
                    if (handed > 0 && now - last < (handed < rowByRow ? rowSpacing : interval))
                        continue;
                    if (handed >= rowByRow)
                        interval = std::min(interval * 2, longestInterval);
                    last = now;
                    handed += count;
                    handOver(rows, false);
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
    // holds, asking it on every hand-over and, given a `recheck`, at least that often.
    template<typename Ready> void waitUntil(Ready ready, Clock::duration recheck = {})
    {
        while (true) {
            QEventLoop loop;
            {
                const std::lock_guard lock(mutex);
                if (ready())
                    return;
                waiting.push_back(&loop);
            }
            if (recheck > Clock::duration {})
                QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(recheck),
                    &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            const std::lock_guard lock(mutex);
            waiting.erase(std::find(waiting.begin(), waiting.end(), &loop));
        }
    }
};

StreamedRows::StreamedRows(Connection &connection, const QString &sql)
    : m_shared(std::make_shared<Shared>())
{
    if (!onMainThread()) {
        m_shared->read(connection, sql);
        return;
    }
    if (connection.inUse())
        throw connectionBusyError();
    ServerThread &worker = ServerThread::instance();
    m_use = std::make_unique<ConnectionUse>(connection, worker.id());
    // The worker keeps its own share: it may end after a wait that gave up on it.
    worker.post([shared = m_shared, &connection, sql] { shared->read(connection, sql); });
}

StreamedRows::~StreamedRows()
{
    stop();
    // The connection stays in use until the worker has let go of it.
    m_shared->waitUntil([this] { return m_shared->ended; });
}

QList<ColumnInfo> StreamedRows::columns()
{
    Shared &shared = *m_shared;
    shared.waitUntil([&] { return shared.delivered; });
    // A grid fits its columns to the rows it opens with: a screenful, or what comes soon.
    const Clock::time_point firstRowAt = Clock::now();
    shared.waitUntil(
        [&] {
            return shared.ended || shared.arrived.size() >= rowByRow
                || Clock::now() - firstRowAt >= firstInterval;
        },
        firstInterval);
    const std::lock_guard lock(shared.mutex);
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    return shared.columns;
}

bool StreamedRows::nextRows(RowStore &rows)
{
    Shared &shared = *m_shared;
    shared.waitUntil([&] { return shared.ended || !shared.arrived.isEmpty(); });
    const std::lock_guard lock(shared.mutex);
    if (shared.ended && shared.failure) {
        shared.arrived.clear();
        std::rethrow_exception(shared.failure);
    }
    rows.appendStore(std::move(shared.arrived));
    return !shared.ended;
}

void StreamedRows::takeRows(RowStore &rows)
{
    const std::lock_guard lock(m_shared->mutex);
    rows.appendStore(std::move(m_shared->arrived));
}

void StreamedRows::stop()
{
    m_shared->stopping.store(true, std::memory_order_relaxed);
}
