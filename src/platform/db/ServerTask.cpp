#include "ServerTask.h"

#include "Connection.h"
#include "ServerWait.h"
#include "SqlError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// The server's error for a statement that KILL QUERY ended (ER_QUERY_INTERRUPTED).
constexpr int queryInterrupted = 1317;

// The client library and deep statement texts need more than the smallest stacks some systems
// give a new thread.
constexpr uint ownThreadStack = 4 * 1024 * 1024;

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The one thread the waits hand their work to, started on the first wait and ended when the
// program ends. One thread rather than one a wait: the memory a result is built in comes from
// the allocator's area of the thread that builds it, and a new thread each time could take a
// new area, leaving the freed rows of the last result unused beside the next one.
class SharedWorker
{
public:
    static SharedWorker &instance()
    {
        ensureClientLibrary(); // on the caller's thread, before the worker starts
        static SharedWorker thread;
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
    SharedWorker()
        : m_thread([this] { run(); })
    {
    }

    ~SharedWorker()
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

// How a thread of a task's own learns, before it runs anything, whether it may: the main thread
// takes the session for it once it knows the thread's id.
struct StartGate
{
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::thread::id> thread;
    std::optional<bool> go;
};

} // namespace

struct ServerTask::State
{
    bool bound = false; // to `context`: its steps and end are dropped once it is gone
    QPointer<QObject> context;
    std::function<void(const Report &)> finished;
    Report report;
    // On the main thread.
    bool started = false;
    bool ended = false;
    bool waited = false; // a wait() is under way: it lets go of the session itself
    std::unique_ptr<ConnectionUse> use;
    std::unique_ptr<QThread> thread;

    // On the main thread: the task is over.
    void end()
    {
        if (std::unique_ptr<QThread> own = std::move(thread))
            own->wait(); // it posted the end as its last act
        ended = true;
        if (!waited)
            use.reset();
        if (finished && (!bound || context))
            finished(report);
    }
};

ServerTask::ServerTask(Connection &connection, Body body)
    : m_connection(connection)
    , m_body(std::move(body))
    , m_state(std::make_shared<State>())
{
}

ServerTask::~ServerTask()
{
    if (m_state->started && !m_state->ended)
        wait();
}

void ServerTask::start(
    Runner runner, QObject *context, std::function<void(const Report &)> finished)
{
    State &state = *m_state;
    state.started = true;
    state.bound = context != nullptr;
    state.context = context;
    state.finished = std::move(finished);
    if (!onMainThread()) {
        try {
            state.use.reset(new ConnectionUse(m_connection));
        } catch (...) {
            state.report = { Outcome::Failed, std::current_exception() };
            state.end();
            return;
        }
        runBody();
        state.end();
        return;
    }
    // A task that cannot take the session ends at once, having sent nothing: held by another
    // thread, or by a wait further down this thread's stack, whose work has not ended.
    const auto refuse = [this, &state](std::exception_ptr failure) {
        state.report = { Outcome::Failed, std::move(failure) };
        state.ended = true;
        state.use.reset();
        if (!state.finished)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shared = m_state] {
                if (!shared->bound || shared->context)
                    shared->finished(shared->report);
            },
            Qt::QueuedConnection);
    };
    if (m_connection.inUse()) {
        refuse(std::make_exception_ptr(connectionBusyError()));
        return;
    }
    if (runner == Runner::SharedWorker) {
        SharedWorker &worker = SharedWorker::instance();
        // Held for the worker from here, so that a timer firing before the body has started
        // sees it too. Another thread may have taken it since it was seen free.
        try {
            state.use.reset(new ConnectionUse(m_connection, worker.id()));
        } catch (...) {
            refuse(std::current_exception());
            return;
        }
        worker.post([this] {
            runBody();
            finish();
        });
        return;
    }

    ensureClientLibrary();
    auto gate = std::make_shared<StartGate>();
    state.thread.reset(QThread::create([this, gate] {
        {
            const std::lock_guard lock(gate->mutex);
            gate->thread = std::this_thread::get_id();
        }
        gate->changed.notify_all();
        {
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&gate] { return gate->go.has_value(); });
            if (!*gate->go)
                return;
        }
        {
            const ClientThreadScope clientThread;
            runBody();
        }
        finish();
    }));
    state.thread->setStackSize(ownThreadStack);
    state.thread->start();
    std::thread::id thread;
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&gate] { return gate->thread.has_value(); });
        thread = *gate->thread;
    }
    std::exception_ptr refused;
    try {
        state.use.reset(new ConnectionUse(m_connection, thread));
    } catch (...) {
        refused = std::current_exception();
    }
    {
        const std::lock_guard lock(gate->mutex);
        gate->go = !refused;
    }
    gate->changed.notify_all();
    if (refused) {
        state.thread->wait();
        state.thread.reset();
        refuse(refused);
    }
}

const ServerTask::Report &ServerTask::run(Runner runner, std::function<void()> stop)
{
    start(runner);
    return wait(std::move(stop));
}

const ServerTask::Report &ServerTask::wait(std::function<void()> stop)
{
    State &state = *m_state;
    if (state.started && !state.ended) {
        state.waited = true;
        // The end, told from the event loop, wakes the wait.
        holdInputWhile([&state] { return state.ended; }, std::move(stop));
        state.waited = false;
    }
    // Let go only now: a timer that fires in the same pass as the end still finds the session
    // held, as it would during the wait.
    state.use.reset();
    return state.report;
}

bool ServerTask::ended() const
{
    return m_state->ended;
}

const ServerTask::Report &ServerTask::report() const
{
    return m_state->report;
}

bool ServerTask::stopRequested() const
{
    return m_stopAsked.load();
}

void ServerTask::progress(std::function<void()> step)
{
    // To the application, like the end, so that the two keep their order; whether the context
    // still lives is asked on the main thread, which is where it could go.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [shared = m_state, step = std::move(step)] {
            if (!shared->bound || shared->context)
                step();
        },
        Qt::QueuedConnection);
}

void ServerTask::runBody()
{
    State &state = *m_state;
    try {
        m_body(*this, state.use->session());
        state.report.outcome = stopRequested() ? Outcome::Cancelled : Outcome::Succeeded;
    } catch (const SqlError &error) {
        if (stopRequested() && error.code() == queryInterrupted)
            state.report.outcome = Outcome::Cancelled;
        else
            state.report = { Outcome::Failed, std::current_exception() };
    } catch (...) {
        state.report = { Outcome::Failed, std::current_exception() };
    }
}

void ServerTask::finish()
{
    // The last act of the body's thread: from here the main thread may free the task. The end
    // goes to the application rather than to the context, so that a task whose context is gone
    // still ends; posted after the body's steps, it runs after them.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [shared = m_state] { shared->end(); }, Qt::QueuedConnection);
}
