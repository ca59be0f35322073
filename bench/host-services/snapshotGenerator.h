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

// Small snapshots for tests that go through the whole sync quickly: three
// words a verse in all 114 surahs (plus a verse-end record, which the join
// skips), the Arabic with a colouring tag, glosses that name their word:
// en "en S:A:P", fr "fr S:A:P é".
Snapshots smallSnapshots();

// The number of ayahs of surah 1..114.
int ayahCount(int surah);

}  // namespace nurvela::bench
