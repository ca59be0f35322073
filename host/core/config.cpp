#include "config.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "audio/remoteHosts.h"
#include "contentPolicy.h"
#include "files/files.h"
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

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr std::uint64_t kMaxConfigBytes = 1 << 20;
// The system's whole bundle is some 200 KiB.
constexpr std::uint64_t kMaxCaFileBytes = 4 << 20;

// Why a CA bundle cannot be used, or empty when it can: it must be a
// readable regular file of bounded size holding at least one certificate.
std::string caFileFault(const std::string& path) {
    std::string pem;
    if (auto fault = files::readRegularFile(pathFromUtf8(path), kMaxCaFileBytes, pem)) return "fichier CA illisible: " + *fault;
    if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return "aucun certificat dans le fichier CA";
    return "";
}

// The usable values of config.json by setting name; everything else is
// reported once and left out.
std::map<std::string, std::string> readConfigFile(const std::filesystem::path& file, const ConfigLog& log) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return out;
    const std::string where = pathToUtf8(file);
    std::string text;
    if (auto fault = files::readRegularFile(file, kMaxConfigBytes, text)) {
        log(where + " illisible, ignore (" + *fault + ")");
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
        if (s->kind == Kind::Path) {
            // A relative CA path means the file beside config.json, whatever the working folder.
            v = pathToUtf8(file.parent_path() / pathFromUtf8(v));
            // Every request would fail on a bundle that cannot be read: without
            // it, public hosts still work with the system's trust.
            if (const std::string fault = caFileFault(v); !fault.empty()) {
                log(where + ": " + name + " ignore (" + fault + ")");
                continue;
            }
        }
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
    std::map<std::string, std::string> file;
    try {
        file = readConfigFile(c.dataDir / kConfigFileName, log);
    } catch (const std::exception& e) {
        // Nothing in the file may stop the program: it is ignored as a whole.
        log(pathToUtf8(c.dataDir / kConfigFileName) + " illisible, ignore (" + e.what() + ")");
        file.clear();
    }
    for (const auto& s : kSettings) {
        auto fromFile = file.find(s.name);
        auto fromEnv = env(s.name);
        if (fromEnv && s.kind == Kind::Path) {
            if (const std::string fault = caFileFault(*fromEnv); !fault.empty()) {
                log(std::string(s.name) + " ignore (" + fault + ")");
                fromEnv.reset();
            }
        }
        if (fromEnv) c.*s.field = *fromEnv;
        else if (fromFile != file.end()) c.*s.field = fromFile->second;
        else c.*s.field = std::string(s.fallback);
    }
    return c;
}

}  // namespace nurvela
