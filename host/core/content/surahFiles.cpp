/*
 * Turns the parsed core words and two gloss tables into one JSON text per surah, all written into
 * a single shared buffer. joinSurahs groups word indices by surah and ayah. It writes each surah
 * as an object keyed by "S:A" verse keys; each verse holds a `w` array of {ar,en,fr} objects
 * ordered by position. Only after the last append does it cut one view per surah out of the
 * buffer. buildSurahFiles copies those views into owned strings for callers that need them.
 */
#include <algorithm>
#include <map>
#include <string>

#include "contentStore.h"

namespace nurvela::content {

namespace {

// JSON string with only the escapes JSON requires; non-ASCII written as is.
// `Out` is std::string or net::BodyBuffer (append(bytes, n)).
template <class Out>
void appendJsonString(Out& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\"", 1);
    // Plain bytes between escapes are appended in one call per run rather than one byte at a time.
    std::size_t run = 0;  // start of the bytes not yet appended
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Every byte from 0x20 up passes through, including each UTF-8 byte of 0x80 or more,
        // except the quote and the backslash.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out.append("\\\"", 2); break;
            case '\\': out.append("\\\\", 2); break;
            case '\b': out.append("\\b", 2); break;
            case '\f': out.append("\\f", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default: {
                const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(u, 6);
            }
        }
    }
    // Appends the tail after the last escape; for a string without escapes this is the whole
    // string in one call.
    out.append(s.data() + run, s.size() - run);
    out.append("\"", 1);
}

}  // namespace

// `words` is taken by value; a word is referred to by a 32-bit index into it from here on.
SurahTexts joinSurahs(std::vector<CoreWord> words, const GlossTable& english, const GlossTable& french) {
    // surah -> ayah -> indices into `words`, in snapshot order
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::uint32_t>>> table;
    std::size_t arBytes = 0;
    for (std::uint32_t i = 0; i < words.size(); ++i) {
        // std::map keeps surahs and ayahs ascending. Each list holds indices in snapshot order,
        // and the stable sort below keeps that order between words of equal position.
        table[words[i].surah][words[i].ayah].push_back(i);
        arBytes += words[i].ar.size();
    }

    // A word id missing from a table yields an empty view, which is written as "".
    const auto gloss = [](const GlossTable& t, std::uint64_t id) -> std::string_view {
        const auto it = t.find(id);
        return it == t.end() ? std::string_view() : std::string_view(it->second);
    };

    // All files in one buffer: a few large pages of fresh memory instead of
    // a string per file growing by copies. Glosses of some 20 bytes are
    // counted in; a longer text grows the buffer.
    SurahTexts out;
    // Each word has 26 bytes of fixed syntax ({"ar":, ,"en":, ,"fr":, six quotes, closing brace
    // and comma). The other 38 bytes of the 64 cover two short glosses, and 4096 covers the verse
    // keys and braces.
    out.text.reserve(arBytes + words.size() * 64 + 4096);
    std::vector<std::pair<std::uint32_t, std::size_t>> ends;  // surah, end offset
    ends.reserve(table.size());
    for (auto& [surah, ayahs] : table) {
        // Member names in byte order: 2:1, 2:10, 2:100, ... 2:2.
        std::vector<std::pair<std::string, std::vector<std::uint32_t>*>> verses;
        verses.reserve(ayahs.size());
        // Keys are built in numeric ayah order and only then re-sorted as strings.
        for (auto& [ayah, list] : ayahs) verses.emplace_back(std::to_string(surah) + ":" + std::to_string(ayah), &list);
        std::sort(verses.begin(), verses.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        net::BodyBuffer& text = out.text;
        text.append("{", 1);
        bool firstVerse = true;
        for (auto& [key, list] : verses) {
            // Sorted in place through the pointer into `table`; stable so words with equal
            // `position` keep snapshot order.
            std::stable_sort(list->begin(), list->end(),
                             [&](std::uint32_t a, std::uint32_t b) { return words[a].position < words[b].position; });
            if (!firstVerse) text.append(",", 1);
            firstVerse = false;
            appendJsonString(text, key);
            // Seven bytes: the colon after the key, then {"w":[ opening the verse's word array.
            text.append(":{\"w\":[", 7);
            bool firstWord = true;
            for (std::uint32_t i : *list) {
                if (!firstWord) text.append(",", 1);
                firstWord = false;
                text.append("{\"ar\":", 6);
                appendJsonString(text, words[i].ar);
                text.append(",\"en\":", 6);
                appendJsonString(text, gloss(english, words[i].id));
                text.append(",\"fr\":", 6);
                appendJsonString(text, gloss(french, words[i].id));
                text.append("}", 1);
            }
            text.append("]}", 2);
        }
        text.append("}", 1);
        // Ends are kept as offsets, not pointers, because later appends may move the buffer.
        ends.emplace_back(surah, text.size());
    }
    // Views once the buffer no longer moves.
    std::size_t start = 0;
    out.files.reserve(ends.size());
    for (const auto& [surah, end] : ends) {
        // No append follows, so each view covers [start, end) of the final buffer and stays valid
        // only while out.text is left unchanged.
        out.files.emplace_back(surah, std::string_view(out.text.data() + start, end - start));
        start = end;
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::string>> buildSurahFiles(std::vector<CoreWord> words,
                                                                    const GlossTable& english,
                                                                    const GlossTable& french) {
    // `joined` owns the buffer the views point into, so it must outlive the copies made below.
    const SurahTexts joined = joinSurahs(std::move(words), english, french);
    std::vector<std::pair<std::uint32_t, std::string>> out;
    out.reserve(joined.files.size());
    for (const auto& [surah, text] : joined.files) out.emplace_back(surah, std::string(text));
    return out;
}

}  // namespace nurvela::content
