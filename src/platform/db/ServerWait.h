#pragma once

// The rules of the server session: threads, holds and waits
// ==========================================================
//
// Each rule names, in brackets, the test that checks it (executable::function). What the
// program may do to the user's session (transactions, auto-commit, locks, renewals, the roads
// that ask first) is a rule of its own, beside SessionControl.h: SessionRoads.h.
//
// Sending. Whatever goes to a server goes through a Session (Connection.h), and only a hold on
// the connection hands one out: a server task for the thread that runs it (ServerTask.h), a
// streamed cursor until it is read to its end or destroyed, the tests' own accessor. The
// connection itself keeps settings and says what it knows without asking.
// - The compiler refuses a statement without a Session, a Session without a hold, a hold on a
//   server's connection but by its holders, ending a session or reaching the client library
//   but through a Session, and a server's connection taken for a local file
//   [tst_session_handle::sendingNeedsAHeldSession].
// - The drivers and the client libraries stay inside the database layer: linked privately, not
//   exported [tst_session_handle::driversStayInTheDatabaseLayer]; scripts/check-includes
//   refuses their headers elsewhere, a class named as one the layer befriends, a friend not
//   listed and a redefined access word [tst_include_checker::doorsPastTheSession].
// - One thread holds a connection at a time. A hold or a statement from another thread, the UI
//   thread included, fails with the busy error (connectionBusyError()) and sends nothing
//   [tst_server_wait::connectionInUseTakesNoSecondStatement,
//   statementFromTheUiThreadDuringAWaitIsRefused; tst_server_task::
//   taskThatCannotHoldTheSessionSendsNothing, endingTheSessionUnderATaskIsRefused]. Nothing
//   is queued for later. Timers and queued calls ask inUse() and keep off
//   [tst_connection_mariadb::inUseWhileAWorkerHoldsItOrACursorIsPending].
// - A Session kept past its hold is refused at run time [tst_server_wait::
//   sessionKeptPastItsWaitIsRefused].
// - Only the program's own files (LocalFileConnection: the settings file, the pictures file)
//   are read and written in place, and only as SQLite [tst_connection_sqlite::
//   fileOfTheProgramIsHeldInPlaceOnlyAsSqlite].
// - The UI thread sends nothing itself: what it starts goes through waitForServer(),
//   waitForResult() or StreamedRows, directly or through a wrapper on them (a Query on a
//   server's connection, the statement runner ExecutaSQLThread, queryWaiting(),
//   executeWaiting(), executeProcessadorScript()). mainThreadCalls() counts what reached the
//   server otherwise [tst_server_wait::callsThatSkipTheWaitAreCounted], and the tests of the
//   program's roads check that it stays where it was (tests/support/MainThreadCalls.h).
//
// Tasks. Every piece of server work is a ServerTask: its session, its progress, its report.
// The waits and the statement runner run on one long-lived worker; an F9 run and the dump run
// on a thread of their own, since a Cancel's KILL QUERY goes over the shared worker and would
// queue behind the very run it is to stop. The dump holds a session of its own.
// - A task that cannot take its session does not start: it sends nothing and reports the busy
//   error [tst_server_task::taskThatCannotHoldTheSessionSendsNothing; tst_script_worker::
//   sessionHeldElsewhereRunsNothing].
// - A task's body is handed its inputs on the UI thread (the connection, the script and its
//   processor, the engine, the report's texts) and reads no global of it: a run goes on as it
//   began when the program's globals change under it [tst_script_worker::
//   runKeepsToTheInputsItWasHanded; tst_statementrunner::runKeepsToTheSessionItWasHanded].
// - A task never calls the UI thread and waits for it. Its progress steps are handed over and
//   run there, in order, while it goes on [tst_server_task::
//   progressRunsOnTheUiThreadInOrderBeforeTheEnd]; a box or dialog asked from its thread
//   throws and shows nothing [tst_dialogs::boxFromWorkerThreadIsRefused].
// - What can be stopped: an F9 run, whose Cancel stops the statement in progress with KILL
//   QUERY from a second session and starts no other [tst_server_task::
//   cancelStopsTheStatementOnTheServerAndTheRestIsNotSent; tst_script_worker::
//   cancelStopsTheRunningStatementOnTheServer], and a streamed read, which Esc or the user
//   closing its window stops, keeping the rows read [tst_server_wait::escapeStopsAFill,
//   stoppedReadKeepsTheRowsReadSoFar]. The statement runner and the dump have no cancel: they
//   run to their end.
// - A body that throws ends its task failed, with the exception in the report, told on the UI
//   thread: a wait throws it again on its caller [tst_server_wait::failureIsThrownToTheCaller],
//   an F9 run ends red with it in a box [tst_script_worker::
//   failureOutsideAStatementEndsTheRunInRed].
//
// Waits. While the UI thread waits for a task (holdInputWhile(), a ServerWaitScope), it
// handles its events itself, never in a local QEventLoop, whose exec() returns at once once
// the application was told to end [tst_server_wait::endOfTheEventLoopsDuringAWaitDoesNotSpin].
// - An application event filter lets through what needs no session (painting, timers,
//   scrolling, reading a grid, switching tabs, moving and resizing windows) and refuses at
//   once, with the system's sound, what could start an action (clicks on buttons, menus and
//   fields, typing, shortcuts, context menus, drops): nothing is queued and replayed
//   [tst_server_wait::queryOpenKeepsTimersRunningAndRefusesTyping,
//   sessionActionDuringAWaitIsRefusedNotReplayed, scrollAndTabSwitchGetThroughDuringASlowRead;
//   tst_statementrunner::workerRunWaitsAndRefusesUserInput].
// - Esc stops a wait that can be stopped; the user closing a window stops it, and the window
//   closes once no wait runs, asking what its close asks [tst_server_wait::escapeStopsAFill,
//   closingAWindowDuringAReadStopsItThenCloses].
// - A quit asked during a wait is put off until none runs (serverWaitDepth(),
//   afterServerWaits()) [tst_server_wait::quitDuringAWaitIsCarriedOutAfterIt;
//   tst_script_worker::cancelAfterTheProgramWasToldToEndLetsTheWorkerFinish].
// - Waits for other peers (the secret store's answer, the new-version check's HTTP exchange)
//   wait the same way, through holdInputWhile() [tst_new_version::
//   serverThatDoesNotAnswerInTime].
// - A long step of the UI thread's own (a Replace all over a big text, a big file's load, a
//   catalogue list's fill) repaints through LongStep (platform/ui/LongStep.h), the one pump
//   besides the waits: it judges input as a wait does, so what could start an action is
//   refused, not held back and delivered once the step is done; only a window the step itself
//   opens (its progress window, with its Cancel and Esc) takes input [tst_script_window::
//   inputDuringALongStepIsRefused, cancelledLoadLeavesThePageAsItWas]. scripts/check-includes
//   refuses processEvents and an event loop of a file's own anywhere else
//   [tst_include_checker::eventPumps].
//
// Nothing polls for a free session. What the program starts on its own (a completion list's
// read of a table's columns, a window's first catalogue read) and finds the session held asks
// whenSessionFree(), which runs it once after the last wait has ended and the last hold was
// let go, and drops it with the window that asked [tst_server_wait::
// whenSessionFreeRunsOnceTheHoldIsLetGo, whenSessionFreeIsDroppedWithItsContext]. The server
// monitor's periodic refresh, which the user started, skips a tick that finds the session held
// and waits for its next [tst_server_monitor::tickWhileAScriptRunsIsSkipped]. One timer looks at
// the session on its own, and sends nothing: while a transaction shows open, a look each second at
// the idle session's socket for the server's end of it (Connection::noticeEnd(), a peek that reads
// nothing off the socket and skips a held session), so a session killed meanwhile takes the mark
// with it (the row with a KILL of
// [tst_script_session::anOpenTransactionShowsOnEveryPageUntilItEnds]).

#include "Result.h"
#include "RowStore.h"

#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class Connection;
class QObject;
class ServerTask;
class Session;

// A wait of the main thread, for as long as it exists (see "Waits" above): while
// any runs, the input that needs no session is delivered and the rest refused. `stop`, when
// given, is what Esc or the user closing a window calls to cut the wait short (a read stops).
// Waits nest: a caller that waits several times for one task (a fill, batch by batch) holds
// one around them all, so that nothing put off runs in between. Does nothing off the main
// thread.
class ServerWaitScope
{
public:
    explicit ServerWaitScope(std::function<void()> stop = {});
    ~ServerWaitScope();
    ServerWaitScope(const ServerWaitScope &) = delete;
    ServerWaitScope &operator=(const ServerWaitScope &) = delete;

private:
    bool m_active;
    bool m_stoppable;
};

// How many waits of the main thread run now (nested ones counted).
int serverWaitDepth();

// Runs `action` from the main thread's event loop once no wait runs: posted at once when none
// does, else when the outermost one ends. With a `context`, dropped if it is gone by then.
// Main thread only.
void afterServerWaits(QObject *context, std::function<void()> action);

// Runs `action` from the main thread's event loop each time the outermost wait has ended (once
// for waits that end before the event loop comes to it), for as long as `context` lives: for
// what follows the session's state after its statements, reading what the client library knows
// without sending anything. The action may find a wait running again, or the connection held by
// a worker: then the next end of a wait calls it again. Main thread only.
void afterEveryServerWait(QObject *context, std::function<void()> action);

// Runs `action` once from the main thread's event loop when the session of `connection` is
// free: no wait runs and nothing holds the connection (a worker's ConnectionUse, a cursor
// still pending). Nothing polls: the end of the last wait, or the last hold let go on
// whichever thread (Connection::whenReleased()), posts the next look. With a `context`,
// dropped if it is gone by then. `connection` outlives the call. Main thread only.
void whenSessionFree(QObject *context, Connection &connection, std::function<void()> action);

// Handles the main thread's events as a wait (ServerWaitScope with `stop`) until `finished`
// holds; `finished` is asked again after every event, so whatever makes it hold must then wake
// the main thread (wakeServerWait()), or a timer must be running.
void holdInputWhile(const std::function<bool()> &finished, std::function<void()> stop = {});

// Wakes a wait of the main thread to ask its `finished` again. Any thread.
void wakeServerWait();

// How many calls that go to the server (statements, connects, session settings) `connection`
// was given on the application's main thread itself rather than on the worker of a wait: each
// of them froze the windows until the server answered. A statement that renews a lost session
// on the way counts the renewal too. Any thread.
quint64 mainThreadCalls(const Connection &connection);

// Runs `work`, calls on `connection` that wait for the server, as a server task on the worker
// thread the waits share, which holds the client library's thread scope, with the connection
// in use (ConnectionUse) until the work has ended: the work is handed that use's Session, the
// only way it has to send. Meanwhile the calling thread waits as holdInputWhile does: the
// windows keep repainting and scrolling and timers keep firing, but nothing that would start an
// action is delivered (see the rules above), so the caller keeps the meaning of a plain call.
// An exception of the work is thrown again here.
//
// Off the application's main thread (a worker, or no application at all) the work runs in
// place, the calling thread holding the connection meanwhile (busy while another thread holds
// it). On the main thread a connection that is in use already (a wait further down the stack,
// a pending cursor) cannot take another statement: SqlError, and nothing is sent.
void waitForServer(Connection &connection, const std::function<void(Session &)> &work);

// waitForServer for work that returns a value (a result, a count): the value is handed back
// to the caller.
template<typename Work>
auto waitForResult(Connection &connection, Work &&work) -> std::invoke_result_t<Work &, Session &>
{
    std::optional<std::invoke_result_t<Work &, Session &>> result;
    waitForServer(connection, [&](Session &session) { result.emplace(work(session)); });
    return std::move(*result);
}

// A statement's rows read on the waits' worker and handed to the main thread in steps, so that
// a grid can show the first rows while the rest arrive. The read is a server task, which holds
// the connection in use (ConnectionUse) from the start until the read has ended and the main
// thread has been told so (at the latest when this object is gone); meanwhile
// the main thread waits as waitForServer waits (repainting, scrolling, timers firing, actions
// refused) whenever it asks for what has not arrived yet; Esc or the user closing a window
// stops the read then, as stop() does.
//
// Off the application's main thread the whole read runs in the constructor. On the main thread
// a connection already in use throws SqlError and nothing is sent.
class StreamedRows
{
public:
    // With `bytes` given (not null) the statement is sent as them (Session::openCursor).
    StreamedRows(Connection &connection, const QString &sql, const QByteArray &bytes = {});
    // Asks the worker to stop and waits for it: a read cut short drains what the server still
    // sends.
    ~StreamedRows();
    StreamedRows(const StreamedRows &) = delete;
    StreamedRows &operator=(const StreamedRows &) = delete;

    // Waits until the result's columns and its first rows are there (or the read has ended)
    // and returns the columns; the failure of a read that ended badly is thrown.
    QList<ColumnInfo> columns();
    // Waits until more rows have arrived or the read has ended and moves the rows arrived into
    // `rows`, after those it holds: every batch arrived while they add up to no more than
    // `mostRows` (at least one batch). A call comes no sooner after the last one returned rows
    // than twice the time the caller took over them, the main thread handling its events
    // meanwhile, so that the windows keep most of its time whatever its views cost. False once
    // the read has ended and every row was handed over; the failure of a read that ended badly
    // is thrown instead, with its rows dropped.
    bool nextRows(RowStore &rows, qsizetype mostRows = std::numeric_limits<qsizetype>::max());
    // The rows arrived so far, without waiting: into `rows`, after those it holds.
    void takeRows(RowStore &rows);
    // Stops the read after the rows being read: what arrived stays, and the read ends as a
    // read to the end does. Any thread.
    void stop();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<ServerTask> m_task;
};
