#include "Query.h"

#include "Connection.h"
#include "SqlError.h"
#include "SqlText.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

Query::Query(Connection *connection, QObject *parent)
    : Dataset(parent)
    , m_connection(connection)
{
}

Query::~Query() = default;

Connection &Query::requireConnection() const
{
    if (!m_connection)
        throw DatasetError(QStringLiteral("The query has no connection"));
    return *m_connection;
}

QString Query::family() const
{
    return requireConnection().engineFamily();
}

qint64 Query::execSql()
{
    return requireConnection().executeDirect(m_sql);
}

void Query::setUpdateTable(const QString &table, const QString &database)
{
    m_updateTable = table;
    m_updateDatabase = database;
    m_tableInfo = {};
}

QString Query::quotedUpdateTable() const
{
    return quoteQualifiedName(m_updateDatabase, m_updateTable, family());
}

void Query::setKeyFields(const QStringList &fields)
{
    m_keyFields = fields;
    m_tableInfo = {};
}

// ---------------------------------------------------------------- open and close

void Query::doOpen()
{
    ResultSet result = requireConnection().query(m_sql);
    QList<Field> fields;
    fields.reserve(result.columns.size());
    for (const ColumnInfo &column : std::as_const(result.columns))
        fields.append(Field(column.name, column.type, int(qMin<qint64>(column.length, INT_MAX))));
    m_columns = std::move(result.columns);
    setFieldList(fields);
    loadRecords(std::move(result.rows));
    m_changes.clear();
    m_changeOrder.clear();
    m_baseline.clear();
    m_tableInfo = {};
}

void Query::doClose()
{
    m_columns.clear();
    m_changes.clear();
    m_changeOrder.clear();
    m_baseline.clear();
    m_tableInfo = {};
}

// ---------------------------------------------------------------- cached updates

void Query::noteChange(int record, UpdateState state)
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
        if (state != UpdateState::Inserted)
            change.original = this->record(record);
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
        updates.append(
            { change.state, change.original, this->record(record), record, change.assigned });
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
    Row values = this->record(record);
    values[field] = coerceValue(fields().at(field), value);
    setRecord(record, values);
}

// ---------------------------------------------------------------- writing

void Query::doPost(int record, Row &values, const std::vector<bool> &assigned, bool inserting)
{
    if (m_updateMode == UpdateMode::Immediate) {
        if (inserting)
            writeInsert(values, assigned);
        else
            writeUpdate(this->record(record), values);
        return;
    }
    noteChange(record, inserting ? UpdateState::Inserted : UpdateState::Modified);
    std::vector<bool> &marks = m_changes.at(record).assigned;
    marks.resize(std::max(marks.size(), assigned.size()), false);
    for (size_t i = 0; i < assigned.size(); ++i)
        marks[i] = marks[i] || assigned[i];
}

void Query::doDelete(int record)
{
    if (m_updateMode == UpdateMode::Immediate) {
        writeDelete(this->record(record));
        return;
    }
    noteChange(record, UpdateState::Deleted);
}

QString Query::columnOf(int field) const
{
    const ColumnInfo &column = m_columns.at(field);
    return column.originalName.isEmpty() ? column.name : column.originalName;
}

const Query::TableInfo &Query::tableInfo()
{
    if (m_tableInfo.resolved)
        return m_tableInfo;
    if (m_updateTable.isEmpty())
        throw DatasetError(QStringLiteral("The query has no table to write its rows to"));
    Connection &connection = requireConnection();
    const QString engine = connection.engineFamily();

    QStringList tableColumns;
    QStringList primaryKey;
    bool knowsColumns = true;
    if (engine == u"sqlite") {
        const QString schema = m_updateDatabase.isEmpty()
            ? QString()
            : quoteIdentifier(m_updateDatabase, engine) + u'.';
        const ResultSet info
            = connection.query(QStringLiteral("PRAGMA %1table_info(%2)")
                                   .arg(schema, quoteIdentifier(m_updateTable, engine)));
        const int name = info.columnIndex(u"name");
        const int pk = info.columnIndex(u"pk");
        QList<std::pair<qlonglong, QString>> keyed;
        for (const Row &row : info.rows) {
            tableColumns.append(row.at(name).toString());
            const qlonglong position = row.at(pk).toLongLong();
            if (position > 0)
                keyed.append({ position, row.at(name).toString() });
        }
        std::sort(keyed.begin(), keyed.end());
        for (const auto &entry : std::as_const(keyed))
            primaryKey.append(entry.second);
        if (tableColumns.isEmpty())
            throw SqlError(QStringLiteral("no such table: %1").arg(m_updateTable));
    } else if (engine == u"mysql") {
        const ResultSet info
            = connection.query(QStringLiteral("SHOW COLUMNS FROM %1").arg(quotedUpdateTable()));
        const int name = info.columnIndex(u"Field");
        const int key = info.columnIndex(u"Key");
        for (const Row &row : info.rows) {
            tableColumns.append(valueText(row.at(name)));
            if (valueText(row.at(key)) == u"PRI")
                primaryKey.append(valueText(row.at(name)));
        }
    } else {
        knowsColumns = false;
    }

    TableInfo info;
    for (int i = 0; i < fieldCount(); ++i) {
        const ColumnInfo &column = m_columns.at(i);
        // A column of another table in a join, or an expression, is not written.
        if (!column.originalTable.isEmpty()
            && column.originalTable.compare(m_updateTable, Qt::CaseInsensitive) != 0)
            continue;
        if (!m_updateDatabase.isEmpty() && !column.database.isEmpty()
            && column.database.compare(m_updateDatabase, Qt::CaseInsensitive) != 0)
            continue;
        if (knowsColumns && !tableColumns.contains(columnOf(i), Qt::CaseInsensitive))
            continue;
        info.writable.push_back(i);
    }
    if (info.writable.empty())
        throw DatasetError(
            QStringLiteral("The query has no columns of table '%1'").arg(m_updateTable));

    const auto writableField = [&](const QString &columnName) {
        for (const int i : info.writable) {
            if (columnOf(i).compare(columnName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    if (!m_keyFields.isEmpty()) {
        for (const QString &name : std::as_const(m_keyFields)) {
            const int i = fieldIndex(name);
            if (i < 0)
                throw DatasetError(QStringLiteral("Field '%1' not found").arg(name));
            info.keys.push_back(i);
        }
    } else {
        for (const QString &name : std::as_const(primaryKey)) {
            const int i = writableField(name);
            if (i < 0) { // the key is not in the result: fall back to all original values
                info.keys.clear();
                break;
            }
            info.keys.push_back(i);
        }
    }
    info.resolved = true;
    m_tableInfo = std::move(info);
    return m_tableInfo;
}

QString Query::literal(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("NULL");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double: {
        const double d = value.toDouble();
        return std::isfinite(d) ? QString::number(d, 'g', 17) : QStringLiteral("NULL");
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        return quoteLiteral(valueText(value), family());
    }
}

QString Query::whereClause(const Row &original)
{
    const TableInfo &info = tableInfo();
    const QString engine = family();
    QStringList terms;
    for (const int i : info.keys.empty() ? info.writable : info.keys) {
        const QString column = quoteIdentifier(columnOf(i), engine);
        const QVariant &v = original.at(i);
        terms.append(v.isValid() ? column + QStringLiteral(" = ") + literal(v)
                                 : column + QStringLiteral(" IS NULL"));
    }
    return terms.join(QStringLiteral(" AND "));
}

void Query::runSingleRowStatement(const QString &sql)
{
    Connection &connection = requireConnection();
    // Where the engine allows it, a statement that hits more than one row is undone, so
    // a table without a key never has two equal rows changed by one edit.
    const bool savepoint = family() == u"sqlite";
    const QString name = QStringLiteral("vexa_row_write");
    const auto undo = [&] {
        try {
            connection.executeDirect(QStringLiteral("ROLLBACK TO ") + name);
            connection.executeDirect(QStringLiteral("RELEASE ") + name);
        } catch (const SqlError &) {
        }
    };
    if (savepoint)
        connection.executeDirect(QStringLiteral("SAVEPOINT ") + name);
    qint64 affected = 0;
    try {
        affected = connection.query(sql).affectedRows;
    } catch (...) {
        if (savepoint)
            undo();
        throw;
    }
    if (affected != 1) {
        if (savepoint)
            undo();
        throw SqlError(QStringLiteral("The row was not found in table %1 or was changed by "
                                      "another user (%2 rows matched)")
                           .arg(m_updateTable)
                           .arg(affected));
    }
    if (savepoint)
        connection.executeDirect(QStringLiteral("RELEASE ") + name);
}

void Query::writeInsert(Row &values, const std::vector<bool> &assigned)
{
    const TableInfo &info = tableInfo();
    const QString engine = family();
    QStringList columns;
    QStringList literals;
    for (const int i : info.writable) {
        if (!assigned[size_t(i)] && !values.at(i).isValid())
            continue; // left to the column's default
        columns.append(quoteIdentifier(columnOf(i), engine));
        literals.append(literal(values.at(i)));
    }
    const QString table = quotedUpdateTable();
    QString sql;
    if (!columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")),
                      literals.join(QStringLiteral(", ")));
    else if (engine == u"mysql")
        sql = QStringLiteral("INSERT INTO %1 () VALUES ()").arg(table);
    else
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    const ResultSet result = requireConnection().query(sql);
    // Show the key the database generated, as a reopen would.
    if (info.keys.size() == 1 && result.lastInsertId > 0) {
        const int key = info.keys.front();
        const FieldType type = fields().at(key).type;
        if (!values.at(key).isValid()
            && (type == FieldType::SmallInt || type == FieldType::Integer
                || type == FieldType::LargeInt))
            values[key] = coerceValue(fields().at(key), QVariant(result.lastInsertId));
    }
}

void Query::writeUpdate(const Row &original, const Row &values)
{
    const TableInfo &info = tableInfo();
    const QString engine = family();
    QStringList assignments;
    for (const int i : info.writable) {
        const QVariant &before = original.at(i);
        const QVariant &after = values.at(i);
        const bool same
            = before.isValid() == after.isValid() && (!before.isValid() || before == after);
        if (!same)
            assignments.append(
                quoteIdentifier(columnOf(i), engine) + QStringLiteral(" = ") + literal(after));
    }
    if (assignments.isEmpty())
        return;
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(quotedUpdateTable(), assignments.join(QStringLiteral(", ")),
                          whereClause(original));
    if (info.keys.empty() && engine == u"mysql")
        sql += QStringLiteral(" LIMIT 1");
    runSingleRowStatement(sql);
}

void Query::writeDelete(const Row &original)
{
    const TableInfo &info = tableInfo();
    const QString engine = family();
    QString sql
        = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedUpdateTable(), whereClause(original));
    if (info.keys.empty() && engine == u"mysql")
        sql += QStringLiteral(" LIMIT 1");
    runSingleRowStatement(sql);
}
