#include "ServerWait.h"

#include "Connection.h"
#include "SqlError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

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
        static ServerThread thread;
        return thread;
    }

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
        throw SqlError(QStringLiteral("The connection is busy with another statement"));

    // Held from here, so that a timer firing before the work has started sees it too.
    const ConnectionUse use(connection);
    std::exception_ptr failure;
    // The worker says it is done and wakes the loop under the lock, so the loop (a local
    // here) is not touched once this thread has seen it done.
    std::mutex doneMutex;
    bool done = false;
    QEventLoop loop;
    ServerThread::instance().post([&] {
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
