#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Connection;
class Session;

// What the program asks of a session beside running statements on it: whether someone opened
// a transaction on it, which session the server knows it as, and stopping the statement it is
// running from outside.
//
// The program never commits or rolls back a transaction it did not open: before it opens one
// of its own (START TRANSACTION, BEGIN) it asks sessionInTransaction(), because on MariaDB
// and MySQL a START TRANSACTION silently commits whatever the session held open, typically a
// script page's own START TRANSACTION. With the user's transaction open, the program writes
// inside it under a savepoint and leaves COMMIT to the user, or it asks first.

// Whether a transaction is open on the session now, from what the client library knows
// without a round trip: the server status flags of the last answer on MariaDB/MySQL
// (SERVER_STATUS_IN_TRANS), sqlite3_get_autocommit() on SQLite, the transaction status on
// PostgreSQL. Firebird's driver always holds a transaction of its own: false. False when not
// connected. Only the thread that uses the connection calls it.
bool sessionInTransaction(const Connection &connection);

// Whether a transaction someone else opened is open on the session: the program's own setting
// is auto-commit, yet the server says a transaction is open (a script page's START TRANSACTION,
// a user's SET autocommit=0). That transaction is not the program's to commit or roll back.
// Only the thread that uses the connection calls it.
bool userTransactionOpen(const Connection &connection);

// Whether the session runs with auto-commit on now, as the server last said
// (SERVER_STATUS_AUTOCOMMIT on MariaDB/MySQL; a `SET autocommit=0` the user ran turns it off).
// Where the engine does not say: the connection's own setting. Only the thread that uses the
// connection calls it.
bool sessionAutoCommit(const Connection &connection);

// The character set the session reads statements in (character_set_client) when the last
// statement changed it, as the server said in its answer (MariaDB/MySQL session tracking:
// SET NAMES, SET character_set_client, also from a variable or inside a procedure); empty when
// it did not, or the engine does not say. Only the thread that uses the connection calls it.
QString clientCharsetSetByLastStatement(const Connection &connection);

// Whether the session reads text in double quotes as a name (sql_mode ANSI_QUOTES), as the
// server said in the status flags of its last answer (SERVER_STATUS_ANSI_QUOTES, sent with
// every answer, so a SET sql_mode is seen as soon as it has run). False for the other engines
// and when not connected. Only the thread that uses the connection calls it.
bool sessionAnsiQuotes(const Connection &connection);

// How many warnings (notes included, as sql_notes has them counted) the server counted for the
// last statement on the session, as its answer said (MariaDB/MySQL); 0 for the other engines
// and when not connected. Only the thread that uses the connection calls it.
unsigned lastStatementWarningCount(const Connection &connection);

// The warnings the server gave the last statement on `session`, one a line as the mariadb client's
// --show-warnings prints them ("Warning (Code 1366): Incorrect string value: …"). They are read
// with SHOW WARNINGS, a plain read of the statement's diagnostics that leaves them as they are,
// sent only when the server's answer counted some; empty otherwise, and on the engines that count
// none. Throws SqlError when the read fails.
QStringList lastStatementWarnings(Session &session);

// The server's id of the session (MariaDB/MySQL: the connection id that KILL takes), 0 when
// the engine has none or the connection is not open. Only the thread that uses the connection
// calls it; the id may then be handed to any thread.
quint64 serverSessionId(const Connection &connection);

// Stops the statement that session `sessionId` is running on the server of `settings`, from a
// second, short-lived connection with the same settings (MariaDB/MySQL: KILL QUERY). The
// session itself stays open; its statement ends with the server's "interrupted" error and,
// on a transactional engine, leaves no change. Safe from any thread while another thread
// waits on the statement, since `settings` is only read. Returns false when the engine has
// no such stop or the id is unknown; throws SqlError when the second connection or the KILL
// fails.
bool cancelRunningStatement(const Connection &settings, quint64 sessionId);

// The program's own change of a MariaDB/MySQL session's settings for a piece of work of its own
// (an object created under the sql_mode and character set it was first made with): the SET
// that keeps the session's sql_mode, character_set_client and collation_connection in user
// variables, and the SET that puts them back from there. They are always these texts, so that
// a script run that meets the first (an edit script the program wrote, run from a script page)
// knows that it owes the second, whether or not the script gets that far.
QString sessionModesSaveStatement();
QString sessionModesRestoreStatement();
