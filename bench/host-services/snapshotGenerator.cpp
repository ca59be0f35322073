/*
 * Builds the benchmark and test snapshots as JSON text by plain string concatenation.
 * generateSnapshots walks all 114 surahs in order using the ayah table and draws random words from
 * a generator with a fixed seed, so every call returns the same bytes. It appends to the core and
 * both gloss strings in one pass, so the word ids in the glosses match those in the core.
 * smallSnapshots uses no randomness: per verse it writes three fixed words and a verse-end record.
 * Both functions count records and glossed words as they go.
 */
#include "snapshotGenerator.h"

#include <cstdint>
#include <random>

namespace nurvela::bench {
namespace {

// Ayah counts of the 114 surahs (6,236 verses).
constexpr int kAyahs[114] = {
    7,   286, 200, 176, 120, 165, 206, 75,  129, 109, 123, 111, 43,  52, 99,  128, 111, 110, 98,  135,
    112, 78,  118, 64,  77,  227, 93,  88,  69,  60,  34,  30,  73,  54, 45,  83,  182, 88,  75,  85,
    54,  53,  89,  59,  37,  35,  38,  29,  18,  45,  60,  49,  62,  55, 78,  96,  29,  22,  24,  13,
    14,  11,  11,  18,  12,  12,  30,  52,  52,  44,  28,  28,  20,  56, 40,  31,  50,  40,  46,  42,
    29,  19,  36,  25,  22,  17,  19,  26,  30,  20,  15,  21,  11,  8,  8,   19,  5,   8,   8,   11,
    11,  8,   3,   9,   5,   4,   7,   3,   6,   3,   5,   4,   5,   6};

}  // namespace

// Realistic shapes: word records with several text forms and page data,
// verse-end markers, verse and chapter records; glosses with extra members.
Snapshots generateSnapshots() {
    // Fixed seed: the same seed and the same order of draws give identical snapshots on every
    // call.
    std::mt19937 rng(42);
    const auto arabicWord = [&](int letters) {
        std::string w;
        for (int i = 0; i < letters; ++i) {
            // Twenty consecutive code points from 0x0628. Each is written as two-byte UTF-8: the
            // bits above the low six go after 0xC0 and the low six after 0x80, so 0x0628 gives
            // 0xD8 0xA8.
            const unsigned cp = 0x0628 + rng() % 20;  // Arabic letters
            w += static_cast<char>(0xC0 | (cp >> 6));
            w += static_cast<char>(0x80 | (cp & 0x3F));
            // Half of the letters carry an extra mark, so word byte lengths vary.
            if (rng() % 2) w += "\xD9\x8E";  // fatha
        }
        return w;
    };
    Snapshots s;
    // Reserved up front so the many appends don't keep reallocating the large strings.
    s.core.reserve(60u << 20);
    s.english.reserve(12u << 20);
    s.french.reserve(12u << 20);
    s.core = "{\"version\":1,\"generated_at\":\"2026-01-01T00:00:00Z\",\"records\":[";
    // One header is copied into both gloss snapshots.
    s.english = s.french = "{\"resource\":{\"id\":59},\"records\":[";
    std::uint64_t id = 1;
    bool first = true, firstGloss = true;
    // Appends one core record, writing a comma before every record but the first, and counts it in
    // records.
    const auto add = [&](const std::string& rec) {
        if (!first) s.core += ',';
        first = false;
        s.core += rec;
        ++s.records;
    };
    for (int surah = 1; surah <= 114; ++surah) {
        add("{\"record_type\":\"chapter\",\"id\":" + std::to_string(surah) + ",\"name_simple\":\"Surah " +
            std::to_string(surah) + "\",\"verses_count\":" + std::to_string(kAyahs[surah - 1]) + "}");
        for (int ayah = 1; ayah <= kAyahs[surah - 1]; ++ayah) {
            const std::string key = std::to_string(surah) + ":" + std::to_string(ayah);
            // rng() % 18 gives 0..17 with a mean of 8.5, so a verse has 4..21 words with a mean of
            // 12.5. The extra position count + 1 is the verse-end marker.
            const int count = 4 + static_cast<int>(rng() % 18);  // about 12.5 words a verse on average
            std::string verseText;
            for (int pos = 1; pos <= count + 1; ++pos) {
                const bool end = pos == count + 1;
                // The verse-end marker gets a fixed text; other words get 2 to 6 letters.
                const std::string ar = end ? "\xD9\xA1\xD9\xA2" : arabicWord(2 + static_cast<int>(rng() % 5));
                const std::string tajweed =
                    rng() % 3 == 0 ? "<rule class=ghunnah>" + ar.substr(0, 2) + "</rule>" + ar.substr(2) : ar;
                verseText += ar + " ";
                add("{\"id\":" + std::to_string(id) + ",\"record_type\":\"word\",\"verse_key\":\"" + key +
                    "\",\"position\":" + std::to_string(pos) + ",\"char_type_name\":\"" + (end ? "end" : "word") +
                    "\",\"text_uthmani\":\"" + ar + "\",\"text_uthmani_tajweed\":\"" + tajweed +
                    "\",\"text_imlaei\":\"" + ar + "\",\"page_number\":" + std::to_string(1 + id / 130) +
                    ",\"line_number\":" + std::to_string(1 + id % 15) + ",\"location\":\"" + key + ":" +
                    std::to_string(pos) + "\",\"audio_url\":" +
                    (end ? std::string("null") : "\"wbw/" + std::to_string(surah) + "_" + std::to_string(ayah) + ".mp3\"") +
                    ",\"code_v1\":\"&#xfb51;\"}");
                // Only real words get glosses, so the ids of end markers are absent from both
                // gloss snapshots.
                if (!end) {
                    ++s.words;
                    const std::string sep = firstGloss ? "" : ",";
                    firstGloss = false;
                    s.english += sep + "{\"word_id\":" + std::to_string(id) + ",\"text\":\"gloss " +
                                 std::to_string(id % 977) + "\",\"language_name\":\"english\",\"resource_id\":59}";
                    s.french += sep + "{\"word_id\":" + std::to_string(id) + ",\"text\":\"glose " +
                                std::to_string(id % 991) + " \xC3\xA9\",\"language_name\":\"french\",\"resource_id\":806}";
                }
                // id also advances for end markers, so the gloss ids skip over them.
                ++id;
            }
            // The verse record carries the verse's concatenated word texts. Its id is 100000 plus
            // the running word id, and juz_number is 1 + surah/4.
            add("{\"record_type\":\"verse\",\"id\":" + std::to_string(100000 + id) + ",\"verse_key\":\"" + key +
                "\",\"verse_number\":" + std::to_string(ayah) + ",\"juz_number\":" + std::to_string(1 + surah / 4) +
                ",\"text_uthmani\":\"" + verseText + "\",\"sajdah\":null}");
        }
    }
    s.core += "]}";
    s.english += "]}";
    s.french += "]}";
    return s;
}

// Returns 0 for any number outside 1..114 rather than reading past the table.
int ayahCount(int surah) { return surah >= 1 && surah <= 114 ? kAyahs[surah - 1] : 0; }

Snapshots smallSnapshots() {
    // bism, allah, rabb: the tag around the first letter is dropped by the join.
    const char* const words[3] = {
        "<rule class=ikhfa>\xD8\xA8</rule>\xD9\x90\xD8\xB3\xD9\x92\xD9\x85\xD9\x90",
        "\xD9\xB1\xD9\x84\xD9\x84\xD9\x91\xD9\x8E\xD9\x87\xD9\x90",
        "<rule class=qalaqah>\xD8\xB1</rule>\xD9\x8E\xD8\xA8\xD9\x91\xD9\x90",
    };
    Snapshots s;
    s.core = "{\"records\":[";
    s.english = s.french = "{\"records\":[";
    std::uint64_t id = 1;
    bool first = true;
    for (int surah = 1; surah <= 114; ++surah) {
        for (int ayah = 1; ayah <= kAyahs[surah - 1]; ++ayah) {
            const std::string key = std::to_string(surah) + ":" + std::to_string(ayah);
            // Four positions per verse: three words, then the verse-end record, with id advancing
            // for each.
            for (int pos = 1; pos <= 4; ++pos, ++id) {
                const bool end = pos == 4;
                // `first` is shared by the core and gloss strings; because the very first record
                // is a word, all three lists start without a comma.
                const std::string sep = first ? "" : ",";
                s.core += sep + "{\"id\":" + std::to_string(id) + ",\"record_type\":\"word\",\"verse_key\":\"" + key +
                          "\",\"position\":" + std::to_string(pos) + ",\"char_type_name\":\"" +
                          (end ? "end" : "word") + "\",\"text_uthmani_tajweed\":\"" +
                          (end ? "\xD9\xA1" : words[pos - 1]) + "\"}";
                ++s.records;
                if (!end) {
                    const std::string where = key + ":" + std::to_string(pos);
                    s.english += sep + "{\"word_id\":" + std::to_string(id) + ",\"text\":\"en " + where + "\"}";
                    s.french += sep + "{\"word_id\":" + std::to_string(id) + ",\"text\":\"fr " + where + " \xC3\xA9\"}";
                    ++s.words;
                }
                first = false;
            }
        }
    }
    s.core += "]}";
    s.english += "]}";
    s.french += "]}";
    return s;
}

}  // namespace nurvela::bench
