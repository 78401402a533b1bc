#pragma once

#include <QString>

class Connection;

// What the user made of the shared session, and which roads of the program would change, end
// or commit it: the one answer every such road asks before it starts.
//
// What the user made of the session is read without a statement of its own: the open
// transaction and auto-commit from the server's status flags of its last answer
// (sessionInTransaction(), sessionAutoCommit(), SessionControl.h), the table locks, the
// temporary tables and the isolation level from the statements sent on the session, which all
// pass Connection (holdsTableLocks(), temporaryTablesCreated(), isolationSetOnSession()). A new
// session has none of them.
//
// The roads, and what of the session each would take:
// - A statement the server commits on its own (MariaDB/MySQL: DDL, account statements): the
//   open transaction, committed with it. Locks, temporary tables and settings stay. Asked by
//   every road that writes one on the shared session: the drops of tables, columns, keys,
//   foreign keys and of the object lists' views, routines, triggers and events, dropping a
//   whole table, Drop databases, dropping accounts from the users list and the users editor's
//   save, the multi-table window's CREATE script, the object comment edits and renames, and
//   every DDL dialog through the statement runner. On the other engines DDL is part of the
//   transaction, and nothing is asked.
// - The statement runner's own transaction (ExecutaSQLThread): its START TRANSACTION (or
//   BEGIN) commits the open transaction and, on MariaDB/MySQL, releases table locks. It puts
//   back the auto-commit and isolation the session had before it, so those stay.
// - A renewal of the session (a change of database, Reconnect; on PostgreSQL, Firebird and
//   SQLite dropping tables): everything. Where a transaction is
//   open the end-of-session question (commit, roll back, stay) follows the question about the
//   rest. Disconnect, connecting elsewhere, the connection manager and the program's close end
//   the session at the user's word and ask about the open transaction alone.
// Opening a table never renews the session: whatever it reads of a table's shape it reads
// afresh on the session as it is.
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
