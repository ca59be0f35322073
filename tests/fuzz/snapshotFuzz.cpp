// libFuzzer target for the relay snapshot reader: any bytes, read as a core
// snapshot or a gloss snapshot (first byte), must either parse or fail with
// SnapshotError. Deep nesting, repeated members, bad numbers and bad UTF-8 are
// what it mostly finds its way to. Checks what the join relies on too.
#include <simdjson.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/snapshot.h"

namespace {

nurvela::content::SnapshotParser& sharedParser() {
    // One parser for every input, as the sync uses it across three snapshots.
    static nurvela::content::SnapshotParser parser;
    return parser;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool gloss = data[0] & 1;
    const bool fresh = data[0] & 2;  // a parser of its own, or the shared one
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
    try {
        if (gloss) {
            const auto table = fresh ? nurvela::content::parseGlossSnapshot(body) : sharedParser().gloss(body);
            (void)table;
        } else {
            const auto words = fresh ? nurvela::content::parseCoreSnapshot(body) : sharedParser().core(body);
            for (const auto& w : words)
                if (w.ar.find_first_of("<>") != std::string::npos) std::abort();  // tags must be gone
        }
    } catch (const nurvela::content::SnapshotError&) {
    }
    return 0;
}
