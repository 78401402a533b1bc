/*
 * Backs the LargeBuffer functions: on Linux with MADV_HUGEPAGE, a request of kLargeBytes or more
 * becomes an anonymous mapping rounded up to whole huge pages and starting on a huge page's
 * boundary; smaller requests, and all of them elsewhere, use malloc. release() and resize() tell
 * the two kinds apart only by the byte count passed, so it must be the size the buffer was last
 * given.
 */
#include "LargeBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Below this a buffer comes from the heap: a huge page would round it up too much.
constexpr std::size_t kLargeBytes = 4 * 1024 * 1024;
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

std::size_t mappedSize(std::size_t bytes)
{
    // Rounds up to a whole number of huge pages: 5 MB gives 6 MB.
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

} // namespace

namespace LargeBuffer {

void *allocate(std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kLargeBytes) {
        // Mapped with a huge page's worth to spare, so that the buffer can start on a huge
        // page's boundary; the spare ends are given back.
        const std::size_t size = mappedSize(bytes);
        void *mapped = mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        // Next boundary at or after start: a mapping 1 MB past a boundary loses a 1 MB head here
        // and keeps a 1 MB tail below.
        const std::uintptr_t aligned
            = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
        if (aligned > start)
            munmap(mapped, aligned - start);
        // The head and the tail together are always one spare huge page.
        if (const std::size_t tail = start + size + kHugePageBytes - (aligned + size); tail > 0)
            munmap(reinterpret_cast<void *>(aligned + size), tail);
        void *buffer = reinterpret_cast<void *>(aligned);
        madvise(buffer, size, MADV_HUGEPAGE); // advice only: without huge pages it still works
        return buffer;
    }
#endif
    // malloc(0) may return null; asking for one byte keeps null meaning failure.
    if (void *buffer = std::malloc(bytes > 0 ? bytes : 1))
        return buffer;
    throw std::bad_alloc();
}

void release(void *buffer, std::size_t bytes) noexcept
{
    if (!buffer)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kLargeBytes) {
        // The rounded size is exactly what allocate() left mapped.
        munmap(buffer, mappedSize(bytes));
        return;
    }
#endif
    std::free(buffer);
}

void *resize(void *buffer, std::size_t oldBytes, std::size_t newBytes)
{
    if (!buffer)
        return allocate(newBytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const bool wasLarge = oldBytes >= kLargeBytes;
    const bool large = newBytes >= kLargeBytes;
    if (wasLarge && large) {
        const std::size_t from = mappedSize(oldBytes);
        const std::size_t to = mappedSize(newBytes);
        // Both sizes round to the same pages (5 MB to 6 MB), so the mapping already fits.
        if (from == to)
            return buffer;
        void *moved = mremap(buffer, from, to, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            throw std::bad_alloc();
        return moved;
    }
    // Crossing the threshold switches between heap and mapping, so the smaller size is copied
    // across.
    if (wasLarge || large) {
        void *other = allocate(newBytes);
        std::memcpy(other, buffer, oldBytes < newBytes ? oldBytes : newBytes);
        release(buffer, oldBytes);
        return other;
    }
#else
    (void)oldBytes;
#endif
    if (void *moved = std::realloc(buffer, newBytes > 0 ? newBytes : 1))
        return moved;
    throw std::bad_alloc();
}

} // namespace LargeBuffer
