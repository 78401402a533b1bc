#pragma once

// The rules of the shared server session
// =======================================
//
// Who may use the session, and when. Whatever goes to a server goes through a Session
// (Connection.h): the statements, the connects, the commits, the catalogue reads. A Connection
// keeps only settings and what it knows without asking (its engine, whether it is connected,
// its backslash mode, its table locks, its transaction count), and a Session is handed out only
// inside a hold on the connection: a ConnectionUse, whose constructor for a server's
// connection only the holders reach (a server task, the tests' own accessor). So code that
// holds nothing has no Session to send on: a statement written on the UI thread outside a wait
// does not compile. Server work runs as a server task (ServerTask.h), which holds the connection
// for the thread that runs it, from before its work starts until its end has been told on the UI
// thread (for a wait, until the wait returns), and hands its work that hold's Session; a
// streamed cursor holds it until read to its end or destroyed. One thread at a time holds a
// connection: while it is held, a hold or a statement from any other thread (the UI thread
// included) fails with the busy error (connectionBusyError()) before anything is sent; inUse()
// tells code reached from the event loop meanwhile (timers, queued calls) to keep off without
// trying. A task never calls the UI thread and waits for it: its progress steps are handed
// over and run there while it goes on, so the UI thread never uses the session on a task's
// behalf. Nothing is queued for later: a statement refused as busy has failed.
//
// Where each promise is kept. By the compiler: no statement without a Session, no Session
// without a hold, no hold on a server's connection but by its holders, and nothing in place but
// on a file of the program's own: only a LocalFileConnection (Connection.h; the settings file,
// the pictures file) gives a hold to anyone and makes a Query read and write in place, and a
// Query on any other Connection goes through a wait for every statement it sends. At run
// time: one holding thread at a time (the busy error), the renewal of a lost session, the
// KeepSession rule, and the count of calls that reached the server from the main thread
// (mainThreadCalls()), which still sees the one holder of a server's connection that may run
// there in place: the tests' accessor. A setting changed on a Connection
// (setAutoCommit(), setIsolation()) while its session is open is sent through a wait, or in
// place by the thread that holds it.
//
// Nothing polls for a free session. What the program starts on its own rather than at the
// user's word (a completion list that reads a table's columns, a window's first catalogue
// read) and finds the session held does not try again on a timer: it asks
// whenSessionFree(), which runs it once, from the event loop, after the last wait has ended
// and the last hold on the connection was let go (a worker's ConnectionUse, a pending
// cursor), and drops it when the window that asked is gone. A periodic refresh (the server
// monitor's) that finds the session held skips that tick and waits for its next.
//
// One way to wait. The UI thread sends nothing to a server itself: every statement it starts
// (a connect and a session setting included) goes through waitForServer(), waitForResult() or
// StreamedRows, directly or through a wrapper built on them (a Query on a server's connection,
// the statement runner ExecutaSQLThread, queryWaiting(), executeWaiting(),
// executeProcessadorScript()), whose work is handed the Session it sends on, so the windows
// repaint while the server works. The program's own files (LocalFileConnection: the settings
// file and its tables, the pictures file), local files that answer at once, are the one
// exception: they are read and written in place.
// mainThreadCalls() counts every call that reached the server from the main thread otherwise,
// and the tests of the program's roads check that it stays where it was.
//
// One kind of server task. Every piece of server work is a ServerTask: its session, its
// progress (steps run on the UI thread), its cancel (KILL QUERY from a second session) and its
// report (succeeded, failed with its error, cancelled). The waits and the statement runner run
// theirs on one long-lived worker thread; the script window's F9 run (TMinhaThread) and the
// dump run theirs on a thread of their own, since a Cancel waits for a KILL QUERY on a second
// session, which goes over the shared worker and would queue behind the very run it is to
// stop. The dump's task holds a session of its own. A task that cannot take its session
// (another thread holds it, or a wait further down the stack) does not start: it sends nothing
// and reports the busy error; an F9 run then ends red with it.
//
// How waits hold input. waitForServer() and StreamedRows run their statements on one long-lived
// worker thread while the UI thread waits (holdInputWhile, a ServerWaitScope); every wait for a
// task (ServerTask::run() and wait(): the SQL runner's, the dump's, the F9 window's Cancel and
// close) waits the same way.
// While any wait runs, an application event filter lets through what needs no session:
// painting, timers, scrolling (wheel and scroll bars over grids and editors), reading a grid
// (clicks on its cells, arrow and page keys), switching tabs (a tab bar's click, Ctrl+Tab,
// Ctrl+PgUp/PgDn), moving and resizing windows. Everything that could start an action (clicks
// on buttons, menus and fields, typing, shortcuts, context menus, drops) is refused at once with
// the system's sound: nothing is queued and replayed when the wait ends. Esc stops a wait that
// can be stopped (a read: the rows read so far stay); the user closing a window stops it too,
// and the window closes, asking what its close asks, once no wait runs. A wait on a
// connection already held (a wait further down the stack, a pending cursor) fails as busy at
// once. The few places that repaint in the middle of a long step (processEvents) hold user
// input back for that moment instead. Waits for other peers than the server (the secret
// store's answer, the new-version check's HTTP exchange) wait the same way, through
// holdInputWhile(), never in an event loop of their own.
//
// Quit during a wait. A quit request (QCoreApplication::quit(), the last window closed, the
// error window's "End the program") that arrives while a wait runs is put off until none does
// (serverWaitDepth(), afterServerWaits()): ending the program under a wait would unwind a
// caller that still waits for its statement, and free what a task's thread still works on. The
// waits handle events themselves rather than in a local QEventLoop, whose exec() returns at once
// once the application was told to end: a wait reached after QCoreApplication::exit() still sleeps
// until its work ends.
//
// How a lost session is renewed. Every statement passes one place in Connection (query,
// executeDirect, openCursor, catalogue reads, the session settings): a session the server has
// ended is renewed there, on the configured database (the database the main window shows),
// before the statement is sent. An idle session the server closed (a KILL, a timeout) is seen
// gone before anything is sent, so the statement runs on the new session; a session found gone
// by a statement stays lost, and the next statement renews it. commit() and rollback() never
// renew: the transaction they would end went with the session.
//
// How transactions are owned. A session that ends with a transaction open loses that
// transaction's work on the server. The statement that finds it so fails with an error that
// says so (isTransactionLost()) instead of quietly going on in a new session; only the next
// statement renews it. The SQL runner's wrapper (ExecutaSQLThread) commits what it opened
// or rolls it back on a failure.
//
// The user's session is the user's
// ---------------------------------
// What the user made of the session (a transaction opened on a script page, auto-commit
// switched off, table locks, the database a script chose, session variables) is read in one
// place, beside these rules (SessionControl.h, Connection), and asked before anything starts
// or ends a transaction, switches auto-commit, renews the session or sends a statement the
// user did not just ask for. What the session holds is read from what the client library
// kept of the server's last answer and from the statements the connection sent, never by a
// statement of its own: sessionInTransaction() and sessionAutoCommit() read the server's
// status flags; Connection::holdsTableLocks() follows every LOCK TABLES, UNLOCK TABLES,
// START TRANSACTION or BEGIN and FLUSH … WITH READ LOCK sent (every statement passes
// Connection), and a new session holds none; temporaryTablesCreated() and
// isolationSetOnSession() follow CREATE TEMPORARY TABLE and a SET of the session's isolation
// level the same way; Connection::transactionEnds() counts every end
// of a transaction (a statement after which the session has none open, a session begun,
// ended or found dead), so that whatever shows something about the user's transaction shows
// it only while it is still the same one.
//
// Which roads would change, end or commit what the user made of the session, what each would
// take, and so which roads ask first, is kept in one place: SessionRoads.h (the answer) and
// core/SessionQuestions.h (the questions). Every road that writes a statement the server
// commits on its own, renews the session or puts back a setting asks there.
//
// Nothing is sent again without the user. The one statement the program repeats on its own is
// the refresh a script page owes after an F5, on the next activation or page change
// (TfScriptSQLPanel::refreshPendingResult). It reads the result again only when isPlainRead()
// (SqlText.h) takes the statement for a plain read, whichever way the server reads
// backslashes (alone; no lock, no INTO, no variable set, no sequence drawn, only built-in
// functions without effect or delay), only while the session would run that read as a
// transaction of its own: no transaction open, auto-commit on, no table locks held, and only on
// the session and the database it was read on (Connection::sessionSerial() and
// sessionDatabase(): a change of database, a renewal or a USE drops it). Anything else waits
// for the user's own F5.
//
// Auto-commit. The program never switches auto-commit while a transaction is open on the
// session: switching it on commits that transaction. An F9 run reads the in-transaction flag
// first; with a transaction open, the script's statements run inside it and only its own
// COMMIT or ROLLBACK ends it; with none open, auto-commit is set on, which ends nothing. A
// user's own SET autocommit=0 is left as the user set it: the statement runner's wrapper,
// which switches auto-commit off for its transaction, ends with the auto-commit the session
// had before it, and sends no isolation level, so that a user's SET SESSION TRANSACTION
// ISOLATION LEVEL stays too.
//
// Table locks. The program never sends a START TRANSACTION or BEGIN of its own while the
// user holds table locks, since the server takes either as UNLOCK TABLES. A grid's commit
// that would need a transaction of its own writes a single statement alone, auto-committed
// under the locks, and refuses several statements before anything is sent, saying why and
// keeping the edits; inside a transaction the user opened it writes under a savepoint, which
// keeps the locks. The statement runner's wrapper (ExecutaSQLThread), which opens a
// transaction, asks first, as it asks before it would end the user's transaction.
//
// A run keeps to its session. An F9 run holds a KeepSession on the shared session from its
// first statement to its last: the database its USE chose, the modes it set and the
// transaction it opened exist only on that session, so a session the server ends under it is
// not renewed. The statement that finds it gone fails, the run stops there and sends nothing
// more, and its report says which statements' work stays and which went with the
// uncommitted transaction. A session already gone before the run starts is renewed first
// (renewIfEnded()), as any statement would renew it.
//
// What the program sets, it puts back, on that session only. Session settings the program
// changes for a piece of its own work (an object's sql_mode, character_set_client and
// collation_connection around its CREATE, the dump's settings, the query builder's USE, the
// character set a script's SET NAMES or charset chose for its run) are put back on every way
// out: an error, Cancel, a refused statement. They are put back only on the session that had
// them (inside a KeepSession, or after checking that the server's session id is the same): a
// session the server ended took them with it, and no session is opened only to send them. An
// edit script the program wrote marks its change with sessionModesSaveStatement(); an F9 run
// that ran that statement and not its restore sends the restore itself at its end.
//
// Statements the server commits on their own get no transaction of their own. Account
// statements (CREATE, RENAME and DROP USER, GRANT, REVOKE, SET PASSWORD) commit implicitly:
// wrapping them in START TRANSACTION … COMMIT protects nothing and would first commit the
// user's transaction. They go one by one, after asking when a transaction the user opened is
// open, and a refusal is reported with the statements that took effect and stay. DDL
// statements commit implicitly too (drops, the DDL dialogs, renames and comments of objects):
// every road that writes one asks first when the user's transaction is open
// (confirmImplicitCommit(); the statement runner, confirmRunnerTransaction()).
//
// Ending or renewing a session that holds the user's transaction. No road ends or renews the
// shared session while the server says a transaction is open on it without asking first:
// disconnect, connecting elsewhere, the connection manager, Reconnect, a change of database,
// the program's close, and the language change through its disconnect. All go through one
// question (confirmEndOfUserTransaction(), core/UserTransaction.h): commit, roll back, or
// stay, stay being what Enter gives. It is asked after the data tab's and the editor windows'
// own questions, so that edits the user chose to write into the transaction on the way are
// committed or rolled back with it, and before anything closes: the editor windows close only
// once every question was answered (closeEditorWindowsForEndOfSession(), core/EditorWindows.h),
// so staying keeps every page; if the COMMIT or ROLLBACK fails, the user stays connected with
// the session as the server left it. A change of database and Reconnect, which
// renew the session, first also ask when the session holds table locks or temporary tables,
// or runs with auto-commit switched off or an isolation level the user set, naming what the
// new session will not have (confirmSessionRenewal(), core/SessionQuestions.h). Opening a
// table never renews the session.
//
// Saying so. An open transaction is shown on every script page and in the main window's
// status bar, with the page whose run opened it (OpenTransaction, core/OpenTransaction.h):
// it reads the in-transaction flag on the UI thread after each outermost wait has ended and
// the session is free (afterEveryServerWait()), after a run as script, and after a
// disconnect, and sends nothing; while one shows open, the idle session's socket is read now
// and then for the server's end of it (Connection::noticeEnd(), nothing sent), so a session
// killed meanwhile takes the mark with it. A closed page is no longer named. An action that
// writes inside a transaction the user opened (the data grid's commit, emptying a table) says
// so, and that only the user's COMMIT makes it final; if that transaction is rolled back
// instead (Connection::transactionRollbacks()), the data tab says its rows shown as written
// were undone until it reads them again.
//
// How exceptions travel. Every failure of the database layer is an SqlError. A task's work that
// throws ends the task failed, with the exception in its report, told on the UI thread: a wait
// throws it again on the waiting caller, the statement runner and the dump show it in their
// error box, an F9 run ends red with it in a box. A task's progress steps carry nothing back;
// the boxes belong to the UI thread, shown from the report.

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

// A wait of the main thread, for as long as it exists (see "How waits hold input" above): while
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
