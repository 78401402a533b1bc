#pragma once

#include "LargeBuffer.h"
#include "Result.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// Rows kept compactly: each row is one block of bytes (its value count, the end offset and a
// type tag of every value, then the values) bump-allocated in large chunks, and values become
// QVariant only when asked for. Numbers are kept as binary values, texts as the bytes the
// server sent (UTF-8 or Latin-1) or as UTF-8, binary values as they are, so every value reads
// back exactly as it went in: the same type, NULL as NULL, the exact text of decimals and
// times. A replaced row gets a new block; the old one stays in its chunk until clear(), but a
// row larger than a quarter of a chunk has a chunk of its own, which goes as soon as the row is
// replaced. A row holds at most 65535 values (more than any engine gives a result).
class RowStore
{
public:
    RowStore();
    ~RowStore();
    RowStore(RowStore &&other) noexcept;
    RowStore &operator=(RowStore &&other) noexcept;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    void reserve(qsizetype rows) { m_rows.reserve(rows); }
    // Drops every row and gives the chunks back to the system.
    void clear();

    void append(const Row &values);
    void replace(qsizetype index, const Row &values);
    // Puts values[i] into column columns[i] of a row; its other values stay as they are kept,
    // their bytes copied without being read: a row whose large values did not change is not
    // turned into QVariants and back. A column past the row's end makes it that long, NULLs
    // between.
    void replaceColumns(qsizetype index, const std::vector<int> &columns, const Row &values);
    // Appends one row per entry, emptying the list as it goes so the two never both hold
    // everything.
    void appendAll(QList<Row> &&rows);
    // Appends the rows of another store, taking over its memory without copying a row; the
    // other store is left empty.
    void appendStore(RowStore &&other);

    Row row(qsizetype index) const;
    int columnCount(qsizetype index) const;
    // NULL (an invalid QVariant) for a column the row does not have.
    QVariant value(qsizetype index, int column) const;
    // value() cut to its first maxUnits UTF-16 units (a text) or bytes (a binary value),
    // without making the whole: what a view shows of a value of megabytes. Shorter values and
    // values of other types come whole.
    QVariant valuePrefix(qsizetype index, int column, qsizetype maxUnits) const;
    // Whether value(index, column) would give this value, of the same type, without making it:
    // a text of megabytes is compared where it is kept.
    bool holds(qsizetype index, int column, const QVariant &value) const;
    // Whether a value is kept here exactly as another store keeps one of its values (the same
    // type tag and bytes): compared where both are kept.
    bool sameAs(qsizetype index, int column, const RowStore &other, qsizetype otherIndex,
        int otherColumn) const;
    bool isNull(qsizetype index, int column) const;
    // The value as QVariant::toDouble() reads it (0 for what is no number), without making
    // the QVariant for stored numbers; false for NULL and for a column the row does not have.
    bool number(qsizetype index, int column, double &out) const;

    // Builds one row value by value without making QVariants, for readers that convert a
    // driver's raw values themselves; appendRow() stores it.
    class Builder
    {
    public:
        void null();
        void boolean(bool value);
        void integer(qlonglong value);
        void unsignedInteger(qulonglong value);
        void real(double value);
        // Texts in the server's encoding, read back as QString::fromUtf8 or fromLatin1
        // would read them (an empty text stays an empty, not a null, string).
        void utf8(const char *data, qsizetype length);
        void latin1(const char *data, qsizetype length);
        void bytes(const char *data, qsizetype length);
        void variant(const QVariant &value);

    private:
        friend class RowStore;
        void start();
        void put(quint8 tag, const void *data, size_t length);
        // Lets go of the room a row of megabytes took, which the next rows would not use.
        void releaseLargeRoom();

        std::vector<quint8> m_tags;
        std::vector<quint32> m_ends;
        std::vector<char> m_payload;
    };
    Builder &startRow();
    void appendRow();
    // Appends another store's row as it is kept there, without reading its values.
    void appendCopy(const RowStore &source, qsizetype index);

private:
    // The row's block; std::out_of_range for an index that is not a row.
    const quint8 *block(qsizetype index) const;
    const quint8 *store(const Builder &builder);
    quint8 *allocate(size_t bytes);
    // Puts a new block in place of a row's, and gives back the old one's memory when it had a
    // chunk of its own (a row of more than a quarter of a chunk always has).
    void exchangeBlock(qsizetype index, const quint8 *block);

    // The chunks come from the system rather than the heap (see RowStore.cpp).
    struct ChunkRelease
    {
        size_t bytes = 0;
        void operator()(quint8 *chunk) const noexcept;
    };
    using Chunk = std::unique_ptr<quint8[], ChunkRelease>;
    static Chunk newChunk(size_t bytes);

    // One entry per row: as long as the result, so grown in place (LargeBuffer.h).
    LargeArray<const quint8 *> m_rows;
    std::vector<Chunk> m_chunks;
    quint8 *m_free = nullptr;
    size_t m_left = 0;
    Builder m_builder;
};

// Gives freed memory back to the system after a large result is dropped.
void releaseFreedMemory();
