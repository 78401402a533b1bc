#pragma once

// The MariaDB driver's classes, shared by its two files: MariaDbDriver.cpp (the session and its
// statements) and MariaDbRows.cpp (reading results: the values as the client library gives them,
// the rows of a prepared statement, the cursor). Not for use outside the driver.

#include "ConnectionDriver.h"

#include "platform/db/SqlError.h"

#include <mysql.h>

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

#include <unistd.h>

namespace MariaDbParts {

// Text travels in the session's character set: UTF-8 for every utf8 flavour, and Latin-1
// is the one other set a Qt string converts to without help.
struct TextCodec
{
    bool latin1 = false;

    QString decode(const char *data, qsizetype length) const
    {
        QString text = latin1 ? QString::fromLatin1(data, length) : QString::fromUtf8(data, length);
        if (text.isNull())
            text = QStringLiteral(""); // an empty value, not a missing one
        return text;
    }
    QString decode(const char *data) const
    {
        return data ? decode(data, qstrlen(data)) : QString();
    }
    QByteArray encode(const QString &text) const
    {
        return latin1 ? text.toLatin1() : text.toUtf8();
    }
};

class StatementRows;
class MariaDbDriver;

// Values are converted only when asked for (value(), row()) or go to a row store straight
// from the client library's buffers (appendTo()).
class MariaDbCursor final : public Cursor
{
public:
    MariaDbCursor(MariaDbDriver &driver, MYSQL_RES *result);
    // Over a prepared statement that has been executed and bound.
    MariaDbCursor(MariaDbDriver &driver, std::unique_ptr<StatementRows> statement);
    ~MariaDbCursor() override;

    bool fetch() override;
    QByteArrayView rawValue(int column) const override
    {
        if (!m_data || !m_data[column])
            return {};
        return QByteArrayView(m_data[column], qsizetype(m_lengths[column]));
    }
    void appendTo(RowStore &store) const override;
    bool waitForRow(std::chrono::steady_clock::time_point deadline) const override;
    void detach(); // the session goes away first: let go of it

protected:
    QVariant readValue(int column) const override;

private:
    void finish();
    bool fetchStatementRow();

    MariaDbDriver *m_driver;
    MYSQL_RES *m_result = nullptr;
    std::unique_ptr<StatementRows> m_statement; // instead of m_result, for a compact read
    // The current row in the client library's buffers, or in m_statement's.
    MYSQL_ROW m_data = nullptr;
    const unsigned long *m_lengths = nullptr;
    TextCodec m_codec;
    // Watches the session's socket for bytes that come after a look at it (edge-triggered),
    // made on the first wait that needs it.
    struct Arrivals
    {
        int fd = -1;
        ~Arrivals()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    mutable Arrivals m_arrivals;
};

class MariaDbDriver final : public ConnectionDriver
{
public:
    explicit MariaDbDriver(const ConnectionSettings &settings);
    ~MariaDbDriver() override;

    bool isAlive() const override { return m_alive; }
    void noticeEnd() override;
    bool inTransaction() const override
    {
        return m_mysql && (m_mysql->server_status & SERVER_STATUS_IN_TRANS) != 0;
    }
    void setIsolation(Connection::Isolation isolation) override;
    void setAutoCommit(bool on) override;
    void commit() override;
    void rollback() override;
    qint64 executeDirect(const QString &sql) override;
    qint64 executeBytes(const QString &sql, QByteArrayView bytes) override;
    ResultSet query(const QString &sql) override;
    std::unique_ptr<Cursor> openCursor(const QString &sql) override;
    std::unique_ptr<Cursor> openCursorBytes(const QString &sql, QByteArrayView bytes) override;
    std::unique_ptr<Cursor> openCompactCursor(const QString &sql) override;
    QStringList catalogNames() override;
    QString serverVersion() override;
    BackslashMode backslashMode() const override;
    QString currentDatabase() override;
    QString databaseForReconnect() override;
    std::optional<QString> followedDatabase() const override;
    void *nativeHandle() const override { return m_mysql; }

    // The client library's last error; a lost session is marked gone.
    SqlError lastError();
    SqlError statementError(MYSQL_STMT *statement);
    [[noreturn]] void fail() { throw lastError(); }
    // Fills values, reusing its storage: a cursor reads millions of rows into one Row.
    void readRow(MYSQL_ROW row, const unsigned long *lengths, const QList<ColumnInfo> &columns,
        Row &values) const;
    QList<ColumnInfo> describeResult(MYSQL_RES *result) const;
    const TextCodec &codec() const { return m_codec; }
    void drainResults(); // reads and drops the results after the current one
    void cursorClosed(MariaDbCursor *cursor)
    {
        if (m_cursor == cursor)
            m_cursor = nullptr;
    }

private:
    SqlError error(unsigned code, const char *message, const char *state);
    void run(const QString &sql);
    void run(QByteArrayView bytes);
    // The cursor over the result of the statement just sent.
    std::unique_ptr<Cursor> cursorOfResult();
    qint64 readAffected();
    void runInternal(const char *sql);

    MYSQL *m_mysql = nullptr;
    TextCodec m_codec;
    bool m_alive = false;
    MariaDbCursor *m_cursor = nullptr;
};

} // namespace MariaDbParts
