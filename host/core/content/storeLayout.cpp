#include "storeLayout.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>

#include "../commandError.h"
#include "../files/files.h"
#include "../platform/durableFiles.h"
#include "../platform/fileLock.h"
#include "../platform/folderListing.h"

namespace nurvela::content {
namespace fs = std::filesystem;
using services::ordered_json;

namespace {

constexpr const char* kPointerName = "current";
constexpr const char* kLockName = "sync.lock";
constexpr std::string_view kGenerationPrefix = "gen-";
constexpr int kFileWorkers = 8;  // threads writing and flushing the store's files

bool isGenerationName(std::string_view name) {
    if (name.size() <= kGenerationPrefix.size() || name.size() > 80 || name.substr(0, kGenerationPrefix.size()) != kGenerationPrefix)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-'; });
}

std::uint64_t readTimeStampIn(const fs::path& folder) {
    std::string text;
    if (files::readFile(folder / "meta.json", text)) return 0;
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    const auto it = doc.find("syncedAt");
    if (it == doc.end() || !it->is_number_unsigned()) return 0;
    return it->get<std::uint64_t>();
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
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(store, entries);
    std::vector<fs::path> doomed;
    for (const auto& entry : entries) {
        const std::string name = files::pathText(entry.path.filename());
        if (name == kPointerName || name == kLockName || name == current) continue;
        if (isGenerationName(name) || isTempFile(name) || (!current.empty() && isLegacyStoreFile(name)))
            doomed.push_back(entry.path);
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

}  // namespace

ordered_json status(bool ready, std::uint64_t syncedAt) {
    ordered_json r;
    r["ready"] = ready;
    r["syncedAt"] = syncedAt;
    return r;
}

std::string surahName(std::uint32_t surah) { return "words_" + std::to_string(surah) + ".json"; }

std::string currentGeneration(const fs::path& store) {
    std::string name;
    if (files::readFile(store / kPointerName, name) || !isGenerationName(name)) return "";
    return name;
}

fs::path filesFolder(const fs::path& store, const std::string& generation) {
    return generation.empty() ? store : store / generation;
}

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

std::uint64_t writeStore(const fs::path& store, const std::vector<std::pair<std::uint32_t, std::string_view>>& surahs,
                         const Clock& clock) {
    std::error_code ec;
    fs::create_directories(store, ec);
    if (ec) throw CommandError("Dossier de contenu impossible: " + files::describe(ec, store));

    StoreLock lock;
    if (const Fault fault = lock.acquire(store / kLockName, true))
        throw CommandError("Dossier de contenu impossible: " + *fault);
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
    std::vector<Fault> errors(jobs.size());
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

    if (const Fault fault = files::replaceFile(store / kPointerName, generation)) abandon(*fault);

    // The switch is made; what the previous store used can go.
    if (previous.empty()) {
        removeUnused(store);
    } else {
        std::error_code ignored;
        fs::remove_all(store / previous, ignored);
    }
    return stamp;
}

fs::path storeFolder(const Config& cfg) {
    if (cfg.dataDir.empty()) throw CommandError("Dossier de donnees introuvable: no application data folder");
    return cfg.dataDir / "content";
}

void removeLeftovers(const fs::path& store) {
    std::error_code ec;
    if (!fs::is_directory(store, ec)) return;
    StoreLock lock;
    if (!lock.acquire(store / kLockName, false)) removeUnused(store);
}

}  // namespace nurvela::content
