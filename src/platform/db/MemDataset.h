#pragma once

#include "Dataset.h"

// A dataset that lives only in memory: the program's lists (catalogue objects, server
// variables) are copied into one and shown from there. Closing it drops its rows; its
// field definitions stay until clear() or clearFields().
class MemDataset : public Dataset
{
    Q_OBJECT

public:
    explicit MemDataset(QObject *parent = nullptr);

    // Field definitions, while closed (DatasetError otherwise).
    void addField(const QString &name, FieldType type, int size = 0, bool required = false);
    void clearFields();
    // Rebuilds the storage empty and opens the dataset (closing it first when open).
    void createDataset();
    // Room for this many rows, so that a large fill does not reallocate as it grows.
    void reserve(qsizetype rows);

    // Replaces fields and rows by the source's: fields with the same names, types and
    // sizes; rows (those passing the source's filter, in order) copied by position, NULLs
    // kept. Leaves the dataset open on its first row.
    void copyFrom(const Dataset &source);
    // The same, the rows taken from the source, which is closed (Dataset::takeVisibleRows).
    void takeFrom(Dataset &source);
    void copyFrom(const QList<ColumnInfo> &columns, QList<Row> rows);
    void copyFrom(ResultSet result) { copyFrom(result.columns, std::move(result.rows)); }

    // Drops every row and stays open.
    void emptyDataset();
    // Closes and drops the rows and the field definitions.
    void clear();

protected:
    void doOpen() override;

private:
    void checkInactive() const;

    QList<Field> m_definitions;
    RowStore m_pending; // rows a copy hands to the next open
    qsizetype m_reserved = 0; // rows a reserve() made while closed asked room for
};
