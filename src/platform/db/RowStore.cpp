/*
 * Keeps rows of QVariant values compactly as byte blocks packed into large chunks, which are
 * mapped from the system on Linux and taken from the heap elsewhere. A Builder encodes each value
 * as a one-byte tag and a payload, and store() lays the row out as one block: header, end offsets,
 * tags, payload. m_rows holds a pointer to each block, and RowView reads a block in place, so
 * single values can be decoded, compared or cut without rebuilding the row. Replacing a row writes
 * a new block, and only a block that had a chunk of its own is freed at once. clear() gives a
 * large store's memory back on a pool thread.
 */
#include "RowStore.h"

#include <QAnyStringView>
#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// How a value is kept; the payload follows the tag's meaning.
enum Tag : quint8 {
    TagNull, // SQL NULL: no payload
    TagFalse,
    TagTrue,
    // TagInt8 to TagInt64 all read back as qlonglong; integer() picks the smallest one that holds
    // the value.
    TagInt8, // qlonglong in 1, 2, 4 or 8 bytes
    TagInt16,
    TagInt32,
    TagInt64,
    TagUInt64, // qulonglong
    // Kept apart from the qlonglong tags so that an int value reads back with type int, which
    // holds() compares.
    TagInt, // int, 4 bytes
    TagReal, // double, 8 bytes
    TagUtf8, // QString as UTF-8
    TagLatin1, // QString as Latin-1
    TagUtf16, // QString that is not valid UTF-16 (a lone surrogate), its code units as they are
    TagNullText, // a null QString
    TagBytes, // QByteArray
    TagNullBytes, // a null QByteArray
    TagSerialized, // any other QVariant, through QDataStream
};

// The size of the shared chunks that ordinary rows are packed into one after another.
constexpr size_t kChunkBytes = 256 * 1024;
// A store that held this much gives memory back to the system when cleared.
constexpr size_t kReleaseBytes = 16 * 1024 * 1024;
// A row larger than this has a chunk of its own.
constexpr size_t kOwnChunkBytes = kChunkBytes / 4;
// Block layout: count, wide flag, count end offsets of 2 bytes (4 when wide), count tags, payload.
// Example: (NULL, 5, "ab") gives count 3, narrow, ends 0,1,3, tags Null, Int8, Utf8 and payload 05
// 'a' 'b', for 3 + 6 + 3 + 3 = 15 bytes.
constexpr size_t kHeaderBytes = 3; // value count (2 bytes), wide offsets (1)

// Values are packed with no alignment, so they are copied out instead of read through a cast
// pointer.
template<typename T> T load(const quint8 *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// One stored row, read in place.
struct RowView
{
    const quint8 *block;
    int count;
    bool wide;
    const quint8 *tags;
    const char *payload;

    // The tags start after the header and the count offsets, and the payload starts right after
    // the tags.
    explicit RowView(const quint8 *row)
        : block(row)
        , count(load<quint16>(row))
        , wide(row[2] != 0)
        , tags(row + kHeaderBytes + size_t(count) * (wide ? 4 : 2))
        , payload(reinterpret_cast<const char *>(tags + count))
    {
    }

    // The whole block: header, offsets, tags and payload.
    size_t size() const
    {
        // The last end offset is the payload's length; a row with no values is just its 3 header
        // bytes.
        return size_t(reinterpret_cast<const quint8 *>(payload) - block)
            + (count ? end(count - 1) : 0);
    }

    quint32 end(int column) const
    {
        const quint8 *ends = block + kHeaderBytes;
        return wide ? load<quint32>(ends + size_t(column) * 4)
                    : load<quint16>(ends + size_t(column) * 2);
    }

    QVariant value(int column) const
    {
        // Value i spans from the end of value i-1 (0 for the first) up to its own end.
        const quint32 start = column == 0 ? 0 : end(column - 1);
        const char *data = payload + start;
        const qsizetype length = qsizetype(end(column) - start);
        const auto bytesAt = reinterpret_cast<const quint8 *>(data);
        switch (tags[column]) {
        case TagNull:
            return {};
        case TagFalse:
            return QVariant(false);
        case TagTrue:
            return QVariant(true);
        case TagInt8:
            return QVariant(qlonglong(load<qint8>(bytesAt)));
        case TagInt16:
            return QVariant(qlonglong(load<qint16>(bytesAt)));
        case TagInt32:
            return QVariant(qlonglong(load<qint32>(bytesAt)));
        case TagInt64:
            return QVariant(qlonglong(load<qint64>(bytesAt)));
        case TagUInt64:
            return QVariant(qulonglong(load<quint64>(bytesAt)));
        case TagInt:
            return QVariant(int(load<qint32>(bytesAt)));
        case TagReal:
            return QVariant(load<double>(bytesAt));
        case TagUtf8:
            // An empty stored text reads back as an empty, non-null QString; TagNullText is what
            // gives a null one.
            return QVariant(length ? QString::fromUtf8(data, length) : QStringLiteral(""));
        case TagLatin1:
            return QVariant(length ? QString::fromLatin1(data, length) : QStringLiteral(""));
        case TagUtf16: {
            // The payload length is in bytes, so it is halved to get the number of UTF-16 code
            // units.
            QString text(length / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
            std::memcpy(text.data(), data, size_t(length));
            return QVariant(text);
        }
        case TagNullText:
            return QVariant(QString());
        case TagBytes:
            return QVariant(length ? QByteArray(data, length) : QByteArray(""));
        case TagNullBytes:
            return QVariant(QByteArray());
        case TagSerialized: {
            // The stream version matches the one Builder::variant writes with.
            QDataStream in(QByteArray::fromRawData(data, length));
            in.setVersion(QDataStream::Qt_6_0);
            QVariant value;
            in >> value;
            return value;
        }
        }
        // An unknown tag reads as an invalid QVariant, the same as NULL.
        return {};
    }
};

} // namespace

RowStore::RowStore() = default;

RowStore::~RowStore()
{
    // Releasing the chunks may be handed to a pool thread; see clear().
    clear();
}

RowStore::RowStore(RowStore &&other) noexcept
    : m_rows(std::move(other.m_rows))
    , m_chunks(std::move(other.m_chunks))
    , m_free(std::exchange(other.m_free, nullptr))
    , m_left(std::exchange(other.m_left, 0))
{
    // The source is emptied explicitly so that it is left as an empty, usable store whatever the
    // moves left in it.
    other.m_rows.clear();
    other.m_chunks.clear();
}

RowStore &RowStore::operator=(RowStore &&other) noexcept
{
    if (this != &other) {
        // This store's own chunks are let go first, through the same path as clear(), before the
        // other's are taken.
        clear();
        m_rows = std::move(other.m_rows);
        m_chunks = std::move(other.m_chunks);
        m_free = std::exchange(other.m_free, nullptr);
        m_left = std::exchange(other.m_left, 0);
        other.m_rows.clear();
        other.m_chunks.clear();
    }
    return *this;
}

// The chunks are mapped from the system, not taken from the heap. A large result let go then
// gives its pages back chunk by chunk, without the heap's lock: given back through the heap,
// they waited for a trim of the heap, which holds its lock while it hands the pages over, and
// the thread that fills the next result (the UI thread adding rows as they arrive) waited for
// that lock in its turn.
RowStore::Chunk RowStore::newChunk(size_t bytes)
{
#if defined(__linux__)
    // An anonymous private mapping; failure is reported as std::bad_alloc, just as a failing new
    // would.
    void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // The deleter records the size, because munmap needs it and clear() adds these sizes up.
    return Chunk(static_cast<quint8 *>(mapped), ChunkRelease { bytes });
#else
    return Chunk(new quint8[bytes], ChunkRelease { bytes });
#endif
}

void RowStore::ChunkRelease::operator()(quint8 *chunk) const noexcept
{
#if defined(__linux__)
    munmap(chunk, bytes);
#else
    delete[] chunk;
#endif
}

void RowStore::clear()
{
    // A big row's chunk is as large as the row: the chunks' own sizes tell what the store held.
    size_t held = 0;
    // The sum of every chunk's size: the shared 256 KiB ones and the exact-size ones of big rows.
    for (const Chunk &chunk : m_chunks)
        held += chunk.get_deleter().bytes;
    // Example: 64 shared chunks of 256 KiB make 16 MiB, which reaches the threshold.
    const bool large = held >= kReleaseBytes;
    m_free = nullptr;
    m_left = 0;
    // Without an application (at exit, in a tool) there may be no pool to hand it to.
    QThreadPool *pool = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr;
    // Small stores, and any store when there is no pool, are released on the calling thread; only
    // a large one also trims the heap.
    if (!large || !pool) {
        m_rows.clear();
        // Swapping with an empty vector drops its capacity as well, which clear() alone would
        // keep.
        std::vector<Chunk>().swap(m_chunks);
        if (large)
            releaseFreedMemory();
        return;
    }
    // The system takes its time over every page of a large result given back: that is done
    // off the calling thread, which is often the UI thread letting an old result go.
    struct Released
    {
        LargeArray<const quint8 *> rows;
        std::vector<Chunk> chunks;
    };
    // Both containers move into the task's object, so this store is empty and usable as soon as
    // clear() returns.
    auto released = std::make_shared<Released>();
    released->rows.swap(m_rows);
    released->chunks.swap(m_chunks);
    // The only hold on it is the task's: a copy kept here could be the last one let go, on this
    // thread, when the task had ended first.
    pool->start([released = std::move(released)]() mutable {
        // Dropping the last hold here unmaps the chunks on the pool thread.
        released.reset();
        // Also trims whatever heap memory the row pointers' array gave back.
        releaseFreedMemory();
    });
}

quint8 *RowStore::allocate(size_t bytes)
{
    // kOwnChunkBytes is 64 KiB. A block bigger than that is mapped at exactly its size and starts
    // at the chunk's start, which is what lets exchangeBlock() find and free it.
    if (bytes > kOwnChunkBytes) {
        // A big row gets a chunk of its own, which a replacement can give back; the current
        // chunk stays open.
        m_chunks.push_back(newChunk(bytes));
        return m_chunks.back().get();
    }
    // The unused rest of the current chunk is abandoned. Example: with 100 bytes left, a 200-byte
    // row opens a new chunk. Because shared rows are at most 64 KiB, at most a quarter of a chunk
    // is ever lost.
    if (bytes > m_left) {
        m_chunks.push_back(newChunk(kChunkBytes));
        m_free = m_chunks.back().get();
        m_left = kChunkBytes;
    }
    quint8 *at = m_free;
    m_free += bytes;
    m_left -= bytes;
    return at;
}

const quint8 *RowStore::store(const Builder &builder)
{
    // The value count must fit the 16-bit count in the header.
    const size_t count = builder.m_tags.size();
    if (count > std::numeric_limits<quint16>::max())
        throw std::length_error("a row of more than 65535 values");
    const size_t payload = builder.m_payload.size();
    // End offsets are positions in the payload, so 2 bytes suffice up to 65535 payload bytes.
    // Example: 70000 bytes makes every offset 4 bytes.
    const bool wide = payload > std::numeric_limits<quint16>::max();
    const size_t offsetBytes = wide ? 4 : 2;
    // Header, one offset and one tag per value, then the payload.
    quint8 *row = allocate(kHeaderBytes + count * (offsetBytes + 1) + payload);
    const quint16 count16 = quint16(count);
    std::memcpy(row, &count16, 2);
    row[2] = wide ? 1 : 0;
    quint8 *at = row + kHeaderBytes;
    // Narrowing to 16 bits loses nothing here, because every end is at most the payload size.
    for (const quint32 end : builder.m_ends) {
        if (wide) {
            std::memcpy(at, &end, 4);
        } else {
            const quint16 end16 = quint16(end);
            std::memcpy(at, &end16, 2);
        }
        at += offsetBytes;
    }
    if (count)
        std::memcpy(at, builder.m_tags.data(), count);
    if (payload)
        std::memcpy(at + count, builder.m_payload.data(), payload);
    return row;
}

RowStore::Builder &RowStore::startRow()
{
    // One builder is reused for every row, so its vectors keep their capacity from row to row.
    m_builder.start();
    return m_builder;
}

void RowStore::appendRow()
{
    // store() may throw (length_error, bad_alloc) before anything is pushed, which leaves the rows
    // as they were.
    m_rows.push_back(store(m_builder));
    // Only a payload buffer grown past 64 KiB is dropped, so a single huge row does not keep its
    // memory in the builder.
    m_builder.releaseLargeRoom();
}

void RowStore::exchangeBlock(qsizetype index, const quint8 *block)
{
    // Called for its range check, which throws before any state changes.
    const quint8 *old = this->block(index);
    m_rows[index] = block;
    // A block of at most kOwnChunkBytes sits in a shared chunk and stays there as dead space until
    // clear(); only a larger one had a chunk of its own, found below by its start address.
    if (RowView(old).size() <= kOwnChunkBytes)
        return;
    // The newest chunks are the likeliest: a row just replaced is often replaced again.
    for (auto chunk = m_chunks.end(); chunk != m_chunks.begin();) {
        --chunk;
        if (chunk->get() == old) {
            m_chunks.erase(chunk);
            return;
        }
    }
}

void RowStore::append(const Row &values)
{
    Builder &builder = startRow();
    for (const QVariant &value : values)
        builder.variant(value);
    appendRow();
}

void RowStore::replace(qsizetype index, const Row &values)
{
    // Checks the index before anything is encoded or allocated.
    block(index);
    Builder &builder = startRow();
    for (const QVariant &value : values)
        builder.variant(value);
    exchangeBlock(index, store(builder));
    builder.releaseLargeRoom();
}

void RowStore::replaceColumns(qsizetype index, const std::vector<int> &columns, const Row &values)
{
    // Writes a new block from the old row with the listed columns replaced; columns past the old
    // row's end extend it.
    const RowView old(block(index));
    int count = old.count;
    // Example: an old row of 3 columns with columns {5} gives count 6, and columns 3 and 4 come
    // out NULL.
    for (const int column : columns)
        count = std::max(count, column + 1);
    if (size_t(count) > std::numeric_limits<quint16>::max())
        throw std::length_error("a row of more than 65535 values");
    // The value each column takes from `values`, -1 where the kept one stays.
    std::vector<int> taken(size_t(count), -1);
    // Entries beyond values.size() and negative columns are skipped; a column listed twice takes
    // its later value.
    for (size_t i = 0; i < columns.size() && qsizetype(i) < values.size(); ++i) {
        if (columns[i] >= 0)
            taken[size_t(columns[i])] = int(i);
    }
    // Only the new values are encoded; the kept ones go from the old block straight into the
    // new one, so that a large kept value is copied once and never through the builder.
    Builder &fresh = startRow();
    // The fresh values are encoded in column order, so the builder's n-th entry belongs to the
    // n-th taken column, which `next` walks below.
    for (int column = 0; column < count; ++column) {
        if (taken[size_t(column)] >= 0)
            fresh.variant(values.at(taken[size_t(column)]));
    }
    struct Piece
    {
        quint8 tag;
        const char *data;
        size_t length;
    };
    std::vector<Piece> pieces;
    pieces.reserve(size_t(count));
    size_t payload = 0;
    size_t next = 0; // the next of the fresh values
    for (int column = 0; column < count; ++column) {
        // A column that is neither taken nor in the old row becomes NULL.
        Piece piece { TagNull, nullptr, 0 };
        if (taken[size_t(column)] >= 0) {
            const quint32 start = next == 0 ? 0 : fresh.m_ends[next - 1];
            piece = { fresh.m_tags[next], fresh.m_payload.data() + start,
                size_t(fresh.m_ends[next] - start) };
            ++next;
        } else if (column < old.count) {
            const quint32 start = column == 0 ? 0 : old.end(column - 1);
            // Points into the old block, which stays readable until exchangeBlock() below.
            piece = { old.tags[column], old.payload + start, size_t(old.end(column) - start) };
        }
        payload += piece.length;
        pieces.push_back(piece);
    }
    // Whether offsets are wide depends on the new total payload, not on the old row's layout.
    const bool wide = payload > std::numeric_limits<quint16>::max();
    const size_t offsetBytes = wide ? 4 : 2;
    quint8 *row = allocate(kHeaderBytes + size_t(count) * (offsetBytes + 1) + payload);
    const quint16 count16 = quint16(count);
    std::memcpy(row, &count16, 2);
    row[2] = wide ? 1 : 0;
    quint8 *ends = row + kHeaderBytes;
    quint8 *tags = ends + size_t(count) * offsetBytes;
    char *data = reinterpret_cast<char *>(tags + count);
    quint32 end = 0;
    // Each piece's end is the running total of the lengths before it plus its own, so the offsets
    // come out cumulative, as RowView expects.
    for (const Piece &piece : pieces) {
        if (piece.length)
            std::memcpy(data + end, piece.data, piece.length);
        end += quint32(piece.length);
        if (wide) {
            std::memcpy(ends, &end, 4);
        } else {
            const quint16 end16 = quint16(end);
            std::memcpy(ends, &end16, 2);
        }
        ends += offsetBytes;
        *tags++ = piece.tag;
    }
    // Swapped in only after every kept value has been copied, since this may unmap the old block's
    // chunk.
    exchangeBlock(index, row);
    fresh.releaseLargeRoom();
}

void RowStore::appendAll(QList<Row> &&rows)
{
    // Each source row is emptied as soon as it is stored, so the list's memory goes down while the
    // store fills.
    reserve(size() + rows.size());
    for (Row &row : rows) {
        append(row);
        row = Row();
    }
    rows = {};
}

void RowStore::appendStore(RowStore &&other)
{
    if (this == &other)
        return;
    // An empty store simply takes the other whole, including its half-filled chunk.
    if (m_rows.isEmpty() && m_chunks.empty()) {
        *this = std::move(other);
        return;
    }
    // Blocks never move, since the chunks are taken over rather than copied, so the row pointers
    // stay valid; the rest of the other store's open chunk is not reused.
    m_rows.append(other.m_rows.data(), other.m_rows.size());
    // The chunk being filled here stays the one new rows go into.
    m_chunks.insert(m_chunks.end(), std::make_move_iterator(other.m_chunks.begin()),
        std::make_move_iterator(other.m_chunks.end()));
    other.m_rows.clear();
    other.m_chunks.clear();
    // Leaves the other store empty and usable.
    other.m_free = nullptr;
    other.m_left = 0;
}

const quint8 *RowStore::block(qsizetype index) const
{
    // Every accessor reaches a row through this check, so a bad index throws std::out_of_range.
    if (index < 0 || index >= m_rows.size())
        throw std::out_of_range("RowStore: no such row");
    return m_rows[index];
}

// Decodes every value of the row into a new list.
Row RowStore::row(qsizetype index) const
{
    const RowView view(block(index));
    Row values;
    values.reserve(view.count);
    for (int column = 0; column < view.count; ++column)
        values.append(view.value(column));
    return values;
}

int RowStore::columnCount(qsizetype index) const
{
    // Reads the count straight from the block's header.
    return load<quint16>(block(index));
}

QVariant RowStore::value(qsizetype index, int column) const
{
    const RowView view(block(index));
    // A column outside the row reads as an invalid QVariant, like NULL.
    if (column < 0 || column >= view.count)
        return {};
    return view.value(column);
}

// Returns at most maxUnits UTF-16 units of a text (bytes for a byte array) without decoding the
// whole value; a negative maxUnits counts as 0. A value that fits, and every other tag, comes back
// whole through value().
QVariant RowStore::valuePrefix(qsizetype index, int column, qsizetype maxUnits) const
{
    const RowView view(block(index));
    if (column < 0 || column >= view.count)
        return {};
    const quint32 start = column == 0 ? 0 : view.end(column - 1);
    const char *data = view.payload + start;
    qsizetype length = qsizetype(view.end(column) - start);
    const qsizetype units = maxUnits < 0 ? 0 : maxUnits;
    switch (view.tags[column]) {
    case TagUtf8: {
        if (length <= units)
            break;
        // No character takes more than four bytes; the cut goes back to a character's first
        // byte.
        if (length > units * 4 + 4) {
            length = units * 4 + 4;
            while (length > 0 && (quint8(data[length]) & 0xC0) == 0x80)
                --length;
        }
        QString text = QString::fromUtf8(data, length);
        if (text.size() <= units)
            break;
        text.truncate(units);
        return QVariant(text);
    }
    case TagLatin1:
        if (length <= units)
            break;
        // Latin-1 has one byte per unit, so the first `units` bytes are exactly the prefix.
        return QVariant(QString::fromLatin1(data, units));
    case TagUtf16: {
        if (length <= units * qsizetype(sizeof(char16_t)))
            break;
        QString text(units, Qt::Uninitialized);
        std::memcpy(text.data(), data, size_t(units) * sizeof(char16_t));
        return QVariant(text);
    }
    case TagBytes:
        if (length <= units)
            break;
        return QVariant(QByteArray(data, units));
    default:
        break;
    }
    return view.value(column);
}

// Compares two stored values by tag and raw bytes, without decoding them. Equal values with
// different encodings differ here: an int 5 (TagInt) does not match a qlonglong 5 (TagInt8).
bool RowStore::sameAs(
    qsizetype index, int column, const RowStore &other, qsizetype otherIndex, int otherColumn) const
{
    const RowView mine(block(index));
    const RowView theirs(other.block(otherIndex));
    const bool here = column >= 0 && column < mine.count;
    const bool there = otherColumn >= 0 && otherColumn < theirs.count;
    // A column missing on one side matches only a NULL or a missing column on the other.
    if (!here || !there)
        return (!here || mine.tags[column] == TagNull)
            && (!there || theirs.tags[otherColumn] == TagNull);
    if (mine.tags[column] != theirs.tags[otherColumn])
        return false;
    const quint32 start = column == 0 ? 0 : mine.end(column - 1);
    const quint32 otherStart = otherColumn == 0 ? 0 : theirs.end(otherColumn - 1);
    return QByteArrayView(mine.payload + start, qsizetype(mine.end(column) - start))
        == QByteArrayView(
            theirs.payload + otherStart, qsizetype(theirs.end(otherColumn) - otherStart));
}

bool RowStore::holds(qsizetype index, int column, const QVariant &value) const
{
    const RowView view(block(index));
    // A column outside the row matches only an invalid QVariant.
    if (column < 0 || column >= view.count)
        return !value.isValid();
    const quint32 start = column == 0 ? 0 : view.end(column - 1);
    const char *data = view.payload + start;
    const qsizetype length = qsizetype(view.end(column) - start);
    const quint8 tag = view.tags[column];
    const bool text = tag == TagUtf8 || tag == TagLatin1 || tag == TagUtf16 || tag == TagNullText;
    const bool bytes = tag == TagBytes || tag == TagNullBytes;
    // A QString matches only text tags, and a null QString matches only TagNullText.
    if (value.typeId() == QMetaType::QString) {
        if (!text)
            return false;
        const QString &wanted = *static_cast<const QString *>(value.constData());
        if (wanted.isNull() || tag == TagNullText)
            return wanted.isNull() && tag == TagNullText;
        switch (tag) {
        case TagUtf8:
            // Compares across encodings without converting the stored bytes.
            return QAnyStringView::equal(QUtf8StringView(data, length), QStringView(wanted));
        case TagLatin1:
            return QAnyStringView::equal(QLatin1String(data, length), QStringView(wanted));
        default:
            // TagUtf16 keeps raw code units, so a byte comparison of the same length decides.
            return length == wanted.size() * qsizetype(sizeof(char16_t))
                && std::memcmp(data, wanted.constData(), size_t(length)) == 0;
        }
    }
    if (value.typeId() == QMetaType::QByteArray) {
        if (!bytes)
            return false;
        const QByteArray &wanted = *static_cast<const QByteArray *>(value.constData());
        if (wanted.isNull() || tag == TagNullBytes)
            return wanted.isNull() && tag == TagNullBytes;
        return QByteArrayView(data, length) == QByteArrayView(wanted);
    }
    // A value that is neither QString nor QByteArray never matches stored text or bytes.
    if (text || bytes)
        return false;
    // Other values are decoded, and the type must match as well. Example: a stored 5 decodes as
    // qlonglong, so QVariant(int(5)) does not match it.
    const QVariant kept = view.value(column);
    return kept.typeId() == value.typeId() && kept == value;
}

bool RowStore::isNull(qsizetype index, int column) const
{
    const RowView view(block(index));
    // A missing column counts as NULL; a null QString or QByteArray has its own tag and does not.
    return column < 0 || column >= view.count || view.tags[column] == TagNull;
}

bool RowStore::number(qsizetype index, int column, double &out) const
{
    const RowView view(block(index));
    if (column < 0 || column >= view.count)
        return false;
    const quint32 start = column == 0 ? 0 : view.end(column - 1);
    const auto at = reinterpret_cast<const quint8 *>(view.payload) + start;
    switch (view.tags[column]) {
    case TagNull:
        return false;
    case TagInt8:
        out = double(load<qint8>(at));
        return true;
    case TagInt16:
        out = double(load<qint16>(at));
        return true;
    case TagInt32:
    case TagInt:
        out = double(load<qint32>(at));
        return true;
    case TagInt64:
        out = double(load<qint64>(at));
        return true;
    case TagUInt64:
        out = double(load<quint64>(at));
        return true;
    case TagReal:
        out = load<double>(at);
        return true;
    case TagLatin1:
    case TagUtf8:
        // Exact numerics come as the server's text; digits read the same in either encoding.
        out = QByteArrayView(view.payload + start, qsizetype(view.end(column) - start)).toDouble();
        return true;
    default:
        out = view.value(column).toDouble();
        return true;
    }
}

// The block is self-contained, so its bytes are copied as they are; allocate() gives a block over
// 64 KiB a chunk of its own.
void RowStore::appendCopy(const RowStore &source, qsizetype index)
{
    const quint8 *from = source.block(index);
    const size_t bytes = RowView(from).size();
    quint8 *row = allocate(bytes);
    std::memcpy(row, from, bytes);
    m_rows.push_back(row);
}

// ---------------------------------------------------------------- builder

void RowStore::Builder::start()
{
    // clear() keeps the vectors' capacity for the next row.
    m_tags.clear();
    m_ends.clear();
    m_payload.clear();
}

void RowStore::Builder::releaseLargeRoom()
{
    if (m_payload.capacity() > kOwnChunkBytes)
        std::vector<char>().swap(m_payload);
}

// Every value adds exactly one tag and one end, which is the running payload size, so the ends
// only ever grow.
void RowStore::Builder::put(quint8 tag, const void *data, size_t length)
{
    m_tags.push_back(tag);
    if (length) {
        const auto *bytes = static_cast<const char *>(data);
        m_payload.insert(m_payload.end(), bytes, bytes + length);
    }
    m_ends.push_back(quint32(m_payload.size()));
}

void RowStore::Builder::null()
{
    put(TagNull, nullptr, 0);
}

void RowStore::Builder::boolean(bool value)
{
    put(value ? TagTrue : TagFalse, nullptr, 0);
}

void RowStore::Builder::integer(qlonglong value)
{
    // Example: 300 does not fit in qint8 but does fit in qint16, so it is kept as TagInt16 in 2
    // bytes.
    if (value >= std::numeric_limits<qint8>::min() && value <= std::numeric_limits<qint8>::max()) {
        const qint8 small = qint8(value);
        put(TagInt8, &small, 1);
    } else if (value >= std::numeric_limits<qint16>::min()
        && value <= std::numeric_limits<qint16>::max()) {
        const qint16 small = qint16(value);
        put(TagInt16, &small, 2);
    } else if (value >= std::numeric_limits<qint32>::min()
        && value <= std::numeric_limits<qint32>::max()) {
        const qint32 small = qint32(value);
        put(TagInt32, &small, 4);
    } else {
        put(TagInt64, &value, 8);
    }
}

void RowStore::Builder::unsignedInteger(qulonglong value)
{
    put(TagUInt64, &value, 8);
}

void RowStore::Builder::real(double value)
{
    put(TagReal, &value, 8);
}

void RowStore::Builder::utf8(const char *data, qsizetype length)
{
    put(TagUtf8, data, size_t(length));
}

void RowStore::Builder::latin1(const char *data, qsizetype length)
{
    put(TagLatin1, data, size_t(length));
}

void RowStore::Builder::bytes(const char *data, qsizetype length)
{
    put(TagBytes, data, size_t(length));
}

void RowStore::Builder::variant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        null();
        return;
    case QMetaType::Bool:
        boolean(value.toBool());
        return;
    case QMetaType::LongLong:
        integer(value.toLongLong());
        return;
    case QMetaType::ULongLong:
        unsignedInteger(value.toULongLong());
        return;
    // An int keeps its own 4-byte tag and is not shrunk, so it reads back as int.
    case QMetaType::Int: {
        const qint32 number = value.toInt();
        put(TagInt, &number, 4);
        return;
    }
    case QMetaType::Double:
        real(value.toDouble());
        return;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull()) {
            put(TagNullText, nullptr, 0);
        } else {
            // Plain ASCII (most values) is copied as it is, without a converted copy first.
            const size_t start = m_payload.size();
            m_payload.resize(start + size_t(text.size()));
            char *out = m_payload.data() + start;
            bool ascii = true;
            for (const QChar c : text) {
                if (c.unicode() >= 0x80) {
                    ascii = false;
                    break;
                }
                *out++ = char(c.unicode());
            }
            if (ascii) {
                // The bytes are already in the payload, so only the tag and end are added; ASCII
                // is valid UTF-8.
                m_tags.push_back(TagUtf8);
                m_ends.push_back(quint32(m_payload.size()));
            } else if (!QStringView(text).isValidUtf16()) {
                m_payload.resize(start);
                put(TagUtf16, text.constData(), size_t(text.size()) * sizeof(char16_t));
            } else {
                m_payload.resize(start);
                const QByteArray encoded = text.toUtf8();
                utf8(encoded.constData(), encoded.size());
            }
        }
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray &data = *static_cast<const QByteArray *>(value.constData());
        if (data.isNull())
            put(TagNullBytes, nullptr, 0);
        else
            bytes(data.constData(), data.size());
        return;
    }
    default: {
        // Any other type goes through QDataStream at the version RowView::value reads with.
        QByteArray serialized;
        QDataStream out(&serialized, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << value;
        put(TagSerialized, serialized.constData(), size_t(serialized.size()));
        return;
    }
    }
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // On glibc, hands freed heap memory back to the system; elsewhere this does nothing.
    malloc_trim(0);
#endif
}
