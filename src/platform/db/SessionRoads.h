#pragma once

#include <QString>

class Connection;

// The user's session is the user's
// ================================
//
// What the user made of the shared session (a transaction a script page opened, auto-commit
// switched off, table locks, temporary tables, an isolation level, the database a USE chose,
// session variables) stays the user's: the program asks before it starts or ends a
// transaction, switches auto-commit, renews the session or sends a statement the user did not
// just ask for. The rules of threads, holds and waits are at the top of ServerWait.h; as
// there, each rule names in brackets the test that checks it.
//
// What the user made of the session is read without a statement of its own: the open
// transaction and auto-commit from the server's status flags of its last answer
// (sessionInTransaction(), sessionAutoCommit(), SessionControl.h); the table locks, the
// temporary tables and the isolation level from the statements sent on the session, which all
// pass Connection (holdsTableLocks(), temporaryTablesCreated(), isolationSetOnSession()); the
// ends of transactions counted by transactionEnds(), so that what shows the user's transaction
// shows it only while it is the same one. A new session has none of them
// [tst_session_roads::followsWhatTheStatementsMadeOfTheSession, aNewSessionHasNothingOfTheOld;
// tst_connection_mariadb::tableLocksFollowTheStatementsSent,
// transactionEndsCountsEveryEndOfATransaction].
//
// The roads, and what of the session each would take (sessionTakenBy() below), asked through
// core/SessionQuestions.h [tst_session_roads::eachRoadTakesItsPart; tst_user_session_roads::
// everyRoadAsksBeforeItTakesTheUsersSession]:
// - A statement the server commits on its own (MariaDB/MySQL: DDL, account statements): the
//   open transaction, committed with it. Locks, temporary tables and settings stay. Asked by
//   every road that writes one on the shared session: the drops of tables, columns, keys,
//   foreign keys and of the object lists' views, routines, triggers and events, dropping a
//   whole table, Drop databases, dropping accounts from the users list and the users editor's
//   save, the multi-table window's CREATE script, the object comment edits and renames, and
//   every DDL dialog through the statement runner. On the other engines DDL is part of the
//   transaction, and nothing is asked. Such statements get no transaction of their own, which
//   would protect nothing and first commit the user's: account statements go one by one, and
//   a refusal is reported with those that took effect and stay [tst_users_editor::
//   saveStoppedHalfWaySaysWhatTookEffect].
// - The statement runner's own transaction (ExecutaSQLThread): its START TRANSACTION (or
//   BEGIN) commits the open transaction and, on MariaDB/MySQL, releases table locks. It ends
//   with the auto-commit the session had before it and sends no isolation level, so a user's
//   SET autocommit=0 and SET SESSION TRANSACTION ISOLATION LEVEL stay [tst_statementrunner::
//   theSessionKeepsTheSettingsTheUserGaveIt, userTransactionEndsOnlyWhenTheUserAgrees].
// - A renewal of the session (a change of database, Reconnect; on PostgreSQL, Firebird and
//   SQLite dropping tables): everything. It asks, naming what the new session will not have;
//   where a transaction is open the end-of-session question follows.
// - Ending the session (disconnect, connecting elsewhere, the connection manager, the
//   program's close, the language change through its disconnect): the open transaction, asked
//   through one question (confirmEndOfUserTransaction(), core/UserTransaction.h: commit, roll
//   back or stay, Enter staying). It comes after the data tab's and the editor windows' own
//   questions, and nothing closes before every question was answered
//   (closeEditorWindowsForEndOfSession(), core/EditorWindows.h); a failed COMMIT or ROLLBACK
//   leaves the user connected [tst_exit_with_pending_edits::
//   endingTheSessionSettlesTheUserTransaction; tst_script_session::
//   disconnectAsksEverythingBeforeClosingAnything].
// Opening a table never renews the session: whatever it reads of a table's shape it reads
// afresh on the session as it is [tst_data_tab_session::aStructureChangeKeepsTheSession].
//
// Auto-commit. The program never switches auto-commit while a transaction is open: switching
// it on commits it. An F9 run reads the in-transaction flag first; with a transaction open the
// script's statements run inside it and only its own COMMIT or ROLLBACK ends it; with none,
// auto-commit is set on, which ends nothing [tst_script_worker::
// transactionOpenBeforeTheRunIsTheScripts].
//
// Table locks. The program sends no START TRANSACTION or BEGIN of its own while the user holds
// table locks, which the server would release. A grid's commit writes a single statement
// alone under the locks, refuses several before anything is sent (keeping the edits), and
// inside the user's transaction writes under a savepoint [tst_data_tab_session::
// aCommitNeverReleasesTheUserTableLocks].
//
// A lost session. Every statement passes one place in Connection, which renews a session the
// server has ended, on the configured database (the one the main window shows), before the
// statement is sent: an idle session the server closed is seen gone before anything is sent
// [tst_query_result::aRunAfterAKilledSessionRunsOnANewOne]. A session that ended with a
// transaction open is not renewed by the statement that finds it so: that statement fails
// saying the transaction's work is gone (isTransactionLost()), and the next one renews it;
// commit() and rollback() never renew [tst_connection_mariadb::
// killedConnectionRaisesAndReconnects; tst_data_tab_session::
// editsKeptOverAKilledSessionCommitOnANewOne].
//
// A run keeps to its session. An F9 run holds a KeepSession from its first statement to its
// last: what its USE, SETs and transaction made exists only there, so a session the server
// ends under it is not renewed. The run stops at the statement that finds it gone, sends
// nothing more, and says which statements' work stays and which went with the uncommitted
// transaction [tst_script_worker::lostSessionStopsTheRun].
//
// What the program sets, it puts back, on that session only: an object's sql_mode,
// character_set_client and collation_connection around its CREATE, the dump's settings, the
// query builder's USE, the character set a script chose for its run. Put back on every way out
// (an error, Cancel, a refused statement), and only on the session that had them: a session
// the server ended took them with it, and none is opened to send them. An F9 run that ran an
// edit script's save of the settings (sessionModesSaveStatement()) and not its restore sends
// the restore itself [tst_script_worker::editScriptPutsTheSessionSettingsBack;
// tst_object_actions::editKeepsTheObjectsOwnModes, lostSessionGetsNoSettingsBack;
// tst_query_window::lostSessionIsNotMovedBack; tst_dump_writer::
// refusedOutputFailsAndRestoresTheSession].
//
// Nothing is sent again without the user. The one statement the program repeats on its own is
// the refresh a script page owes after an F5 (TfScriptSQLPanel::refreshPendingResult), and only
// for a plain read (isPlainRead(), SqlText.h: alone; no lock, no INTO, no variable set, no
// sequence drawn, only built-in functions without effect or delay) [tst_sqltext::
// plainReadsAreToldFromTheRest], only while the session would run it as a transaction of its
// own (none open, auto-commit on, no table locks), and only on the session and database it was
// read on (sessionSerial(), sessionDatabase()) [tst_script_session::
// onlyAPlainReadIsReadAgainOnItsOwn, aRefreshIsDroppedWithTheSessionOrDatabaseItWasReadOn].
//
// Saying so. An open transaction shows on every script page and in the main window's status
// bar, with the page whose run opened it (OpenTransaction, core/OpenTransaction.h), read after
// each outermost wait and sending nothing; a closed page is no longer named; a session killed
// meanwhile takes the mark with it [tst_script_session::
// anOpenTransactionShowsOnEveryPageUntilItEnds, aClosedPageIsNoLongerNamedAsTheTransactions].
// What writes inside the user's transaction (the grid's commit, emptying a table) says only
// the user's COMMIT makes it final; if that transaction is rolled back instead
// (Connection::transactionRollbacks()) the data tab says so until it reads its rows again
// [tst_data_tab_session::emptyingInsideTheUserTransactionSaysCommitMakesItFinal,
// theTransactionNoteShowsOnlyWhileItIsTrue].
struct UserSessionState
{
    bool transactionOpen = false; // a transaction the program did not open (userTransactionOpen())
    bool autoCommitOff = false; // auto-commit off while the program's own setting has it on
    bool tableLocks = false; // LOCK TABLES or FLUSH … WITH READ LOCK taken and held
    bool temporaryTables = false; // a temporary table created on the session
    QString isolation; // a level set for the session other than the connection's own; else empty

    bool any() const
    {
        return transactionOpen || autoCommitOff || tableLocks || temporaryTables
            || !isolation.isEmpty();
    }
};

// What the user made of the session now: nothing when the connection is not connected. Only
// the thread that uses the connection calls it (the UI thread between waits).
UserSessionState userSessionState(const Connection &connection);

enum class SessionRoad {
    ImplicitCommit, // a statement the server commits on its own
    OwnTransaction, // the statement runner's wrapper transaction
    Renewal, // the session ends and a new one opens
};

// The part of userSessionState() that `road` would change, end or commit on the connection's
// engine; !any() when the road leaves the user's session as it is.
UserSessionState sessionTakenBy(const Connection &connection, SessionRoad road);
