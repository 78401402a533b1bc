#include "UpdateResolver.h"

#include "Connection.h"
#include "Field.h"
#include "ServerWait.h"
#include "SessionControl.h"
#include "SqlError.h"
#include "SqlText.h"
#include "drivers/ConnectionDriver.h"

#include <mysql.h>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString columnName(const ColumnInfo &column)
{
    return column.originalName.isEmpty() ? column.name : column.originalName;
}

bool isMysql(const UpdateTarget &target)
{
    return target.engineFamily == u"mysql";
}

QString quotedName(const UpdateTarget &target, int column)
{
    return quoteIdentifier(columnName(target.columns.at(column)), target.engineFamily);
}

QString quotedTable(const UpdateTarget &target)
{
    return quoteQualifiedName(target.database, target.table, target.engineFamily);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    // A value the edit left alone shares its data with the original: no need to compare a
    // text of megabytes with itself.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const QString &x = *static_cast<const QString *>(a.constData());
        const QString &y = *static_cast<const QString *>(b.constData());
        if (x.constData() == y.constData() && x.size() == y.size())
            return true;
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray) {
        const QByteArray &x = *static_cast<const QByteArray *>(a.constData());
        const QByteArray &y = *static_cast<const QByteArray *>(b.constData());
        if (x.constData() == y.constData() && x.size() == y.size())
            return true;
    }
    // A QString "1" and a QByteArray "1" are not the same value for a binary column.
    return a.typeId() == b.typeId() ? a == b : valueText(a) == valueText(b);
}

// The server sends a FLOAT as text of about six digits, which names neither the stored
// single-precision value nor its double exactly; the column is compared in that same
// text form, read as a double, against the double that text was read into.
bool isSinglePrecision(const UpdateTarget &target, int column)
{
    return isMysql(target) && column >= 0 && column < target.columns.size()
        && target.columns.at(column).serverType == MYSQL_TYPE_FLOAT;
}

QString matchTerm(const UpdateTarget &target, int column, const QVariant &value, bool key)
{
    QString name = quotedName(target, column);
    const QString literal = sqlLiteral(value, target, column);
    if (isSinglePrecision(target, column))
        name = QStringLiteral("CAST(CAST(%1 AS CHAR) AS DOUBLE)").arg(name);
    if (key)
        return value.isValid() ? name + QStringLiteral(" = ") + literal
                               : name + QStringLiteral(" IS NULL");
    if (isMysql(target))
        return name + QStringLiteral(" <=> ") + literal;
    if (target.engineFamily == u"sqlite")
        return name + QStringLiteral(" IS ") + literal;
    return name + QStringLiteral(" IS NOT DISTINCT FROM ") + literal;
}

// The condition that finds the row as it was read; a table without a key is matched on
// every original value and, with pickOne, limited to one of any equal rows.
QString rowCondition(const UpdateTarget &target, const Row &original, bool pickOne)
{
    const bool keyed = !target.keys.empty();
    QStringList terms;
    for (const int i : keyed ? target.keys : target.writable)
        terms.append(matchTerm(target, i, original.value(i), keyed));
    const QString condition = terms.join(QStringLiteral(" AND "));
    if (keyed || !pickOne)
        return QStringLiteral(" WHERE ") + condition;
    if (isMysql(target))
        return QStringLiteral(" WHERE ") + condition + QStringLiteral(" LIMIT 1");
    if (target.engineFamily == u"sqlite")
        return QStringLiteral(" WHERE rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
            .arg(quotedTable(target), condition);
    return QStringLiteral(" WHERE ") + condition;
}

// The column that receives the value the server generates for an inserted row.
int generatedColumn(const UpdateTarget &target, const Row &values)
{
    for (const int i : target.writable) {
        if (target.columns.at(i).autoIncrement && !values.value(i).isValid())
            return i;
    }
    // SQLite: an INTEGER PRIMARY KEY left empty takes the new rowid.
    if (target.engineFamily == u"sqlite" && target.keys.size() == 1) {
        const int key = target.keys.front();
        const FieldType type = target.columns.at(key).type;
        if (!values.value(key).isValid()
            && (type == FieldType::SmallInt || type == FieldType::Integer
                || type == FieldType::LargeInt || type == FieldType::Unknown))
            return key;
    }
    return -1;
}

ResolvedStatement insertStatement(const UpdateTarget &target, const Query::PendingUpdate &update)
{
    QStringList names;
    QStringList literals;
    for (const int i : target.writable) {
        const QVariant value = update.currentValues.value(i);
        const bool assigned = size_t(i) < update.assigned.size() && update.assigned[size_t(i)];
        if (!assigned && !value.isValid())
            continue; // left to the column's default
        names.append(quotedName(target, i));
        literals.append(sqlLiteral(value, target, i));
    }
    ResolvedStatement statement;
    statement.kind = ResolvedStatement::Kind::Insert;
    statement.mustMatchOneRow = false;
    statement.generatedColumn = generatedColumn(target, update.currentValues);
    if (!names.isEmpty())
        statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quotedTable(target), names.join(QStringLiteral(", ")),
                                literals.join(QStringLiteral(", ")));
    else if (isMysql(target))
        statement.sql = QStringLiteral("INSERT INTO %1 () VALUES ()").arg(quotedTable(target));
    else
        statement.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable(target));
    return statement;
}

ResolvedStatement updateStatement(
    const UpdateTarget &target, const Query::PendingUpdate &update, bool pickOne)
{
    QStringList assignments;
    for (const int i : target.writable) {
        const QVariant after = update.currentValues.value(i);
        if (!sameValue(update.originalValues.value(i), after))
            assignments.append(
                quotedName(target, i) + QStringLiteral(" = ") + sqlLiteral(after, target, i));
    }
    ResolvedStatement statement;
    statement.kind = ResolvedStatement::Kind::Update;
    if (assignments.isEmpty())
        return statement; // nothing changed: no statement
    statement.sql = QStringLiteral("UPDATE %1 SET %2")
                        .arg(quotedTable(target), assignments.join(QStringLiteral(", ")))
        + rowCondition(target, update.originalValues, pickOne);
    return statement;
}

ResolvedStatement deleteStatement(
    const UpdateTarget &target, const Query::PendingUpdate &update, bool pickOne)
{
    ResolvedStatement statement;
    statement.kind = ResolvedStatement::Kind::Delete;
    statement.sql = QStringLiteral("DELETE FROM %1").arg(quotedTable(target))
        + rowCondition(target, update.originalValues, pickOne);
    return statement;
}

// The statement for one change; its sql is empty when there is nothing to write.
ResolvedStatement resolveUpdate(
    const UpdateTarget &target, const Query::PendingUpdate &update, bool pickOne)
{
    switch (update.state) {
    case Query::UpdateState::Inserted:
        return insertStatement(target, update);
    case Query::UpdateState::Modified:
        return updateStatement(target, update, pickOne);
    case Query::UpdateState::Deleted:
        return deleteStatement(target, update, pickOne);
    case Query::UpdateState::Unchanged:
        break;
    }
    return {};
}

// The rows an UPDATE found. MariaDB counts only the rows it changed, so an UPDATE whose
// row already held the new values (another user wrote the same) would count none; the
// server's info line tells the rows it matched. The connection keeps counting changed
// rows for everything else, as the SQL editor reports them.
qint64 matchedRows(Connection &connection, const ResolvedStatement &statement, qint64 affected)
{
    if (statement.kind != ResolvedStatement::Kind::Update || affected == 1
        || connection.engineFamily() != u"mysql" || !NativeHandle::of(connection))
        return affected;
    const char *info = mysql_info(static_cast<MYSQL *>(NativeHandle::of(connection)));
    if (!info)
        return affected;
    static const QRegularExpression matched(QStringLiteral("Rows matched:\\s*(\\d+)"));
    const QRegularExpressionMatch match = matched.match(QString::fromLatin1(info));
    return match.hasMatch() ? match.captured(1).toLongLong() : affected;
}

struct TableKey
{
    QString name;
    bool primary = false;
    bool unique = false;
    QStringList columns; // in key order
};

} // namespace

QString sqlLiteral(const QVariant &value, const UpdateTarget &target, int column)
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
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The shortest text that reads back as the same double.
        return std::isfinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest)
                                : QStringLiteral("NULL");
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        break;
    }
    const QString text = valueText(value);
    // A DECIMAL kept as the server's exact text goes back as a number: quoted, MariaDB
    // would compare it as a double and miss digits beyond double precision.
    if (column >= 0 && column < target.columns.size()
        && target.columns.at(column).type == FieldType::Decimal) {
        static const QRegularExpression number(
            QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?([eE][+-]?[0-9]+)?$"));
        if (number.match(text).hasMatch())
            return text;
    }
    if (target.escape)
        return u'\'' + target.escape(text) + u'\'';
    return quoteLiteral(text, target.engineFamily);
}

std::vector<ResolvedStatement> resolveUpdates(
    const QList<Query::PendingUpdate> &updates, const UpdateTarget &target)
{
    std::vector<ResolvedStatement> statements;
    for (int index = 0; index < updates.size(); ++index) {
        const Query::PendingUpdate &update = updates.at(index);
        ResolvedStatement statement = resolveUpdate(target, update, true);
        if (statement.sql.isEmpty())
            continue;
        statement.updateIndex = index;
        statement.record = update.record;
        statements.push_back(std::move(statement));
    }
    return statements;
}

std::vector<ResolvedStatement> resolveUpdates(const Query &query, const UpdateTarget &target)
{
    return resolveUpdates(query.pendingUpdates(), target);
}

std::optional<SourceTable> singleSourceTable(const QList<ColumnInfo> &columns)
{
    std::optional<SourceTable> found;
    QString alias;
    for (const ColumnInfo &column : columns) {
        if (column.originalTable.isEmpty())
            continue;
        if (!found) {
            found = SourceTable { column.database, column.originalTable };
            alias = column.table;
            continue;
        }
        if (column.originalTable != found->table || column.database != found->database
            || column.table != alias)
            return std::nullopt;
    }
    return found;
}

NotUpdatableError::NotUpdatableError(const QString &table)
    : DatasetError(QStringLiteral("The query has no columns of table '%1'").arg(table))
    , m_table(table)
{
}

UpdateTarget describeUpdateTarget(const Query &query, Session &session)
{
    // The target outlives the session it was described on: it escapes through the connection.
    Connection &connection = session.connection();
    UpdateTarget target;
    target.engineFamily = connection.engineFamily();
    target.table = query.updateTable();
    target.database = query.updateDatabase();
    target.columns = query.columns();
    target.escape = [&connection](const QString &text) { return connection.escapeString(text); };
    if (target.table.isEmpty())
        throw DatasetError(QStringLiteral("The query has no table to write its rows to"));

    QStringList tableColumns;
    QStringList notNull;
    QList<TableKey> keys;
    const QString table = quotedTable(target);
    if (target.engineFamily == u"mysql") {
        const ResultSet columns = session.query(QStringLiteral("SHOW COLUMNS FROM ") + table);
        const int field = columns.columnIndex(u"Field");
        const int null = columns.columnIndex(u"Null");
        for (const Row &row : columns.rows) {
            tableColumns.append(valueText(row.at(field)));
            if (valueText(row.at(null)) != u"YES")
                notNull.append(valueText(row.at(field)));
        }
        const ResultSet index = session.query(QStringLiteral("SHOW KEYS FROM ") + table);
        const int keyName = index.columnIndex(u"Key_name");
        const int nonUnique = index.columnIndex(u"Non_unique");
        const int column = index.columnIndex(u"Column_name");
        for (const Row &row : index.rows) { // ordered by key, then position in the key
            const QString name = valueText(row.at(keyName));
            if (keys.isEmpty() || keys.last().name != name) {
                TableKey key;
                key.name = name;
                key.primary = name == u"PRIMARY";
                key.unique = row.at(nonUnique).toLongLong() == 0;
                keys.append(key);
            }
            keys.last().columns.append(valueText(row.at(column)));
        }
    } else if (target.engineFamily == u"sqlite") {
        const QString schema = target.database.isEmpty()
            ? QString()
            : quoteIdentifier(target.database, target.engineFamily) + u'.';
        const ResultSet info
            = session.query(QStringLiteral("PRAGMA %1table_info(%2)")
                                .arg(schema, quoteIdentifier(target.table, target.engineFamily)));
        const int name = info.columnIndex(u"name");
        const int pk = info.columnIndex(u"pk");
        const int notnull = info.columnIndex(u"notnull");
        QList<std::pair<qlonglong, QString>> keyed;
        for (const Row &row : info.rows) {
            const QString column = valueText(row.at(name));
            tableColumns.append(column);
            if (row.at(notnull).toLongLong() != 0)
                notNull.append(column);
            if (row.at(pk).toLongLong() > 0)
                keyed.append({ row.at(pk).toLongLong(), column });
        }
        if (tableColumns.isEmpty())
            throw SqlError(QStringLiteral("no such table: %1").arg(target.table));
        std::sort(keyed.begin(), keyed.end());
        TableKey primary;
        primary.primary = primary.unique = true;
        for (const auto &entry : std::as_const(keyed))
            primary.columns.append(entry.second);
        if (!primary.columns.isEmpty())
            keys.append(primary);
    }

    const bool knowsColumns = !tableColumns.isEmpty();
    // Where the driver names the table of each column, a column without one is an
    // expression, even when its alias is the name of a column of the table.
    const bool namesTables = std::any_of(target.columns.cbegin(), target.columns.cend(),
        [](const ColumnInfo &column) { return !column.originalTable.isEmpty(); });
    for (int i = 0; i < target.columns.size(); ++i) {
        const ColumnInfo &column = target.columns.at(i);
        // A column of another table in a join, or an expression, is not written.
        if (namesTables && column.originalTable.isEmpty())
            continue;
        if (!column.originalTable.isEmpty()
            && column.originalTable.compare(target.table, Qt::CaseInsensitive) != 0)
            continue;
        if (!target.database.isEmpty() && !column.database.isEmpty()
            && column.database.compare(target.database, Qt::CaseInsensitive) != 0)
            continue;
        if (knowsColumns && !tableColumns.contains(columnName(column), Qt::CaseInsensitive))
            continue;
        target.writable.push_back(i);
    }
    if (target.writable.empty())
        throw NotUpdatableError(target.table);

    const auto writableColumn = [&](const QString &name) {
        for (const int i : target.writable) {
            if (columnName(target.columns.at(i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    // A key serves only when every one of its columns is in the result.
    const auto keyColumns = [&](const QStringList &names) {
        std::vector<int> found;
        for (const QString &name : names) {
            const int i = writableColumn(name);
            if (i < 0)
                return std::vector<int>();
            found.push_back(i);
        }
        return found;
    };

    if (!query.keyFields().isEmpty()) {
        for (const QString &name : query.keyFields()) {
            const int i = query.fieldIndex(name);
            if (i < 0)
                throw DatasetError(QStringLiteral("Field '%1' not found").arg(name));
            target.keys.push_back(i);
        }
        return target;
    }
    for (const TableKey &key : std::as_const(keys)) {
        if (key.primary)
            target.keys = keyColumns(key.columns);
    }
    if (target.keys.empty()) {
        for (const TableKey &key : std::as_const(keys)) {
            if (!key.unique || key.primary)
                continue;
            bool allNotNull = true;
            for (const QString &name : key.columns)
                allNotNull = allNotNull && notNull.contains(name, Qt::CaseInsensitive);
            if (allNotNull)
                target.keys = keyColumns(key.columns);
            if (!target.keys.empty())
                break;
        }
    }
    return target;
}

GeneratedValue writeSingleUpdate(
    const Query::PendingUpdate &update, const UpdateTarget &target, Session &session)
{
    // Where the engine allows it, a statement that hits more than one row is undone, so
    // a table without a key never has two equal rows changed by one edit: the edit is
    // refused instead of picking one of them. Elsewhere one of the equal rows is written.
    const bool savepoint
        = update.state != Query::UpdateState::Inserted && target.engineFamily == u"sqlite";
    const ResolvedStatement statement = resolveUpdate(target, update, !savepoint);
    if (statement.sql.isEmpty())
        return {};
    const QString name = QStringLiteral("vexa_row_write");
    const auto undo = [&] {
        try {
            session.executeDirect(QStringLiteral("ROLLBACK TO ") + name);
            session.executeDirect(QStringLiteral("RELEASE ") + name);
        } catch (const SqlError &) {
            // The first failure is the one worth reporting.
        }
    };
    if (savepoint)
        session.executeDirect(QStringLiteral("SAVEPOINT ") + name);
    ResultSet result;
    qint64 matched = 0;
    try {
        result = session.query(statement.sql);
        matched = matchedRows(session, statement, result.affectedRows);
    } catch (...) {
        if (savepoint)
            undo();
        throw;
    }
    if (statement.mustMatchOneRow && matched != 1) {
        if (savepoint)
            undo();
        throw SqlError(QStringLiteral("The row was not found in table %1 or was changed by "
                                      "another user (%2 rows matched)")
                           .arg(target.table)
                           .arg(matched));
    }
    if (savepoint)
        session.executeDirect(QStringLiteral("RELEASE ") + name);
    if (statement.generatedColumn >= 0 && result.lastInsertId > 0)
        return { statement.generatedColumn, QVariant(qulonglong(result.lastInsertId)) };
    return {};
}

WrittenRows applyUpdates(Query &query, Connection &connection)
{
    if (!query.updatesPending())
        return {};
    const QList<Query::PendingUpdate> updates = query.pendingUpdates();

    struct Generated
    {
        int record;
        int column;
        quint64 value;
    };
    UpdateTarget target;
    std::vector<ResolvedStatement> statements;
    std::vector<Generated> generated;
    bool insideUserTransaction = false;
    // What goes to the server runs in one wait; the query itself changes only afterwards, on
    // the calling thread.
    waitForServer(connection, [&](Session &session) {
        target = describeUpdateTarget(query, session);
        statements = resolveUpdates(updates, target);

        // With auto-commit on, the statements need a transaction of their own; with it off,
        // the connection already runs one that commit() ends. A transaction the user opened
        // on the session (a script page's START TRANSACTION) is not ours to end: a START
        // TRANSACTION would commit it. The statements then go inside it under a savepoint,
        // which undoes only them on a failure, and COMMIT stays with the user.
        insideUserTransaction = userTransactionOpen(connection);
        bool ownTransaction = connection.autoCommit() && !insideUserTransaction;
        // Table locks the user took (LOCK TABLES) end with a START TRANSACTION, and the
        // program never lets go of them. One statement is all or nothing on its own, so it is
        // written without a transaction, under the locks, as the user's own UPDATE would be;
        // several would lose all or nothing without one, and a failure halfway would leave
        // the first written with the cache still holding them: refused, nothing sent.
        const bool alone = ownTransaction && connection.holdsTableLocks();
        if (alone && statements.size() > 1)
            throw TableLocksHeldError(
                QStringLiteral("The session holds table locks (LOCK TABLES) that a transaction "
                               "would release; %1 changed rows need one")
                    .arg(statements.size()));
        if (alone)
            ownTransaction = false;
        const QString savepoint = QStringLiteral("vexa_data_write");
        if (insideUserTransaction)
            session.executeDirect(QStringLiteral("SAVEPOINT ") + savepoint);
        else if (ownTransaction)
            session.executeDirect(target.engineFamily == u"mysql"
                    ? QStringLiteral("START TRANSACTION")
                    : QStringLiteral("BEGIN"));

        try {
            for (const ResolvedStatement &statement : statements) {
                const ResultSet result = session.query(statement.sql);
                const qint64 matched = matchedRows(connection, statement, result.affectedRows);
                if (statement.mustMatchOneRow && matched != 1)
                    throw SqlError(
                        QStringLiteral("The row to %1 was not found in table %2: it was changed or "
                                       "deleted by another user (%3 rows matched)")
                            .arg(statement.kind == ResolvedStatement::Kind::Delete
                                    ? QStringLiteral("delete")
                                    : QStringLiteral("update"),
                                target.table)
                            .arg(matched));
                if (statement.generatedColumn >= 0 && result.lastInsertId > 0)
                    generated.push_back(
                        { statement.record, statement.generatedColumn, result.lastInsertId });
            }
            if (insideUserTransaction)
                session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
            else if (ownTransaction)
                session.executeDirect(QStringLiteral("COMMIT"));
            else if (!alone)
                session.commit();
            // With auto-commit turned off in the session the lone statement opened a
            // transaction that the user's COMMIT ends.
            if (alone)
                insideUserTransaction = sessionInTransaction(connection);
        } catch (...) {
            try {
                if (insideUserTransaction) {
                    session.executeDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                    session.executeDirect(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
                } else if (ownTransaction) {
                    session.executeDirect(QStringLiteral("ROLLBACK"));
                } else if (!alone) {
                    session.rollback();
                }
            } catch (const SqlError &) {
                // The first failure is the one worth reporting.
            }
            throw;
        }
    });

    // Only now are the changes in the database: the cache may go.
    query.commitUpdates();
    for (const Generated &value : generated)
        query.storeWrittenValue(value.record, value.column, QVariant(qulonglong(value.value)));

    WrittenRows written;
    written.target = target;
    written.insideUserTransaction = insideUserTransaction;
    for (const ResolvedStatement &statement : statements) {
        if (statement.kind == ResolvedStatement::Kind::Delete)
            continue;
        Row values = updates.at(statement.updateIndex).currentValues;
        for (const Generated &value : generated) {
            if (value.record == statement.record)
                values[value.column] = QVariant(qulonglong(value.value));
        }
        WrittenRows::Written row;
        row.record = statement.record;
        for (const int key : target.keys)
            row.key.append(values.value(key));
        written.rows.push_back(std::move(row));
    }
    return written;
}

namespace {

// A key's values as one text, the same for the value the query holds and the one the server
// sends back: both go through the field's coercion first.
QString keyText(const Query &query, const UpdateTarget &target, const Row &key)
{
    QString text;
    for (size_t i = 0; i < target.keys.size(); ++i) {
        const QVariant value = coerceValue(query.field(target.keys[i]), key.value(qsizetype(i)));
        text += value.isValid() ? u'v' + valueText(value) : QStringLiteral("n");
        text += QChar(0x1f);
    }
    return text;
}

} // namespace

void readBackWrittenRows(Query &query, const WrittenRows &written, Connection &connection)
{
    if (written.rows.empty() || !query.isActive())
        return;
    const UpdateTarget &target = written.target;
    const auto unknownKey = [](const WrittenRows::Written &row) {
        return row.key.isEmpty()
            || std::any_of(row.key.cbegin(), row.key.cend(),
                [](const QVariant &value) { return !value.isValid(); });
    };
    if (target.keys.empty()
        || std::any_of(written.rows.cbegin(), written.rows.cend(), unknownKey)) {
        query.reload();
        return;
    }

    // The table's columns of the result, the key's among them.
    std::vector<int> columns = target.writable;
    for (const int key : target.keys) {
        if (std::find(columns.cbegin(), columns.cend(), key) == columns.cend())
            columns.push_back(key);
    }
    QStringList names;
    for (const int column : columns)
        names.append(quotedName(target, column));

    // One statement for the whole batch: the single key's values in one IN list, else one
    // group of terms for each row.
    QString condition;
    const int singleKey = target.keys.size() == 1 ? target.keys.front() : -1;
    if (singleKey >= 0 && !isSinglePrecision(target, singleKey)) {
        QStringList literals;
        for (const WrittenRows::Written &row : written.rows)
            literals.append(sqlLiteral(row.key.first(), target, singleKey));
        condition = quotedName(target, singleKey) + QStringLiteral(" IN (")
            + literals.join(QStringLiteral(", ")) + u')';
    } else {
        QStringList groups;
        for (const WrittenRows::Written &row : written.rows) {
            QStringList terms;
            for (size_t i = 0; i < target.keys.size(); ++i)
                terms.append(matchTerm(target, target.keys[i], row.key.at(qsizetype(i)), true));
            groups.append(u'(' + terms.join(QStringLiteral(" AND ")) + u')');
        }
        condition = groups.join(QStringLiteral(" OR "));
    }
    const QString select
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
              .arg(names.join(QStringLiteral(", ")), quotedTable(target), condition);
    // The rows are kept as the query keeps its own, so that a large value the server sends
    // back unchanged is compared where it is kept and never made a QVariant.
    RowStore fetched;
    waitForServer(connection, [&select, &fetched](Session &session) {
        if (session.engineFamily() == u"mysql") {
            const std::unique_ptr<Cursor> cursor = session.openCursor(select);
            while (cursor->next())
                cursor->appendTo(fetched);
        } else {
            fetched.appendAll(session.query(select).rows);
        }
    });

    // The server's rows by their keys.
    std::vector<int> keyPlaces; // where each key column stands among the selected columns
    for (const int key : target.keys)
        keyPlaces.push_back(
            int(std::find(columns.cbegin(), columns.cend(), key) - columns.cbegin()));
    QHash<QString, qsizetype> stored;
    for (qsizetype row = 0; row < fetched.size(); ++row) {
        Row key;
        for (const int place : keyPlaces)
            key.append(fetched.value(row, place));
        stored.insert(keyText(query, target, key), row);
    }
    std::vector<std::pair<int, qsizetype>> found;
    for (const WrittenRows::Written &row : written.rows) {
        const auto it = stored.constFind(keyText(query, target, row.key));
        if (it == stored.cend()) {
            // Not where its key says (a trigger changed the key): the page is read again.
            query.reload();
            return;
        }
        found.emplace_back(row.record, *it);
    }
    for (const auto &[record, row] : found)
        query.storeWrittenValues(record, columns, fetched, row);
}
