#pragma once
// The three relay snapshots: one object whose `records` array holds core
// records (words of the Quran) or gloss records (one gloss per word id).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nurvela::content {

// A core record that passed the join's filter: a word of a verse.
struct CoreWord {
    std::uint32_t surah = 0;
    std::uint32_t ayah = 0;
    std::uint32_t position = 0;  // sort key inside the verse
    std::uint64_t id = 0;
    std::string ar;              // Arabic text, colouring tags removed
};

using GlossTable = std::unordered_map<std::uint64_t, std::string>;

// The snapshot breaks the JSON grammar or a record rule; what() says where.
struct SnapshotError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads snapshots one after the other with one JSON parser, whose buffers
// are kept from one snapshot to the next. `body` must have at least
// simdjson's padding of spare capacity. Not for use by two threads at once.
class SnapshotParser {
public:
    SnapshotParser();
    ~SnapshotParser();
    SnapshotParser(const SnapshotParser&) = delete;
    SnapshotParser& operator=(const SnapshotParser&) = delete;

    std::vector<CoreWord> core(const std::string& body) { return core(body, body.capacity()); }
    GlossTable gloss(const std::string& body) { return gloss(body, body.capacity()); }
    // `capacity` bytes readable from body.data(), at least simdjson's padding past the end.
    std::vector<CoreWord> core(std::string_view body, std::size_t capacity);
    GlossTable gloss(std::string_view body, std::size_t capacity);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One snapshot with a parser of its own.
std::vector<CoreWord> parseCoreSnapshot(const std::string& body);
GlossTable parseGlossSnapshot(const std::string& body);

// "S:A..." split at ':' into two unsigned 32-bit numbers (optional '+',
// digits only). A third part is ignored.
bool parseVerseKey(std::string_view key, std::uint32_t& surah, std::uint32_t& ayah);

// Removes every "<...>" run, every stray '>' and everything from an unclosed '<'.
std::string stripTags(std::string_view text);

}  // namespace nurvela::content
