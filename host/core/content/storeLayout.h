#pragma once
// The store's layout on disk, for the content store's own files: generation
// folders, the pointer naming the current one, the lock a writer holds, and
// writing a new generation.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../services.h"
#include "contentStore.h"

namespace nurvela::content {

services::ordered_json status(bool ready, std::uint64_t syncedAt);

std::string surahName(std::uint32_t surah);

// The generation the pointer names, or "" for a store written before
// generations existed (its files lie in the store folder itself).
std::string currentGeneration(const std::filesystem::path& store);

std::filesystem::path filesFolder(const std::filesystem::path& store, const std::string& generation);

struct StoreState {
    bool ready = false;
    std::uint64_t syncedAt = 0;
};

// Ready and time stamp read from one generation. A sync may switch
// generations and remove the old one between two reads; the files are then
// read again from the new one.
StoreState readState(const std::filesystem::path& store);

// Writes the surah files and the time stamp into a new generation folder,
// then makes it current with one rename of the pointer file. Until that
// rename every reader sees the previous store whole; after it, the new one.
// Returns the time stamp written.
std::uint64_t writeStore(const std::filesystem::path& store,
                         const std::vector<std::pair<std::uint32_t, std::string_view>>& surahs, const Clock& clock);

}  // namespace nurvela::content
