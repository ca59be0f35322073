#pragma once
// Snapshots shaped like the relay's, at full size: one core record per word of
// the Quran (about 78,500) plus verse-end, verse and chapter records, and the
// English and French gloss snapshots. Deterministic (fixed seed).
#include <cstddef>
#include <string>

namespace nurvela::bench {

struct Snapshots {
    std::string core, english, french;
    std::size_t words = 0, records = 0;
};

Snapshots generateSnapshots();

}  // namespace nurvela::bench
