/*
 * Adapts a dataset's shown rows and a streamed cursor's rows to the source the export writers
 * read. Every field carries its column index as source, by which a writer asks value() or
 * rawText().
 */
#include "ExportSources.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Result.h"

namespace {

// The caption starts as the column's name; writers use it for headers and keys.
ExportField exportField(const Field &field, int source)
{
    ExportField exported;
    exported.name = field.name;
    exported.caption = field.name;
    exported.type = field.type;
    exported.size = field.size;
    exported.source = source;
    return exported;
}

} // namespace

QList<ExportField> exportFieldsOf(const QList<ColumnInfo> &columns)
{
    QList<ExportField> fields;
    for (int i = 0; i < columns.size(); ++i)
        fields.append(exportField(fieldOfColumn(columns.at(i)), i));
    return fields;
}

DatasetExportSource::DatasetExportSource(const Dataset &dataset)
    : m_dataset(dataset)
{
}

QList<ExportField> DatasetExportSource::fields() const
{
    QList<ExportField> fields;
    for (int i = 0; i < m_dataset.fieldCount(); ++i)
        fields.append(exportField(m_dataset.field(i), i));
    return fields;
}

bool DatasetExportSource::next()
{
    // m_row starts at -1, so the first call moves to row 0. An empty dataset gives false at once,
    // and after the last row m_row stays there.
    if (m_row + 1 >= m_dataset.recordCount())
        return false;
    ++m_row;
    return true;
}

QVariant DatasetExportSource::value(int column) const
{
    return m_dataset.valueAt(m_row, column);
}

// MariaDB's BIT values come as their bytes, not as text (MYSQL_TYPE_BIT); other engines'
// cursors have no raw values at all.
constexpr int mariaDbBitType = 16;

CursorExportSource::CursorExportSource(Cursor &cursor)
    : m_cursor(cursor)
{
    // Decided once per column: the raw value serves as text for every column but BIT ones.
    for (const ColumnInfo &column : cursor.columns())
        m_rawIsText.push_back(column.serverType != mariaDbBitType);
}

QList<ExportField> CursorExportSource::fields() const
{
    return exportFieldsOf(m_cursor.columns());
}

bool CursorExportSource::next()
{
    return m_cursor.next();
}

QVariant CursorExportSource::value(int column) const
{
    return m_cursor.value(column);
}

QByteArrayView CursorExportSource::rawText(int column) const
{
    // A null view tells the writer to take value() instead.
    return m_rawIsText.at(size_t(column)) ? m_cursor.rawValue(column) : QByteArrayView();
}
