/*
 * Opens an SQLite database file and runs SQL text that may hold several statements, walking its
 * UTF-8 bytes by offset and preparing one statement at a time. Statements without result columns
 * are stepped once where they stand; the first statement that has columns is either read to the
 * end at once (query) or handed to a SqliteCursor that streams it (openCursor). Column types come
 * first from SQLite's affinity rules on the declared type, then from the storage class of the
 * first row's values for columns left Unknown. The driver holds at most one registered streaming
 * cursor, and each side clears its pointer to the other (cursorClosed, detach) before going away.
 * With auto-commit off, the constructor, endTransaction and setAutoCommit each issue BEGIN after
 * their own work.
 */
#include "ConnectionDriver.h"

#include "platform/db/SqlError.h"

#include <utility>

#include <sqlite3.h>

namespace {

// The first size in a declared type: digits after an opening parenthesis and any blanks,
// 0 when there is none. Scanned by hand: the settings database is read at start-up, and a
// regular expression here loaded and compiled the expression engine before the first window.
qint64 declaredLength(QStringView declared)
{
    // These are the six ASCII white-space characters; any other Unicode blank stops the scan.
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    // Each '(' is tried in turn, so "FOO(bar)(20)" yields 20, because the first parenthesis has no
    // digits after it; "NUMERIC( 10, 2)" yields 10.
    for (qsizetype open = declared.indexOf(u'('); open >= 0;
         open = declared.indexOf(u'(', open + 1)) {
        qsizetype at = open + 1;
        while (at < declared.size() && blank(declared[at]))
            ++at;
        const qsizetype digits = at;
        while (at < declared.size() && declared[at] >= u'0' && declared[at] <= u'9')
            ++at;
        // A run of digits too long for qint64 makes toLongLong return 0, the same as no size.
        if (at > digits)
            return declared.mid(digits, at - digits).toLongLong();
    }
    return 0;
}

// SQLite's own affinity rules, in its order, decide the field type from the declared
// type; a column without one (an expression) takes the type of its first value.
FieldType typeFromDeclaration(const QString &declared, qint64 *length)
{
    // The upper-cased copy makes every contains() check case-insensitive, and the size is read
    // from that same string.
    const QString upper = declared.toUpper();
    *length = declaredLength(upper);
    // The order decides overlaps: "FLOATING POINT" contains INT and becomes Integer before FLOA is
    // tested, and "BIGINT" or "INT8" become LargeInt.
    if (upper.contains(u"INT"))
        return upper.contains(u"BIG") || upper.contains(u"INT8") ? FieldType::LargeInt
                                                                 : FieldType::Integer;
    if (upper.contains(u"CHAR"))
        return FieldType::String;
    if (upper.contains(u"CLOB") || upper.contains(u"TEXT"))
        return FieldType::Memo;
    if (upper.contains(u"BLOB"))
        return FieldType::Blob;
    if (upper.contains(u"REAL") || upper.contains(u"FLOA") || upper.contains(u"DOUB"))
        return FieldType::Float;
    // Unknown covers an empty declaration (an expression) and names such as NUMERIC or DATE;
    // settleTypes later changes only Unknown columns.
    return FieldType::Unknown;
}

// Integers map to LargeInt because SQLite stores them in up to 64 bits. TEXT and anything else
// fall to String; settleTypes never passes NULL here.
FieldType typeFromStorage(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return FieldType::LargeInt;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// Origin, table and database names are null pointers for expression columns; those become a null
// QString.
QString textOrEmpty(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

class SqliteDriver;

// A prepared statement stepping through its rows.
class Statement
{
public:
    // Takes ownership of the statement handle; the destructor finalizes it, and copying is deleted
    // so it is finalized only once.
    Statement(sqlite3 *db, sqlite3_stmt *statement)
        : m_db(db)
        , m_statement(statement)
    {
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool hasColumns() const { return sqlite3_column_count(m_statement) > 0; }

    // True when a row is ready.
    bool step()
    {
        // Any result other than a row or done throws with the connection's message and extended
        // code. Statements already run in the same text stay applied.
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    }

    QList<ColumnInfo> columns() const
    {
        QList<ColumnInfo> columns;
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i) {
            ColumnInfo info;
            info.name = QString::fromUtf8(sqlite3_column_name(m_statement, i));
            info.originalName = textOrEmpty(sqlite3_column_origin_name(m_statement, i));
            info.table = textOrEmpty(sqlite3_column_table_name(m_statement, i));
            info.originalTable = info.table;
            info.database = textOrEmpty(sqlite3_column_database_name(m_statement, i));
            // typeFromDeclaration also fills info.length through the pointer.
            info.type = typeFromDeclaration(
                textOrEmpty(sqlite3_column_decltype(m_statement, i)), &info.length);
            info.binary = isBinaryType(info.type);
            columns.append(info);
        }
        return columns;
    }

    // Fills in what only a value tells: the type of columns without a declared type.
    void settleTypes(QList<ColumnInfo> &columns) const
    {
        // This must be called while a row is current, because it reads that row's storage classes.
        // A column that is NULL in that row stays Unknown.
        for (int i = 0; i < columns.size(); ++i) {
            ColumnInfo &info = columns[i];
            if (info.type != FieldType::Unknown)
                continue;
            const int storage = sqlite3_column_type(m_statement, i);
            if (storage == SQLITE_NULL)
                continue;
            info.type = typeFromStorage(storage);
            info.serverType = storage;
            info.binary = isBinaryType(info.type);
        }
    }

    Row row(qsizetype count) const
    {
        Row values;
        values.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Each value is read by its own storage class, not by the column's type, so one column
            // can yield different QVariant types across rows.
            switch (sqlite3_column_type(m_statement, i)) {
            case SQLITE_INTEGER:
                values.append(QVariant(qlonglong(sqlite3_column_int64(m_statement, i))));
                break;
            case SQLITE_FLOAT:
                values.append(QVariant(sqlite3_column_double(m_statement, i)));
                break;
            case SQLITE_TEXT: {
                const auto *text
                    = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, i));
                QString value = QString::fromUtf8(text, sqlite3_column_bytes(m_statement, i));
                if (value.isNull())
                    value = QStringLiteral(""); // an empty text, not a missing one
                values.append(QVariant(value));
                break;
            }
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, i));
                values.append(QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, i))));
                break;
            }
            default:
                values.append(QVariant());
                break;
            }
        }
        return values;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement;
};

class SqliteCursor final : public Cursor
{
public:
    SqliteCursor(SqliteDriver &driver, std::unique_ptr<Statement> statement, QString rest);
    ~SqliteCursor() override;

    bool fetch() override;
    // Called by the driver's destructor. It finalizes the statement while the database is still
    // open and clears the driver pointer, so this cursor's destructor does not call back into a
    // destroyed driver.
    void detach()
    {
        m_statement.reset();
        m_driver = nullptr;
    }

private:
    // This is null when nothing was streamed, after the rows ran out, or after detach().
    SqliteDriver *m_driver;
    std::unique_ptr<Statement> m_statement;
    QString m_rest; // statements after the streamed one, run once it is read to the end
    // When true, fetch hands out the row the constructor already stepped to instead of stepping
    // again.
    bool m_pending = false; // the first row was stepped to already, to learn the types
};

class SqliteDriver final : public ConnectionDriver
{
public:
    explicit SqliteDriver(const ConnectionSettings &settings);
    ~SqliteDriver() override;

    bool isAlive() const override { return m_db; }
    // SQLite transactions are always serializable; there is nothing to choose.
    void setIsolation(Connection::Isolation) override { }
    void setAutoCommit(bool on) override;
    void commit() override { endTransaction("COMMIT"); }
    void rollback() override { endTransaction("ROLLBACK"); }
    qint64 executeDirect(const QString &sql) override;
    ResultSet query(const QString &sql) override;
    std::unique_ptr<Cursor> openCursor(const QString &sql) override;
    QStringList catalogNames() override { return { QStringLiteral("main") }; }
    QString serverVersion() override { return QString::fromLatin1(sqlite3_libversion()); }
    BackslashMode backslashMode() const override { return BackslashMode::Ordinary; }
    QString currentDatabase() override { return QStringLiteral("main"); }
    QString databaseForReconnect() override { return m_path; }
    void *nativeHandle() const override { return m_db; }

    // Only the registered cursor clears the link; an older cursor closing leaves a newer one
    // registered.
    void cursorClosed(SqliteCursor *cursor)
    {
        if (m_cursor == cursor)
            m_cursor = nullptr;
    }

private:
    // The message and code are those of the connection's latest call, so this must follow the
    // failing call directly.
    [[noreturn]] void fail() const
    {
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    }
    void exec(const char *sql);
    void endTransaction(const char *sql);
    // Prepares the next statement of the text from *offset on; null when only blanks and
    // comments are left.
    std::unique_ptr<Statement> prepareNext(const QByteArray &sql, qsizetype *offset);
    // Runs the statements of the text up to the first that returns rows and hands that one
    // back unstepped (null when none does).
    std::unique_ptr<Statement> runUntilRows(
        const QByteArray &sql, qsizetype *offset, qint64 *affected);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_autoCommit = true;
    SqliteCursor *m_cursor = nullptr;
};

SqliteCursor::SqliteCursor(SqliteDriver &driver, std::unique_ptr<Statement> statement, QString rest)
    : m_driver(&driver)
    , m_statement(std::move(statement))
    , m_rest(std::move(rest))
{
    // With no row-returning statement there is nothing to stream, and the destructor must not
    // report back to the driver.
    if (!m_statement) {
        m_driver = nullptr;
        return;
    }
    m_columns = m_statement->columns();
    // The first row is stepped here so that settleTypes can see its values. A step error throws
    // out of the constructor.
    m_pending = m_statement->step();
    if (m_pending)
        m_statement->settleTypes(m_columns);
}

SqliteCursor::~SqliteCursor()
{
    if (m_driver)
        m_driver->cursorClosed(this);
}

bool SqliteCursor::fetch()
{
    m_row.clear();
    if (!m_statement)
        return false;
    if (!m_pending && !m_statement->step()) {
        m_statement.reset();
        // std::exchange unregisters the cursor first and ensures the remaining statements run only
        // once, even if executeDirect throws.
        if (SqliteDriver *driver = std::exchange(m_driver, nullptr)) {
            driver->cursorClosed(this);
            // Remaining text of only blanks is skipped; text of only comments reaches
            // executeDirect, which prepares nothing from it.
            if (!m_rest.trimmed().isEmpty())
                driver->executeDirect(std::exchange(m_rest, QString()));
        }
        return false;
    }
    m_pending = false;
    m_row = m_statement->row(m_columns.size());
    return true;
}

SqliteDriver::SqliteDriver(const ConnectionSettings &settings)
    : m_path(settings.database)
    , m_autoCommit(settings.autoCommit)
{
    int flags = SQLITE_OPEN_READWRITE;
    // Creating a missing file is the default; only a "create" property equal to "false" in any
    // letter case turns it off, so "0" still creates.
    if (settings.property(QStringLiteral("create")).compare(u"false", Qt::CaseInsensitive) != 0)
        flags |= SQLITE_OPEN_CREATE;
    // sqlite3_open_v2 can return a handle even when it fails, so the error is read from that
    // handle when there is one, then the handle is closed.
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const SqlError error(
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc)),
            m_db ? sqlite3_extended_errcode(m_db) : rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw error;
    }
    // Extended codes let SqlError carry values such as a unique-constraint failure instead of only
    // the base constraint code.
    sqlite3_extended_result_codes(m_db, 1);
    bool ok = false;
    const int timeout = settings.property(QStringLiteral("timeout")).toInt(&ok);
    // Another connection may hold the file's lock for a moment (the settings database is
    // shared); wait for it as long as a server connect would.
    sqlite3_busy_timeout(m_db, (ok && timeout > 0 ? timeout : 15) * 1000);
    // A constructor that throws runs no destructor, so the handle is closed here before
    // rethrowing.
    if (!m_autoCommit) {
        try {
            exec("BEGIN");
        } catch (...) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
    }
}

SqliteDriver::~SqliteDriver()
{
    if (m_cursor)
        m_cursor->detach();
    // Closing rolls back an open transaction, as a server does for a client that leaves.
    sqlite3_close_v2(m_db);
}

void SqliteDriver::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

void SqliteDriver::endTransaction(const char *sql)
{
    // sqlite3_get_autocommit returns 0 only inside an open transaction, so COMMIT or ROLLBACK is
    // sent only when there is one to end.
    if (!sqlite3_get_autocommit(m_db))
        exec(sql);
    if (!m_autoCommit)
        exec("BEGIN");
}

// Turning auto-commit on commits an open transaction; turning it off opens one unless one is
// already open.
void SqliteDriver::setAutoCommit(bool on)
{
    m_autoCommit = on;
    if (on) {
        if (!sqlite3_get_autocommit(m_db))
            exec("COMMIT");
    } else if (sqlite3_get_autocommit(m_db)) {
        exec("BEGIN");
    }
}

std::unique_ptr<Statement> SqliteDriver::prepareNext(const QByteArray &sql, qsizetype *offset)
{
    // A null statement with SQLITE_OK means the text at the offset held only blanks or comments;
    // the offset still moves to the tail and the loop tries again.
    while (*offset < sql.size()) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(
                m_db, sql.constData() + *offset, int(sql.size() - *offset), &statement, &tail)
            != SQLITE_OK) {
            sqlite3_finalize(statement);
            fail();
        }
        *offset = tail ? tail - sql.constData() : sql.size();
        if (statement)
            return std::make_unique<Statement>(m_db, statement);
    }
    return nullptr;
}

std::unique_ptr<Statement> SqliteDriver::runUntilRows(
    const QByteArray &sql, qsizetype *offset, qint64 *affected)
{
    // A statement without columns returns no rows, so one step runs it. *affected then holds that
    // statement's changes: for "INSERT ...; INSERT ...;" it is the second insert's count.
    while (auto statement = prepareNext(sql, offset)) {
        if (statement->hasColumns())
            return statement;
        statement->step();
        *affected = sqlite3_changes64(m_db);
    }
    return nullptr;
}

qint64 SqliteDriver::executeDirect(const QString &sql)
{
    const QByteArray bytes = sql.toUtf8();
    qsizetype offset = 0;
    qint64 affected = 0;
    // Row-returning statements are drained and counted, so the value returned belongs to whichever
    // statement came last: an UPDATE of 3 rows followed by a SELECT of 5 rows gives 5.
    while (auto statement = runUntilRows(bytes, &offset, &affected)) {
        qint64 rows = 0;
        while (statement->step())
            ++rows;
        affected = rows;
    }
    return affected;
}

ResultSet SqliteDriver::query(const QString &sql)
{
    const QByteArray bytes = sql.toUtf8();
    qsizetype offset = 0;
    ResultSet set;
    // Only the first result is kept. affectedRows starts with the changes of the statements before
    // it and is replaced by the row count below.
    auto statement = runUntilRows(bytes, &offset, &set.affectedRows);
    if (statement) {
        set.columns = statement->columns();
        bool typesSettled = false;
        while (statement->step()) {
            if (!typesSettled) {
                statement->settleTypes(set.columns);
                typesSettled = true;
            }
            set.rows.append(statement->row(set.columns.size()));
        }
        set.affectedRows = set.rows.size();
        // The result statement is finalized before the rest of the text runs, and executeDirect's
        // count is not kept.
        statement.reset();
        // Whatever follows the first result runs too, as it would on a server.
        if (offset < bytes.size())
            executeDirect(QString::fromUtf8(bytes.mid(offset)));
    } else {
        // sqlite3_last_insert_rowid gives the connection's most recent insert, which may come from
        // an earlier call than this one.
        set.lastInsertId = quint64(sqlite3_last_insert_rowid(m_db));
    }
    return set;
}

std::unique_ptr<Cursor> SqliteDriver::openCursor(const QString &sql)
{
    const QByteArray bytes = sql.toUtf8();
    qsizetype offset = 0;
    qint64 affected = 0;
    // Statements before the first result run now, at open; the cursor runs the text after that
    // result once its rows are read to the end.
    auto statement = runUntilRows(bytes, &offset, &affected);
    const bool streaming = statement != nullptr;
    auto cursor = std::make_unique<SqliteCursor>(
        *this, std::move(statement), QString::fromUtf8(bytes.mid(offset)));
    // m_cursor is set only for a cursor that has a statement, and it is replaced by each new one.
    if (streaming)
        m_cursor = cursor.get();
    return cursor;
}

} // namespace

std::unique_ptr<ConnectionDriver> createSqliteDriver(const ConnectionSettings &settings)
{
    return std::make_unique<SqliteDriver>(settings);
}
