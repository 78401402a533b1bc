/*
 * A PostgreSQL connection driver built on libpq's asynchronous calls. Every statement goes out
 * through send(), which first closes a streaming cursor and opens an owed transaction; results are
 * then pulled with PQgetResult until it returns null, which is what frees the connection for the
 * next command. query() buffers the first rows result, executeDirect() counts rows, and
 * openCursor() switches to single-row mode and hands the rest to a PostgresCursor that reads one
 * row per fetch. While a cursor streams, the driver records it, and any new statement, commit,
 * rollback or isolation change cancels and drains it first. Values arrive as text and are
 * converted by the mapped column type.
 */
#include "ConnectionDriver.h"
#include "PostgresClient.h"

#include "platform/db/SqlError.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// Type OIDs of the built-in types (pg_type), fixed since the first releases.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    CharOid = 18,
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    JsonOid = 114,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    NumericOid = 1700,
    JsonbOid = 3802,
};

// The length a type modifier carries: characters of char(n)/varchar(n), the precision of
// numeric(p,s) (its scale in *decimals).
qint64 lengthFromModifier(Oid type, int modifier, int *decimals)
{
    *decimals = 0;
    if (modifier < 0)
        return 0;
    // A negative modifier means the column declared none, so the length stays 0. Examples:
    // varchar(20) arrives as 24 and gives 20. numeric(10,2) arrives as 655366: 655362 after the
    // subtraction, whose high 16 bits give precision 10 and low 16 bits scale 2.
    switch (type) {
    case BpcharOid:
    case VarcharOid:
        return modifier - 4;
    case NumericOid:
        *decimals = (modifier - 4) & 0xffff;
        return ((modifier - 4) >> 16) & 0xffff;
    default:
        return 0;
    }
}

// Maps a server type OID to the layer's field type; the raw OID is kept separately in
// ColumnInfo::serverType.
FieldType mapType(Oid type)
{
    switch (type) {
    case BoolOid:
        return FieldType::Boolean;
    case Int2Oid:
        return FieldType::SmallInt;
    case Int4Oid:
        return FieldType::Integer;
    case Int8Oid:
    case OidOid:
        return FieldType::LargeInt;
    case Float4Oid:
    case Float8Oid:
        return FieldType::Float;
    case NumericOid:
        return FieldType::Decimal;
    case DateOid:
        return FieldType::Date;
    case TimeOid:
    case TimeTzOid:
        return FieldType::Time;
    case TimestampOid:
        return FieldType::DateTime;
    case TimestampTzOid:
        return FieldType::TimeStamp;
    case BpcharOid:
    case CharOid:
        return FieldType::FixedString;
    case TextOid:
    case JsonOid:
    case JsonbOid:
        return FieldType::Memo;
    case ByteaOid:
        return FieldType::Blob;
    default: // varchar, name and every other type travel as their text
        return FieldType::String;
    }
}

// Builds one ColumnInfo per result column from its name, OID and type modifier. A result without
// columns, such as the empty command result openCursor makes, gives an empty list.
QList<ColumnInfo> describe(const PGresult *result)
{
    QList<ColumnInfo> columns;
    const int count = postgres::client().PQnfields(result);
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        ColumnInfo info;
        info.name = QString::fromUtf8(postgres::client().PQfname(result, i));
        const Oid type = postgres::client().PQftype(result, i);
        info.serverType = int(type);
        info.type = mapType(type);
        info.length
            = lengthFromModifier(type, postgres::client().PQfmod(result, i), &info.decimals);
        info.binary = isBinaryType(info.type);
        columns.append(info);
    }
    return columns;
}

// Converts one cell of a text-format result. SQL NULL becomes an invalid QVariant, while every
// non-null value, even an empty one, becomes a valid one.
QVariant valueOf(const PGresult *result, int row, int column, FieldType type)
{
    if (postgres::client().PQgetisnull(result, row, column))
        return {};
    const char *text = postgres::client().PQgetvalue(result, row, column);
    const int length = postgres::client().PQgetlength(result, row, column);
    switch (type) {
    case FieldType::Boolean:
        // Text-format booleans are "t" or "f".
        return QVariant(text[0] == 't');
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        // All integer widths, OID included, go through toLongLong; text that does not parse yields
        // 0.
        return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case FieldType::Float:
        return QVariant(QString::fromLatin1(text, length).toDouble());
    case FieldType::Blob: {
        // bytea arrives escaped as text; PQunescapeBytea returns a new buffer holding the raw
        // bytes and their count in size. The bytes are copied into the QByteArray before PQfreemem
        // releases that buffer.
        size_t size = 0;
        unsigned char *bytes = postgres::client().PQunescapeBytea(
            reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
        postgres::client().PQfreemem(bytes);
        return QVariant(data);
    }
    default: {
        QString value = QString::fromUtf8(text, length);
        // This keeps an empty string apart from SQL NULL, which returned an invalid QVariant
        // above.
        if (value.isNull())
            value = QStringLiteral(""); // an empty text, not a missing one
        return QVariant(value);
    }
    }
}

// Sizes the row to the column count and fills every cell, so a reused Row never keeps stale values
// past the columns.
void readRow(const PGresult *result, int row, const QList<ColumnInfo> &columns, Row &values)
{
    values.resize(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        values[i] = valueOf(result, row, i, columns.at(i).type);
}

// Lets Result own a PGresult and release it with PQclear through the loaded function table.
struct ResultDeleter
{
    void operator()(PGresult *result) const { postgres::client().PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// PGRES_NONFATAL_ERROR is counted as an error too, so a result with that status makes the callers
// throw.
bool isError(const PGresult *result)
{
    const ExecStatusType status = postgres::client().PQresultStatus(result);
    return status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE
        || status == PGRES_NONFATAL_ERROR;
}

// PGRES_SINGLE_TUPLE is what single-row mode yields for each row; PGRES_TUPLES_OK is a complete
// row set, or the closing result once those rows have come.
bool hasTuples(const PGresult *result)
{
    const ExecStatusType status = postgres::client().PQresultStatus(result);
    return status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
}

// The server's notices (a NOTICE of DROP … IF EXISTS and the like) are not for stderr.
void ignoreNotice(void *, const char *) { }

class PostgresDriver;

// Streams the rows of one statement from the driver's connection. m_driver stays set while results
// of the running text are still unread. Clearing it, through finish() or detach(), marks the
// cursor as done with the connection.
class PostgresCursor final : public Cursor
{
public:
    PostgresCursor(PostgresDriver &driver, Result first);
    ~PostgresCursor() override;

    bool fetch() override;
    // Used by the driver when it takes the connection back or is destroyed, so this cursor's
    // destructor then leaves the connection alone.
    void detach() { m_driver = nullptr; }
    bool pending() const { return m_driver != nullptr; }

private:
    void finish(bool cancel);

    PostgresDriver *m_driver;
    Result m_pending; // the first row, read already to learn the columns
};

class PostgresDriver final : public ConnectionDriver
{
public:
    explicit PostgresDriver(const ConnectionSettings &settings);
    ~PostgresDriver() override;

    bool isAlive() const override { return postgres::client().PQstatus(m_conn) == CONNECTION_OK; }
    void setIsolation(Connection::Isolation isolation) override;
    void setAutoCommit(bool on) override;
    void commit() override { endTransaction("COMMIT"); }
    void rollback() override { endTransaction("ROLLBACK"); }
    qint64 executeDirect(const QString &sql) override;
    ResultSet query(const QString &sql) override;
    std::unique_ptr<Cursor> openCursor(const QString &sql) override;
    QStringList catalogNames() override;
    QString serverVersion() override;
    BackslashMode backslashMode() const override;
    QString currentDatabase() override
    {
        return QString::fromUtf8(postgres::client().PQdb(m_conn));
    }
    QString databaseForReconnect() override { return currentDatabase(); }
    void *nativeHandle() const override { return m_conn; }

    // The error of a failed result, or of the connection when there is no result.
    SqlError errorOf(const PGresult *result) const;
    // The next result of the statement text running now; null once all have come.
    Result nextResult() { return Result(postgres::client().PQgetResult(m_conn)); }
    // Reads what is left of the running text; the first error is thrown after all is read.
    void drain();
    // Sends a cancel request for the running text (best effort).
    void cancel();
    void cursorClosed(PostgresCursor *cursor)
    {
        if (m_cursor == cursor)
            m_cursor = nullptr;
    }

private:
    void closePendingCursor();
    // Opens the transaction that auto-commit off keeps open, when none is.
    void beginIfNeeded();
    void send(const QString &sql);
    void run(const char *sql);
    void endTransaction(const char *sql);

    PGconn *m_conn = nullptr;
    bool m_autoCommit = true;
    // With auto-commit off a transaction is opened after the connect and after each commit or
    // rollback of ours, before the next statement. One the statements end themselves ("END
    // TRANSACTION;") is not reopened: what follows runs outside a transaction, as DROP
    // DATABASE and CREATE DATABASE must, until our next commit or rollback.
    bool m_transactionOwed = true;
    PostgresCursor *m_cursor = nullptr;
};

// The first rows result is read for its columns even when it holds no row.
PostgresCursor::PostgresCursor(PostgresDriver &driver, Result first)
    : m_driver(&driver)
{
    m_columns = describe(first.get());
    // A PGRES_TUPLES_OK here means zero rows, and so does the empty command result openCursor
    // builds. Both end the stream at once, draining whatever statements follow.
    if (postgres::client().PQresultStatus(first.get()) == PGRES_SINGLE_TUPLE)
        m_pending = std::move(first);
    else
        finish(false); // no rows: the end of the result came at once
}

// A cursor dropped before its end cancels the running text and drains it, so the connection can
// take the next command.
PostgresCursor::~PostgresCursor()
{
    if (!m_driver)
        return;
    try {
        finish(true);
    } catch (const SqlError &) {
        // Stopping early ends in an error of the cancelled statement; nothing to report.
    }
}

void PostgresCursor::finish(bool cancel)
{
    // Clearing m_driver first makes a second finish(), or the destructor after one, a no-op.
    PostgresDriver *driver = std::exchange(m_driver, nullptr);
    if (!driver)
        return;
    // Unregisters from the driver before draining, so the driver no longer treats this cursor as
    // pending even if drain() throws.
    driver->cursorClosed(this);
    if (cancel)
        driver->cancel();
    driver->drain();
}

bool PostgresCursor::fetch()
{
    // The row read in the constructor is handed out by the first fetch before any further results
    // are asked for.
    if (m_pending) {
        readRow(m_pending.get(), 0, m_columns, m_row);
        m_pending.reset();
        return true;
    }
    // Once the stream has ended, every fetch returns false with an empty row.
    m_row.clear();
    if (!m_driver)
        return false;
    Result result = m_driver->nextResult();
    if (result && postgres::client().PQresultStatus(result.get()) == PGRES_SINGLE_TUPLE) {
        readRow(result.get(), 0, m_columns, m_row);
        return true;
    }
    // The error's text is copied out before the result is freed, and the remaining results are
    // drained before it is thrown.
    if (result && isError(result.get())) {
        const SqlError error = m_driver->errorOf(result.get());
        result.reset();
        finish(false);
        throw error;
    }
    finish(false); // the closing result of the rows; statements after it still run
    return false;
}

// Connects with the settings and throws SqlError when the connection or the initial isolation
// setting fails, so a constructed driver is always connected.
PostgresDriver::PostgresDriver(const ConnectionSettings &settings)
    : m_autoCommit(settings.autoCommit)
{
    const QByteArray host = settings.host.trimmed().toUtf8();
    const QByteArray port = settings.port > 0 ? QByteArray::number(settings.port) : QByteArray();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray database = settings.database.toUtf8();
    bool ok = false;
    const int timeout = settings.property(QStringLiteral("timeout")).toInt(&ok);
    // connect_timeout is in seconds. A "timeout" property of "30" gives 30, while a missing,
    // non-numeric, zero or negative one gives 15.
    const QByteArray connectTimeout = QByteArray::number(ok && timeout > 0 ? timeout : 15);

    // Text always travels as UTF-8, which every Qt string converts to and from.
    std::vector<const char *> keys { "client_encoding", "connect_timeout", "application_name" };
    std::vector<const char *> values { "UTF8", connectTimeout.constData(), "Vexa Admin" };
    // Empty settings are left out of the arrays, so libpq falls back to its own defaults for them.
    // The pointers stay valid because the QByteArrays outlive the connect call.
    const auto add = [&](const char *key, const QByteArray &value) {
        if (!value.isEmpty()) {
            keys.push_back(key);
            values.push_back(value.constData());
        }
    };
    add("host", host);
    add("port", port);
    add("user", user);
    add("password", password);
    add("dbname", database);
    // PQconnectdbParams reads both arrays up to this null terminator; the final 0 keeps dbname
    // from being parsed as a connection string.
    keys.push_back(nullptr);
    values.push_back(nullptr);

    m_conn = postgres::client().PQconnectdbParams(keys.data(), values.data(), 0);
    // libpq returns null only when it cannot allocate the connection object.
    if (!m_conn)
        throw SqlError(QStringLiteral("out of memory"));
    // A failed connection still has to be released with PQfinish; its message is read before that
    // call.
    if (postgres::client().PQstatus(m_conn) != CONNECTION_OK) {
        const SqlError error = errorOf(nullptr);
        postgres::client().PQfinish(m_conn);
        m_conn = nullptr;
        throw error;
    }
    // The processor is installed before the first statement, so no notice reaches the library's
    // default printing.
    postgres::client().PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    try {
        setIsolation(settings.isolation);
    } catch (...) {
        postgres::client().PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

PostgresDriver::~PostgresDriver()
{
    // Detaching keeps a surviving cursor from reaching this driver once it is gone.
    if (m_cursor)
        m_cursor->detach();
    // Closing rolls back an open transaction, as the server does for a client that leaves.
    postgres::client().PQfinish(m_conn);
}

// Prefers the result's primary message and SQLSTATE. It falls back to the connection's message,
// trimmed of its trailing newline, and then to fixed text, so the message is never empty.
SqlError PostgresDriver::errorOf(const PGresult *result) const
{
    QString message;
    QString state;
    if (result) {
        message = QString::fromUtf8(
            postgres::client().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        state
            = QString::fromLatin1(postgres::client().PQresultErrorField(result, PG_DIAG_SQLSTATE));
    }
    if (message.isEmpty())
        message = QString::fromUtf8(postgres::client().PQerrorMessage(m_conn)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("the server connection failed");
    return SqlError(message, 0, state);
}

// libpq takes no new command while results are unread. A pending cursor is therefore detached,
// cancelled and drained, and its errors are dropped because the caller is moving on to other work.
void PostgresDriver::closePendingCursor()
{
    if (PostgresCursor *cursor = std::exchange(m_cursor, nullptr)) {
        cursor->detach();
        cancel();
        try {
            drain();
        } catch (const SqlError &) {
        }
    }
}

void PostgresDriver::cancel()
{
    // PQgetCancel can return null; the buffer receives any failure text of the request, which is
    // ignored.
    if (PGcancel *handle = postgres::client().PQgetCancel(m_conn)) {
        char buffer[256];
        postgres::client().PQcancel(handle, buffer, sizeof buffer);
        postgres::client().PQfreeCancel(handle);
    }
}

// Reads every result even after an error, because the connection stays busy until PQgetResult
// returns null.
void PostgresDriver::drain()
{
    std::optional<SqlError> error;
    while (Result result = nextResult()) {
        if (!error && isError(result.get()))
            error = errorOf(result.get());
    }
    if (error)
        throw *error;
}

// The order matters: the cursor must be drained before beginIfNeeded can PQexec a BEGIN on the
// connection. The text is sent as UTF-8 to match client_encoding.
void PostgresDriver::send(const QString &sql)
{
    closePendingCursor();
    beginIfNeeded();
    if (!postgres::client().PQsendQuery(m_conn, sql.toUtf8().constData()))
        throw errorOf(nullptr);
}

// Runs one synchronous command. A null result means libpq could not produce one, and errorOf then
// reports the connection's message.
void PostgresDriver::run(const char *sql)
{
    Result result(postgres::client().PQexec(m_conn, sql));
    if (!result || isError(result.get()))
        throw errorOf(result.get());
}

// BEGIN is sent only when the server is idle. If the statements already opened a transaction, it
// is adopted and the flag is still cleared.
void PostgresDriver::beginIfNeeded()
{
    if (m_autoCommit || !m_transactionOwed)
        return;
    if (postgres::client().PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        run("BEGIN");
    m_transactionOwed = false;
}

// The flag is set before the command runs, so the next statement reopens a transaction even if
// COMMIT or ROLLBACK throws. When the statements already ended the transaction, the server is idle
// and nothing is sent.
void PostgresDriver::endTransaction(const char *sql)
{
    closePendingCursor();
    m_transactionOwed = true;
    if (postgres::client().PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        run(sql);
}

// A null level name leaves the session as it is. Session characteristics apply to transactions
// started afterwards, and run() uses PQexec, which needs the cursor closed first.
void PostgresDriver::setIsolation(Connection::Isolation isolation)
{
    const char *level = isolationLevelName(isolation);
    if (!level)
        return;
    closePendingCursor();
    run(QByteArray("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ")
            .append(level)
            .constData());
}

// Turning auto-commit off owes a transaction to the next statement. Turning it on, even when it
// was already on, commits any transaction the server reports open.
void PostgresDriver::setAutoCommit(bool on)
{
    if (m_autoCommit && !on)
        m_transactionOwed = true;
    m_autoCommit = on;
    if (on)
        endTransaction("COMMIT");
}

// Every result is read. The count comes from the last result before any error: the row count for a
// rows result, otherwise PQcmdTuples. For "INSERT …; SELECT 1" it is 1, and for a command without
// a count, such as CREATE, PQcmdTuples is empty and toLongLong gives 0.
qint64 PostgresDriver::executeDirect(const QString &sql)
{
    send(sql);
    qint64 affected = 0;
    std::optional<SqlError> error;
    while (Result result = nextResult()) {
        if (error)
            continue;
        if (isError(result.get()))
            error = errorOf(result.get());
        else if (hasTuples(result.get()))
            affected = postgres::client().PQntuples(result.get());
        else
            affected = QByteArray(postgres::client().PQcmdTuples(result.get())).toLongLong();
    }
    if (error)
        throw *error;
    return affected;
}

// Only the first rows result is kept, and later results are read just to free the connection.
// Command results before it set affectedRows and lastInsertId, each overwriting the last, and
// lastInsertId stays unset when the server reports no OID.
ResultSet PostgresDriver::query(const QString &sql)
{
    send(sql);
    ResultSet set;
    bool haveRows = false;
    std::optional<SqlError> error;
    while (Result result = nextResult()) {
        if (error || haveRows)
            continue;
        if (isError(result.get())) {
            error = errorOf(result.get());
        } else if (hasTuples(result.get())) {
            haveRows = true;
            set.columns = describe(result.get());
            const int rows = postgres::client().PQntuples(result.get());
            set.rows.reserve(rows);
            for (int r = 0; r < rows; ++r) {
                Row values;
                readRow(result.get(), r, set.columns, values);
                set.rows.append(std::move(values));
            }
            set.affectedRows = rows;
        } else {
            set.affectedRows
                = QByteArray(postgres::client().PQcmdTuples(result.get())).toLongLong();
            const Oid inserted = postgres::client().PQoidValue(result.get());
            if (inserted != InvalidOid)
                set.lastInsertId = inserted;
        }
    }
    if (error)
        throw *error;
    return set;
}

// libpq accepts the switch to single-row mode only right after the send and before the first
// PQgetResult, so it has to come here.
std::unique_ptr<Cursor> PostgresDriver::openCursor(const QString &sql)
{
    send(sql);
    // Rows then come one result each, so a result of any size needs no more than one row.
    postgres::client().PQsetSingleRowMode(m_conn);
    // Statements before the first that returns rows run here; the cursor streams that one.
    while (Result result = nextResult()) {
        // An error before any rows drains the rest of the text, dropping later errors, and throws
        // the first.
        if (isError(result.get())) {
            const SqlError error = errorOf(result.get());
            result.reset();
            try {
                drain();
            } catch (const SqlError &) {
            }
            throw error;
        }
        if (hasTuples(result.get())) {
            auto cursor = std::make_unique<PostgresCursor>(*this, std::move(result));
            // A cursor whose constructor already finished, because it had no rows, is not recorded
            // as pending.
            if (cursor->pending())
                m_cursor = cursor.get();
            return cursor;
        }
    }
    // No statement returned rows: a cursor without columns, at its end.
    return std::make_unique<PostgresCursor>(
        *this, Result(postgres::client().PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK)));
}

// Goes through query(), so a pending cursor is closed and an owed transaction opened like for any
// statement. Only databases that accept connections are listed, sorted by name.
QStringList PostgresDriver::catalogNames()
{
    QStringList names;
    const ResultSet set = query(
        QStringLiteral("SELECT datname FROM pg_database WHERE datallowconn ORDER BY datname"));
    for (const Row &row : set.rows)
        names.append(row.value(0).toString());
    return names;
}

QString PostgresDriver::serverVersion()
{
    // Read from the parameters the server reports to libpq, so no query runs.
    return QString::fromUtf8(postgres::client().PQparameterStatus(m_conn, "server_version"));
}

BackslashMode PostgresDriver::backslashMode() const
{
    // The server reports the setting with every change, so this is always current.
    const char *conforming
        = postgres::client().PQparameterStatus(m_conn, "standard_conforming_strings");
    // Only an explicit "off" selects escape mode; a null value counts as Ordinary.
    return conforming && qstrcmp(conforming, "off") == 0 ? BackslashMode::Escape
                                                         : BackslashMode::Ordinary;
}

} // namespace

// The constructor throws on any connect failure, so the caller gets either a working driver or an
// SqlError.
std::unique_ptr<ConnectionDriver> createPostgresDriver(const ConnectionSettings &settings)
{
    return std::make_unique<PostgresDriver>(settings);
}
