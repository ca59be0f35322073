#include "config.h"

#include <cstdlib>

#include "audio/remoteHosts.h"

namespace nurvela {
namespace {

std::string envOr(const char* name, std::string_view fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

std::filesystem::path homeDir() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::filesystem::path(h) : std::filesystem::temp_directory_path();
}

// Windows keeps roaming and local app data apart; on Linux both follow the XDG
// data home, so the local folder gets its own name beside the roaming one.
std::filesystem::path defaultDataDir() {
#ifdef _WIN32
    const char* appdata = std::getenv("APPDATA");
    return std::filesystem::path(appdata ? appdata : ".") / kAppIdentifier;
#else
    const char* xdg = std::getenv("XDG_DATA_HOME");
    auto base = (xdg && *xdg) ? std::filesystem::path(xdg) : homeDir() / ".local" / "share";
    return base / kAppIdentifier;
#endif
}

std::filesystem::path defaultLocalDataDir() {
#ifdef _WIN32
    const char* local = std::getenv("LOCALAPPDATA");
    return std::filesystem::path(local ? local : ".") / kAppIdentifier;
#else
    // The web profile (the page's study record) lives here: not under the
    // cache folder, which cleaners may empty.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    auto base = (xdg && *xdg) ? std::filesystem::path(xdg) : homeDir() / ".local" / "share";
    return base / (std::string(kAppIdentifier) + "-local");
#endif
}

}  // namespace

Config loadConfig() {
    Config c;
    const char* dataDir = std::getenv("NURVELA_DATA_DIR");
    if (dataDir && *dataDir) {
        c.dataDir = dataDir;
        // Tests that move the data folder must not touch the user's real profile.
        c.localDataDir = c.dataDir / "local";
    } else {
        c.dataDir = defaultDataDir();
        c.localDataDir = defaultLocalDataDir();
    }
    c.verseAudioHost = envOr("NURVELA_VERSE_AUDIO_HOST", remote_hosts::kVerseAudio);
    c.altVerseAudioHost = envOr("NURVELA_ALT_VERSE_AUDIO_HOST", remote_hosts::kAltVerseAudio);
    c.mirrorAudioHost = envOr("NURVELA_MIRROR_AUDIO_HOST", remote_hosts::kMirrorAudio);
    c.wordAudioHost = envOr("NURVELA_WORD_AUDIO_HOST", remote_hosts::kWordAudio);
    c.quranencHost = envOr("NURVELA_QURANENC_HOST", remote_hosts::kQuranenc);
    c.relayOrigin = envOr("NURVELA_RELAY_ORIGIN", remote_hosts::kRelayOrigin);
    c.caFile = envOr("NURVELA_CA_FILE", "");
    return c;
}

}  // namespace nurvela
