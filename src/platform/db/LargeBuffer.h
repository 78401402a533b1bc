#pragma once

// An allocator for the arrays that grow with the rows of a result (a row store's index, a
// dataset's row order): a buffer of several megabytes is backed by huge pages where the system
// allows it. Growing such an array copies it into a new buffer, and touching each page of that
// buffer for the first time costs the thread a trap into the system, which on some machines
// takes tens of microseconds: page by page, a 16 MB array took the UI thread a tenth of a
// second to grow. Smaller buffers come from the heap as usual.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace LargeBuffer {

// At least `bytes`, aligned for any type; throws std::bad_alloc. Free with release() and the
// same size.
void *allocate(std::size_t bytes);
void release(void *buffer, std::size_t bytes) noexcept;
// Gives a buffer of `oldBytes` (from allocate() or resize(), or null) `newBytes` instead, its
// contents kept up to the smaller size: a large buffer is moved by the system, not copied.
void *resize(void *buffer, std::size_t oldBytes, std::size_t newBytes);

} // namespace LargeBuffer

template<typename T> class LargeBufferAllocator
{
public:
    using value_type = T;

    LargeBufferAllocator() noexcept = default;
    template<typename U> LargeBufferAllocator(const LargeBufferAllocator<U> &) noexcept { }

    T *allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(LargeBuffer::allocate(count * sizeof(T)));
    }
    void deallocate(T *buffer, std::size_t count) noexcept
    {
        LargeBuffer::release(buffer, count * sizeof(T));
    }

    template<typename U> bool operator==(const LargeBufferAllocator<U> &) const noexcept
    {
        return true;
    }
};

// A growing array of a trivially copyable type on a LargeBuffer: unlike a std::vector, which
// copies itself into a new buffer as it grows, a large one grows in place, its pages touched
// only as values are added.
template<typename T> class LargeArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LargeArray() noexcept = default;
    ~LargeArray() { LargeBuffer::release(m_data, bytes(m_capacity)); }
    LargeArray(LargeArray &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    LargeArray &operator=(LargeArray &&other) noexcept
    {
        LargeArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    LargeArray(const LargeArray &) = delete;
    LargeArray &operator=(const LargeArray &) = delete;

    void swap(LargeArray &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T *data() const { return m_data; }
    const T &operator[](qsizetype index) const { return m_data[index]; }
    T &operator[](qsizetype index) { return m_data[index]; }

    void reserve(qsizetype count)
    {
        if (count > m_capacity)
            grow(count);
    }
    void push_back(const T &value)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    void append(const T *values, qsizetype count)
    {
        if (count <= 0)
            return;
        if (m_size + count > m_capacity)
            grow(m_size + count);
        std::memcpy(m_data + m_size, values, bytes(count));
        m_size += count;
    }
    // Empties the array and gives its buffer back.
    void clear()
    {
        LargeArray empty;
        swap(empty);
    }

private:
    static std::size_t bytes(qsizetype count) { return std::size_t(count) * sizeof(T); }
    void grow(qsizetype needed)
    {
        const qsizetype capacity = std::max({ needed, m_capacity * 2, qsizetype(16) });
        m_data = static_cast<T *>(LargeBuffer::resize(m_data, bytes(m_capacity), bytes(capacity)));
        m_capacity = capacity;
    }

    T *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};
