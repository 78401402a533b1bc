#include "MemDataset.h"

#include <algorithm>
#include <utility>

MemDataset::MemDataset(QObject *parent)
    : Dataset(parent)
{
}

void MemDataset::checkInactive() const
{
    if (isActive())
        throw DatasetError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void MemDataset::addField(const QString &name, FieldType type, int size, bool required)
{
    checkInactive();
    m_definitions.append(Field(name, type, size, required));
    setFieldList(m_definitions);
}

void MemDataset::clearFields()
{
    checkInactive();
    m_definitions.clear();
    setFieldList(m_definitions);
}

void MemDataset::createDataset()
{
    close();
    m_pending.clear();
    m_reserved = 0;
    open();
}

void MemDataset::reserve(qsizetype rows)
{
    if (isActive())
        reserveRecords(storedRecordCount() + rows);
    else
        m_reserved = rows;
}

void MemDataset::doOpen()
{
    setFieldList(m_definitions);
    const qsizetype wanted = std::exchange(m_reserved, 0);
    loadRecords(std::move(m_pending));
    m_pending = RowStore();
    // A reserve() made while closed is for the rows appended after opening.
    if (wanted > storedRecordCount())
        reserveRecords(wanted);
}

void MemDataset::copyFrom(const Dataset &source)
{
    close();
    m_definitions.clear();
    for (const Field &f : source.fields())
        m_definitions.append(Field(f.name, f.type, f.size));
    RowStore rows;
    if (source.isActive())
        source.appendVisibleRows(rows);
    m_pending = std::move(rows);
    open();
}

void MemDataset::takeFrom(Dataset &source)
{
    close();
    m_definitions.clear();
    for (const Field &f : source.fields())
        m_definitions.append(Field(f.name, f.type, f.size));
    m_pending = source.takeVisibleRows();
    open();
}

void MemDataset::copyFrom(const QList<ColumnInfo> &columns, QList<Row> rows)
{
    close();
    m_definitions.clear();
    for (const ColumnInfo &column : columns)
        m_definitions.append(fieldOfColumn(column));
    // Rows shorter than the fields would break the model's promise of one value per cell.
    const auto ragged = [&](const Row &row) { return row.size() != columns.size(); };
    if (std::any_of(rows.cbegin(), rows.cend(), ragged)) {
        for (Row &row : rows)
            row.resize(columns.size());
    }
    m_pending.clear();
    m_pending.appendAll(std::move(rows));
    open();
}

void MemDataset::emptyDataset()
{
    if (!isActive())
        return;
    // Rebuilding through close/open would fire the open and close events; emptying is not
    // a reopen, so the storage is swapped out under one model reset instead.
    cancel();
    disableControls();
    loadRecords(RowStore());
    replaceOrder({});
    enableControls();
}

void MemDataset::clear()
{
    close();
    m_pending.clear();
    m_reserved = 0;
    m_definitions.clear();
    setFieldList(m_definitions);
}
