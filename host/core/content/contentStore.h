#pragma once
// The content store: one words_N.json per surah and meta.json, the time stamp
// of the last successful synchronisation. A sync writes them into a new
// generation folder inside the store and switches to it by replacing the
// pointer file "current" (one rename), so a reader and a crash only ever see
// one whole store. A store written before generations keeps its files in the
// store folder itself and is read from there until the first sync.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../net/bodyBuffer.h"
#include "../services.h"
#include "snapshot.h"

namespace nurvela::content {

inline constexpr std::uint64_t kFreshForSeconds = 518400;  // 6 days

inline constexpr const char* kCorePath = "/api/v4/resources/snapshots/quran_core/1";
inline constexpr const char* kEnglishPath = "/api/v4/resources/snapshots/word_by_word_translations/59";
inline constexpr const char* kFrenchPath = "/api/v4/resources/snapshots/word_by_word_translations/806";

// Seconds since 1970, or nullopt when the clock is set before 1970.
using Clock = std::function<std::optional<std::uint64_t>()>;
std::optional<std::uint64_t> systemSeconds();

std::filesystem::path storeFolder(const Config& cfg);      // throws the data-folder error
// Removes what a sync that ended abnormally left behind, unless a sync holds the store.
void removeLeftovers(const std::filesystem::path& store);

// The joined store: the surah files' texts one after the other in one buffer.
struct SurahTexts {
    net::BodyBuffer text;
    std::vector<std::pair<std::uint32_t, std::string_view>> files;  // surah number -> its text in `text`
};

// Joins the words into surah files: surah number -> compact JSON text.
SurahTexts joinSurahs(std::vector<CoreWord> words, const GlossTable& english, const GlossTable& french);
// The same, each file's text in a string of its own.
std::vector<std::pair<std::uint32_t, std::string>> buildSurahFiles(std::vector<CoreWord> words,
                                                                    const GlossTable& english,
                                                                    const GlossTable& french);

// sync_content with an injectable clock.
services::ordered_json syncContent(const Config& cfg, bool force, const Clock& clock);

}  // namespace nurvela::content
