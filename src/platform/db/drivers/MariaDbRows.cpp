#include "MariaDbParts.h"

#include "platform/db/RowStore.h"
#include "platform/db/SqlError.h"

#include <mysql.h>
// After mysql.h, whose types it uses.
#include <ma_pvio.h>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace MariaDbParts {

namespace {

constexpr unsigned binaryCharset = 63;

FieldType mapType(const MYSQL_FIELD &field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    const bool binary = field.charsetnr == binaryCharset;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return FieldType::SmallInt;
    case MYSQL_TYPE_INT24:
        return FieldType::Integer;
    case MYSQL_TYPE_LONG:
        return isUnsigned ? FieldType::LargeInt : FieldType::Integer;
    case MYSQL_TYPE_LONGLONG:
        return FieldType::LargeInt;
    case MYSQL_TYPE_BIT:
        return field.length == 1 ? FieldType::Boolean : FieldType::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return FieldType::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return FieldType::Decimal;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return FieldType::Date;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return FieldType::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
        return FieldType::DateTime;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return FieldType::TimeStamp;
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return FieldType::String;
    case MYSQL_TYPE_STRING:
        if (binary)
            return FieldType::Bytes;
        // ENUM and SET columns arrive as STRING with a flag; they are not padded texts.
        if (field.flags & (ENUM_FLAG | SET_FLAG))
            return FieldType::String;
        return FieldType::FixedString;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? FieldType::Bytes : FieldType::String;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return binary ? FieldType::Blob : FieldType::Memo;
    case MYSQL_TYPE_JSON:
        return FieldType::Memo;
    case MYSQL_TYPE_GEOMETRY:
        return FieldType::Blob;
    case MYSQL_TYPE_NULL: // a column of bare NULLs ("SELECT NULL") carries no type of its own
        return FieldType::String;
    default:
        return binary ? FieldType::Blob : FieldType::String;
    }
}

ColumnInfo describe(const MYSQL_FIELD &field, const TextCodec &codec)
{
    ColumnInfo info;
    info.name = codec.decode(field.name, field.name_length);
    info.originalName = codec.decode(field.org_name, field.org_name_length);
    info.table = codec.decode(field.table, field.table_length);
    info.originalTable = codec.decode(field.org_table, field.org_table_length);
    info.database = codec.decode(field.db, field.db_length);
    info.type = mapType(field);
    info.serverType = field.type;
    info.decimals = int(field.decimals);
    info.nullable = !(field.flags & NOT_NULL_FLAG);
    info.primaryKey = field.flags & PRI_KEY_FLAG;
    info.uniqueKey = field.flags & UNIQUE_KEY_FLAG;
    info.multipleKey = field.flags & MULTIPLE_KEY_FLAG;
    // The server flags TIMESTAMP columns unsigned too; only numbers are meant.
    info.isUnsigned = (field.flags & UNSIGNED_FLAG)
        && (isNumericType(info.type) || info.type == FieldType::Boolean);
    info.autoIncrement = field.flags & AUTO_INCREMENT_FLAG;
    info.binary = isBinaryType(info.type);
    info.length = qint64(field.length);
    // The server gives text lengths in bytes of its widest character.
    if (isTextType(info.type) && field.charsetnr != binaryCharset) {
        if (const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(field.charsetnr);
            cs && cs->char_maxlen > 1)
            info.length /= cs->char_maxlen;
    }
    return info;
}

// The server's number texts read the way QByteArrayView reads them, through std::from_chars
// for speed; what it does not take whole goes to QByteArrayView.
template<typename T> T parseNumber(QByteArrayView text, bool *ok)
{
    T value {};
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (error == std::errc() && end == text.end() && !text.isEmpty()) {
        *ok = true;
        return value;
    }
    if constexpr (std::is_same_v<T, double>)
        return text.toDouble(ok);
    else if constexpr (std::is_same_v<T, qulonglong>)
        return text.toULongLong(ok);
    else
        return text.toLongLong(ok);
}

QVariant integerValue(const char *data, qsizetype length, bool isUnsigned)
{
    const QByteArrayView text(data, length);
    bool ok = false;
    if (isUnsigned) {
        const qulonglong value = parseNumber<qulonglong>(text, &ok);
        if (ok && value > qulonglong(std::numeric_limits<qlonglong>::max()))
            return QVariant(value);
        if (ok)
            return QVariant(qlonglong(value));
    } else {
        const qlonglong value = parseNumber<qlonglong>(text, &ok);
        if (ok)
            return QVariant(value);
    }
    // Not a number after all (a server oddity); keep what came rather than invent a zero.
    return QVariant(QString::fromLatin1(data, length));
}

QVariant bitValue(const char *data, qsizetype length, FieldType type)
{
    // BIT values arrive as raw big-endian bytes, as many as the width needs.
    quint64 value = 0;
    for (qsizetype i = 0; i < length; ++i)
        value = (value << 8) | quint8(data[i]);
    if (type == FieldType::Boolean)
        return QVariant(value != 0);
    if (value > quint64(std::numeric_limits<qlonglong>::max()))
        return QVariant(qulonglong(value));
    return QVariant(qlonglong(value));
}

QVariant convert(
    const char *data, qsizetype length, const ColumnInfo &column, const TextCodec &codec)
{
    if (!data)
        return QVariant();
    if (column.serverType == MYSQL_TYPE_BIT)
        return bitValue(data, length, column.type);
    switch (column.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return integerValue(data, length, column.isUnsigned);
    case FieldType::Boolean:
        return QVariant(QByteArrayView(data, length).toLongLong() != 0);
    case FieldType::Float: {
        bool ok = false;
        const double value = parseNumber<double>(QByteArrayView(data, length), &ok);
        return ok ? QVariant(value) : QVariant(QString::fromLatin1(data, length));
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        return QVariant(QByteArray(data, length));
    case FieldType::Decimal:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return QVariant(QString::fromLatin1(data, length));
    default:
        return QVariant(codec.decode(data, length));
    }
}

// convert() straight into a row store: the same values, without making QVariants of the
// usual types.
void storeValue(RowStore::Builder &out, const char *data, qsizetype length,
    const ColumnInfo &column, const TextCodec &codec)
{
    if (!data) {
        out.null();
        return;
    }
    if (column.serverType == MYSQL_TYPE_BIT) {
        out.variant(bitValue(data, length, column.type));
        return;
    }
    const QByteArrayView text(data, length);
    bool ok = false;
    switch (column.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (column.isUnsigned) {
            const qulonglong value = parseNumber<qulonglong>(text, &ok);
            if (ok && value > qulonglong(std::numeric_limits<qlonglong>::max()))
                out.unsignedInteger(value);
            else if (ok)
                out.integer(qlonglong(value));
        } else {
            const qlonglong value = parseNumber<qlonglong>(text, &ok);
            if (ok)
                out.integer(value);
        }
        if (!ok)
            out.latin1(data, length);
        return;
    case FieldType::Boolean:
        out.boolean(text.toLongLong() != 0);
        return;
    case FieldType::Float: {
        const double value = parseNumber<double>(text, &ok);
        if (ok)
            out.real(value);
        else
            out.latin1(data, length);
        return;
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        out.bytes(data, length);
        return;
    case FieldType::Decimal:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        out.latin1(data, length);
        return;
    default:
        if (codec.latin1)
            out.latin1(data, length);
        else
            out.utf8(data, length);
        return;
    }
}

} // namespace

// The rows of a prepared statement's result, which the server sends in its binary protocol,
// given as the text protocol gives them: a text and a length for each value, a null pointer
// for NULL. Only columns whose values then read byte for byte as the text protocol's are
// taken (see form()): numbers the server need not write out, texts as they come.
class StatementRows
{
public:
    explicit StatementRows(MYSQL_STMT *statement)
        : m_statement(statement)
    {
    }
    ~StatementRows()
    {
        if (m_metadata)
            mysql_free_result(m_metadata);
        // Skips the rows the server still sends, as freeing an unbuffered result does.
        mysql_stmt_close(m_statement);
    }
    StatementRows(const StatementRows &) = delete;
    StatementRows &operator=(const StatementRows &) = delete;

    MYSQL_STMT *statement() const { return m_statement; }
    MYSQL_RES *metadata() const { return m_metadata; }

    // After the statement is prepared: whether every column of its result can come this way.
    bool describe()
    {
        m_metadata = mysql_stmt_result_metadata(m_statement);
        if (!m_metadata)
            return false;
        const unsigned count = mysql_num_fields(m_metadata);
        const MYSQL_FIELD *fields = mysql_fetch_fields(m_metadata);
        m_columns.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            m_columns[i].field = &fields[i];
            m_columns[i].form = form(fields[i]);
            if (m_columns[i].form == Form::None)
                return false;
        }
        return true;
    }

    // After the statement is executed: where the client library puts each value.
    bool bind()
    {
        m_binds.assign(m_columns.size(), MYSQL_BIND {});
        m_texts.resize(m_columns.size());
        m_lengths.resize(m_columns.size());
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column &column = m_columns[i];
            MYSQL_BIND &bind = m_binds[i];
            bind.is_null = &column.isNull;
            bind.length = &column.length;
            bind.error = &column.truncated;
            switch (column.form) {
            case Form::Integer:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &column.integer;
                bind.is_unsigned = (column.field->flags & UNSIGNED_FLAG) != 0;
                break;
            case Form::Date:
            case Form::DateTime:
                bind.buffer_type = MYSQL_TYPE_DATETIME;
                bind.buffer = &column.time;
                break;
            case Form::Text:
                // Room for the column's widest value up to a few kilobytes; a longer one
                // widens it when it comes.
                column.text.resize(std::clamp<size_t>(column.field->length + 1, 16, 4096));
                bind.buffer_type = MYSQL_TYPE_STRING;
                bind.buffer = column.text.data();
                bind.buffer_length = column.text.size();
                break;
            case Form::None:
                return false;
            }
        }
        return mysql_stmt_bind_result(m_statement, m_binds.data()) == 0;
    }

    // The next row; false at its end. The statement's error when the read fails (`failed`).
    bool fetch(bool *failed)
    {
        *failed = false;
        const int status = mysql_stmt_fetch(m_statement);
        if (status == MYSQL_NO_DATA)
            return false;
        if (status != 0 && status != MYSQL_DATA_TRUNCATED) {
            *failed = true;
            return false;
        }
        for (size_t i = 0; i < m_columns.size(); ++i) {
            Column &column = m_columns[i];
            if (column.isNull) {
                m_texts[i] = nullptr;
                m_lengths[i] = 0;
                continue;
            }
            switch (column.form) {
            case Form::Integer:
                m_texts[i] = column.digits;
                m_lengths[i]
                    = (m_binds[i].is_unsigned
                              ? std::to_chars(column.digits, column.digits + sizeof column.digits,
                                  static_cast<unsigned long long>(column.integer))
                              : std::to_chars(column.digits, column.digits + sizeof column.digits,
                                  column.integer))
                          .ptr
                    - column.digits;
                break;
            case Form::Date:
                m_texts[i] = column.digits;
                m_lengths[i] = writeDate(column.digits, column.time) - column.digits;
                break;
            case Form::DateTime:
                m_texts[i] = column.digits;
                m_lengths[i] = writeDateTime(column.digits, column.time, column.field->decimals)
                    - column.digits;
                break;
            case Form::Text:
                if (column.length > column.text.size() && !readWhole(i, failed))
                    return false;
                m_texts[i] = column.text.data();
                m_lengths[i] = column.length;
                break;
            case Form::None:
                break;
            }
        }
        // The rooms that grew take the next rows; binding anew before the reads above would
        // have lost the row's place for them.
        if (m_grown) {
            m_grown = false;
            if (mysql_stmt_bind_result(m_statement, m_binds.data()) != 0) {
                *failed = true;
                return false;
            }
        }
        return true;
    }

    MYSQL_ROW texts() { return m_texts.data(); }
    const unsigned long *lengths() const { return m_lengths.data(); }

private:
    enum class Form {
        None,
        Integer,
        Date,
        DateTime,
        Text,
    };

    // How a column's values come, when the text made of them is the text protocol's.
    static Form form(const MYSQL_FIELD &field)
    {
        switch (field.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
            // The text protocol pads a ZEROFILL column's digits.
            return (field.flags & ZEROFILL_FLAG) ? Form::None : Form::Integer;
        case MYSQL_TYPE_DATE:
            return Form::Date;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return field.decimals <= 6 ? Form::DateTime : Form::None;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_STRING: // CHAR, ENUM and SET too
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
            return Form::Text;
        default:
            // FLOAT and DOUBLE would need the server's own shortest digits, a YEAR of 0 reads
            // "0000", and TIME, BIT, GEOMETRY and the rest have forms of their own.
            return Form::None;
        }
    }

    // A text longer than its room so far: the room grows to it and the value is read again.
    bool readWhole(size_t i, bool *failed)
    {
        Column &column = m_columns[i];
        column.text.resize(column.length + 1);
        MYSQL_BIND &bind = m_binds[i];
        bind.buffer = column.text.data();
        bind.buffer_length = column.text.size();
        m_grown = true;
        if (mysql_stmt_fetch_column(m_statement, &bind, unsigned(i), 0) != 0) {
            *failed = true;
            return false;
        }
        return true;
    }

    static char *writeDigits(char *out, unsigned value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            out[i] = char('0' + value % 10);
            value /= 10;
        }
        return out + count;
    }
    static char *writeDate(char *out, const MYSQL_TIME &time)
    {
        out = writeDigits(out, time.year, 4);
        *out++ = '-';
        out = writeDigits(out, time.month, 2);
        *out++ = '-';
        return writeDigits(out, time.day, 2);
    }
    // As the server writes it: the column's count of fraction digits, even when they are 0.
    static char *writeDateTime(char *out, const MYSQL_TIME &time, unsigned decimals)
    {
        out = writeDate(out, time);
        *out++ = ' ';
        out = writeDigits(out, time.hour, 2);
        *out++ = ':';
        out = writeDigits(out, time.minute, 2);
        *out++ = ':';
        out = writeDigits(out, time.second, 2);
        if (decimals > 0) {
            char fraction[6];
            writeDigits(fraction, unsigned(time.second_part), 6);
            *out++ = '.';
            out = std::copy_n(fraction, decimals, out);
        }
        return out;
    }

    struct Column
    {
        const MYSQL_FIELD *field = nullptr;
        Form form = Form::None;
        my_bool isNull = false;
        my_bool truncated = false;
        unsigned long length = 0;
        long long integer = 0;
        MYSQL_TIME time {};
        char digits[32] {};
        std::vector<char> text;
    };

    MYSQL_STMT *m_statement;
    MYSQL_RES *m_metadata = nullptr;
    std::vector<Column> m_columns;
    std::vector<MYSQL_BIND> m_binds;
    std::vector<char *> m_texts;
    std::vector<unsigned long> m_lengths;
    bool m_grown = false; // a room grew for this row: bind the rooms anew after it
};

MariaDbCursor::MariaDbCursor(MariaDbDriver &driver, MYSQL_RES *result)
    : m_driver(result ? &driver : nullptr) // without rows there is nothing to give back
    , m_result(result)
{
    if (m_result)
        m_columns = driver.describeResult(m_result);
    m_codec = driver.codec();
}

MariaDbCursor::MariaDbCursor(MariaDbDriver &driver, std::unique_ptr<StatementRows> statement)
    : m_driver(&driver)
    , m_statement(std::move(statement))
{
    m_columns = driver.describeResult(m_statement->metadata());
    m_codec = driver.codec();
}

MariaDbCursor::~MariaDbCursor()
{
    if (!m_driver)
        return;
    try {
        finish();
    } catch (const SqlError &) {
        // Draining after an early stop is best effort; a failure here shows on the next
        // statement of the connection anyway.
    }
    if (m_driver)
        m_driver->cursorClosed(this);
}

void MariaDbCursor::finish()
{
    if (m_result) {
        // Freeing an unbuffered result skips the rows the server still sends.
        mysql_free_result(m_result);
        m_result = nullptr;
    }
    m_statement.reset();
    MariaDbDriver *driver = m_driver;
    m_driver = nullptr;
    driver->cursorClosed(this);
    driver->drainResults();
}

void MariaDbCursor::detach()
{
    try {
        finish();
    } catch (const SqlError &) {
    }
    m_driver = nullptr;
}

bool MariaDbCursor::fetch()
{
    m_data = nullptr;
    m_lengths = nullptr;
    if (m_statement && m_driver)
        return fetchStatementRow();
    if (!m_result || !m_driver) {
        endRows();
        return false;
    }
    MYSQL *mysql = static_cast<MYSQL *>(m_driver->nativeHandle());
    if (MYSQL_ROW row = mysql_fetch_row(m_result)) {
        m_data = row;
        m_lengths = mysql_fetch_lengths(m_result);
        startLazyRow();
        return true;
    }
    endRows();
    if (mysql_errno(mysql)) {
        const SqlError error = m_driver->lastError();
        mysql_free_result(m_result);
        m_result = nullptr;
        throw error;
    }
    finish();
    return false;
}

bool MariaDbCursor::fetchStatementRow()
{
    bool failed = false;
    if (m_statement->fetch(&failed)) {
        m_data = m_statement->texts();
        m_lengths = m_statement->lengths();
        startLazyRow();
        return true;
    }
    endRows();
    if (failed) {
        const SqlError error = m_driver->statementError(m_statement->statement());
        m_statement.reset();
        throw error;
    }
    finish();
    return false;
}

namespace {

// Whether the next packet is whole in the client library's read-ahead cache and the `queued`
// bytes the socket holds beyond it: a three-byte length, a sequence number, the body.
bool packetAtHand(const MARIADB_PVIO &pvio, int socket, int queued)
{
    const std::ptrdiff_t cached = pvio.cache ? pvio.cache + pvio.cache_size - pvio.cache_pos : 0;
    uchar header[4];
    const std::ptrdiff_t fromCache = std::min<std::ptrdiff_t>(cached, 4);
    if (fromCache > 0)
        std::memcpy(header, pvio.cache_pos, std::size_t(fromCache));
    if (fromCache < 4) {
        const std::ptrdiff_t missing = 4 - fromCache;
        if (queued < missing
            || ::recv(socket, header + fromCache, std::size_t(missing), MSG_PEEK | MSG_DONTWAIT)
                != missing)
            return false;
    }
    const std::ptrdiff_t body = header[0] | header[1] << 8 | header[2] << 16;
    return cached + queued >= 4 + body;
}

} // namespace

bool MariaDbCursor::waitForRow(std::chrono::steady_clock::time_point deadline) const
{
    if (!m_result || !m_driver)
        return true;
    MYSQL *mysql = static_cast<MYSQL *>(m_driver->nativeHandle());
    const NET &net = mysql->net;
    const MARIADB_PVIO *pvio = net.pvio;
    // A compressed session holds unpacked bytes of its own, and a TLS one the TLS library's:
    // neither can be seen from here.
    if (!pvio || net.compress || pvio->ctls)
        return true;
    // The client library reads the socket ahead into its cache; what it has not read yet waits
    // in the socket. A row is at hand once the two hold its whole packet. The server may have
    // sent the head of a row and keep its tail in its own buffer until it goes on (a pause
    // between rows): that row is not at hand either.
    const int socket = mysql_get_socket(mysql);
    // Most rows of a fast read are whole in the cache: no look at the socket for them.
    if (pvio->cache && packetAtHand(*pvio, socket, 0))
        return true;
    while (true) {
        int queued = 0;
        if (::ioctl(socket, FIONREAD, &queued) != 0)
            return true; // the read that follows sees why
        if (packetAtHand(*pvio, socket, queued))
            return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (queued > 0) {
            // Part of the row is here: the rest may follow at once or after a pause. The socket
            // stays readable meanwhile, so the wait is for bytes that come after this look.
            if (m_arrivals.fd < 0) {
                m_arrivals.fd = ::epoll_create1(EPOLL_CLOEXEC);
                if (m_arrivals.fd < 0)
                    return true; // read as before: the row comes when it comes
                epoll_event watch {};
                watch.events = EPOLLIN | EPOLLET | EPOLLRDHUP;
                watch.data.fd = socket;
                if (::epoll_ctl(m_arrivals.fd, EPOLL_CTL_ADD, socket, &watch) != 0) {
                    ::close(std::exchange(m_arrivals.fd, -1));
                    return true;
                }
            }
            epoll_event arrived {};
            const int ready = ::epoll_wait(m_arrivals.fd, &arrived, 1, int(left.count()));
            if (ready == 0)
                return false;
            if (ready < 0 || (arrived.events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0)
                return true;
            continue;
        }
        pollfd wait { socket, POLLIN, 0 };
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready == 0)
            return false;
        // A failed wait, or a socket readable with nothing in it (the session ended): the read
        // that follows says what happened.
        if (ready < 0 || ::ioctl(socket, FIONREAD, &queued) != 0 || queued == 0)
            return true;
    }
}

QVariant MariaDbCursor::readValue(int column) const
{
    if (!m_data)
        return {};
    return convert(m_data[column], qsizetype(m_lengths[column]), m_columns.at(column), m_codec);
}

void MariaDbCursor::appendTo(RowStore &store) const
{
    if (!m_data)
        return;
    RowStore::Builder &out = store.startRow();
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        storeValue(out, m_data[i], qsizetype(m_lengths[i]), m_columns.at(i), m_codec);
    store.appendRow();
}

QList<ColumnInfo> MariaDbDriver::describeResult(MYSQL_RES *result) const
{
    QList<ColumnInfo> columns;
    const unsigned count = mysql_num_fields(result);
    const MYSQL_FIELD *fields = mysql_fetch_fields(result);
    columns.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        columns.append(describe(fields[i], m_codec));
    return columns;
}

void MariaDbDriver::readRow(MYSQL_ROW row, const unsigned long *lengths,
    const QList<ColumnInfo> &columns, Row &values) const
{
    values.resize(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        values[i] = convert(row[i], qsizetype(lengths[i]), columns.at(i), m_codec);
}

std::unique_ptr<Cursor> MariaDbDriver::openCursor(const QString &sql)
{
    run(sql);
    return cursorOfResult();
}

std::unique_ptr<Cursor> MariaDbDriver::openCursorBytes(const QString &, QByteArrayView bytes)
{
    run(bytes);
    return cursorOfResult();
}

std::unique_ptr<Cursor> MariaDbDriver::cursorOfResult()
{
    MYSQL_RES *result = mysql_use_result(m_mysql);
    if (!result && mysql_field_count(m_mysql) != 0)
        fail();
    auto cursor = std::make_unique<MariaDbCursor>(*this, result);
    if (result)
        m_cursor = cursor.get();
    else
        drainResults();
    return cursor;
}

std::unique_ptr<Cursor> MariaDbDriver::openCompactCursor(const QString &sql)
{
    MYSQL_STMT *handle = mysql_stmt_init(m_mysql);
    if (!handle)
        return openCursor(sql);
    auto statement = std::make_unique<StatementRows>(handle);
    const QByteArray bytes = m_codec.encode(sql);
    // A statement the server does not prepare, or whose rows have a text of their own in the
    // text protocol, is read as text; a real fault then shows as openCursor's error.
    if (mysql_stmt_prepare(handle, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0
        || !statement->describe()) {
        statement.reset();
        return openCursor(sql);
    }
    if (mysql_stmt_execute(handle) != 0)
        throw statementError(handle);
    if (!statement->bind())
        throw statementError(handle);
    auto cursor = std::make_unique<MariaDbCursor>(*this, std::move(statement));
    m_cursor = cursor.get();
    return cursor;
}

} // namespace MariaDbParts
