#pragma once

#include "Field.h"
#include "FilterExpression.h"
#include "LargeBuffer.h"
#include "Result.h"
#include "RowStore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

// Rows with named fields, a current row, editing, a filter and events: what the program's
// windows expect of a dataset. It is also the table model that grids bind to: columns
// are all fields in field order (the grid hides the invisible ones), rows are the rows
// that pass the filter. The model answers from memory and never talks to a server; the rows
// are kept compactly (RowStore) and a value becomes a QVariant only when it is read.
//
// Rows are numbered from 0 (recNo()); -1 means no current row (closed or empty).
//
// Events are plain std::function members so a caller can detach one for a while
// (DetachedEvent below) and attach it again. A "before" event refuses the operation by
// throwing. Events fire whether or not the bound controls are suspended; what suspending
// silences is the Qt side that views and data-change handlers listen to (the model's
// signals, currentRowChanged, stateChanged, fieldsChanged). When the last enableControls()
// comes, the model sends ONE modelReset and then currentRowChanged, so a bound grid
// repaints once and a change handler runs once for the row the work ended on.
//
// Editing works like data-aware datasets: edit()/append()/insert() start it, setValue()
// changes a buffer that the grid already shows, post() stores it (a subclass may write it
// to a database first), cancel() drops it. Moving to another row while a row is edited
// posts it first (an untouched new row is dropped instead).
//
// Failures throw DatasetError (misuse, values), FilterError (filters) or SqlError (from
// subclasses that write to a server). setData() throws them too; the grid that calls it
// catches them before they reach Qt's frames (DataGrid).
class Dataset : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Record indexes in an order; as long as the rows, so kept as LargeBuffer.h says.
    using RecordOrder = std::vector<int, LargeBufferAllocator<int>>;

    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // Extra roles of data(). DisplayRole and EditRole give the stored value itself (NULL is
    // an invalid QVariant); formatting is the grid's business. A text or binary value longer
    // than displayPrefixUnits comes to DisplayRole cut to that many characters or bytes: no
    // cell shows more, and a view paints a cell more than once, which must not turn a text of
    // megabytes into a QString each time. EditRole and value() give it whole.
    enum Role {
        IsNullRole = Qt::UserRole + 1, // bool: the value is SQL NULL
        FieldTypeRole, // int: the field's FieldType
    };
    static constexpr qsizetype displayPrefixUnits = 64 * 1024;

    using Event = std::function<void(Dataset &)>;
    Event beforeOpen;
    Event afterOpen;
    Event beforeClose;
    Event afterClose;
    Event afterScroll; // the current row changed (also after open, insert, append, delete)
    Event beforePost;
    Event afterPost;
    Event afterCancel;
    Event beforeDelete;
    Event afterDelete;
    Event onStateChange;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // --- fields
    int fieldCount() const { return int(m_fields.size()); }
    const QList<Field> &fields() const { return m_fields; }
    const Field &field(int column) const; // throws DatasetError when out of range
    // Lookup by name without regard to case; -1 when absent.
    int fieldIndex(QStringView name) const;
    const Field &fieldByName(QStringView name) const; // throws DatasetError when absent
    QStringList fieldNames() const;

    // Field properties that views show. Each takes a position or a name (a name that is
    // not a field throws DatasetError).
    void setDisplayLabel(int column, const QString &label);
    void setDisplayLabel(QStringView name, const QString &label);
    void setFieldVisible(int column, bool visible);
    void setFieldVisible(QStringView name, bool visible);
    void setFieldAlignment(int column, Qt::Alignment alignment);
    void setFieldAlignment(QStringView name, Qt::Alignment alignment);
    void setFieldReadOnly(int column, bool readOnly);
    void setFieldReadOnly(QStringView name, bool readOnly);

    // --- opening
    void open();
    void close(); // an edit in progress is dropped
    void setActive(bool active) { active ? open() : close(); }
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Whether setValue() was called since the edit started.
    bool isModified() const { return m_modified; }

    // --- navigation over the rows that pass the filter
    int recordCount() const { return int(rows().size()); }
    bool isEmpty() const { return rows().empty(); }
    int recNo() const { return m_current; }
    void first();
    void last();
    void next(); // at the last row: eof() becomes true and the row stays
    void prior(); // at the first row: bof() becomes true and the row stays
    void moveTo(int row); // clamped to the rows there are
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Makes the first row whose field equals the value current (texts compared as texts,
    // numbers as numbers); partialKey: the field's text begins with the value's text.
    // Returns false and leaves the row when none matches.
    bool locate(QStringView fieldName, const QVariant &value, bool caseInsensitive = false,
        bool partialKey = false);

    // --- editing
    void edit(); // on an empty dataset: append()
    void append();
    void insert(); // a new row before the current one
    void post(); // nothing to do outside Edit/Insert
    void cancel(); // nothing to do outside Edit/Insert
    void remove(); // deletes the current row
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // --- values of the current row (the edit buffer while editing). Without a current
    // row the value is NULL; on a closed dataset these throw DatasetError.
    QVariant value(int column) const;
    QVariant value(QStringView name) const;
    void setValue(int column, const QVariant &value); // only while editing
    void setValue(QStringView name, const QVariant &value);
    bool isNull(int column) const { return value(column).isNull(); }
    bool isNull(QStringView name) const { return value(name).isNull(); }
    QString asString(int column) const { return valueText(value(column)); }
    QString asString(QStringView name) const { return valueText(value(name)); }
    qlonglong asInteger(QStringView name) const; // NULL and non-numbers read as 0
    bool asBoolean(QStringView name) const; // true, "true", "1", "yes" and non-zero
    Row currentValues() const;

    // The value at any visible row (the edit buffer for the row being edited);
    // NULL when out of range. Reads the one value without building the row: for loops
    // over many rows.
    QVariant valueAt(int row, int column) const;
    // The visible rows holding the smallest and the largest number of a column (the first of
    // equal ones), values read as QVariant::toDouble() reads them; -1 for both when no row
    // has a value there. Stored numbers are read without a QVariant each: for measuring a
    // number column of millions of rows.
    std::pair<int, int> numberExtremes(int column) const;
    // numberExtremes() in parts: walks rows [from, to) of the column and keeps in `found`
    // what the rows walked so far hold, so that a walk over millions of rows can be spread
    // over several steps.
    struct NumberExtremes
    {
        int smallest = -1;
        int largest = -1;
        double low = 0;
        double high = 0;
    };
    void findNumberExtremes(int column, int from, int to, NumberExtremes &found) const;
    // Appends the visible rows, in their order, to a store as valueAt() reads them (the row
    // being edited from its edit buffer), each with one value per field. A stored row of that
    // shape is copied as it is kept, without making QVariants: for copying many rows.
    void appendVisibleRows(RowStore &target) const;
    // Closes the dataset (the row being edited dropped) and hands over its visible rows as
    // appendVisibleRows() gives them. When they are all its stored rows in the order they were
    // stored, the store itself goes over without a row copied: for a list read into one
    // dataset and kept in another.
    RowStore takeVisibleRows();

    // --- filter
    // Throws FilterError when the text cannot be read (the previous filter stays) or,
    // while open and filtered, names an unknown field. Setting the text already in force does
    // nothing.
    void setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // --- in-memory sort by one field; close() and open() end it
    // Puts every row in the order of the field's values (the filter then picks from that
    // order) with one model reset; the current row stays on the same record. Numbers
    // compare as numbers, decimal texts by their exact value, times by their length,
    // dates and texts as texts (texts without regard to case first); NULL comes first
    // in ascending order; rows with equal values keep their order. Rows added later stay
    // where they were put until the next sort. An empty name ends the sort without moving
    // any row. Throws DatasetError for an unknown field.
    void setSort(const QString &fieldName, Qt::SortOrder order = Qt::AscendingOrder);
    // The same by position, for results whose columns share a name; -1 ends the sort.
    void setSort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    QString sortField() const; // empty when not sorted
    int sortColumn() const { return m_sortColumn; } // -1 when not sorted
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // --- suspending bound views; counted, so calls nest
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves to the row (posting another row being edited), starts editing and sets the
    // value; the row stays in Edit until a move or post().
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);
    void stateChanged(Dataset::State state);
    // The fields were replaced (open) or a field's visibility, label, alignment or
    // read-only flag changed.
    void fieldsChanged();

protected:
    // Subclasses load their fields and rows here (setFieldList, loadRecords); a throw
    // leaves the dataset closed.
    virtual void doOpen() = 0;
    // Called last in open(), once the dataset is open and its views and handlers were told: a
    // subclass that reads its rows in steps adds the rest here (appendRecords), the views
    // following each step. A throw closes the dataset and passes on.
    virtual void doFinishOpen() { }
    virtual void doClose() { }
    // Called by post() before the row is stored, with the stored record (its old values)
    // still unchanged; a throw keeps the edit. assigned[i]: setValue() was called on i.
    // The values may be completed here (a key the database generated).
    virtual void doPost(int record, Row &values, const std::vector<bool> &assigned, bool inserting);
    // Called by remove() before the row leaves the dataset; a throw keeps it.
    virtual void doDelete(int record);

    // The dataset's storage: every record ever loaded or added stays at its index until
    // close, so a subclass can key its own bookkeeping by record index.
    void setFieldList(const QList<Field> &fields);
    void loadRecords(QList<Row> &&records);
    void loadRecords(RowStore &&records);
    // Loaded records added to an open dataset, at the end of the order (also when sorted);
    // bound views are told of the rows that pass the filter, and an empty dataset gets its
    // first row as the current one.
    void appendRecords(RowStore &&records);
    void reserveRecords(qsizetype count);
    Row record(int index) const { return m_records.row(index); }
    // One value of a stored record, without reading the others.
    QVariant recordValue(int index, int column) const { return m_records.value(index, column); }
    void setRecord(int index, const Row &values);
    // Puts values[i] into field fields[i] of a stored record where it differs from the value
    // kept (the record's other values stay as they are kept, unread); bound views are told when
    // anything changed.
    void setRecordValues(int index, const std::vector<int> &fields, const Row &values);
    // The same with the values as another store keeps them: value i of the source's row goes
    // into field fields[i] where it is not kept the same already, made a QVariant (through
    // `convert`, when given) only then.
    void setRecordValues(int index, const std::vector<int> &fields, const RowStore &source,
        qsizetype sourceRow, const std::function<QVariant(int field, const QVariant &)> &convert);
    qsizetype storedRecordCount() const { return m_records.size(); }
    int recordOfRow(int row) const { return rows().at(row); }
    // Replaces the order of the live records (e.g. after undoing deletes); a sort in force
    // is applied to it again, the view is rebuilt and bound views are reset.
    void replaceOrder(RecordOrder order);
    // Puts these records in place of every one held, in the order given (a sort in force is
    // applied to it, the filter too), the current row kept at its position; bound views are
    // reset once. Only outside an edit (DatasetError otherwise).
    void replaceRecords(QList<Row> &&records);
    void replaceRecords(RowStore &&records);
    const RecordOrder &order() const { return m_order; }

private:
    const RecordOrder &rows() const { return filterActive() ? m_view : m_order; }
    bool nullAt(int row, int column) const; // valueAt(row, column) is NULL, without reading it
    bool filterActive() const { return m_filtered && !m_filter.isEmpty(); }
    bool notifying() const { return m_disableCount == 0; }
    void checkActive() const;
    void checkCanModify() const;
    void checkBrowseMode();
    int requireField(QStringView name) const;
    void rebuildFieldIndex();
    void bindFilter(FilterExpression &filter) const;
    bool passesFilter(int record) const; // the bound filter in force passes the stored record
    void rebuildView();
    void refilter();
    void setState(State state);
    void setCurrent(int row, bool scrolled);
    void startInsert(int row);
    void removeRow(int row);
    void clearStorage();
    void fieldChanged(int column, bool header);
    void beginReset();
    void endReset();
    void sortRecords(RecordOrder &records) const;
    void notifyRecordChanged(int index); // dataChanged for the record's row, when it shows

    QList<Field> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> position
    RowStore m_records; // compact: values become QVariant when read
    RecordOrder m_order; // live records in display order
    RecordOrder m_view; // those that pass the filter, when it is active
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    bool m_readOnly = false;

    Row m_buffer;
    std::vector<bool> m_assigned;
    bool m_modified = false;
    int m_editRecord = -1;
    int m_rowBeforeInsert = -1;

    QString m_filterText;
    FilterExpression m_filter;
    mutable Row m_filterValues; // the values passesFilter() hands to the filter
    bool m_filtered = false;

    int m_sortColumn = -1; // -1: rows in the order they were read or put
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    int m_disableCount = 0;
    int m_publishedRows = 0; // what views were last told, kept while controls are disabled
    int m_publishedColumns = 0;
    bool m_resetting = false;
    bool m_fieldsChangedWhileDisabled = false; // a fieldsChanged notice is owed
    State m_stateAtDisable = State::Inactive;
};

// Suspends a dataset's bound controls for a scope (disableControls/enableControls on
// every way out).
class ControlsDisabled
{
public:
    explicit ControlsDisabled(Dataset &dataset)
        : m_dataset(dataset)
    {
        m_dataset.disableControls();
    }
    ~ControlsDisabled() { m_dataset.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Dataset &m_dataset;
};

// Detaches an event handler for a scope and attaches it again on every way out:
//   DetachedEvent keep(ds.afterScroll);
class DetachedEvent
{
public:
    explicit DetachedEvent(Dataset::Event &event)
        : m_event(event)
        , m_saved(std::exchange(event, Dataset::Event {}))
    {
    }
    ~DetachedEvent() { m_event = std::move(m_saved); }
    DetachedEvent(const DetachedEvent &) = delete;
    DetachedEvent &operator=(const DetachedEvent &) = delete;

private:
    Dataset::Event &m_event;
    Dataset::Event m_saved;
};
