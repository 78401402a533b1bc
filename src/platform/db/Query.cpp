#include "Query.h"

#include "Connection.h"
#include "SqlError.h"
#include "ServerWait.h"
#include "SqlText.h"
#include "UpdateResolver.h"

#include "platform/ui/LongStep.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <limits>

Query::Query(Connection *connection, QObject *parent)
    : Dataset(parent)
    , m_connection(connection)
{
}

Query::Query(LocalFileConnection &connection, QObject *parent)
    : Dataset(parent)
    , m_connection(&connection.connection())
    , m_localFile(&connection)
{
}

Query::~Query() = default;

Connection &Query::requireConnection() const
{
    if (!m_connection)
        throw DatasetError(QStringLiteral("The query has no connection"));
    return *m_connection;
}

void Query::runStatements(const std::function<void(Session &)> &work)
{
    if (m_localFile) {
        ConnectionUse use(*m_localFile);
        work(use.session());
    } else {
        waitForServer(requireConnection(), work);
    }
}

qint64 Query::execSql()
{
    const QString sql = m_sql; // the worker's own copy: the UI thread may change the text
    qint64 affected = 0;
    runStatements([&](Session &session) { affected = session.executeDirect(sql); });
    return affected;
}

void Query::setUpdateTable(const QString &table, const QString &database)
{
    m_updateTable = table;
    m_updateDatabase = database;
    m_updateTarget.reset();
}

void Query::setConnection(Connection *connection)
{
    m_connection = connection;
    m_localFile = nullptr;
    m_updateTarget.reset(); // it escapes texts through the connection
}

void Query::setConnection(LocalFileConnection &connection)
{
    m_connection = &connection.connection();
    m_localFile = &connection;
    m_updateTarget.reset();
}

void Query::setKeyFields(const QStringList &fields)
{
    m_keyFields = fields;
    m_updateTarget.reset();
}

// ---------------------------------------------------------------- open and close

// Reads the statement's (first) result whole into a row store. Database servers stream the
// rows into it, so the result is never held twice, once by the client library and once by
// us; other engines read it as query() does. On a server's connection the whole read, the
// filling of the store included, runs on the waits' worker (waitForServer).
RowStore Query::readResult(QList<ColumnInfo> &columns)
{
    RowStore rows;
    const QString sql = m_sql; // the worker's own copy: the UI thread may change the text
    const QByteArray bytes = m_sqlBytes;
    const auto read = [&](Session &session) {
        if (session.engineFamily() != u"mysql") {
            ResultSet result = session.query(sql);
            columns = std::move(result.columns);
            rows.appendAll(std::move(result.rows));
            return;
        }
        const std::unique_ptr<Cursor> cursor
            = bytes.isNull() ? session.openCursor(sql) : session.openCursor(sql, bytes);
        columns = cursor->columns();
        while (cursor->next())
            cursor->appendTo(rows);
    };
    runStatements(read);
    return rows;
}

void Query::doOpen()
{
    QList<ColumnInfo> columns;
    RowStore rows;
    if (!m_localFile && m_showRowsWhileReading) {
        // The columns and the first rows now; doFinishOpen() adds the rest.
        auto stream = std::make_shared<StreamedRows>(requireConnection(), m_sql, m_sqlBytes);
        columns = stream->columns();
        stream->takeRows(rows);
        m_stream = std::move(stream);
    } else {
        rows = readResult(columns);
    }
    QList<Field> fields;
    fields.reserve(columns.size());
    for (const ColumnInfo &column : std::as_const(columns))
        fields.append(fieldOfColumn(column));
    m_columns = std::move(columns);
    setFieldList(fields);
    loadRecords(std::move(rows));
    m_changes.clear();
    m_changeOrder.clear();
    m_baseline.clear();
    m_updateTarget.reset();
}

void Query::doFinishOpen()
{
    const std::shared_ptr<StreamedRows> stream = m_stream;
    // One wait for the whole fill: what Esc, a closed window or a quit put off waits for its end
    // rather than running between two batches.
    const ServerWaitScope fill([stream] {
        if (stream)
            stream->stop();
    });
    // Adding rows costs the views little a row, unless a filter is in force: a step takes no
    // more than it can add in a few milliseconds, at the quickest pace measured in this fill (a
    // step the system held up would otherwise make the later ones smaller, and so more).
    constexpr qint64 addingNs = 4'000'000;
    constexpr qsizetype fewestRows = 1000;
    qsizetype mostRows = std::numeric_limits<qsizetype>::max();
    qsizetype measuredRows = 0;
    try {
        bool more = stream != nullptr;
        while (more) {
            RowStore rows;
            more = stream->nextRows(rows, mostRows);
            // Closed (or opened again) by a timer meanwhile: these rows belong to nobody.
            if (stream != m_stream)
                return;
            QElapsedTimer adding;
            adding.start();
            const qsizetype count = rows.size();
            appendRecords(std::move(rows));
            const qint64 addedNs = std::max<qint64>(adding.nsecsElapsed(), 1);
            if (count >= fewestRows) {
                measuredRows = std::max(
                    measuredRows, qsizetype(double(count) * double(addingNs) / double(addedNs)));
                mostRows = std::max(fewestRows, measuredRows);
            }
            // The views took a batch: they repaint before the next one.
            if (more)
                repaintNow();
            if (stream != m_stream)
                return;
        }
    } catch (...) {
        if (stream == m_stream)
            m_stream.reset();
        throw;
    }
    if (stream == m_stream)
        m_stream.reset();
}

void Query::stopReading()
{
    if (m_stream)
        m_stream->stop();
}

void Query::doClose()
{
    // A read still going is stopped and waited for: the connection is free once closed.
    if (const std::shared_ptr<StreamedRows> stream = std::exchange(m_stream, nullptr))
        stream->stop();
    m_columns.clear();
    m_changes.clear();
    m_changeOrder.clear();
    m_baseline.clear();
    m_updateTarget.reset();
}

// ---------------------------------------------------------------- cached updates

void Query::noteChange(
    int record, UpdateState state, const Row *edited, const std::vector<bool> *assigned)
{
    if (m_changes.empty()) {
        m_baseline = order();
        // A row being inserted already stands in the order, but was never read.
        if (state == UpdateState::Inserted)
            m_baseline.erase(std::find(m_baseline.begin(), m_baseline.end(), record));
    }
    const auto it = m_changes.find(record);
    if (it == m_changes.end()) {
        Change change;
        change.state = state;
        if (state == UpdateState::Modified && edited && assigned) {
            // The values the edit left alone are the stored ones, already read into the edit:
            // shared rather than read again (a text of megabytes twice over).
            change.original.reserve(edited->size());
            for (int i = 0; i < edited->size(); ++i)
                change.original.append(size_t(i) < assigned->size() && (*assigned)[size_t(i)]
                        ? recordValue(record, i)
                        : edited->at(i));
        } else if (state != UpdateState::Inserted) {
            change.original = this->record(record);
        }
        m_changes.emplace(record, std::move(change));
        m_changeOrder.push_back(record);
        return;
    }
    if (state != UpdateState::Deleted)
        return; // an inserted row stays inserted, an edited one keeps its first values
    if (it->second.state == UpdateState::Inserted) {
        // A row that never reached the database leaves no trace when deleted.
        m_changes.erase(it);
        m_changeOrder.erase(std::find(m_changeOrder.begin(), m_changeOrder.end(), record));
    } else {
        it->second.state = UpdateState::Deleted;
    }
}

Query::UpdateState Query::updateState(int row) const
{
    if (row < 0 || row >= recordCount())
        return UpdateState::Unchanged;
    const auto it = m_changes.find(recordOfRow(row));
    return it == m_changes.end() ? UpdateState::Unchanged : it->second.state;
}

QList<Query::PendingUpdate> Query::pendingUpdates() const
{
    QList<PendingUpdate> updates;
    updates.reserve(qsizetype(m_changeOrder.size()));
    for (const int record : m_changeOrder) {
        const Change &change = m_changes.at(record);
        Row current;
        if (change.state == UpdateState::Modified) {
            // A value no post of the row set is the one it was read with: shared with the
            // original instead of read again.
            current.reserve(change.original.size());
            for (int i = 0; i < change.original.size(); ++i)
                current.append(size_t(i) < change.assigned.size() && change.assigned[size_t(i)]
                        ? recordValue(record, i)
                        : change.original.at(i));
        } else {
            current = this->record(record);
        }
        updates.append({ change.state, change.original, current, record, change.assigned });
    }
    return updates;
}

void Query::cancelUpdates()
{
    if (!isActive())
        return;
    cancel();
    if (m_changes.empty())
        return;
    ControlsDisabled quiet(*this);
    for (const auto &[record, change] : m_changes) {
        if (change.state == UpdateState::Inserted)
            setRecord(record, Row());
        else
            setRecord(record, change.original);
    }
    m_changes.clear();
    m_changeOrder.clear();
    replaceOrder(std::exchange(m_baseline, {}));
}

void Query::commitUpdates()
{
    m_changes.clear();
    m_changeOrder.clear();
    m_baseline.clear();
}

void Query::storeWrittenValue(int record, int field, const QVariant &value)
{
    if (record < 0 || record >= int(storedRecordCount()) || field < 0 || field >= fieldCount())
        return;
    setRecordValues(record, { field }, { coerceValue(fields().at(field), value) });
}

void Query::storeWrittenValues(int record, const std::vector<int> &fields, const Row &values)
{
    if (record < 0 || record >= int(storedRecordCount()))
        return;
    // Only what differs from the values kept is put in: a large value the server sent back
    // unchanged stays as it is kept.
    std::vector<int> written;
    Row coerced;
    for (size_t i = 0; i < fields.size() && qsizetype(i) < values.size(); ++i) {
        const int field = fields[i];
        if (field >= 0 && field < fieldCount()) {
            written.push_back(field);
            coerced.append(coerceValue(this->fields().at(field), values.at(qsizetype(i))));
        }
    }
    setRecordValues(record, written, coerced);
}

void Query::storeWrittenValues(
    int record, const std::vector<int> &fields, const RowStore &values, qsizetype row)
{
    if (record < 0 || record >= int(storedRecordCount()) || row < 0 || row >= values.size())
        return;
    for (const int field : fields) {
        if (field < 0 || field >= fieldCount())
            return;
    }
    setRecordValues(record, fields, values, row, [this](int field, const QVariant &value) {
        return coerceValue(this->fields().at(field), value);
    });
}

void Query::reload()
{
    if (!isActive())
        return;
    if (isEditing() || updatesPending())
        throw DatasetError(QStringLiteral("The rows cannot be read again while edits are pending"));
    QList<ColumnInfo> columns;
    RowStore rows = readResult(columns);
    const auto sameColumn = [](const ColumnInfo &a, const ColumnInfo &b) {
        return a.name == b.name && a.type == b.type;
    };
    if (!std::equal(
            columns.cbegin(), columns.cend(), m_columns.cbegin(), m_columns.cend(), sameColumn))
        throw DatasetError(QStringLiteral("The columns of the result changed: open it again"));
    replaceRecords(std::move(rows));
}

// ---------------------------------------------------------------- writing

void Query::doPost(int record, Row &values, const std::vector<bool> &assigned, bool inserting)
{
    if (m_updateMode == UpdateMode::Immediate) {
        if (inserting)
            writeNow({ UpdateState::Inserted, Row(), values, record, assigned }, &values);
        else
            writeNow(
                { UpdateState::Modified, this->record(record), values, record, assigned }, nullptr);
        return;
    }
    noteChange(
        record, inserting ? UpdateState::Inserted : UpdateState::Modified, &values, &assigned);
    std::vector<bool> &marks = m_changes.at(record).assigned;
    marks.resize(std::max(marks.size(), assigned.size()), false);
    for (size_t i = 0; i < assigned.size(); ++i)
        marks[i] = marks[i] || assigned[i];
}

void Query::doDelete(int record)
{
    if (m_updateMode == UpdateMode::Immediate) {
        const Row original = this->record(record);
        writeNow({ UpdateState::Deleted, original, original, record, {} }, nullptr);
        return;
    }
    noteChange(record, UpdateState::Deleted);
}

const UpdateTarget &Query::updateTarget(Session &session)
{
    if (!m_updateTarget)
        m_updateTarget = std::make_unique<UpdateTarget>(describeUpdateTarget(*this, session));
    return *m_updateTarget;
}

void Query::writeNow(const PendingUpdate &update, Row *written)
{
    GeneratedValue generated;
    runStatements([&](Session &session) {
        generated = writeSingleUpdate(update, updateTarget(session), session);
    });
    // Show the key the database generated, as a reopen would.
    if (written && generated.column >= 0 && !written->at(generated.column).isValid())
        (*written)[generated.column] = coerceValue(fields().at(generated.column), generated.value);
}
