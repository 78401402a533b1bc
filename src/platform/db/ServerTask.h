#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class Connection;
class QObject;
class Session;

// One piece of server work: its session, its progress, its cancel (for the work that offers
// one) and its report, however long it runs. Every statement the program sends runs inside one
// (see the rules at the top of ServerWait.h): the waits, the statement runner, an F9 script
// run, the dump.
//
// The session. The task holds its connection (a ConnectionUse) for the thread that runs its
// body, from before the body starts until its end has been told to the main thread (when the
// main thread waits for it, until the wait returns): meanwhile a statement from any other
// thread fails as busy, and inUse() says so. A task whose connection is held already (by
// another thread, or by a wait further down the main thread's stack) does not start: its body
// never runs, nothing is sent, and its report is the busy error. The body is handed the task
// and the Session of that hold, the only way it has to send.
//
// Where it runs. On the worker thread the waits share, for work the caller waits for and that
// nothing stops halfway but Esc on a read (the waits, the statement runner); or on a thread of
// its own, for work that runs long behind a dialog (an F9 run, the dump): its Cancel waits for a
// KILL QUERY, sent on the shared worker, which would otherwise queue behind the very run it is
// to stop. Off the application's main thread (a task's body that reaches a wait, or no
// application at all) the body runs in place, within the work that called it, the calling
// thread holding the connection meanwhile (busy while another thread holds it).
//
// Progress. The body hands steps to the main thread (progress()); they run there from the
// event loop, in the order given, while the body goes on, so a step reads nothing the body
// still changes: it is given what it shows. The end comes after the last step.
//
// Cancel. cancel() asks the body to start nothing more (stopRequested()) and the server to stop
// the statement in progress, from a second, short-lived session (cancelRunningStatement()).
// Only a statement sent through statement() can be stopped so.
//
// The report. Succeeded, Failed with what the body threw (or the busy error), or Cancelled: the
// body ended after cancel(), by itself or through the server's error for a stopped statement.
// It is told on the main thread once the body has ended and its steps have run.
class ServerTask
{
public:
    enum class Runner { SharedWorker, OwnThread };
    enum class Outcome { Succeeded, Failed, Cancelled };
    struct Report
    {
        Outcome outcome = Outcome::Succeeded;
        std::exception_ptr failure; // when Failed
    };
    using Body = std::function<void(ServerTask &, Session &)>;

    ServerTask(Connection &connection, Body body);
    // A task still running is waited for as wait() waits.
    ~ServerTask();
    ServerTask(const ServerTask &) = delete;
    ServerTask &operator=(const ServerTask &) = delete;

    Connection &connection() const { return m_connection; }

    // Starts the body on `runner`. Its progress steps and `finished` (given the report) run from
    // the main thread's event loop, with `context` (the application when null): dropped once it
    // is gone. Main thread, once.
    void start(Runner runner, QObject *context = nullptr,
        std::function<void(const Report &)> finished = {});
    // Starts the body and waits for its end, as a wait of the main thread waits
    // (holdInputWhile): the windows repaint, actions are refused. `stop` is what Esc or the user
    // closing a window calls meanwhile.
    const Report &run(Runner runner, std::function<void()> stop = {});
    // Waits as run() does until the task's end has been told on the main thread. Main thread.
    const Report &wait(std::function<void()> stop = {});
    // The task has ended and its end was told on the main thread (or it never started).
    bool ended() const;
    // The report, once ended().
    const Report &report() const;

    // Asks the body to start nothing more and the server to stop the statement in progress.
    // False when no statement of the task runs that the server can stop (another engine than
    // MariaDB/MySQL, or between statements); a failure of the second session is thrown. Main
    // thread, while the task runs.
    bool cancel();

    // On the body's thread.
    bool stopRequested() const;
    // Hands `step` to the main thread (see Progress above). Any thread.
    void progress(std::function<void()> step);
    // Sends a statement that cancel() can stop on the server: `send` runs unless a cancel came
    // first (then false, and nothing was sent); what `send` throws is thrown.
    bool statement(const std::function<void()> &send);

private:
    struct State;
    void runBody();
    void finish();

    Connection &m_connection;
    Body m_body;
    std::shared_ptr<State> m_state;
    std::atomic<bool> m_stopAsked = false;
    // The server's id of the session while statement() sends on it, else 0.
    std::atomic<quint64> m_sessionId = 0;
};
