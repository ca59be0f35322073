#include "config.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "audio/remoteHosts.h"
#include "contentPolicy.h"
#include "platform/environment.h"
#include "platform/pathText.h"
#include "programLog.h"

namespace nurvela {
namespace {

enum class Kind { Host, Origin, Path };

// Every setting config.json may hold, under the name of its environment variable.
struct Setting {
    const char* name;
    std::string Config::* field;
    Kind kind;
    std::string_view fallback;
};

const Setting kSettings[] = {
    {"NURVELA_VERSE_AUDIO_HOST", &Config::verseAudioHost, Kind::Host, remote_hosts::kVerseAudio},
    {"NURVELA_ALT_VERSE_AUDIO_HOST", &Config::altVerseAudioHost, Kind::Host, remote_hosts::kAltVerseAudio},
    {"NURVELA_MIRROR_AUDIO_HOST", &Config::mirrorAudioHost, Kind::Host, remote_hosts::kMirrorAudio},
    {"NURVELA_WORD_AUDIO_HOST", &Config::wordAudioHost, Kind::Host, remote_hosts::kWordAudio},
    {"NURVELA_QURANENC_HOST", &Config::quranencHost, Kind::Host, remote_hosts::kQuranenc},
    {"NURVELA_RELAY_ORIGIN", &Config::relayOrigin, Kind::Origin, remote_hosts::kRelayOrigin},
    {"NURVELA_CA_FILE", &Config::caFile, Kind::Path, ""},
};

std::optional<std::string> env(const char* name) { return platform::environmentVariable(name); }

// What is wrong with a value from the file, or empty when it is usable.
std::string faultOf(Kind kind, const std::string& value) {
    switch (kind) {
        case Kind::Host: return isPlainHost(value) ? "" : "host[:port] attendu";
        case Kind::Origin: return isHttpsOrigin(value) ? "" : "origine https://host[:port] attendue";
        case Kind::Path:
            return !value.empty() && value.find('\0') == std::string::npos ? "" : "chemin de fichier attendu";
    }
    return "valeur inattendue";
}

// The usable values of config.json by setting name; everything else is
// reported once and left out.
std::map<std::string, std::string> readConfigFile(const std::filesystem::path& file, const ConfigLog& log) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return out;
    const std::string where = pathToUtf8(file);
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    std::string text;
    if (in.is_open()) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        log(where + " illisible, ignore");
        return out;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        log(where + " ignore (JSON invalide: " + e.what() + ")");
        return out;
    }
    if (!doc.is_object()) {
        log(where + " ignore (objet JSON attendu)");
        return out;
    }
    for (const auto& [name, value] : doc.items()) {
        const Setting* s = nullptr;
        for (const auto& candidate : kSettings)
            if (name == candidate.name) s = &candidate;
        if (!s) {
            log(where + ": " + name +
                (name == "NURVELA_DATA_DIR" ? " ignore (seule la variable d'environnement deplace le dossier)"
                                            : " inconnu, ignore"));
            continue;
        }
        if (!value.is_string()) {
            log(where + ": " + name + " ignore (texte attendu)");
            continue;
        }
        std::string v = value.get<std::string>();
        if (const std::string fault = faultOf(s->kind, v); !fault.empty()) {
            log(where + ": " + name + " ignore (" + fault + ")");
            continue;
        }
        // A relative CA path means the file beside config.json, whatever the working folder.
        if (s->kind == Kind::Path) v = pathToUtf8(file.parent_path() / pathFromUtf8(v));
        out[name] = std::move(v);
    }
    return out;
}

// Windows keeps roaming and local app data apart; on Linux both follow the XDG
// data home, so the local folder gets its own name beside the roaming one.
std::filesystem::path defaultDataDir() { return platform::roamingAppDataFolder() / kAppIdentifier; }

// The web profile (the page's study record) lives here: not under a cache
// folder, which cleaners may empty.
std::filesystem::path defaultLocalDataDir() {
    const auto local = platform::localAppDataFolder();
    if (local != platform::roamingAppDataFolder()) return local / kAppIdentifier;
    return local / (std::string(kAppIdentifier) + "-local");
}

}  // namespace

void logToStderr(const std::string& line) {
    std::fprintf(stderr, "nurvela: %s\n", line.c_str());
    program_log::write(line);
}

bool isHttpsOrigin(const std::string& origin) {
    constexpr std::string_view scheme = "https://";
    return origin.rfind(scheme, 0) == 0 && isPlainHost(origin.substr(scheme.size()));
}

Config loadConfig(const ConfigLog& log) {
    Config c;
    if (const auto dataDir = env("NURVELA_DATA_DIR")) {
        c.dataDir = pathFromUtf8(*dataDir);
        // Tests that move the data folder must not touch the user's real profile.
        c.localDataDir = c.dataDir / "local";
    } else {
        c.dataDir = defaultDataDir();
        c.localDataDir = defaultLocalDataDir();
    }
    const auto file = readConfigFile(c.dataDir / kConfigFileName, log);
    for (const auto& s : kSettings) {
        auto fromFile = file.find(s.name);
        if (auto v = env(s.name)) c.*s.field = *v;
        else if (fromFile != file.end()) c.*s.field = fromFile->second;
        else c.*s.field = std::string(s.fallback);
    }
    return c;
}

}  // namespace nurvela
