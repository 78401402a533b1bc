#pragma once

#include "Query.h"
#include "Result.h"
#include "SqlError.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Connection;
class Session;

// Turns the cached edits of a Query into INSERT, UPDATE and DELETE statements and applies
// them to the server in one transaction.
//
// Rows are found by the original values of the table's key columns: the caller's key
// fields, else the primary key, else a unique key whose columns are all NOT NULL. A table
// with none of these is matched on every original value, NULL-safe, one row at a time.

// What the resolver knows of the table the rows are written to.
struct UpdateTarget
{
    QString engineFamily = QStringLiteral("mysql"); // "mysql", "sqlite", "postgresql", ...
    QString table;
    // The database holding the table; empty: the session's current one. Given, the table
    // is written database.table, so a result read from another database goes back there.
    QString database;
    QList<ColumnInfo> columns; // the query's result columns
    std::vector<int> writable; // result columns that are columns of the table
    std::vector<int> keys; // result columns of the key; empty: match all original values
    // Escapes a text for use between single quotes (Connection::escapeString, which follows
    // the server's mode at the call); when unset, quoteLiteral() in the default mode.
    std::function<QString(const QString &)> escape;
};

struct ResolvedStatement
{
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    QString sql;
    int updateIndex = -1; // position in Query::pendingUpdates()
    int record = -1; // the query's record the statement writes
    // UPDATE and DELETE must hit exactly one row; an INSERT is checked by the server.
    bool mustMatchOneRow = true;
    // After an INSERT: the result column that takes the generated auto-increment value,
    // or -1.
    int generatedColumn = -1;
};

// The one table a result's rows come from: every result column that names a table names
// the same one (same database, table and alias in the statement); expression columns do
// not count. nullopt when the columns name two tables (a join, also of a table with
// itself) or none at all (expressions only): such rows cannot be written back.
struct SourceTable
{
    QString database;
    QString table;
};
std::optional<SourceTable> singleSourceTable(const QList<ColumnInfo> &columns);

// None of the result's columns belongs to the table the rows would be written to (a view the
// server cannot update: a grouping, a join, expressions only). Nothing was sent.
class NotUpdatableError : public DatasetError
{
public:
    explicit NotUpdatableError(const QString &table);
    QString table() const { return m_table; }

private:
    QString m_table;
};

// Reads the table's columns and keys from the server once (SHOW COLUMNS / SHOW KEYS on
// MariaDB/MySQL, PRAGMA on SQLite) and matches them to the query's result columns.
// Throws SqlError or DatasetError when the query has no table to write to, NotUpdatableError
// when it has no column of that table.
UpdateTarget describeUpdateTarget(const Query &query, Session &session);

// The statements for the pending changes, in the order the rows were first changed.
// Changes with nothing to write (an edit that changed no value) give no statement.
std::vector<ResolvedStatement> resolveUpdates(
    const QList<Query::PendingUpdate> &updates, const UpdateTarget &target);
std::vector<ResolvedStatement> resolveUpdates(const Query &query, const UpdateTarget &target);

// One SQL literal for a stored value (see FieldType.h for the forms): NULL, bare numbers,
// X'hex' for binary values, escaped quoted text for the rest.
QString sqlLiteral(const QVariant &value, const UpdateTarget &target, int column = -1);

// Writes one change at once, outside any transaction of its own (the Immediate mode of
// Query): the statement resolveUpdates() makes for it, which, for an UPDATE or DELETE,
// must hit exactly one row, else SqlError is thrown (on SQLite the statement is undone
// first). Returns the auto-increment value the server generated for an inserted row as
// {column, value}, column -1 when there is none; nothing to write gives {-1, {}}.
struct GeneratedValue
{
    int column = -1;
    QVariant value;
};
GeneratedValue writeSingleUpdate(
    const Query::PendingUpdate &update, const UpdateTarget &target, Session &session);

// The rows a commit inserted or updated, for reading them back: the table they went to and,
// for each row, its record in the query and the values of its key columns (target.keys, in
// that order) as the server holds them after the commit: a new key as written, a generated
// auto-increment value as generated. A NULL among them: the row's key is not known.
struct WrittenRows
{
    struct Written
    {
        int record = -1;
        Row key;
    };
    UpdateTarget target;
    std::vector<Written> rows;
    // The changes went into a transaction the user had open on the session (under a
    // savepoint, released): they are in the database once the user commits it.
    bool insideUserTransaction = false;
};

// The refusal of a commit that would have to release the table locks the session holds (see
// applyUpdates); nothing was sent.
class TableLocksHeldError : public SqlError
{
public:
    using SqlError::SqlError;
};

// Applies every pending change of the query in one transaction: BEGIN, each statement
// with its affected-row check, COMMIT. Only after the COMMIT succeeded is the cache
// cleared (Query::commitUpdates) and generated auto-increment values written into the
// inserted rows. On any failure the transaction is rolled back, the cache is kept as it
// was, and SqlError is thrown (an UPDATE or DELETE that matched no row says so).
// When the user has a transaction of their own open on the session (sessionInTransaction),
// it is neither committed nor rolled back: the statements run inside it under a savepoint,
// released on success (the cache is cleared then), rolled back to on a failure.
// When the session holds table locks a statement on it took (Connection::holdsTableLocks) and
// the changes would need a transaction of their own, whose START TRANSACTION releases them:
// a single statement is written alone, auto-committed under the locks; more than one throw
// TableLocksHeldError before anything is written, the cache kept.
// Returns the rows written, for readBackWrittenRows().
WrittenRows applyUpdates(Query &query, Connection &connection);

// After a commit, the written rows show what the server stored (defaults, what triggers set,
// ON UPDATE columns) rather than what was typed, so that a later edit of them is resolved
// from the values the server holds. With a key: one SELECT of the table's columns of the
// result for all the rows, found by their keys, whose values go into the rows without
// marking them changed. Without a key, or when a row is not found by its key (a trigger
// changed it): the query reads its statement again, the same page, at the same position
// (Query::reload). Columns that are not the table's (expressions) keep their values.
// Throws SqlError when the server cannot be read.
void readBackWrittenRows(Query &query, const WrittenRows &written, Connection &connection);
