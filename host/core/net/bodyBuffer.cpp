/*
 * Holds bytes in one block that grows on demand and is owned by the buffer. On Linux, reserve maps
 * a block of 4 MiB or more on its own, 2 MiB aligned. Smaller blocks come from calloc. Each growth
 * copies the current bytes into the new block before releasing the old one. mapped_ records which
 * kind of block is held, so release returns it through the matching call. Moves hand the block
 * over and leave the source empty.
 */
#include "bodyBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace nurvela::net {
namespace {

#ifdef __linux__
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From here on a block is worth a mapping of its own.
constexpr std::size_t kMapFrom = std::size_t{4} << 20;

// A zero-filled mapping of at least `length` bytes starting on a 2 MiB
// boundary, so every whole 2 MiB of it can be a huge page. Returns its length.
char* mapAligned(std::size_t length, std::size_t& mapped) {
    // Rounds up to whole 2 MiB units. The extra unit in span leaves room to start on a boundary: 5
    // MiB gives rounded 6 MiB and span 8 MiB.
    const std::size_t rounded = (length + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t span = rounded + kHugePage;
    void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    // Unmaps the unaligned head and any tail past aligned + rounded, so exactly rounded bytes stay
    // mapped.
    if (aligned > start) ::munmap(p, aligned - start);
    const std::uintptr_t end = start + span;
    if (end > aligned + rounded) ::munmap(reinterpret_cast<void*>(aligned + rounded), end - aligned - rounded);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
#endif
    mapped = rounded;
    return reinterpret_cast<char*>(aligned);
}
#endif

}  // namespace

BodyBuffer::~BodyBuffer() { release(); }

BodyBuffer::BodyBuffer(BodyBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

BodyBuffer& BodyBuffer::operator=(BodyBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void BodyBuffer::release() noexcept {
    if (!data_) return;
#ifdef __linux__
    // A non-zero mapped_ marks a block from mapAligned, which must go back through munmap with
    // that length, not free.
    if (mapped_) {
        ::munmap(data_, mapped_);
        data_ = nullptr;
        return;
    }
#endif
    std::free(data_);
    data_ = nullptr;
}

void BodyBuffer::reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    char* block = nullptr;
    std::size_t mapped = 0;
#ifdef __linux__
    if (capacity >= kMapFrom) {
        block = mapAligned(capacity, mapped);
        // The whole rounded mapping becomes usable capacity.
        capacity = mapped;
    }
#endif
    if (!block) {
        block = static_cast<char*>(std::calloc(capacity, 1));
        if (!block) throw std::bad_alloc();
    }
    // The copy must come before release, which frees the old block.
    if (size_) std::memcpy(block, data_, size_);
    release();
    data_ = block;
    capacity_ = capacity;
    mapped_ = mapped;
}

void BodyBuffer::append(const char* bytes, std::size_t n) {
    if (n == 0) return;
    // size_ never exceeds capacity_, so the difference cannot wrap. With size 10, capacity 16 and
    // n 10, this reserves max(20, 32) = 32.
    if (capacity_ - size_ < n) reserve(std::max(size_ + n, capacity_ * 2));
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
}

}  // namespace nurvela::net
