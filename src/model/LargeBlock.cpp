// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeBlock.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using LargeBlock::kLargePage;

// Decides heap or mapping for allocate(), release() and discard() alike, so a different byte count
// at release could hand heap memory to munmap().
bool isLarge(std::size_t bytes)
{
    return bytes >= kLargePage;
}

// The mask works because kLargePage is a power of two: 3 MiB becomes 4 MiB. Near the top of size_t
// the sum wraps to a small value, which allocate() checks for.
std::size_t roundUp(std::size_t bytes)
{
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

} // namespace

namespace LargeBlock {

void *allocate(std::size_t bytes)
{
    if (!isLarge(bytes)) {
        // malloc(0) may return null, which would pass for a failure here.
        if (void *p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    const std::size_t size = roundUp(bytes);
    if (size < bytes)
        throw std::bad_alloc();
    // Large pages need a start on a 2 MiB boundary: map one page more and
    // give back what lies before and after the aligned block.
    const std::size_t mapped = size + kLargePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // For 3 MiB, size is 4 and mapped 6: a mapping at 5 MiB is aligned to 6, and 5 to 6 and 10 to
    // 11 are unmapped.
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size)
        munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
    void *block = reinterpret_cast<void *>(aligned);
    // Only a request: without large pages the block works the same.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void release(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (!isLarge(bytes)) {
        std::free(block);
        return;
    }
    munmap(block, roundUp(bytes));
}

void discard(void *block, std::size_t bytes, std::size_t from) noexcept
{
    if (!block || !isLarge(bytes))
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounded up so that a page still holding bytes before from is kept: with 4 KiB pages, from
    // 5000 starts at 8192.
    const std::uintptr_t first = (start + from + page - 1) & ~(page - 1);
    const std::uintptr_t end = start + roundUp(bytes);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}

} // namespace LargeBlock
