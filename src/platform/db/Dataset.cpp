/*
 * Implements a table model over a store of records, in the manner of a database dataset, with a
 * cursor, browse, edit and insert states and one edit buffer. Records live in m_records; m_order
 * lists record indices in display order, and while a filter is on m_view holds the subset that
 * passes, so a view row names a record through rows(). Subclasses fill storage through doOpen(),
 * setFieldList() and loadRecords(), and may persist changes in doPost() and doDelete(). Edits go
 * to m_buffer until post() writes them back or cancel() drops them, and valueAt() and nullAt()
 * read the edited row from that buffer. Model signals pass through notifying() and
 * beginReset()/endReset(), and disableControls() freezes the shape views see until the matching
 * enableControls().
 */
#include "Dataset.h"

#include <algorithm>
#include <numeric>

Dataset::Dataset(QObject *parent)
    : QAbstractTableModel(parent)
{
}

Dataset::~Dataset() = default;

// ---------------------------------------------------------------- fields

const Field &Dataset::field(int column) const
{
    // The setters below call this only for its range check, so a bad column throws before m_fields
    // is indexed.
    if (column < 0 || column >= m_fields.size())
        throw DatasetError(QStringLiteral("Field index %1 out of range").arg(column));
    return m_fields.at(column);
}

int Dataset::fieldIndex(QStringView name) const
{
    // Lookup ignores case: "Name", "NAME" and "name" all find the same column; an unknown name
    // gives -1.
    return m_fieldIndex.value(name.toString().toLower(), -1);
}

int Dataset::requireField(QStringView name) const
{
    const int column = fieldIndex(name);
    // Turns the -1 of fieldIndex() into an exception, so callers can index m_fields with the
    // result directly.
    if (column < 0)
        throw DatasetError(QStringLiteral("Field '%1' not found").arg(name));
    return column;
}

const Field &Dataset::fieldByName(QStringView name) const
{
    return m_fields.at(requireField(name));
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    names.reserve(m_fields.size());
    for (const Field &f : m_fields)
        names.append(f.name);
    return names;
}

void Dataset::rebuildFieldIndex()
{
    // Keys are lower-cased to match fieldIndex(); with fields "Id" then "ID", the key "id" maps to
    // column 0.
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).name.toLower();
        if (!m_fieldIndex.contains(key)) // the first of equal names wins, as in lookups by name
            m_fieldIndex.insert(key, i);
    }
}

void Dataset::fieldChanged(int column, bool header)
{
    // While notices are off the change is only recorded; enableControls() or open() sends
    // fieldsChanged later.
    if (!notifying()) {
        m_fieldsChangedWhileDisabled = true;
        return;
    }
    // Only changes that alter the header (label, alignment) tell views to redraw it, and only
    // while the dataset is open.
    if (header && isActive())
        emit headerDataChanged(Qt::Horizontal, column, column);
    emit fieldsChanged();
}

void Dataset::setDisplayLabel(int column, const QString &label)
{
    field(column);
    m_fields[column].displayLabel = label;
    fieldChanged(column, true);
}

void Dataset::setDisplayLabel(QStringView name, const QString &label)
{
    setDisplayLabel(requireField(name), label);
}

void Dataset::setFieldVisible(int column, bool visible)
{
    // Setting the same visibility again sends no notice.
    if (field(column).visible == visible)
        return;
    m_fields[column].visible = visible;
    fieldChanged(column, false);
}

void Dataset::setFieldVisible(QStringView name, bool visible)
{
    setFieldVisible(requireField(name), visible);
}

void Dataset::setFieldAlignment(int column, Qt::Alignment alignment)
{
    field(column);
    m_fields[column].alignment = alignment;
    fieldChanged(column, true);
    // Alignment is also served per cell through TextAlignmentRole, so the whole column is redrawn
    // from row 0 to the last; an empty dataset is skipped because index(-1, column) would be
    // invalid.
    if (notifying() && isActive() && !isEmpty())
        emit dataChanged(
            index(0, column), index(recordCount() - 1, column), { Qt::TextAlignmentRole });
}

void Dataset::setFieldAlignment(QStringView name, Qt::Alignment alignment)
{
    setFieldAlignment(requireField(name), alignment);
}

void Dataset::setFieldReadOnly(int column, bool readOnly)
{
    field(column);
    m_fields[column].readOnly = readOnly;
    fieldChanged(column, false);
}

void Dataset::setFieldReadOnly(QStringView name, bool readOnly)
{
    setFieldReadOnly(requireField(name), readOnly);
}

// ---------------------------------------------------------------- storage for subclasses

void Dataset::setFieldList(const QList<Field> &fields)
{
    m_fields = fields;
    rebuildFieldIndex();
    // Inside a model reset the notice waits for the reset's end, so a view that rebuilds
    // its columns on it sees the new model.
    if (notifying() && !m_resetting)
        emit fieldsChanged();
    else
        m_fieldsChangedWhileDisabled = true;
}

void Dataset::loadRecords(QList<Row> &&records)
{
    RowStore store;
    store.appendAll(std::move(records));
    loadRecords(std::move(store));
}

void Dataset::loadRecords(RowStore &&records)
{
    // Sends no model signals: open() wraps doOpen() in a reset, and rebuildView() runs after it.
    // The order starts as the identity, so three records give {0, 1, 2}.
    m_records = std::move(records);
    m_order.resize(size_t(m_records.size()));
    std::iota(m_order.begin(), m_order.end(), 0);
}

void Dataset::appendRecords(RowStore &&records)
{
    if (records.isEmpty())
        return;
    // first and last are store indices of the new records: with 10 stored and 3 appended they are
    // 10 and 12.
    const int first = int(m_records.size());
    const int last = first + int(records.size()) - 1;
    m_records.appendStore(std::move(records));
    std::vector<int> shown;
    // The records are stored first because passesFilter() reads them from m_records.
    if (filterActive()) {
        for (int record = first; record <= last; ++record) {
            if (passesFilter(record))
                shown.push_back(record);
        }
    }
    // Taken before m_order and m_view grow, so this is the old visible row count, where the new
    // rows start.
    const int firstRow = recordCount();
    const int added = filterActive() ? int(shown.size()) : last - first + 1;
    // Inside a reset, or with notices off, views learn of the rows from the reset or from
    // enableControls() instead.
    const bool tell = notifying() && !m_resetting && added > 0;
    if (tell)
        beginInsertRows({}, firstRow, firstRow + added - 1);
    // The order takes every new record, filtered out or not; only the view is limited to the ones
    // that pass.
    for (int record = first; record <= last; ++record)
        m_order.push_back(record);
    m_view.insert(m_view.end(), shown.begin(), shown.end());
    if (tell)
        endInsertRows();
    // A dataset that had no current row puts its cursor on the first row once rows exist.
    if (m_current < 0 && !isEmpty()) {
        m_bof = true;
        m_eof = false;
        setCurrent(0, true);
    }
}

void Dataset::reserveRecords(qsizetype count)
{
    m_records.reserve(count);
    m_order.reserve(size_t(count));
}

void Dataset::setRecordValues(int index, const std::vector<int> &fields, const Row &values)
{
    std::vector<int> changedFields;
    Row changedValues;
    // fields[i] pairs with values[i], stopping at the shorter list; only values that differ from
    // the stored ones are written, and if none differ no notice is sent.
    for (size_t i = 0; i < fields.size() && qsizetype(i) < values.size(); ++i) {
        if (!m_records.holds(index, fields[i], values.at(qsizetype(i)))) {
            changedFields.push_back(fields[i]);
            changedValues.append(values.at(qsizetype(i)));
        }
    }
    if (changedFields.empty())
        return;
    m_records.replaceColumns(index, changedFields, changedValues);
    notifyRecordChanged(index);
}

void Dataset::setRecordValues(int index, const std::vector<int> &fields, const RowStore &source,
    qsizetype sourceRow, const std::function<QVariant(int field, const QVariant &)> &convert)
{
    std::vector<int> changedFields;
    Row changedValues;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Source column i feeds target field fields[i]; convert runs only on values that changed.
        if (m_records.sameAs(index, fields[i], source, sourceRow, int(i)))
            continue;
        const QVariant value = source.value(sourceRow, int(i));
        changedFields.push_back(fields[i]);
        changedValues.append(convert ? convert(fields[i], value) : value);
    }
    if (changedFields.empty())
        return;
    m_records.replaceColumns(index, changedFields, changedValues);
    notifyRecordChanged(index);
}

void Dataset::setRecord(int index, const Row &values)
{
    // The whole row is replaced and a notice sent even when the values are equal.
    m_records.replace(index, values);
    notifyRecordChanged(index);
}

void Dataset::notifyRecordChanged(int index)
{
    if (!notifying() || !isActive())
        return;
    const auto &r = rows();
    // A linear search over the visible rows finds where the record is shown; a record filtered out
    // of view sends nothing.
    const auto it = std::find(r.begin(), r.end(), index);
    if (it != r.end()) {
        const int row = int(it - r.begin());
        emit dataChanged(this->index(row, 0), this->index(row, fieldCount() - 1));
    }
}

void Dataset::replaceOrder(RecordOrder order)
{
    // beginReset() does nothing when a reset is already running, as when replaceRecords() started
    // it, so one reset covers both steps.
    beginReset();
    m_order = std::move(order);
    // A sort in force is applied again to the new order.
    if (m_sortColumn >= 0)
        sortRecords(m_order);
    rebuildView();
    // The cursor is clamped to the new rows: with 5 rows a cursor at 7 moves to 4, and an empty
    // dataset gives -1.
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
    if (m_current < 0 && !isEmpty())
        m_current = 0;
    // Both flags are true only on an empty dataset.
    m_bof = m_eof = isEmpty();
    endReset();
    // Sent even when the number did not change, because the record under it may have.
    if (notifying())
        emit currentRowChanged(m_current);
}

void Dataset::replaceRecords(QList<Row> &&records)
{
    RowStore store;
    store.appendAll(std::move(records));
    replaceRecords(std::move(store));
}

void Dataset::replaceRecords(RowStore &&records)
{
    checkActive();
    // An open edit would refer to a record index of the old store, so replacement is refused.
    if (isEditing())
        throw DatasetError(QStringLiteral("Dataset is in edit or insert mode"));
    // The records are swapped inside the reset begun here, before views can read the new rows.
    beginReset(); // before the rows change under the views; replaceOrder() ends it
    m_records = std::move(records);
    RecordOrder order(size_t(m_records.size()));
    std::iota(order.begin(), order.end(), 0);
    replaceOrder(std::move(order));
}

void Dataset::clearStorage()
{
    // Sends no signals; open() and close() run it inside a model reset.
    m_records.clear();
    m_order = {};
    m_view = {};
    m_buffer = {};
    m_assigned = {};
    m_modified = false;
    m_editRecord = -1;
    m_current = -1;
    m_bof = m_eof = true;
}

// Default hooks do nothing. doPost() gets the buffer by reference, and post() stores whatever is
// left in it afterwards.
void Dataset::doPost(int, Row &, const std::vector<bool> &, bool) { }

void Dataset::doDelete(int) { }

// ---------------------------------------------------------------- model resets

void Dataset::beginReset()
{
    // With notices off no reset starts, since enableControls() resets views anyway; m_resetting
    // makes nested calls begin only one reset.
    if (notifying() && !m_resetting) {
        m_resetting = true;
        beginResetModel();
    }
}

void Dataset::endReset()
{
    // Ends only a reset that beginReset() began.
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
    }
}

// ---------------------------------------------------------------- open and close

void Dataset::open()
{
    // An open dataset is left as is, without calling beforeOpen.
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    beginReset();
    m_sortColumn = -1;
    try {
        doOpen();
        // A filter set before opening is bound again to the fields the open produced.
        if (m_filtered)
            bindFilter(m_filter);
        rebuildView();
    } catch (...) {
        clearStorage();
        // What the subclass holds of the failed open goes too.
        try {
            doClose();
        } catch (...) {
        }
        endReset();
        if (notifying() && std::exchange(m_fieldsChangedWhileDisabled, false))
            emit fieldsChanged();
        throw;
    }
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    // The state is set before endReset(), so views that query counts and data after the reset see
    // an open dataset.
    m_state = State::Browse;
    endReset();
    if (notifying()) {
        if (std::exchange(m_fieldsChangedWhileDisabled, false))
            emit fieldsChanged();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    }
    if (onStateChange)
        onStateChange(*this);
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
    try {
        // A failure in the last step closes the dataset again rather than leaving it open
        // part-way.
        doFinishOpen();
    } catch (...) {
        close();
        throw;
    }
}

void Dataset::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    // Storage is cleared and the state set to Inactive inside the reset, before the subclass
    // closes.
    beginReset();
    clearStorage();
    m_sortColumn = -1;
    m_state = State::Inactive;
    try {
        doClose();
    } catch (...) {
        endReset();
        throw;
    }
    endReset();
    if (notifying()) {
        emit stateChanged(m_state);
        emit currentRowChanged(-1);
    }
    if (onStateChange)
        onStateChange(*this);
    if (afterClose)
        afterClose(*this);
}

void Dataset::checkActive() const
{
    if (!isActive())
        throw DatasetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::checkCanModify() const
{
    checkActive();
    if (m_readOnly)
        throw DatasetError(QStringLiteral("Cannot modify a read-only dataset"));
}

void Dataset::setState(State state)
{
    // Setting the current state again sends no signal and calls no callback.
    if (m_state == state)
        return;
    m_state = state;
    if (notifying())
        emit stateChanged(state);
    if (onStateChange)
        onStateChange(*this);
}

// ---------------------------------------------------------------- navigation

void Dataset::setCurrent(int row, bool scrolled)
{
    // The signal goes out only when the number changes; callers that must announce a new record at
    // the same number set m_current to -2 first. afterScroll runs whenever scrolled is true.
    const bool changed = row != m_current;
    m_current = row;
    if (changed && notifying())
        emit currentRowChanged(row);
    if (scrolled && afterScroll)
        afterScroll(*this);
}

void Dataset::checkBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    // A pending edit is posted if changed, else dropped, before any move; a failing post() throws
    // and the cursor stays.
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::first()
{
    checkBrowseMode();
    m_bof = true;
    // On an empty dataset the cursor becomes -1 and both flags are set.
    m_eof = isEmpty();
    setCurrent(isEmpty() ? -1 : 0, true);
}

void Dataset::last()
{
    checkBrowseMode();
    m_eof = true;
    m_bof = isEmpty();
    setCurrent(recordCount() - 1, true);
}

void Dataset::next()
{
    checkBrowseMode();
    // At the last row only eof is set and the cursor stays; on an empty dataset -1 + 1 >= 0 takes
    // this path too.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    setCurrent(m_current + 1, true);
}

void Dataset::prior()
{
    checkBrowseMode();
    // At the first row, or with no row, only bof is set.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = m_eof = false;
    setCurrent(m_current - 1, true);
}

void Dataset::moveTo(int row)
{
    checkBrowseMode();
    if (isEmpty()) {
        m_bof = m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    // Out-of-range rows are clamped: with 10 rows, moveTo(15) goes to 9 and moveTo(-3) to 0.
    setCurrent(std::clamp(row, 0, recordCount() - 1), true);
}

bool Dataset::locate(
    QStringView fieldName, const QVariant &value, bool caseInsensitive, bool partialKey)
{
    checkBrowseMode();
    const int column = requireField(fieldName);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An invalid QVariant searches for a null, and a null cell matches only that search.
    const bool wantNull = !value.isValid();
    const QString wanted = valueText(value);
    // Numbers are compared as numbers only for numeric fields on a whole-key search, so "1.0"
    // finds a stored 1; a partial key always compares text prefixes.
    const bool numeric = isNumericType(m_fields.at(column).type) && !partialKey;
    bool wantedIsNumber = false;
    const double wantedNumber = wanted.toDouble(&wantedIsNumber);
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant &v = valueAt(row, column);
        bool match = false;
        if (wantNull || !v.isValid()) {
            match = wantNull && !v.isValid();
        } else if (numeric && wantedIsNumber) {
            bool ok = false;
            const double d
                = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
            match = ok && d == wantedNumber;
        } else {
            const QString text = valueText(v);
            match = partialKey ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
        }
        if (match) {
            moveTo(row);
            return true;
        }
    }
    // No match leaves the cursor where it was.
    return false;
}

// ---------------------------------------------------------------- editing

void Dataset::edit()
{
    checkCanModify();
    if (isEditing())
        return;
    // Editing an empty dataset starts an append instead.
    if (isEmpty()) {
        append();
        return;
    }
    // The buffer starts as a copy of the stored record, with no field marked as set.
    m_editRecord = rows().at(size_t(m_current));
    m_buffer = m_records.row(m_editRecord);
    m_assigned.assign(size_t(fieldCount()), false);
    m_modified = false;
    setState(State::Edit);
}

void Dataset::startInsert(int row)
{
    // The new record always goes at the end of the store; only its place in the order follows row.
    const int recordIndex = int(m_records.size());
    if (notifying())
        beginInsertRows({}, row, row);
    // The stored record stays empty until post(); the view reads the row from the buffer.
    m_records.append(Row());
    if (filterActive()) {
        // Keep the live order in step: the new record goes before the record it displaces.
        const auto orderAt = row < int(m_view.size())
            ? std::find(m_order.begin(), m_order.end(), m_view[size_t(row)])
            : m_order.end();
        m_order.insert(orderAt, recordIndex);
        m_view.insert(m_view.begin() + row, recordIndex);
    } else {
        m_order.insert(m_order.begin() + row, recordIndex);
    }
    if (notifying())
        endInsertRows();
    // The row to return to if the insert is cancelled.
    m_rowBeforeInsert = m_current;
    m_editRecord = recordIndex;
    // The buffer keeps its room from the last edit: a list filled row by row allocates
    // none per row.
    m_buffer.clear();
    m_buffer.resize(fieldCount());
    m_assigned.assign(size_t(fieldCount()), false);
    m_modified = false;
    m_bof = m_eof = false;
    setState(State::Insert);
    setCurrent(row, true);
}

void Dataset::append()
{
    checkCanModify();
    checkBrowseMode();
    startInsert(recordCount());
}

void Dataset::insert()
{
    checkCanModify();
    checkBrowseMode();
    // Insertion happens at the current row, or at row 0 when there is none.
    startInsert(m_current < 0 ? 0 : m_current);
}

void Dataset::post()
{
    checkActive();
    if (!isEditing())
        return;
    // Required fields are checked in the buffer before beforePost runs; a failure throws and
    // leaves the edit open.
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields.at(i).required && !m_buffer.at(i).isValid())
            throw DatasetError(
                QStringLiteral("Field '%1' must have a value").arg(m_fields.at(i).name));
    }
    if (beforePost)
        beforePost(*this);
    const bool inserting = m_state == State::Insert;
    // The subclass hook runs before storage changes, so if it throws the buffer and state are
    // kept.
    doPost(m_editRecord, m_buffer, m_assigned, inserting);
    if (inserting) {
        // An insert fills the empty record that startInsert() placed.
        m_records.replace(m_editRecord, m_buffer);
    } else {
        // Only the values set in this edit can differ from the kept ones; the others (a text
        // of megabytes beside the small value typed) keep their stored form.
        std::vector<int> set;
        Row values;
        for (int i = 0; i < fieldCount(); ++i) {
            if (m_assigned[size_t(i)]) {
                set.push_back(i);
                values.append(m_buffer.at(i));
            }
        }
        m_records.replaceColumns(m_editRecord, set, values);
    }
    m_buffer.clear();
    m_assigned.clear();
    m_modified = false;
    // The record index is kept because m_editRecord is cleared before the filter check below.
    const int record = m_editRecord;
    m_editRecord = -1;
    setState(State::Browse);
    // passesFilter() reads the stored values, so it runs after the write-back.
    if (filterActive() && !passesFilter(record)) {
        // The row no longer passes the filter: it stays in the dataset but leaves the view.
        removeRow(m_current);
    } else if (notifying()) {
        emit dataChanged(index(m_current, 0), index(m_current, fieldCount() - 1));
    }
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    const int record = m_editRecord;
    m_buffer = {};
    m_assigned.clear();
    m_modified = false;
    m_editRecord = -1;
    setState(State::Browse);
    // A cancelled insert leaves the order and view, and its stored record is emptied; the index
    // itself stays used in m_records, so later indices do not shift.
    if (inserting) {
        const int row = m_current;
        if (notifying())
            beginRemoveRows({}, row, row);
        m_order.erase(std::find(m_order.begin(), m_order.end(), record));
        if (filterActive())
            m_view.erase(m_view.begin() + row);
        m_records.replace(record, Row());
        if (notifying())
            endRemoveRows();
        // The cursor returns to the row it had before the insert, clamped to the rows that remain.
        int back = m_rowBeforeInsert;
        if (back >= recordCount())
            back = recordCount() - 1;
        m_bof = m_eof = isEmpty();
        m_current = -2; // force the change notice
        setCurrent(back, true);
    } else if (notifying()) {
        // A cancelled edit redraws the row from the stored values.
        emit dataChanged(index(m_current, 0), index(m_current, fieldCount() - 1));
    }
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::removeRow(int row)
{
    if (notifying())
        beginRemoveRows({}, row, row);
    // With a filter only the view loses the row; remove() drops the record from m_order itself,
    // while post() leaves it there so it can return when the filter changes.
    if (filterActive())
        m_view.erase(m_view.begin() + row);
    else
        m_order.erase(m_order.begin() + row);
    if (notifying())
        endRemoveRows();
    // The cursor keeps its number or moves to the new last row, and becomes -1 when nothing is
    // left.
    const int current = std::min(row, recordCount() - 1);
    m_bof = m_eof = isEmpty();
    m_current = -2; // the row under the cursor changed even when the number did not
    setCurrent(current, false);
}

void Dataset::remove()
{
    checkCanModify();
    // Removing an insert not yet posted only cancels it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (isEmpty())
        throw DatasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (beforeDelete)
        beforeDelete(*this);
    // The record stays in m_records; only the order and view lose it, so other record indices stay
    // stable.
    const int record = rows().at(size_t(m_current));
    doDelete(record);
    if (filterActive())
        m_order.erase(std::find(m_order.begin(), m_order.end(), record));
    removeRow(m_current);
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

// ---------------------------------------------------------------- values

QVariant Dataset::value(int column) const
{
    checkActive();
    field(column);
    // With no current row the value is an invalid QVariant.
    if (m_current < 0)
        return {};
    return valueAt(m_current, column);
}

QVariant Dataset::value(QStringView name) const
{
    checkActive();
    return value(requireField(name));
}

void Dataset::setValue(int column, const QVariant &value)
{
    checkActive();
    if (!isEditing())
        throw DatasetError(QStringLiteral("Dataset not in edit or insert mode"));
    const Field &f = field(column);
    if (f.readOnly)
        throw DatasetError(QStringLiteral("Field '%1' cannot be modified").arg(f.name));
    // The value is converted by coerceValue() for the field and marked as set, so post() writes
    // this column back.
    m_buffer[column] = coerceValue(f, value);
    m_assigned[size_t(column)] = true;
    m_modified = true;
    if (notifying()) {
        const QModelIndex cell = index(m_current, column);
        emit dataChanged(cell, cell);
    }
}

void Dataset::setValue(QStringView name, const QVariant &value)
{
    checkActive();
    setValue(requireField(name), value);
}

qlonglong Dataset::asInteger(QStringView name) const
{
    const QVariant v = value(name);
    // Text is trimmed before parsing; text that does not parse gives 0.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

bool Dataset::asBoolean(QStringView name) const
{
    const QVariant v = value(name);
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Case is ignored, so "Yes" and "T" are true; other text is true only if it reads as a
        // nonzero number, so "abc" is false.
        const QString text = valueText(v).trimmed().toLower();
        return text == u"true" || text == u"yes" || text == u"t" || text == u"y"
            || text.toDouble() != 0;
    }
    default:
        return v.toDouble() != 0;
    }
}

Row Dataset::currentValues() const
{
    checkActive();
    // With no current row the result is a row of nulls, one per field.
    if (m_current < 0)
        return Row(fieldCount());
    if (isEditing())
        return m_buffer;
    return m_records.row(rows().at(size_t(m_current)));
}

QVariant Dataset::valueAt(int row, int column) const
{
    const auto &r = rows();
    // Positions outside the visible rows or fields give an invalid QVariant.
    if (row < 0 || row >= int(r.size()) || column < 0 || column >= m_fields.size())
        return {};
    if (row == m_current && isEditing())
        return m_buffer.at(column);
    return m_records.value(r[size_t(row)], column);
}

std::pair<int, int> Dataset::numberExtremes(int column) const
{
    NumberExtremes found;
    // Returns row numbers, not values; comparisons are strict, so the first of equal values wins.
    findNumberExtremes(column, 0, int(rows().size()), found);
    return { found.smallest, found.largest };
}

void Dataset::findNumberExtremes(int column, int from, int to, NumberExtremes &found) const
{
    if (column < 0 || column >= m_fields.size())
        return;
    const auto &r = rows();
    const int edited = isEditing() ? m_current : -1;
    // The range is clamped to the visible rows, so callers may scan in pieces and pass the same
    // found to each call.
    to = std::min(to, int(r.size()));
    for (int row = std::max(from, 0); row < to; ++row) {
        double number = 0;
        // The edited row is read from the buffer and nulls in it are skipped; stored records skip
        // cells for which number() reports false.
        if (row == edited) {
            const QVariant &value = m_buffer.at(column);
            if (!value.isValid())
                continue;
            number = value.toDouble();
        } else if (!m_records.number(r[size_t(row)], column, number)) {
            continue;
        }
        if (found.smallest < 0 || number < found.low) {
            found.smallest = row;
            found.low = number;
        }
        if (found.largest < 0 || number > found.high) {
            found.largest = row;
            found.high = number;
        }
    }
}

void Dataset::appendVisibleRows(RowStore &target) const
{
    const auto &r = rows();
    const int columns = fieldCount();
    const int edited = isEditing() ? m_current : -1;
    target.reserve(target.size() + qsizetype(r.size()));
    for (int row = 0; row < int(r.size()); ++row) {
        const int record = r[size_t(row)];
        // Stored records with every column are copied whole; the edited row and shorter records
        // are built cell by cell through valueAt().
        if (row != edited && m_records.columnCount(record) == columns) {
            target.appendCopy(m_records, record);
            continue;
        }
        RowStore::Builder &values = target.startRow();
        for (int column = 0; column < columns; ++column)
            values.variant(valueAt(row, column));
        target.appendRow();
    }
}

RowStore Dataset::takeVisibleRows()
{
    RowStore taken;
    if (!isActive())
        return taken;
    const int columns = fieldCount();
    const auto &r = rows();
    // The store is handed over without copying only when nothing is being edited and the rows are
    // records 0 to n-1 in order with every column; otherwise the visible rows are copied.
    bool whole = !isEditing() && qsizetype(r.size()) == m_records.size();
    for (size_t row = 0; whole && row < r.size(); ++row)
        whole = r[row] == int(row) && m_records.columnCount(qsizetype(row)) == columns;
    if (whole)
        taken = std::move(m_records);
    else
        appendVisibleRows(taken);
    // The dataset is closed after the rows are taken; a closed one gives an empty store.
    close();
    return taken;
}

bool Dataset::nullAt(int row, int column) const
{
    const auto &r = rows();
    if (row < 0 || row >= int(r.size()) || column < 0 || column >= m_fields.size())
        return true;
    if (row == m_current && isEditing())
        return !m_buffer.at(column).isValid();
    return m_records.isNull(r[size_t(row)], column);
}

// ---------------------------------------------------------------- bound controls

void Dataset::disableControls()
{
    if (m_disableCount == 0) {
        m_stateAtDisable = m_state;
        // Views are told nothing until the matching enableControls(), so they must keep
        // seeing the shape they were last told about; a row count that changed under them
        // (a reload, a close) would send a view asking for sizes into rows it never heard of.
        m_publishedRows = rowCount();
        m_publishedColumns = columnCount();
    }
    // Calls nest; only the outermost pair takes and releases the snapshot.
    ++m_disableCount;
}

void Dataset::enableControls()
{
    // Extra calls without a matching disableControls() are ignored.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    // Nothing was announced while disabled, so one full reset brings views up to date.
    beginResetModel();
    endResetModel();
    if (m_fieldsChangedWhileDisabled) {
        m_fieldsChangedWhileDisabled = false;
        emit fieldsChanged();
    }
    if (m_state != m_stateAtDisable)
        emit stateChanged(m_state);
    // Sent even if the number is unchanged, as the rows under it may have changed.
    emit currentRowChanged(m_current);
}

// ---------------------------------------------------------------- model

int Dataset::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // While disabled, views keep the counts taken in disableControls().
    if (controlsDisabled())
        return m_publishedRows;
    return isActive() ? recordCount() : 0;
}

int Dataset::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (controlsDisabled())
        return m_publishedColumns;
    return isActive() ? fieldCount() : 0;
}

QVariant Dataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isActive())
        return {};
    const int column = index.column();
    if (column < 0 || column >= m_fields.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const auto &r = rows();
        const int row = index.row();
        // The edited row comes from the buffer; other rows are read through valuePrefix() limited
        // by displayPrefixUnits, while EditRole reads the full value through valueAt().
        if (row < 0 || row >= int(r.size()) || (row == m_current && isEditing()))
            return valueAt(row, column);
        return m_records.valuePrefix(r[size_t(row)], column, displayPrefixUnits);
    }
    case Qt::EditRole:
        return valueAt(index.row(), column);
    case IsNullRole:
        return nullAt(index.row(), column);
    case FieldTypeRole:
        return int(m_fields.at(column).type);
    case Qt::TextAlignmentRole:
        // Vertical centering is added to the field's own alignment.
        return QVariant::fromValue(m_fields.at(column).alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_fields.at(section).displayLabel;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_fields.at(section).alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags Dataset::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Cells are editable only when neither the dataset nor the field is read-only.
    if (!m_readOnly && index.column() < m_fields.size() && !m_fields.at(index.column()).readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

bool Dataset::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isActive())
        return false;
    // Editing a cell on another row moves the cursor there first, which posts or drops a pending
    // edit; errors from the move or from setValue() propagate.
    if (index.row() != m_current)
        moveTo(index.row());
    if (!isEditing())
        edit();
    setValue(index.column(), value);
    return true;
}
