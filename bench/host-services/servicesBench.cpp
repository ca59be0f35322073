// Benchmarks of the host services, against loopback HTTPS servers:
//   sync     full-size content sync from generated snapshots (wall time, peak RSS), beside
//            its parts alone: parsing (a parser each, one reused), writing, downloading
//   cached   cache_verse_audio on a file already in the cache (per call)
//   parallel 200 cold audio downloads, 1, 4 and 16 in flight, 50 ms per answer, beside the ideal time
// Usage: nurvela_services_bench [sync|cached|parallel]... (all when none given)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <simdjson.h>

#include "content/contentStore.h"
#include "files/files.h"
#include "net/http.h"
#include "snapshotGenerator.h"
#include "services.h"
#include "support/mp3Body.h"
#include "support/server.h"
#include "support/tempDir.h"
#include "support/tls.h"

extern char** environ;

namespace {

using namespace nurvela;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Milliseconds from t to now as a double, so the sub-millisecond part of the steady clock is kept.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Sorts a copy and takes the element at size/2. For an odd count that is the middle value; for an
// even count it is the upper of the two middle values, e.g. {4,1,3,2} gives 3. The vector must not
// be empty: callers pass five rounds, or check for emptiness first.
template <typename T>
T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// VmHWM, not ru_maxrss: Linux carries ru_maxrss over from the spawning process.
long peakRssKb() {
    // Scans the kernel status file for the "VmHWM:" line. atol skips the spaces after the colon
    // and stops at the " kB" unit, so "VmHWM:   20480 kB" gives 20480. The result is -1 if the
    // file can't be read or holds no such line.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Child process: one forced sync, prints "<ms> <peak KB before> <peak KB after>".
int syncOnce(const char* origin, const char* caFile, const char* dataDir) {
    // Runs in a freshly spawned process, so the peak RSS covers only start-up and this one sync.
    // force=true makes syncContent fetch even when the folder already holds fresh content. The
    // parent reads only the three numbers; the JSON dump after them shows up in its failure
    // message.
    Config cfg;
    cfg.dataDir = dataDir;
    cfg.relayOrigin = origin;
    cfg.caFile = caFile;
    const long before = peakRssKb();
    const auto t = Clock::now();
    const auto r = services::syncContent(cfg, true);
    const double ms = msSince(t);
    std::printf("%.1f %ld %ld %s\n", ms, before, peakRssKb(), r.dump().c_str());
    return 0;
}

// Measures the sync three ways. First, each stage alone in this process, over five rounds with
// medians taken. Second, the whole sync in five child processes against a loopback server that
// serves the generated snapshots. Third, the three downloads alone. It then prints the sync time
// as a multiple of the stage sums.
void benchSync(const char* self) {
    const auto t = Clock::now();
    const bench::Snapshots snap = bench::generateSnapshots();
    std::printf("sync: generated %zu core records (%zu words), core %.1f MiB, glosses %.1f + %.1f MiB in %.0f ms\n",
                snap.records, snap.words, snap.core.size() / 1048576.0, snap.english.size() / 1048576.0,
                snap.french.size() / 1048576.0, msSince(t));
    // Same-run references: each part of the sync alone, in this process.
    double parseFresh = 0, parseReused = 0, writeAlone = 0, writeAtOnce = 0;
    {
        std::vector<double> fresh, reused, join, write, atOnce;
        testing::TempDir out("bench-write");
        for (int i = 0; i < 5; ++i) {
            // Fresh copies are made each round, so every parse starts from strings in the same
            // state as newly downloaded bodies.
            std::string core = snap.core, en = snap.english, fr = snap.french;
            // Spare capacity past each text, matching the padding the sync's own download requests
            // for simdjson.
            for (std::string* b : {&core, &en, &fr}) b->reserve(b->size() + 64);
            auto t0 = Clock::now();
            {
                // Scoped so the three results are destroyed before the clock stops; the
                // fresh-parser time therefore includes freeing them.
                const auto words = content::parseCoreSnapshot(core);
                const auto enTable = content::parseGlossSnapshot(en);
                const auto frTable = content::parseGlossSnapshot(fr);
            }
            fresh.push_back(msSince(t0));
            content::SnapshotParser parser;
            parser.core(core);  // sizes the parser's buffers, as the first snapshot of a sync does
            t0 = Clock::now();
            // Only this second call on an already-sized parser is timed.
            auto words = parser.core(core);
            const auto enTable = parser.gloss(en);
            const auto frTable = parser.gloss(fr);
            reused.push_back(msSince(t0));
            t0 = Clock::now();
            // Timed on its own after the parse, and it consumes the parsed words.
            const auto joined = content::joinSurahs(std::move(words), enTable, frTable);
            join.push_back(msSince(t0));
            // 114 surah files and the time stamp, each flushed to the disk.
            const fs::path dir = out.path() / std::to_string(i);
            fs::create_directories(dir);
            t0 = Clock::now();
            for (const auto& [surah, text] : joined.files)
                if (files::writeFile(dir / ("words_" + std::to_string(surah) + ".json"), text, true)) std::abort();
            if (files::writeFile(dir / "meta.json", "{\"syncedAt\":1}", true)) std::abort();
            write.push_back(msSince(t0));
            // The same files written and flushed by eight threads at once, as the store does.
            const fs::path dir8 = out.path() / (std::to_string(i) + "-8");
            fs::create_directories(dir8);
            t0 = Clock::now();
            // Shared counter: each thread claims the next index. Index files.size(), one past the
            // last surah, stands for meta.json, so the 115 files are spread dynamically over the
            // eight writers.
            std::atomic<std::size_t> next{0};
            std::vector<std::thread> writers;
            for (int w = 0; w < 8; ++w)
                writers.emplace_back([&] {
                    for (std::size_t k; (k = next++) <= joined.files.size();) {
                        const bool meta = k == joined.files.size();
                        const fs::path file = dir8 / (meta ? std::string("meta.json")
                                                           : "words_" + std::to_string(joined.files[k].first) + ".json");
                        if (files::writeFile(file, meta ? std::string_view("{\"syncedAt\":1}") : joined.files[k].second, true))
                            std::abort();
                    }
                });
            for (auto& w : writers) w.join();
            atOnce.push_back(msSince(t0));
        }
        parseFresh = median(fresh);
        parseReused = median(reused);
        writeAlone = median(write);
        writeAtOnce = median(atOnce);
        // Total input in decimal megabytes. The MB/s figure below is mb * 1000 / ms, e.g. 80 MB
        // parsed in 400 ms gives 200 MB/s.
        const double mb = (snap.core.size() + snap.english.size() + snap.french.size()) / 1e6;
        // Stage 1 (indexing) and string unescaping run the kernel chosen at run
        // time for this CPU; the On-Demand walk itself is compiled for the
        // build's target (the portable one unless the build asks for more).
        std::printf("sync: simdjson (%s kernel for indexing and strings, %s for the walk) parsing the three snapshots "
                    "alone: %.0f ms with a parser each (%.0f MB/s), %.0f ms with one parser reused (%.0f MB/s)\n",
                    simdjson::get_active_implementation()->name().c_str(),
                    simdjson::builtin_implementation()->name().c_str(), parseFresh, mb * 1e3 / parseFresh, parseReused,
                    mb * 1e3 / parseReused);
        std::printf("sync: join and serialise alone: %.0f ms; writing and flushing the 115 files alone: %.0f ms one "
                    "after the other, %.0f ms eight at once (as the store does)\n",
                    median(join), writeAlone, writeAtOnce);
    }
    testing::TestServer server;
    server.route(content::kCorePath, {.body = snap.core, .contentType = "application/json"});
    server.route(content::kEnglishPath, {.body = snap.english, .contentType = "application/json"});
    server.route(content::kFrenchPath, {.body = snap.french, .contentType = "application/json"});
    testing::TempDir dir("bench-sync");
    std::vector<double> times;
    std::vector<long> peaks;
    for (int run = 0; run < 5; ++run) {
        const std::string origin = server.origin();
        const std::string ca = testing::testPki().caFile.string();
        // Each run syncs into its own folder, so runs share no files.
        const std::string data = (dir.path() / ("run" + std::to_string(run))).string();
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end and the read end is closed in
        // the child, so the child's printf reaches this process.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const char* argv[] = {self, "--sync-once", origin.c_str(), ca.c_str(), data.c_str(), nullptr};
        pid_t pid;
        // Spawns this same executable (self is /proc/self/exe) with --sync-once, which main routes
        // to syncOnce. environ hands on this process's environment, with the proxy variables
        // already cleared.
        if (posix_spawn(&pid, self, &actions, nullptr, const_cast<char**>(argv), environ) != 0) return;
        // Closing the parent's copy of the write end lets read return 0 once the child exits;
        // otherwise the read loop would not end.
        close(fds[1]);
        std::string out;
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        // Reaps the child. Its exit status is not checked; the output alone decides whether the
        // run succeeded.
        waitpid(pid, &status, 0);
        double ms = 0;
        long before = 0, after = 0;
        // Anything other than three leading numbers, such as an exception message, counts as a
        // failed run. It is printed and left out of the medians.
        if (std::sscanf(out.c_str(), "%lf %ld %ld", &ms, &before, &after) != 3) {
            std::printf("  run %d failed: %s\n", run, out.c_str());
            continue;
        }
        std::printf("  run %d: %.0f ms, peak RSS %.1f MiB (%.1f MiB before the sync)\n", run, ms, after / 1024.0,
                    before / 1024.0);
        times.push_back(ms);
        peaks.push_back(after);
        // Removes the run's folder so synced copies don't pile up on disk.
        fs::remove_all(data);
    }
    {
        // The three downloads alone, one after the other, without parsing.
        std::vector<double> fetch;
        // Three rounds of the three snapshot fetches in a row, and the median is taken; the bodies
        // are discarded.
        for (int i = 0; i < 3; ++i) {
            const auto t0 = Clock::now();
            for (const char* path : {content::kCorePath, content::kEnglishPath, content::kFrenchPath})
                net::get(server.origin() + path, net::kSnapshotLimits, testing::testPki().caFile.string(), 64);
            fetch.push_back(msSince(t0));
        }
        std::printf("sync: the three downloads alone (loopback TLS, one after the other): %.0f ms\n", median(fetch));
    }
    if (!times.empty()) {
        // The parse and write stages added together. For example, a 900 ms sync against parse 400
        // ms + write 200 ms prints 1.50x.
        const double limit = parseReused + writeAlone;
        std::printf("sync: median %.0f ms, median peak RSS %.1f MiB over %zu runs\n", median(times),
                    median(peaks) / 1024.0, times.size());
        std::printf("sync: %.0f ms = %.2fx (parse with a reused parser + write alone = %.0f ms), "
                    "%.2fx (parse with a reused parser + write eight at once = %.0f ms), "
                    "%.2fx (parse with a parser each + write alone = %.0f ms)\n",
                    median(times), median(times) / limit, limit, median(times) / (parseReused + writeAtOnce),
                    parseReused + writeAtOnce, median(times) / (parseFresh + writeAlone), parseFresh + writeAlone);
    }
}

std::string audioBody(std::size_t size) { return testing::mp3Body(size); }

Config audioConfig(const testing::TestServer& server, const fs::path& dataDir) {
    Config cfg;
    cfg.dataDir = dataDir;
    // Every audio host points at the loopback server, whichever host the service picks for a URL.
    cfg.verseAudioHost = cfg.altVerseAudioHost = cfg.mirrorAudioHost = cfg.wordAudioHost = server.host();
    cfg.caFile = testing::testPki().caFile.string();
    return cfg;
}

void benchCached() {
    testing::TestServer server;
    server.route("/r/002255.mp3", {.body = audioBody(200000)});
    testing::TempDir dir("bench-cached");
    const Config cfg = audioConfig(server, dir.path());
    const std::string url = server.origin() + "/r/002255.mp3";
    // An untimed first call downloads the file into the cache, so every timed call below finds it
    // there.
    services::cacheVerseAudio(cfg, "qf-7", 2, 255, url);
    constexpr int kCalls = 20000;
    std::vector<double> perCall;
    for (int batch = 0; batch < 5; ++batch) {
        const auto t = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            const auto r = services::cacheVerseAudio(cfg, "qf-7", 2, 255, url);
            // Any call that does not report cached aborts the run, so the timing can't quietly
            // include downloads.
            if (!r["cached"].get<bool>()) std::abort();
        }
        // Converts batch milliseconds to microseconds per call: 40 ms for 20000 calls gives 2.00
        // us.
        perCall.push_back(msSince(t) * 1000.0 / kCalls);
    }
    // The hit count shows how many requests reached the server, the warm-up call included.
    std::printf("cached: cache_verse_audio on a cached file: median %.2f us per call (%d calls x 5 batches), %d request(s) to the server\n",
                median(perCall), kCalls, server.hits("/r/002255.mp3"));
}

void benchParallel() {
    constexpr int kFiles = 200;
    constexpr double kDelayMs = 50;
    testing::TestServer server(40);
    for (int i = 0; i < kFiles; ++i)
        server.route("/r/" + std::to_string(i) + ".mp3",
                     {.body = audioBody(100000), .delay = std::chrono::milliseconds(static_cast<int>(kDelayMs))});
    for (int inFlight : {1, 4, 16}) {
        // A new data folder each round keeps every download cold.
        testing::TempDir dir("bench-parallel");
        const Config cfg = audioConfig(server, dir.path());
        // The counters are read before the round, so the printed figures are this round's
        // differences only.
        const int connectionsBefore = server.connections(), handshakesBefore = server.handshakes(),
                  resumedBefore = server.resumedHandshakes();
        // `fetch` runs request i; the time of all requests, `inFlight` at once.
        const auto run = [&](const std::function<void(int)>& fetch, std::atomic<int>& failed) {
            std::atomic<int> next{0};
            const auto t = Clock::now();
            std::vector<std::thread> workers;
            for (int w = 0; w < inFlight; ++w)
                workers.emplace_back([&] {
                    for (int i; (i = next++) < kFiles;) {
                        try {
                            fetch(i);
                        } catch (const std::exception& e) {
                            ++failed;
                        }
                    }
                });
            for (auto& w : workers) w.join();
            return msSince(t);
        };
        std::atomic<int> failed{0};
        const double ms = run(
            [&](int i) {
                // Ayah 1 + i gives each of the 200 files its own verse in surah 2.
                services::cacheVerseAudio(cfg, "r", 2, static_cast<std::uint16_t>(1 + i),
                                          server.origin() + "/r/" + std::to_string(i) + ".mp3");
            },
            failed);
        // Ideal: every answer costs exactly the server's delay, nothing else.
        const double ideal = kFiles * kDelayMs / inFlight;
        // The last timing figure spreads the excess over the files each worker handled: 2700 ms
        // with 4 in flight gives (2700 - 2500) x 4 / 200 = 4.0 ms.
        std::printf("parallel: %d cold downloads (100 KB, 50 ms server delay), %2d in flight: %.0f ms, ideal %.0f ms, "
                    "%.2fx ideal (+%.1f ms per file per worker); %d connections, %d TLS handshakes (%d resumed); %d failed\n",
                    kFiles, inFlight, ms, ideal, ms / ideal, (ms - ideal) * inFlight / kFiles,
                    server.connections() - connectionsBefore, server.handshakes() - handshakesBefore,
                    server.resumedHandshakes() - resumedBefore, failed.load());
        // The same requests without the cache's file work (write, fsync,
        // rename): what the network path alone costs.
        std::atomic<int> netFailed{0};
        const double netMs = run(
            [&](int i) {
                // The same URLs fetched with the audio limits; each body is dropped.
                net::get(server.origin() + "/r/" + std::to_string(i) + ".mp3", net::kAudioLimits, cfg.caFile);
            },
            netFailed);
        std::printf("          requests alone (no file written), %2d in flight: %.0f ms, %.2fx ideal; %d failed\n",
                    inFlight, netMs, netMs / ideal, netFailed.load());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Cleared for this process and for the sync children, which inherit environ.
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(v);
    // Child mode used by benchSync, taken only with exactly four arguments after the program name.
    if (argc == 5 && std::strcmp(argv[1], "--sync-once") == 0) return syncOnce(argv[2], argv[3], argv[4]);
    // The remaining arguments name benchmarks, which run in the order given. A repeated name runs
    // again; an unknown name is reported and skipped.
    std::vector<std::string> which(argv + 1, argv + argc);
    if (which.empty()) which = {"sync", "cached", "parallel"};
    for (const auto& w : which) {
        // /proc/self/exe lets benchSync spawn this same binary without knowing its path.
        if (w == "sync") benchSync("/proc/self/exe");
        else if (w == "cached") benchCached();
        else if (w == "parallel") benchParallel();
        else std::fprintf(stderr, "unknown benchmark %s\n", w.c_str());
    }
    return 0;
}
