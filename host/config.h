#pragma once
// Run-time configuration of the host: read once at start, every value has a
// built-in default, environment variables override (tests, self-hosting).
#include <filesystem>
#include <string>

namespace nurvela {

struct Config {
    std::filesystem::path dataDir;       // application data folder (content, offline-audio, quranenc, window state)
    std::filesystem::path localDataDir;  // per-user local (non-roaming) folder + identifier (web profile)
    std::string verseAudioHost;          // host[:port], no scheme
    std::string altVerseAudioHost;
    std::string mirrorAudioHost;
    std::string wordAudioHost;
    std::string quranencHost;
    std::string relayOrigin;             // https://host[:port]
    std::string caFile;                  // extra trusted CA bundle, empty = none
};

inline constexpr const char* kAppIdentifier = "com.kestrom.nurvela2";

// Builds the configuration from the defaults and the NURVELA_* environment.
Config loadConfig();

}  // namespace nurvela
