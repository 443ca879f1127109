// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Memory for the few blocks of many megabytes a large log needs (its rows,
// a file's bytes, a file's text). Such a block is mapped on its own and the
// system is asked to back it with large pages: filling it then costs a page
// fault every 2 MiB instead of every 4 KiB, which is most of the time it
// takes to load a log into a freshly started program. Smaller blocks come
// from the ordinary heap. The memory is not initialised.
namespace LargeBlock {

// A large page; blocks from this size on are mapped on their own.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Throws std::bad_alloc when the memory cannot be had.
void *allocate(std::size_t bytes);
// bytes: as given to allocate().
void release(void *block, std::size_t bytes) noexcept;
// Gives the memory of the block from byte from on back to the system when
// the block is mapped on its own; what it held there is lost. The block
// keeps its size.
void discard(void *block, std::size_t bytes, std::size_t from) noexcept;

// A standard allocator over allocate() and release(), for containers that
// may grow to many megabytes.
template<typename T>
struct Allocator
{
    using value_type = T;
    Allocator() noexcept = default;
    template<typename U>
    Allocator(const Allocator<U> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(LargeBlock::allocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { LargeBlock::release(p, n * sizeof(T)); }

    template<typename U>
    bool operator==(const Allocator<U> &) const noexcept { return true; }
};

// One block of a given size, released when the buffer goes.
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer(std::size_t bytes) : mData(bytes ? static_cast<char *>(allocate(bytes)) : nullptr), mSize(bytes) {}
    Buffer(Buffer &&o) noexcept : mData(std::exchange(o.mData, nullptr)), mSize(std::exchange(o.mSize, 0)) {}
    Buffer &operator=(Buffer &&o) noexcept
    {
        std::swap(mData, o.mData);
        std::swap(mSize, o.mSize);
        return *this;
    }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    ~Buffer() { release(mData, mSize); }

    char *data() const { return mData; }
    std::size_t size() const { return mSize; }
    void discardFrom(std::size_t from) noexcept { discard(mData, mSize, from); }

private:
    char *mData = nullptr;
    std::size_t mSize = 0;
};

} // namespace LargeBlock
