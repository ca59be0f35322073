#pragma once
// Run-time configuration of the host: read once at start, every value has a
// built-in default, an optional config.json in the application data folder
// overrides it, and environment variables override both (tests, self-hosting).
#include <filesystem>
#include <functional>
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
// The optional settings file in the application data folder.
inline constexpr const char* kConfigFileName = "config.json";

// Receives one line per ignored part of config.json.
using ConfigLog = std::function<void(const std::string&)>;

// Writes a line to stderr with the program's prefix, and to the program's log.
void logToStderr(const std::string& line);

// "https://" followed by a plain host[:port], nothing after it.
bool isHttpsOrigin(const std::string& origin);

// Builds the configuration from the defaults, config.json and the NURVELA_*
// environment. A missing file is silent; anything in it that cannot be used
// is reported through `log` and ignored, never fatal.
Config loadConfig(const ConfigLog& log = logToStderr);

}  // namespace nurvela
