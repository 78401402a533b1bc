#pragma once

#include "FieldType.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Who holds a connection and how often: a ConnectionUse or a pending cursor is one hold. One
// thread holds it at a time; its holds nest. Shared, so that a cursor may outlive its
// connection. Any thread.
class ConnectionHolding
{
public:
    // One more hold, for `holder`. SqlError (the connection is busy), and no hold, when another
    // thread holds the connection.
    void take(std::thread::id holder);
    // One hold less; the last one gone calls what whenReleased() was given.
    void release();
    bool held() const;
    // Whether nobody holds the connection or `thread` does.
    bool allows(std::thread::id thread) const;
    // Whether `thread` holds the connection: the one thread that may send on it.
    bool heldBy(std::thread::id thread) const;
    // Calls `action` once nobody holds the connection: at once on the calling thread when
    // nobody does, else on the thread that lets go of the last hold, as it lets go.
    void whenReleased(std::function<void()> action);

private:
    mutable std::mutex m_mutex;
    std::thread::id m_holder;
    int m_count = 0;
    std::vector<std::function<void()>> m_whenReleased;
};

// One column of a result as the server describes it.
struct ColumnInfo
{
    QString name; // the column's label in the result (alias when one was given)
    QString originalName; // the underlying table column, empty for expressions
    QString table; // the table alias in the statement
    QString originalTable;
    QString database;
    FieldType type = FieldType::Unknown;
    int serverType = 0; // the driver's own type code (enum_field_types for MariaDB)
    qint64 length = 0; // display length in characters (bytes for binary columns)
    int decimals = 0;
    bool nullable = true;
    bool primaryKey = false;
    bool uniqueKey = false;
    bool multipleKey = false;
    bool isUnsigned = false;
    bool binary = false;
    bool autoIncrement = false;
};

using Row = QList<QVariant>;

// A fully read result. Statements without rows leave columns and rows empty.
struct ResultSet
{
    QList<ColumnInfo> columns;
    QList<Row> rows;
    qint64 affectedRows = 0;
    quint64 lastInsertId = 0;

    bool hasRows() const { return !columns.isEmpty(); }
    int columnIndex(QStringView name) const; // case-insensitive, -1 when absent
};

class RowStore;

// A streaming read: rows come from the server one at a time and are not kept, so a
// result of any size is read in bounded memory. While a cursor is open its connection
// accepts no other statement; destroying the cursor drains what is left. Until it has been
// read to its end (or has failed, or is destroyed) it keeps its connection in use.
//
// A driver may convert a row's values only when they are asked for: it then calls
// startLazyRow() in fetch() and answers readValue().
class Cursor
{
public:
    Cursor() = default;
    virtual ~Cursor() { release(); }
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    const QList<ColumnInfo> &columns() const { return m_columns; }
    // Moves to the next row; false at the end. Throws SqlError when the read fails.
    bool next()
    {
        try {
            if (fetch())
                return true;
        } catch (...) {
            release();
            throw;
        }
        release();
        return false;
    }
    const Row &row() const
    {
        for (int column = 0; column < int(m_unread.size()); ++column)
            value(column);
        return m_row;
    }
    const QVariant &value(int column) const
    {
        if (size_t(column) < m_unread.size() && m_unread[size_t(column)]) {
            m_row[column] = readValue(column);
            m_unread[size_t(column)] = false;
        }
        return m_row.at(column);
    }
    // Appends the current row to a store; a driver may do it from its raw values.
    virtual void appendTo(RowStore &store) const;

    // Waits until `deadline` at most for the next row (or the end) to be readable without
    // waiting for the server; false when the time ran out first. A driver that cannot tell
    // answers true at once, as does one whose rows are all at hand.
    virtual bool waitForRow(std::chrono::steady_clock::time_point deadline) const
    {
        Q_UNUSED(deadline);
        return true;
    }

    // The server's own text of a value of the current row, byte for byte as it arrived (no
    // conversion of numbers, BIT or character set); a null view for NULL. Valid until the next
    // call of next(). Drivers without a text form of their own answer a null view. Reading
    // only this never pays for converting the row.
    virtual QByteArrayView rawValue(int column) const
    {
        Q_UNUSED(column);
        return {};
    }

protected:
    // The driver's read of the next row; false at the end.
    virtual bool fetch() = 0;
    // The current row's values are read on demand from now on.
    void startLazyRow()
    {
        m_row.resize(m_columns.size());
        m_unread.assign(size_t(m_columns.size()), true);
    }
    // No current row any more.
    void endRows()
    {
        m_row.clear();
        m_unread.clear();
    }
    virtual QVariant readValue(int column) const
    {
        Q_UNUSED(column);
        return {};
    }

    QList<ColumnInfo> m_columns;
    mutable Row m_row;

private:
    friend class Connection;
    void release()
    {
        if (m_holding) {
            m_holding->release();
            m_holding.reset();
        }
    }

    mutable std::vector<bool> m_unread; // empty when the driver fills m_row itself
    // The connection's holding while pending (one hold of it).
    std::shared_ptr<ConnectionHolding> m_holding;
};
