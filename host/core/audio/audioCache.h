#pragma once
// Offline audio cache: downloads one recitation file once, stores it under a
// name made from the verse (and word) numbers, and lists or clears the store.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nurvela::audio {

// The reciter id with every character but A-Z, a-z, 0-9, '-' and '_' removed
// (the commands also refuse a result that is a reserved device name).
std::string reciterFolderName(std::string_view reciter);

// "SSSAAA.mp3" and "SSS_AAA_WWW.mp3", each number padded to three digits.
std::string verseFileName(std::uint16_t surah, std::uint16_t ayah);
std::string wordFileName(std::uint16_t surah, std::uint16_t ayah, std::uint16_t word);

// Longer than 1024 bytes and starting with an ID3v2 tag or an MPEG frame sync.
bool looksLikeMp3(std::string_view body);

// The value the next download will use in its temporary name.
std::uint64_t nextTemporaryIndex();

// Number of ayahs of a surah, 0 outside 1-114.
std::uint16_t ayahCount(std::uint16_t surah);

}  // namespace nurvela::audio
