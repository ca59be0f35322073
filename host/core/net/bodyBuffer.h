#pragma once
// A growable byte buffer for large answer bodies (content snapshots). A large
// block gets a mapping of its own, which Linux may back with 2 MiB pages: a
// fresh process then takes a handful of page faults to fill tens of MiB
// instead of one per 4 KiB page. Small blocks come from the heap.
#include <cstddef>
#include <string_view>

namespace nurvela::net {

class BodyBuffer {
public:
    BodyBuffer() = default;
    ~BodyBuffer();
    BodyBuffer(BodyBuffer&& other) noexcept;
    BodyBuffer& operator=(BodyBuffer&& other) noexcept;
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::string_view view() const { return {data_, size_}; }

    // Keeps the contents; the bytes past size() read as zero. Throws std::bad_alloc.
    void reserve(std::size_t capacity);
    void append(const char* bytes, std::size_t n);  // grows by doubling

private:
    void release() noexcept;

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t mapped_ = 0;  // length of the mapping, 0 for a heap block
};

}  // namespace nurvela::net
