/*
 * Keeps the synced content store: a folder under the data directory holding one JSON file per
 * surah and a meta.json time stamp. syncContent decides whether to refresh. runSync then fetches
 * the core and the two gloss snapshots one after the other and parses each. It joins them in
 * buildSurahFiles into per-surah text with Arabic, English and French for each word, and replaces
 * the surah files and then meta.json. isReady and readTimeStamp read the store back, and the
 * services functions wrap all of this for commands; network, parse and write failures become
 * CommandError.
 */
#include "contentStore.h"

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "../files/files.h"
#include "../net/http.h"

namespace nurvela::content {
namespace fs = std::filesystem;
using services::ordered_json;

namespace {

// Result shape shared by syncContent and contentStatus: the ready flag and the stamp in seconds.
ordered_json status(bool ready, std::uint64_t syncedAt) {
    ordered_json r;
    r["ready"] = ready;
    r["syncedAt"] = syncedAt;
    return r;
}

fs::path surahPath(const fs::path& store, std::uint32_t surah) {
    return store / ("words_" + std::to_string(surah) + ".json");
}

// JSON string with only the escapes JSON requires; non-ASCII written as is.
void appendJsonString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

std::string fetchSnapshot(const Config& cfg, const char* path) {
    try {
        return net::get(cfg.relayOrigin + path, net::kSnapshotLimits, cfg.caFile, simdjson::SIMDJSON_PADDING).body;
    } catch (const net::FetchError& e) {
        // Each fetch failure kind gets its own message; the two size failures share one.
        switch (e.kind) {
            case net::FailureKind::Client:
                throw CommandError(std::string("Client de synchronisation indisponible: ") + e.what());
            case net::FailureKind::Transport: throw CommandError(std::string("Synchronisation impossible: ") + e.what());
            case net::FailureKind::Status: throw CommandError(std::string("Synchronisation refusee: ") + e.what());
            case net::FailureKind::DeclaredTooLarge:
            case net::FailureKind::TooLarge: throw CommandError("Donnees de synchronisation trop volumineuses.");
            case net::FailureKind::Read:
                throw CommandError(std::string("Donnees de synchronisation illisibles: ") + e.what());
        }
        // Reached only for a kind value not listed above, and rethrows the original FetchError.
        throw;
    }
}

template <typename Parse>
auto fetchAndParse(const Config& cfg, const char* path, Parse parse) {
    // The body lives only for this call and is freed after parse returns, so runSync's three
    // sequential calls hold one downloaded body at a time.
    std::string body = fetchSnapshot(cfg, path);
    try {
        return parse(body);
    } catch (const SnapshotError& e) {
        // Only SnapshotError is translated; any other exception passes through unchanged.
        throw CommandError(std::string("Donnees de synchronisation invalides: ") + e.what());
    }
}

ordered_json runSync(const Config& cfg, const fs::path& store, const Clock& clock) {
    // Fetched one after the other; each body is freed once parsed.
    std::vector<CoreWord> words = fetchAndParse(cfg, kCorePath, parseCoreSnapshot);
    const GlossTable english = fetchAndParse(cfg, kEnglishPath, parseGlossSnapshot);
    const GlossTable french = fetchAndParse(cfg, kFrenchPath, parseGlossSnapshot);

    const auto surahs = buildSurahFiles(std::move(words), english, french);
    // 114 distinct numbers that are not 1-114 would write a store that never counts as ready
    // while the sync reports success; such a set is as incomplete as a short one.
    const bool quranSurahs = std::all_of(surahs.begin(), surahs.end(),
                                         [](const auto& s) { return s.first >= 1 && s.first <= 114; });
    if (surahs.size() != 114 || !quranSurahs)
        throw CommandError("Synchronisation incomplete (sourates manquantes).");

    std::error_code ec;
    fs::create_directories(store, ec);
    if (ec) throw CommandError("Dossier de contenu impossible: " + files::describe(ec, store));

    // The surah files are replaced first and meta.json last, so a sync that fails partway writes
    // no new stamp.
    for (const auto& [surah, text] : surahs) {
        if (auto err = files::replaceFile(surahPath(store, surah), text, true))
            throw CommandError("Ecriture du contenu impossible: " + *err);
    }
    // A clock with no value stores 0, and readTimeStamp and isReady treat 0 as no sync.
    const std::uint64_t stamp = clock().value_or(0);
    const std::string meta = "{\"syncedAt\":" + std::to_string(stamp) + "}";
    if (auto err = files::replaceFile(store / "meta.json", meta, true))
        throw CommandError("Ecriture du contenu impossible: " + *err);
    return status(true, stamp);
}

}  // namespace

std::optional<std::uint64_t> systemSeconds() {
    const auto secs =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A time before the epoch gives no value, which syncContent treats as an age it cannot judge.
    if (secs < 0) return std::nullopt;
    return static_cast<std::uint64_t>(secs);
}

fs::path storeFolder(const Config& cfg) {
    // An empty data folder path is refused rather than turned into a relative "content" path.
    if (cfg.dataDir.empty()) throw CommandError("Dossier de donnees introuvable: no application data folder");
    return cfg.dataDir / "content";
}

std::uint64_t readTimeStamp(const fs::path& store) {
    std::string text;
    // 0 stands for "no sync". A missing or unreadable file gives 0, as do invalid JSON, a
    // non-object, and a syncedAt that is missing, negative, fractional or not a number.
    if (!files::readFile(store / "meta.json", text)) return 0;
    // allow_exceptions is false, so a parse error yields a discarded value instead of throwing.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    const auto it = doc.find("syncedAt");
    if (it == doc.end() || !it->is_number_unsigned()) return 0;
    return it->get<std::uint64_t>();
}

bool isReady(const fs::path& store) {
    std::error_code ec;
    // The last surah's file plus a non-zero stamp stand for a complete store; the other surah
    // files are not checked.
    return fs::exists(surahPath(store, 114), ec) && readTimeStamp(store) != 0;
}

std::vector<std::pair<std::uint32_t, std::string>> buildSurahFiles(std::vector<CoreWord> words,
                                                                    const GlossTable& english,
                                                                    const GlossTable& french) {
    // surah -> ayah -> indices into `words`, in snapshot order
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::uint32_t>>> table;
    // std::map orders surahs and ayahs numerically, and each list holds word indices in snapshot
    // order.
    for (std::uint32_t i = 0; i < words.size(); ++i) table[words[i].surah][words[i].ayah].push_back(i);

    // A word missing from a gloss table gets an empty string for that language.
    const auto gloss = [](const GlossTable& t, std::uint64_t id) -> std::string_view {
        const auto it = t.find(id);
        return it == t.end() ? std::string_view() : std::string_view(it->second);
    };

    std::vector<std::pair<std::uint32_t, std::string>> out;
    out.reserve(table.size());
    for (auto& [surah, ayahs] : table) {
        // Member names in byte order: 2:1, 2:10, 2:100, ... 2:2.
        std::vector<std::pair<std::string, std::vector<std::uint32_t>*>> verses;
        verses.reserve(ayahs.size());
        for (auto& [ayah, list] : ayahs) verses.emplace_back(std::to_string(surah) + ":" + std::to_string(ayah), &list);
        // Keys are compared byte by byte, so "2:10" sorts before "2:2".
        std::sort(verses.begin(), verses.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        std::string text;
        text += '{';
        bool firstVerse = true;
        for (auto& [key, list] : verses) {
            // The stable sort keeps words that share a position in their snapshot order.
            std::stable_sort(list->begin(), list->end(),
                             [&](std::uint32_t a, std::uint32_t b) { return words[a].position < words[b].position; });
            if (!firstVerse) text += ',';
            firstVerse = false;
            appendJsonString(text, key);
            text += ":{\"w\":[";
            bool firstWord = true;
            // Each word becomes an object with ar, en and fr members, in that order.
            for (std::uint32_t i : *list) {
                if (!firstWord) text += ',';
                firstWord = false;
                text += "{\"ar\":";
                appendJsonString(text, words[i].ar);
                text += ",\"en\":";
                appendJsonString(text, gloss(english, words[i].id));
                text += ",\"fr\":";
                appendJsonString(text, gloss(french, words[i].id));
                text += '}';
            }
            text += "]}";
        }
        text += '}';
        out.emplace_back(surah, std::move(text));
    }
    return out;
}

ordered_json syncContent(const Config& cfg, bool force, const Clock& clock) {
    const fs::path store = storeFolder(cfg);
    const std::uint64_t stamp = readTimeStamp(store);
    const auto now = clock();
    if (!force && isReady(store)) {
        // Age in seconds; a clock behind the stamp gives 0. With stamp 1000 and now 1600 the age
        // is 600, and the stored status is returned if that is below kFreshForSeconds.
        const std::uint64_t age = (now && *now > stamp) ? *now - stamp : 0;
        // With no clock value the age can't be judged, so the ready store is kept.
        if (!now || age < kFreshForSeconds) return status(true, stamp);
    }
    try {
        return runSync(cfg, store, clock);
    } catch (const CommandError&) {
        // A failed synchronisation never hides usable content.
        if (isReady(store)) return status(true, readTimeStamp(store));
        throw;
    }
}

}  // namespace nurvela::content

namespace nurvela::services {

ordered_json contentStatus(const Config& cfg) {
    const auto store = content::storeFolder(cfg);
    ordered_json r;
    r["ready"] = content::isReady(store);
    r["syncedAt"] = content::readTimeStamp(store);
    return r;
}

// Binds the system clock here; content::syncContent takes the clock as a parameter.
ordered_json syncContent(const Config& cfg, bool force) { return content::syncContent(cfg, force, content::systemSeconds); }

std::string readContentSura(const Config& cfg, std::uint32_t sura) {
    // Numbers outside 1..114 are rejected before any path is built.
    if (sura < 1 || sura > 114) throw CommandError("Sourate invalide.");
    const auto store = content::storeFolder(cfg);
    std::string text;
    // A missing file and a file with invalid UTF-8 are both reported as unsynced content.
    if (!files::readFile(content::surahPath(store, sura), text) || !files::isValidUtf8(text))
        throw CommandError("Contenu non synchronise.");
    return text;
}

}  // namespace nurvela::services
