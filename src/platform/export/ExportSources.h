#pragma once

#include "Exporter.h"

#include <memory>
#include <vector>

class Cursor;
class Dataset;
struct ColumnInfo;

// The export fields of a result's columns, in their order, every one enabled.
QList<ExportField> exportFieldsOf(const QList<ColumnInfo> &columns);

// The rows a dataset shows (those that pass its filter, in its order), read through its
// public interface only.
class DatasetExportSource : public ExportSource
{
public:
    explicit DatasetExportSource(const Dataset &dataset);
    QList<ExportField> fields() const override;
    bool next() override;
    QVariant value(int column) const override;

private:
    const Dataset &m_dataset;
    int m_row = -1;
};

// The rows of a streamed result, read as they come from the server and not kept.
class CursorExportSource : public ExportSource
{
public:
    explicit CursorExportSource(Cursor &cursor);
    QList<ExportField> fields() const override;
    bool next() override; // a failed read throws the server's error
    QVariant value(int column) const override;
    QByteArrayView rawText(int column) const override;

private:
    Cursor &m_cursor;
    std::vector<bool> m_rawIsText; // by column: the cursor's raw value is the value's text
};
