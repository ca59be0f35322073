#pragma once
// Bodies of the eight commands that touch files and the network. Each runs to
// completion on the calling thread (the dispatch puts task commands on the
// worker pool) and throws CommandError with the page's text on failure.
// Result objects keep their members in the order the page expects.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "commandError.h"
#include "config.h"

namespace nurvela::services {

using ordered_json = nlohmann::ordered_json;

ordered_json contentStatus(const Config& cfg);                       // {ready, syncedAt}
ordered_json syncContent(const Config& cfg, bool force);              // {ready, syncedAt}
std::string readContentSura(const Config& cfg, std::uint32_t sura);   // file text
std::string fetchQuranenc(const Config& cfg, const std::string& key, std::uint32_t sura);
ordered_json cacheVerseAudio(const Config& cfg, const std::string& reciter, std::uint16_t surah,
                             std::uint16_t ayah, const std::string& url);  // {path, cached, size_bytes}
ordered_json cacheWordAudio(const Config& cfg, std::uint16_t surah, std::uint16_t ayah, std::uint16_t word,
                            const std::string& url);
ordered_json listCachedVerses(const Config& cfg, const std::string& reciter);  // array of text
ordered_json listCachedWords(const Config& cfg);                             // array of text
ordered_json clearOfflineAudioCache(const Config& cfg, const std::string& reciter);  // {deletedFiles, deletedBytes}

}  // namespace nurvela::services
