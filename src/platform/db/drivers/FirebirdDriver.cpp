#include "ConnectionDriver.h"
#include "FirebirdClient.h"

#include <QDate>
#include <QRegularExpression>

#include <limits>
#include <utility>
#include <vector>

using namespace firebird;

namespace {

// Character set ids of the system table RDB$CHARACTER_SETS that change how text arrives.
enum : int { CharsetNone = 0, CharsetOctets = 1, CharsetUnicodeFss = 3, CharsetUtf8 = 4 };

int charsetOf(const XSQLVAR &var)
{
    return var.sqlsubtype & 0xff;
}

int bytesPerCharacter(int charset)
{
    switch (charset) {
    case CharsetUtf8:
        return 4;
    case CharsetUnicodeFss:
        return 3;
    default: // every other set reaches us as UTF-8 from the server, or byte for byte
        return 1;
    }
}

FieldType mapType(const XSQLVAR &var)
{
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
        return charsetOf(var) == CharsetOctets ? FieldType::Bytes : FieldType::FixedString;
    case SQL_VARYING:
        return charsetOf(var) == CharsetOctets ? FieldType::Bytes : FieldType::String;
    case SQL_SHORT:
        return var.sqlscale < 0 ? FieldType::Decimal : FieldType::SmallInt;
    case SQL_LONG:
        return var.sqlscale < 0 ? FieldType::Decimal : FieldType::Integer;
    case SQL_INT64:
        return var.sqlscale < 0 ? FieldType::Decimal : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BLOB:
        return var.sqlsubtype == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default: // arrays and the NULL type
        return FieldType::Unknown;
    }
}

// A scaled integer (NUMERIC and DECIMAL) as its exact text: 12345 with scale -2 is "123.45".
QString scaledText(qint64 value, int scale)
{
    const bool negative = value < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    const int decimals = -scale;
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits = QString(decimals - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - decimals, u'.');
    } else if (decimals < 0) {
        digits += QString(-decimals, u'0');
    }
    return negative ? u'-' + digits : digits;
}

QString dateText(ISC_DATE date)
{
    // Day 0 is 17 November 1858, the Modified Julian Day's origin.
    return QDate::fromJulianDay(qint64(date) + 2400001).toString(Qt::ISODate);
}

QString timeText(ISC_TIME time)
{
    // Units of 1/10000 second since midnight.
    const quint32 fraction = time % 10000;
    const quint32 seconds = time / 10000;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (fraction != 0)
        text += QStringLiteral(".%1").arg(fraction, 4, 10, QLatin1Char('0'));
    return text;
}

template<typename T> T readAs(const char *data)
{
    T value;
    memcpy(&value, data, sizeof value);
    return value;
}

// An output descriptor with room for its columns' values.
class OutputArea
{
public:
    explicit OutputArea(int columns) { resize(columns); }

    XSQLDA *descriptor() { return reinterpret_cast<XSQLDA *>(m_descriptor.data()); }
    const XSQLDA *descriptor() const
    {
        return reinterpret_cast<const XSQLDA *>(m_descriptor.data());
    }
    int count() const { return descriptor()->sqld; }
    const XSQLVAR &var(int column) const { return descriptor()->sqlvar[column]; }
    void resize(int columns)
    {
        m_descriptor.assign(size_t(XSQLDA_LENGTH(std::max(columns, 1))), 0);
        descriptor()->version = SQLDA_VERSION1;
        descriptor()->sqln = short(std::max(columns, 1));
    }
    // Points every column at its own place in one buffer, after the server described them.
    void bind()
    {
        size_t size = 0;
        std::vector<size_t> offsets;
        for (int i = 0; i < count(); ++i) {
            XSQLVAR &v = descriptor()->sqlvar[i];
            if ((v.sqltype & ~1) == SQL_NULL)
                v.sqltype = SQL_NULL | 1; // the only value it can hold needs an indicator
            size = (size + 7) & ~size_t(7);
            offsets.push_back(size);
            size += size_t(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            size = (size + 1) & ~size_t(1);
            offsets.push_back(size);
            size += sizeof(short);
        }
        m_values.assign(std::max<size_t>(size, 1), 0);
        for (int i = 0; i < count(); ++i) {
            XSQLVAR &v = descriptor()->sqlvar[i];
            v.sqldata = m_values.data() + offsets[size_t(2 * i)];
            v.sqlind = reinterpret_cast<short *>(m_values.data() + offsets[size_t(2 * i + 1)]);
        }
    }

private:
    std::vector<char> m_descriptor; // an XSQLDA with its XSQLVARs after it
    std::vector<char> m_values;
};

class FirebirdDriver;

// One prepared statement of the driver's attachment.
class Statement
{
public:
    // Allocates the statement; prepare() then gives it its text.
    explicit Statement(FirebirdDriver &driver);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void prepare(const QString &sql);
    int type() const { return m_type; }
    bool returnsRows() const { return m_output.count() > 0; }
    bool isSelect() const
    {
        return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
    }
    const QList<ColumnInfo> &columns() const { return m_columns; }

    // Runs it; a procedure's output row (EXECUTE PROCEDURE) is then in row().
    void execute();
    // The next row of a SELECT into `row`; false at the end.
    bool fetch(Row &row);
    // Ends a SELECT's open cursor (the statement stays prepared).
    void closeCursor();
    // The rows the last execution inserted, updated or deleted.
    qint64 affectedRows();
    void readRow(Row &row);

private:
    void describe();
    QVariant value(int column);

    FirebirdDriver &m_driver;
    isc_stmt_handle m_handle = 0;
    int m_type = 0;
    OutputArea m_output { 20 };
    QList<ColumnInfo> m_columns;
    bool m_cursorOpen = false;
};

class FirebirdCursor final : public Cursor
{
public:
    FirebirdCursor(FirebirdDriver &driver, std::unique_ptr<Statement> statement);
    ~FirebirdCursor() override;

    bool fetch() override;
    // The driver ends: the statement goes now, before its attachment.
    void detach();
    bool pending() const { return m_driver != nullptr; }

private:
    void finish(bool succeeded);

    FirebirdDriver *m_driver;
    std::unique_ptr<Statement> m_statement;
};

// Firebird runs every statement inside a transaction. Auto-commit on: each statement gets a
// transaction of its own, committed when the statement is done (a streamed SELECT once its
// cursor is read or closed) and rolled back when it fails; SET TRANSACTION typed by the user
// opens one that lasts until its COMMIT or ROLLBACK. Auto-commit off: the first statement
// starts the transaction that commit() or rollback() ends.
class FirebirdDriver final : public ConnectionDriver
{
public:
    explicit FirebirdDriver(const ConnectionSettings &settings);
    ~FirebirdDriver() override;

    bool isAlive() const override { return !m_lost; }
    void setIsolation(Connection::Isolation isolation) override;
    void setAutoCommit(bool on) override;
    void commit() override;
    void rollback() override;
    qint64 executeDirect(const QString &sql) override;
    ResultSet query(const QString &sql) override;
    std::unique_ptr<Cursor> openCursor(const QString &sql) override;
    QStringList catalogNames() override { return { m_database }; }
    QString serverVersion() override;
    BackslashMode backslashMode() const override { return BackslashMode::Ordinary; }
    QString currentDatabase() override { return m_database; }
    QString databaseForReconnect() override { return m_database; }
    // The address of the attachment's isc_db_handle.
    void *nativeHandle() const override { return const_cast<isc_db_handle *>(&m_db); }

    isc_db_handle *database() { return &m_db; }
    isc_tr_handle *transaction() { return &m_transaction; }
    unsigned short dialect() const { return m_dialect; }

    // Throws the error of a failed call, noting first whether it lost the attachment.
    [[noreturn]] void fail(const ISC_STATUS *status);
    void check(const Status &status)
    {
        if (status.failed())
            fail(status.vector);
    }
    // A statement ended: in auto-commit its transaction ends with it.
    void statementDone(bool succeeded);
    void cursorClosed(FirebirdCursor *cursor, bool succeeded)
    {
        if (m_cursor == cursor)
            m_cursor = nullptr;
        statementDone(succeeded);
    }

private:
    void attach(const ConnectionSettings &settings, const QString &path);
    void createDatabase(const QString &statement, const QString &path);
    void closePendingCursor();
    void startTransaction();
    void endTransaction(bool commit);
    // Prepares `sql` in a transaction (started when none is open).
    std::unique_ptr<Statement> prepare(const QString &sql);
    // Runs a prepared statement that streams no rows, keeping the transaction bookkeeping
    // right for statements that start or end one themselves.
    void run(Statement &statement);
    // Prepares and runs `sql`, hands it to `work` (which reads what it returns) and ends it:
    // in auto-commit its transaction commits, or rolls back when anything failed.
    template<typename Work> auto runWhole(const QString &sql, Work work);

    isc_db_handle m_db = 0;
    isc_tr_handle m_transaction = 0;
    QString m_database;
    unsigned short m_dialect = 3;
    Connection::Isolation m_isolation = Connection::Isolation::None;
    bool m_autoCommit = true;
    bool m_userTransaction = false; // opened by SET TRANSACTION under auto-commit
    bool m_startedForStatement = false; // the open transaction began with this statement
    bool m_lost = false;
    FirebirdCursor *m_cursor = nullptr;
};

Statement::Statement(FirebirdDriver &driver)
    : m_driver(driver)
{
    Status status;
    if (firebird::client().isc_dsql_allocate_statement(&status, driver.database(), &m_handle))
        driver.fail(status.vector);
}

void Statement::prepare(const QString &sql)
{
    Status status;
    const QByteArray text = sql.toUtf8();
    if (firebird::client().isc_dsql_prepare(&status, m_driver.transaction(), &m_handle, 0,
            text.constData(), m_driver.dialect(), m_output.descriptor()))
        m_driver.fail(status.vector);

    const char request[] = { isc_info_sql_stmt_type };
    char answer[16] = {};
    if (firebird::client().isc_dsql_sql_info(
            &status, &m_handle, sizeof request, request, sizeof answer, answer))
        m_driver.fail(status.vector);
    if (answer[0] == isc_info_sql_stmt_type)
        m_type = int(firebird::client().isc_vax_integer(
            answer + 3, short(firebird::client().isc_vax_integer(answer + 1, 2))));
    describe();
}

Statement::~Statement()
{
    Status ignored;
    if (m_handle)
        firebird::client().isc_dsql_free_statement(&ignored, &m_handle, DSQL_drop);
}

void Statement::describe()
{
    if (m_output.count() > m_output.descriptor()->sqln) {
        m_output.resize(m_output.count());
        Status status;
        if (firebird::client().isc_dsql_describe(
                &status, &m_handle, SQLDA_VERSION1, m_output.descriptor()))
            m_driver.fail(status.vector);
    }
    m_output.bind();
    m_columns.clear();
    for (int i = 0; i < m_output.count(); ++i) {
        const XSQLVAR &var = m_output.var(i);
        ColumnInfo info;
        info.name = QString::fromUtf8(var.aliasname, var.aliasname_length);
        info.originalName = QString::fromUtf8(var.sqlname, var.sqlname_length);
        info.table = QString::fromUtf8(var.relname, var.relname_length);
        info.originalTable = info.table;
        info.type = mapType(var);
        info.serverType = var.sqltype & ~1;
        info.nullable = (var.sqltype & 1) != 0;
        info.binary = isBinaryType(info.type);
        if (info.type == FieldType::Decimal)
            info.decimals = -var.sqlscale;
        if (info.type == FieldType::String || info.type == FieldType::FixedString)
            info.length = var.sqllen / bytesPerCharacter(charsetOf(var));
        else if (info.type == FieldType::Bytes)
            info.length = var.sqllen;
        m_columns.append(info);
    }
}

void Statement::execute()
{
    Status status;
    const bool procedure = m_type == isc_info_sql_stmt_exec_procedure && returnsRows();
    if (firebird::client().isc_dsql_execute2(&status, m_driver.transaction(), &m_handle,
            SQLDA_VERSION1, nullptr, procedure ? m_output.descriptor() : nullptr))
        m_driver.fail(status.vector);
    m_cursorOpen = isSelect() && returnsRows();
}

bool Statement::fetch(Row &row)
{
    if (!m_cursorOpen)
        return false;
    Status status;
    const ISC_STATUS result = firebird::client().isc_dsql_fetch(
        &status, &m_handle, SQLDA_VERSION1, m_output.descriptor());
    if (result == 100) {
        closeCursor();
        return false;
    }
    if (result)
        m_driver.fail(status.vector);
    readRow(row);
    return true;
}

void Statement::closeCursor()
{
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    Status ignored;
    firebird::client().isc_dsql_free_statement(&ignored, &m_handle, DSQL_close);
}

void Statement::readRow(Row &row)
{
    row.resize(m_output.count());
    for (int i = 0; i < m_output.count(); ++i)
        row[i] = value(i);
}

qint64 Statement::affectedRows()
{
    const char request[] = { isc_info_sql_records };
    char answer[64] = {};
    Status status;
    if (firebird::client().isc_dsql_sql_info(
            &status, &m_handle, sizeof request, request, sizeof answer, answer))
        m_driver.fail(status.vector);
    if (answer[0] != isc_info_sql_records)
        return 0;
    qint64 affected = 0;
    // Pairs of an item and its counter, each counter with a length before it.
    for (const char *p = answer + 3; p < answer + sizeof answer && *p != isc_info_end;) {
        const char item = *p;
        const short length = short(firebird::client().isc_vax_integer(p + 1, 2));
        const qint64 count = firebird::client().isc_vax_integer(p + 3, length);
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count
            || item == isc_info_req_delete_count)
            affected += count;
        p += 3 + length;
    }
    return affected;
}

QVariant Statement::value(int column)
{
    const XSQLVAR &var = m_output.var(column);
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return {};
    const char *data = var.sqldata;
    const FieldType type = m_columns.at(column).type;
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        if (type == FieldType::Bytes)
            return QByteArray(data, var.sqllen);
        // CHAR(n) comes padded with blanks to its bytes. The blanks go: the engine compares
        // CHAR values as if padded anyway, and the system tables' CHAR names (RDB$RELATION_NAME
        // and the like) are then usable as they are read.
        qsizetype length = var.sqllen;
        while (length > 0 && data[length - 1] == ' ')
            --length;
        return length == 0 ? QStringLiteral("") : QString::fromUtf8(data, length);
    }
    case SQL_VARYING: {
        const auto length = readAs<unsigned short>(data);
        if (type == FieldType::Bytes)
            return QByteArray(data + 2, length);
        return length == 0 ? QStringLiteral("") : QString::fromUtf8(data + 2, length);
    }
    case SQL_SHORT:
        return var.sqlscale < 0 ? QVariant(scaledText(readAs<short>(data), var.sqlscale))
                                : QVariant(qlonglong(readAs<short>(data)));
    case SQL_LONG:
        return var.sqlscale < 0 ? QVariant(scaledText(readAs<ISC_LONG>(data), var.sqlscale))
                                : QVariant(qlonglong(readAs<ISC_LONG>(data)));
    case SQL_INT64:
        return var.sqlscale < 0 ? QVariant(scaledText(readAs<ISC_INT64>(data), var.sqlscale))
                                : QVariant(qlonglong(readAs<ISC_INT64>(data)));
    case SQL_FLOAT:
        return double(readAs<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAs<double>(data);
    case SQL_TYPE_DATE:
        return dateText(readAs<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return timeText(readAs<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto stamp = readAs<ISC_TIMESTAMP>(data);
        return dateText(stamp.timestamp_date) + u' ' + timeText(stamp.timestamp_time);
    }
    case SQL_BOOLEAN:
        return QVariant(*data != 0);
    case SQL_BLOB: {
        auto id = readAs<ISC_QUAD>(data);
        Status status;
        isc_blob_handle blob = 0;
        if (firebird::client().isc_open_blob2(
                &status, m_driver.database(), m_driver.transaction(), &blob, &id, 0, nullptr))
            m_driver.fail(status.vector);
        QByteArray bytes;
        char segment[32768];
        for (;;) {
            unsigned short length = 0;
            firebird::client().isc_get_segment(&status, &blob, &length, sizeof segment, segment);
            if (status.vector[1] == isc_segstr_eof)
                break;
            if (status.failed() && status.vector[1] != isc_segment) {
                Status ignored;
                firebird::client().isc_close_blob(&ignored, &blob);
                m_driver.fail(status.vector);
            }
            bytes.append(segment, length);
        }
        firebird::client().isc_close_blob(&status, &blob);
        if (type == FieldType::Memo)
            return bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
        return bytes;
    }
    case SQL_ARRAY:
        return QStringLiteral("(ARRAY)");
    default:
        return {};
    }
}

FirebirdCursor::FirebirdCursor(FirebirdDriver &driver, std::unique_ptr<Statement> statement)
    : m_driver(statement ? &driver : nullptr)
    , m_statement(std::move(statement))
{
    if (m_statement)
        m_columns = m_statement->columns();
}

FirebirdCursor::~FirebirdCursor()
{
    if (!m_driver)
        return;
    try {
        finish(true); // stopping early: what was read stands
    } catch (const SqlError &) {
    }
}

void FirebirdCursor::detach()
{
    m_driver = nullptr;
    m_statement.reset();
}

void FirebirdCursor::finish(bool succeeded)
{
    FirebirdDriver *driver = std::exchange(m_driver, nullptr);
    if (!driver)
        return;
    m_statement.reset();
    driver->cursorClosed(this, succeeded);
}

bool FirebirdCursor::fetch()
{
    if (!m_driver)
        return false;
    try {
        if (m_statement->fetch(m_row))
            return true;
    } catch (const SqlError &) {
        m_row.clear();
        try {
            finish(false);
        } catch (const SqlError &) {
        }
        throw;
    }
    m_row.clear();
    finish(true);
    return false;
}

FirebirdDriver::FirebirdDriver(const ConnectionSettings &settings)
    : m_database(settings.database)
    , m_isolation(settings.isolation)
    , m_autoCommit(settings.autoCommit)
{
    bool ok = false;
    const int dialect = settings.property(QStringLiteral("Dialect")).toInt(&ok);
    if (ok && (dialect == 1 || dialect == 3))
        m_dialect = (unsigned short)dialect;
    const QString path = serverPath(settings.host, settings.port, settings.database);
    const QString create = settings.property(QStringLiteral("CreateNewDatabase"));
    if (!create.isEmpty())
        createDatabase(create, path);
    attach(settings, path);
}

FirebirdDriver::~FirebirdDriver()
{
    if (m_cursor)
        m_cursor->detach();
    Status ignored;
    // Leaving rolls back what was not committed, as the server does for a client that goes.
    if (m_transaction)
        firebird::client().isc_rollback_transaction(&ignored, &m_transaction);
    firebird::client().isc_detach_database(&ignored, &m_db);
}

void FirebirdDriver::attach(const ConnectionSettings &settings, const QString &path)
{
    ParameterBlock block(QByteArray(1, char(isc_dpb_version1)));
    if (!settings.user.isEmpty())
        block.addText(isc_dpb_user_name, settings.user.toUtf8());
    if (!settings.password.isEmpty())
        block.addText(isc_dpb_password, settings.password.toUtf8());
    // Text always travels as UTF-8, which every Qt string converts to and from.
    block.addText(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    block.addInteger(isc_dpb_sql_dialect, m_dialect);
    bool ok = false;
    const int timeout = settings.property(QStringLiteral("timeout")).toInt(&ok);
    block.addInteger(isc_dpb_connect_timeout, ok && timeout > 0 ? timeout : 15);

    const QByteArray name = path.toUtf8();
    Status status;
    if (firebird::client().isc_attach_database(
            &status, 0, name.constData(), &m_db, block.size(), block.data()))
        throw errorOf(status.vector);
}

// The statement names the new file as the dialog has it; pointed at the configured server
// (host and port) it is created there rather than on this machine.
void FirebirdDriver::createDatabase(const QString &statement, const QString &path)
{
    QString sql = statement;
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(DATABASE|SCHEMA)\\s+'((?:[^']|'')*)'"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(sql);
    if (match.hasMatch()
        && match.captured(2).replace(QStringLiteral("''"), QStringLiteral("'")) == m_database) {
        QString quoted = path;
        quoted.replace(u'\'', QStringLiteral("''"));
        sql.replace(match.capturedStart(2), match.capturedLength(2), quoted);
    }
    const QByteArray text = sql.toUtf8();
    Status status;
    isc_db_handle created = 0;
    isc_tr_handle none = 0;
    if (firebird::client().isc_dsql_execute_immediate(
            &status, &created, &none, 0, text.constData(), m_dialect, nullptr))
        throw errorOf(status.vector);
    Status ignored;
    if (none)
        firebird::client().isc_commit_transaction(&ignored, &none);
    firebird::client().isc_detach_database(&ignored, &created);
}

void FirebirdDriver::fail(const ISC_STATUS *status)
{
    if (reportsLostAttachment(status))
        m_lost = true;
    throw errorOf(status);
}

void FirebirdDriver::closePendingCursor()
{
    if (FirebirdCursor *cursor = std::exchange(m_cursor, nullptr)) {
        cursor->detach();
        statementDone(true);
    }
}

void FirebirdDriver::startTransaction()
{
    if (m_transaction)
        return;
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(isc_tpb_write));
    switch (m_isolation) {
    case Connection::Isolation::ReadUncommitted: // the engine has no dirty reads
    case Connection::Isolation::ReadCommitted:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
        break;
    case Connection::Isolation::Serializable:
        tpb.append(char(isc_tpb_consistency));
        break;
    case Connection::Isolation::None: // the engine's own default, a snapshot
    case Connection::Isolation::RepeatableRead:
        tpb.append(char(isc_tpb_concurrency));
        break;
    }
    tpb.append(char(isc_tpb_wait));
    Status status;
    if (firebird::client().isc_start_transaction(
            &status, &m_transaction, 1, &m_db, (unsigned short)tpb.size(), tpb.constData()))
        fail(status.vector);
}

void FirebirdDriver::endTransaction(bool commit)
{
    m_userTransaction = false;
    if (!m_transaction)
        return;
    Status status;
    if (commit)
        firebird::client().isc_commit_transaction(&status, &m_transaction);
    else
        firebird::client().isc_rollback_transaction(&status, &m_transaction);
    if (status.failed()) {
        if (!commit) // a rollback that fails leaves nothing to keep
            m_transaction = 0;
        fail(status.vector);
    }
}

void FirebirdDriver::statementDone(bool succeeded)
{
    if (m_autoCommit && !m_userTransaction && !m_cursor)
        endTransaction(succeeded);
}

void FirebirdDriver::setIsolation(Connection::Isolation isolation)
{
    // Takes effect with the next transaction.
    m_isolation = isolation;
}

void FirebirdDriver::setAutoCommit(bool on)
{
    m_autoCommit = on;
    if (on) {
        closePendingCursor();
        endTransaction(true);
    }
}

void FirebirdDriver::commit()
{
    closePendingCursor();
    endTransaction(true);
}

void FirebirdDriver::rollback()
{
    closePendingCursor();
    endTransaction(false);
}

std::unique_ptr<Statement> FirebirdDriver::prepare(const QString &sql)
{
    if (m_lost)
        throw SqlError(QStringLiteral("connection lost: reconnect to go on"));
    closePendingCursor();
    m_startedForStatement = !m_transaction;
    startTransaction();
    try {
        auto statement = std::make_unique<Statement>(*this);
        statement->prepare(sql);
        return statement;
    } catch (const SqlError &) {
        if (!m_lost)
            statementDone(false);
        throw;
    }
}

void FirebirdDriver::run(Statement &statement)
{
    switch (statement.type()) {
    case isc_info_sql_stmt_start_trans: {
        // SET TRANSACTION opens a transaction of its own, so the one that prepared it goes.
        if (!m_startedForStatement)
            throw SqlError(QStringLiteral("a transaction is already active: commit or roll "
                                          "it back first"));
        endTransaction(true);
        break;
    }
    default:
        break;
    }
    try {
        statement.execute();
    } catch (const SqlError &) {
        if (!m_lost)
            statementDone(false);
        throw;
    }
    switch (statement.type()) {
    case isc_info_sql_stmt_start_trans:
        m_userTransaction = m_autoCommit;
        break;
    case isc_info_sql_stmt_commit:
    case isc_info_sql_stmt_rollback:
        // The statement ended the transaction itself and cleared the handle.
        m_userTransaction = false;
        m_transaction = 0;
        break;
    default:
        break;
    }
}

template<typename Work> auto FirebirdDriver::runWhole(const QString &sql, Work work)
{
    std::unique_ptr<Statement> statement = prepare(sql);
    run(*statement);
    try {
        auto result = work(*statement);
        statement.reset();
        statementDone(true);
        return result;
    } catch (const SqlError &) {
        statement.reset();
        if (!m_lost)
            statementDone(false);
        throw;
    }
}

qint64 FirebirdDriver::executeDirect(const QString &sql)
{
    return runWhole(sql, [](Statement &statement) {
        if (!statement.isSelect())
            return statement.affectedRows();
        qint64 rows = 0;
        Row row;
        while (statement.fetch(row))
            ++rows;
        return rows;
    });
}

ResultSet FirebirdDriver::query(const QString &sql)
{
    return runWhole(sql, [](Statement &statement) {
        ResultSet set;
        if (!statement.returnsRows()) {
            set.affectedRows = statement.affectedRows();
            return set;
        }
        set.columns = statement.columns();
        Row row;
        if (statement.isSelect()) {
            while (statement.fetch(row))
                set.rows.append(std::move(row));
        } else { // EXECUTE PROCEDURE, RETURNING: their one output row
            statement.readRow(row);
            set.rows.append(std::move(row));
        }
        set.affectedRows = set.rows.size();
        return set;
    });
}

std::unique_ptr<Cursor> FirebirdDriver::openCursor(const QString &sql)
{
    std::unique_ptr<Statement> statement = prepare(sql);
    if (!statement->isSelect() || !statement->returnsRows()) {
        // Nothing to stream: run it and hand back a cursor at its end (EXECUTE PROCEDURE's
        // one row comes through query()).
        run(*statement);
        statement.reset();
        statementDone(true);
        return std::make_unique<FirebirdCursor>(*this, nullptr);
    }
    run(*statement);
    auto cursor = std::make_unique<FirebirdCursor>(*this, std::move(statement));
    m_cursor = cursor.get();
    return cursor;
}

QString FirebirdDriver::serverVersion()
{
    const char request[] = { isc_info_firebird_version };
    char answer[512] = {};
    Status status;
    if (firebird::client().isc_database_info(
            &status, &m_db, sizeof request, request, sizeof answer, answer))
        fail(status.vector);
    // The item, its length, a count of texts, then each text after its length byte; the
    // first is the server's.
    if (answer[0] != char(isc_info_firebird_version) || answer[3] < 1)
        return {};
    const int length = static_cast<unsigned char>(answer[4]);
    return QString::fromUtf8(answer + 5, std::min(length, int(sizeof answer) - 5));
}

} // namespace

std::unique_ptr<ConnectionDriver> createFirebirdDriver(const ConnectionSettings &settings)
{
    return std::make_unique<FirebirdDriver>(settings);
}
