#include "contentStore.h"

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "../files/files.h"
#include "../net/http.h"
#include "../platform/durableFiles.h"
#include "../platform/fileLock.h"

namespace nurvela::content {
namespace fs = std::filesystem;
using services::ordered_json;

namespace {

constexpr const char* kPointerName = "current";
constexpr const char* kLockName = "sync.lock";
constexpr std::string_view kGenerationPrefix = "gen-";
constexpr int kFileWorkers = 8;  // threads writing and flushing the store's files

ordered_json status(bool ready, std::uint64_t syncedAt) {
    ordered_json r;
    r["ready"] = ready;
    r["syncedAt"] = syncedAt;
    return r;
}

std::string surahName(std::uint32_t surah) { return "words_" + std::to_string(surah) + ".json"; }

bool isGenerationName(std::string_view name) {
    if (name.size() <= kGenerationPrefix.size() || name.size() > 80 || name.substr(0, kGenerationPrefix.size()) != kGenerationPrefix)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'; });
}

// The generation the pointer names, or "" for a store written before
// generations existed (its files lie in the store folder itself).
std::string currentGeneration(const fs::path& store) {
    std::string name;
    if (!files::readFile(store / kPointerName, name) || !isGenerationName(name)) return "";
    return name;
}

fs::path filesFolder(const fs::path& store, const std::string& generation) {
    return generation.empty() ? store : store / generation;
}

std::uint64_t readTimeStampIn(const fs::path& folder) {
    std::string text;
    if (!files::readFile(folder / "meta.json", text)) return 0;
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    const auto it = doc.find("syncedAt");
    if (it == doc.end() || !it->is_number_unsigned()) return 0;
    return it->get<std::uint64_t>();
}

struct StoreState {
    bool ready = false;
    std::uint64_t syncedAt = 0;
};

// Ready and time stamp read from one generation. A sync may switch
// generations and remove the old one between two reads; the files are then
// read again from the new one.
StoreState readState(const fs::path& store) {
    StoreState s;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string generation = currentGeneration(store);
        const fs::path folder = filesFolder(store, generation);
        std::error_code ec;
        s.syncedAt = readTimeStampIn(folder);
        s.ready = fs::exists(folder / surahName(114), ec) && s.syncedAt != 0;
        if (currentGeneration(store) == generation) break;
    }
    return s;
}

// JSON string with only the escapes JSON requires; non-ASCII written as is.
// `Out` is std::string or net::BodyBuffer (append(bytes, n)).
template <class Out>
void appendJsonString(Out& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append("\"", 1);
    std::size_t run = 0;  // start of the bytes not yet appended
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out.append("\\\"", 2); break;
            case '\\': out.append("\\\\", 2); break;
            case '\b': out.append("\\b", 2); break;
            case '\f': out.append("\\f", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default: {
                const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(u, 6);
            }
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.append("\"", 1);
}

net::BodyBuffer fetchSnapshot(const Config& cfg, const char* path, const net::CancelFlag* cancel = nullptr) {
    try {
        return net::getLarge(cfg.relayOrigin + path, net::kSnapshotLimits, cfg.caFile, simdjson::SIMDJSON_PADDING, cancel)
            .body;
    } catch (const net::FetchError& e) {
        switch (e.kind) {
            case net::FailureKind::Client:
                throw CommandError(std::string("Client de synchronisation indisponible: ") + e.what());
            case net::FailureKind::Transport: throw CommandError(std::string("Synchronisation impossible: ") + e.what());
            case net::FailureKind::Status: throw CommandError(std::string("Synchronisation refusee: ") + e.what());
            case net::FailureKind::DeclaredTooLarge:
            case net::FailureKind::TooLarge: throw CommandError("Donnees de synchronisation trop volumineuses.");
            case net::FailureKind::Read:
                throw CommandError(std::string("Donnees de synchronisation illisibles: ") + e.what());
            case net::FailureKind::Cancelled: throw TaskCancelled();
        }
        throw;
    }
}

template <typename Parse>
auto parseBody(net::BodyBuffer body, Parse parse) {
    try {
        return parse(body.view(), body.capacity());
    } catch (const SnapshotError& e) {
        throw CommandError(std::string("Donnees de synchronisation invalides: ") + e.what());
    }
}

// An exclusive lock on the store's lock file, held while a process changes
// the store. The system drops it when the process ends, so a crashed sync
// never leaves the store locked.
using StoreLock = platform::FileLock;

// Flushes a folder's entries (new names, renames) to the disk.
void syncFolder(const fs::path& folder) { platform::flushFolder(folder); }

bool isLegacyStoreFile(const std::string& name) {
    if (name == "meta.json") return true;
    if (name.rfind("words_", 0) != 0) return false;
    const auto dot = name.find('.');
    if (dot == std::string::npos || dot == 6) return false;
    const std::string_view digits(name.data() + 6, dot - 6);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const std::string_view rest(name.data() + dot, name.size() - dot);
    return rest == ".json" || (rest.size() > 9 && rest.substr(0, 6) == ".json." && rest.substr(rest.size() - 4) == ".tmp");
}

bool isTempFile(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0; }

// Removes what no reader uses: generations other than the current one,
// temporary files, and the loose files of a store written before generations
// once a generation is current. The caller holds the store lock, so no other
// process is writing any of them.
void removeUnused(const fs::path& store) {
    const std::string current = currentGeneration(store);
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(store, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = files::pathText(it->path().filename());
        if (name == kPointerName || name == kLockName || name == current) continue;
        if (isGenerationName(name) || isTempFile(name) || (!current.empty() && isLegacyStoreFile(name)))
            doomed.push_back(it->path());
    }
    for (const auto& p : doomed) {
        std::error_code ignored;
        fs::remove_all(p, ignored);
    }
}

std::atomic<std::uint64_t> gGenerationCounter{0};

std::string newGenerationName() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return std::string(kGenerationPrefix) + std::to_string(ms < 0 ? 0 : ms) + "-" + std::to_string(platform::processId()) + "-" +
           std::to_string(gGenerationCounter.fetch_add(1));
}

// Writes the surah files and the time stamp into a new generation folder,
// then makes it current with one rename of the pointer file. Until that
// rename every reader sees the previous store whole; after it, the new one.
std::uint64_t writeStore(const fs::path& store, const std::vector<std::pair<std::uint32_t, std::string_view>>& surahs,
                         const Clock& clock) {
    std::error_code ec;
    fs::create_directories(store, ec);
    if (ec) throw CommandError("Dossier de contenu impossible: " + files::describe(ec, store));

    StoreLock lock;
    std::string lockError;
    if (!lock.acquire(store / kLockName, true, lockError)) throw CommandError("Dossier de contenu impossible: " + lockError);
    removeUnused(store);

    const std::string previous = currentGeneration(store);
    const std::string generation = newGenerationName();
    const fs::path folder = store / generation;
    const auto abandon = [&](const std::string& cause) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw CommandError("Ecriture du contenu impossible: " + cause);
    };
    fs::remove_all(folder, ec);
    fs::create_directory(folder, ec);
    if (ec) abandon(files::describe(ec, folder));

    // Each file is written and flushed by one of a few workers: the file
    // system folds flushes that wait at the same time into one journal commit,
    // where flushes one after the other would wait for a commit each.
    const std::uint64_t stamp = clock().value_or(0);
    const std::string meta = "{\"syncedAt\":" + std::to_string(stamp) + "}";
    std::vector<std::pair<fs::path, std::string_view>> jobs;
    jobs.reserve(surahs.size() + 1);
    for (const auto& [surah, text] : surahs) jobs.emplace_back(folder / surahName(surah), text);
    jobs.emplace_back(folder / "meta.json", meta);
    std::vector<std::optional<std::string>> errors(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex thrownMutex;
    std::exception_ptr thrown;  // an exception of a worker, raised again here
    const auto work = [&] {
        try {
            for (std::size_t i; !failed && (i = next++) < jobs.size();)
                if ((errors[i] = files::writeFile(jobs[i].first, jobs[i].second, true))) failed = true;
        } catch (...) {
            failed = true;
            std::lock_guard<std::mutex> guard(thrownMutex);
            if (!thrown) thrown = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    try {
        for (int k = 1; k < kFileWorkers; ++k) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer workers, same files.
    }
    work();
    for (auto& w : workers) w.join();
    if (thrown) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        std::rethrow_exception(thrown);
    }
    for (const auto& err : errors)
        if (err) abandon(*err);
    syncFolder(folder);

    if (auto err = files::replaceFile(store / kPointerName, generation, true)) abandon(*err);
    syncFolder(store);

    // The switch is made; what the previous store used can go.
    if (previous.empty()) {
        removeUnused(store);
    } else {
        std::error_code ignored;
        fs::remove_all(store / previous, ignored);
    }
    return stamp;
}

// Raised when the scope ends by an exception: the downloads still running
// see it and stop.
class StopOnFailure {
public:
    explicit StopOnFailure(net::CancelFlag& flag) : flag_(flag) {}
    ~StopOnFailure() {
        if (!succeeded_) flag_ = true;
    }
    StopOnFailure(const StopOnFailure&) = delete;
    StopOnFailure& operator=(const StopOnFailure&) = delete;
    void succeeded() { succeeded_ = true; }

private:
    net::CancelFlag& flag_;
    bool succeeded_ = false;
};

ordered_json runSync(const Config& cfg, const fs::path& store, const Clock& clock) {
    net::BodyBuffer coreBody = fetchSnapshot(cfg, kCorePath);
    // The glosses download while the core snapshot parses, and each is parsed
    // where it arrived (one gloss parser, taken in turn), so with a second core
    // the core's parse is the only long step left. When the core (or one
    // gloss) fails, the downloads still running are cancelled, so the sync
    // ends at once; the futures join on destruction, before the gloss parser
    // goes, so no request outlives the synchronisation.
    SnapshotParser glossParser;
    std::mutex glossParserMutex;
    net::CancelFlag stop{false};
    const auto glossTable = [&](const char* path) {
        net::BodyBuffer body = fetchSnapshot(cfg, path, &stop);
        std::lock_guard<std::mutex> lock(glossParserMutex);
        return parseBody(std::move(body),
                         [&](std::string_view b, std::size_t capacity) { return glossParser.gloss(b, capacity); });
    };
    auto englishTable = std::async(std::launch::async, glossTable, kEnglishPath);
    auto frenchTable = std::async(std::launch::async, glossTable, kFrenchPath);
    StopOnFailure stopOnFailure(stop);  // after the futures: raised before they join

    SnapshotParser parser;
    std::vector<CoreWord> words =
        parseBody(std::move(coreBody), [&](std::string_view b, std::size_t capacity) { return parser.core(b, capacity); });
    const GlossTable english = englishTable.get();
    const GlossTable french = frenchTable.get();
    stopOnFailure.succeeded();

    const SurahTexts joined = joinSurahs(std::move(words), english, french);
    const auto& surahs = joined.files;
    // 114 distinct numbers that are not 1-114 would write a store that never counts as ready
    // while the sync reports success; such a set is as incomplete as a short one.
    const bool quranSurahs = std::all_of(surahs.begin(), surahs.end(),
                                         [](const auto& s) { return s.first >= 1 && s.first <= 114; });
    if (surahs.size() != 114 || !quranSurahs)
        throw CommandError("Synchronisation incomplete (sourates manquantes).");

    return status(true, writeStore(store, surahs, clock));
}

// Calls for one store while its synchronisation runs wait for that one and
// share its outcome instead of downloading again.
std::mutex gRunningMutex;
std::map<fs::path, std::shared_future<ordered_json>> gRunning;

ordered_json sharedSync(const Config& cfg, const fs::path& store, const Clock& clock) {
    const fs::path key = store.lexically_normal();
    std::promise<ordered_json> promise;
    std::shared_future<ordered_json> outcome;
    bool joined = false;
    {
        std::lock_guard<std::mutex> guard(gRunningMutex);
        const auto it = gRunning.find(key);
        if (it != gRunning.end()) {
            outcome = it->second;
            joined = true;
        } else {
            outcome = promise.get_future().share();
            gRunning.emplace(key, outcome);
        }
    }
    if (joined) return outcome.get();
    try {
        promise.set_value(runSync(cfg, store, clock));
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
    {
        std::lock_guard<std::mutex> guard(gRunningMutex);
        gRunning.erase(key);
    }
    return outcome.get();
}

}  // namespace

std::optional<std::uint64_t> systemSeconds() {
    const auto secs =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (secs < 0) return std::nullopt;
    return static_cast<std::uint64_t>(secs);
}

fs::path storeFolder(const Config& cfg) {
    if (cfg.dataDir.empty()) throw CommandError("Dossier de donnees introuvable: no application data folder");
    return cfg.dataDir / "content";
}

std::uint64_t readTimeStamp(const fs::path& store) { return readState(store).syncedAt; }

bool isReady(const fs::path& store) { return readState(store).ready; }

fs::path currentFilesFolder(const fs::path& store) { return filesFolder(store, currentGeneration(store)); }

void removeLeftovers(const fs::path& store) {
    std::error_code ec;
    if (!fs::is_directory(store, ec)) return;
    StoreLock lock;
    std::string ignored;
    if (lock.acquire(store / kLockName, false, ignored)) removeUnused(store);
}

SurahTexts joinSurahs(std::vector<CoreWord> words, const GlossTable& english, const GlossTable& french) {
    // surah -> ayah -> indices into `words`, in snapshot order
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::uint32_t>>> table;
    std::size_t arBytes = 0;
    for (std::uint32_t i = 0; i < words.size(); ++i) {
        table[words[i].surah][words[i].ayah].push_back(i);
        arBytes += words[i].ar.size();
    }

    const auto gloss = [](const GlossTable& t, std::uint64_t id) -> std::string_view {
        const auto it = t.find(id);
        return it == t.end() ? std::string_view() : std::string_view(it->second);
    };

    // All files in one buffer: a few large pages of fresh memory instead of
    // a string per file growing by copies. Glosses of some 20 bytes are
    // counted in; a longer text grows the buffer.
    SurahTexts out;
    out.text.reserve(arBytes + words.size() * 64 + 4096);
    std::vector<std::pair<std::uint32_t, std::size_t>> ends;  // surah, end offset
    ends.reserve(table.size());
    for (auto& [surah, ayahs] : table) {
        // Member names in byte order: 2:1, 2:10, 2:100, ... 2:2.
        std::vector<std::pair<std::string, std::vector<std::uint32_t>*>> verses;
        verses.reserve(ayahs.size());
        for (auto& [ayah, list] : ayahs) verses.emplace_back(std::to_string(surah) + ":" + std::to_string(ayah), &list);
        std::sort(verses.begin(), verses.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        net::BodyBuffer& text = out.text;
        text.append("{", 1);
        bool firstVerse = true;
        for (auto& [key, list] : verses) {
            std::stable_sort(list->begin(), list->end(),
                             [&](std::uint32_t a, std::uint32_t b) { return words[a].position < words[b].position; });
            if (!firstVerse) text.append(",", 1);
            firstVerse = false;
            appendJsonString(text, key);
            text.append(":{\"w\":[", 7);
            bool firstWord = true;
            for (std::uint32_t i : *list) {
                if (!firstWord) text.append(",", 1);
                firstWord = false;
                text.append("{\"ar\":", 6);
                appendJsonString(text, words[i].ar);
                text.append(",\"en\":", 6);
                appendJsonString(text, gloss(english, words[i].id));
                text.append(",\"fr\":", 6);
                appendJsonString(text, gloss(french, words[i].id));
                text.append("}", 1);
            }
            text.append("]}", 2);
        }
        text.append("}", 1);
        ends.emplace_back(surah, text.size());
    }
    // Views once the buffer no longer moves.
    std::size_t start = 0;
    out.files.reserve(ends.size());
    for (const auto& [surah, end] : ends) {
        out.files.emplace_back(surah, std::string_view(out.text.data() + start, end - start));
        start = end;
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::string>> buildSurahFiles(std::vector<CoreWord> words,
                                                                    const GlossTable& english,
                                                                    const GlossTable& french) {
    const SurahTexts joined = joinSurahs(std::move(words), english, french);
    std::vector<std::pair<std::uint32_t, std::string>> out;
    out.reserve(joined.files.size());
    for (const auto& [surah, text] : joined.files) out.emplace_back(surah, std::string(text));
    return out;
}

ordered_json syncContent(const Config& cfg, bool force, const Clock& clock) {
    const fs::path store = storeFolder(cfg);
    // What a sync killed half-way left behind goes first.
    removeLeftovers(store);
    const StoreState state = readState(store);
    const auto now = clock();
    if (!force && state.ready) {
        const std::uint64_t age = (now && *now > state.syncedAt) ? *now - state.syncedAt : 0;
        if (!now || age < kFreshForSeconds) return status(true, state.syncedAt);
    }
    try {
        return sharedSync(cfg, store, clock);
    } catch (const CommandError&) {
        // A failed synchronisation never hides usable content.
        const StoreState after = readState(store);
        if (after.ready) return status(true, after.syncedAt);
        throw;
    }
}

}  // namespace nurvela::content

namespace nurvela::services {

ordered_json contentStatus(const Config& cfg) {
    const auto state = content::readState(content::storeFolder(cfg));
    ordered_json r;
    r["ready"] = state.ready;
    r["syncedAt"] = state.syncedAt;
    return r;
}

ordered_json syncContent(const Config& cfg, bool force) { return content::syncContent(cfg, force, content::systemSeconds); }

std::string readContentSura(const Config& cfg, std::uint32_t sura) {
    if (sura < 1 || sura > 114) throw CommandError("Sourate invalide.");
    const auto store = content::storeFolder(cfg);
    std::string text;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string generation = content::currentGeneration(store);
        if (files::readFile(content::filesFolder(store, generation) / content::surahName(sura), text)) {
            if (!files::isValidUtf8(text)) break;
            return text;
        }
        // The generation read may have been replaced and removed meanwhile.
        if (content::currentGeneration(store) == generation) break;
    }
    throw CommandError("Contenu non synchronise.");
}

}  // namespace nurvela::services
