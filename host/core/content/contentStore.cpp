#include "contentStore.h"

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <mutex>

#include "../files/files.h"
#include "../net/http.h"
#include "storeLayout.h"

namespace nurvela::content {
namespace fs = std::filesystem;
using services::ordered_json;

namespace {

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
        if (!files::readFile(content::filesFolder(store, generation) / content::surahName(sura), text)) {
            if (!files::isValidUtf8(text)) break;
            return text;
        }
        // The generation read may have been replaced and removed meanwhile.
        if (content::currentGeneration(store) == generation) break;
    }
    throw CommandError("Contenu non synchronise.");
}

}  // namespace nurvela::services
