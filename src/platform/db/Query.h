#pragma once

#include "Dataset.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Connection;
class LocalFileConnection;
class Session;
class StreamedRows;
struct UpdateTarget;

// A dataset over the rows of one SQL statement on a Connection. open() runs the
// statement and reads its whole result; the fields are the result's columns.
//
// Edits either stay in a cache until the caller applies them (Cached: the data tab,
// which turns the cache into statements and commits them) or are written at once
// (Immediate: the settings tables), each post()/remove() becoming one INSERT, UPDATE or
// DELETE on updateTable(), made as UpdateResolver makes them. A written row is found by
// the table's key, or, for a table without one, by all its original values; an UPDATE or
// DELETE that does not hit exactly one row throws SqlError and keeps the edit.
//
// On a server's connection every statement (the read of open() and reload(), execSql(), an
// Immediate write) waits for the server as waitForServer() does: the statement runs on a worker
// while the windows keep repainting (in place off the main thread). Only on a file of the
// program's own (LocalFileConnection) does it run in place.
class Query : public Dataset
{
    Q_OBJECT

public:
    enum class UpdateMode { Cached, Immediate };
    enum class UpdateState { Unchanged, Modified, Inserted, Deleted };

    // One cached change: the row's values as read (empty for an inserted row) and as
    // they are now (the last values of a deleted row).
    struct PendingUpdate
    {
        UpdateState state = UpdateState::Unchanged;
        Row originalValues;
        Row currentValues;
        int record = -1; // the row's place among the query's records
        std::vector<bool> assigned; // per field: set by the user in any post of the row
    };

    // Given by address, a connection is used through the waits; given by reference, a file of
    // the program's own is used in place. A server's connection is never used in place.
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);
    explicit Query(LocalFileConnection &connection, QObject *parent = nullptr);
    explicit Query(Connection &connection, QObject *parent = nullptr) = delete;
    ~Query() override;

    void setConnection(Connection *connection);
    void setConnection(LocalFileConnection &connection);
    void setConnection(Connection &connection) = delete;
    Connection *connection() const { return m_connection; }
    // Setting the text forgets the bytes set for it.
    void setSql(const QString &sql)
    {
        m_sql = sql;
        m_sqlBytes = QByteArray();
    }
    QString sql() const { return m_sql; }
    // The bytes the server is sent for the text set last, already in the character set the
    // session reads (a script page's file's own bytes), where they are not the text's own
    // encoding; a server's connection sends them in place of the text when it reads the result.
    void setSqlBytes(const QByteArray &bytes) { m_sqlBytes = bytes; }

    // Runs the SQL text as a statement without rows; returns the affected rows.
    qint64 execSql();

    // With it set, open() on a server's connection shows the rows while they arrive: the
    // dataset opens with the columns and the first rows, and the rest are added as the worker
    // reads them, bound grids following; open() still returns once the read has ended. Off by
    // default.
    void setShowRowsWhileReading(bool on) { m_showRowsWhileReading = on; }
    bool showsRowsWhileReading() const { return m_showRowsWhileReading; }
    // Whether an open() is still reading rows.
    bool isReading() const { return m_stream != nullptr; }
    // Ends the read of an open() in progress (from a timer or a queued call) after the rows
    // being read: the rows read so far stay, and open() returns as at the end of the rows.
    void stopReading();

    // The result's columns as the server described them (valid while open).
    const QList<ColumnInfo> &columns() const { return m_columns; }

    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    UpdateMode updateMode() const { return m_updateMode; }
    // The table that edits are written to, in the given database (empty: the session's
    // current database, the name written unqualified).
    void setUpdateTable(const QString &table, const QString &database = {});
    QString updateTable() const { return m_updateTable; }
    QString updateDatabase() const { return m_updateDatabase; }
    // Key columns chosen by the caller; when empty, the table's primary key is used.
    void setKeyFields(const QStringList &fields);
    QStringList keyFields() const { return m_keyFields; }

    // --- cached updates
    bool updatesPending() const { return !m_changes.empty(); }
    UpdateState updateState(int row) const; // of a visible row
    // Every pending change, in the order the rows were first changed.
    QList<PendingUpdate> pendingUpdates() const;
    // Drops the cache: edited rows get their read values back, deleted rows return,
    // inserted rows go.
    void cancelUpdates();
    // Forgets the cache once its changes are in the database; the rows stay as they are.
    void commitUpdates();
    // Puts a value the database produced (an auto-increment key) into a written row,
    // without marking the row as changed.
    void storeWrittenValue(int record, int field, const QVariant &value);
    // The same for several fields of one row at once: values[i] goes into fields[i].
    void storeWrittenValues(int record, const std::vector<int> &fields, const Row &values);
    // The same with the values as a row store keeps them (a row read back from the server):
    // only those not kept the same already are read and put in.
    void storeWrittenValues(
        int record, const std::vector<int> &fields, const RowStore &values, qsizetype row);

    // Reads the statement again and puts the server's rows in place of those held (the same
    // page of a paged statement), keeping the fields, the filter and the sort, with the
    // current row at the same position; bound grids are reset once. Only without a row in
    // edit or cached changes (DatasetError otherwise), and only while the statement gives
    // the same columns: DatasetError when they changed (a reopen then shows them).
    void reload();

protected:
    void doOpen() override;
    void doFinishOpen() override;
    void doClose() override;
    void doPost(
        int record, Row &values, const std::vector<bool> &assigned, bool inserting) override;
    void doDelete(int record) override;

private:
    struct Change
    {
        UpdateState state = UpdateState::Unchanged;
        Row original;
        std::vector<bool> assigned;
    };

    Connection &requireConnection() const;
    // Runs `work` on the connection: in place on a file of the program's own, through a wait
    // otherwise.
    void runStatements(const std::function<void(Session &)> &work);
    // Runs the statement and reads its whole result.
    RowStore readResult(QList<ColumnInfo> &columns);
    const UpdateTarget &updateTarget(Session &session);
    void writeNow(const PendingUpdate &update, Row *written);
    // edited and assigned: the row being posted and what its edit set, when it is a post.
    void noteChange(int record, UpdateState state, const Row *edited = nullptr,
        const std::vector<bool> *assigned = nullptr);

    Connection *m_connection = nullptr;
    LocalFileConnection *m_localFile = nullptr; // m_connection when it is a file of our own
    QString m_sql;
    QByteArray m_sqlBytes;
    QList<ColumnInfo> m_columns;
    UpdateMode m_updateMode = UpdateMode::Cached;
    QString m_updateTable;
    QString m_updateDatabase;
    QStringList m_keyFields;
    bool m_showRowsWhileReading = false;
    // The read of an open() that shows its rows while they arrive, until it has ended.
    std::shared_ptr<StreamedRows> m_stream;
    // The update table as described once per open: describing it costs server round trips.
    std::unique_ptr<UpdateTarget> m_updateTarget;

    std::unordered_map<int, Change> m_changes;
    std::vector<int> m_changeOrder;
    RecordOrder m_baseline; // the row order before the first pending change
};
