// Crash trials of the content store: `nurvela-cmd sync_content {"force":true}`
// runs over a ready store against a loopback relay and is killed (SIGKILL)
// at a random moment, half of the time while it writes the store. After each
// kill the store must be the old one or the new one whole, still ready; after
// the next non-forced sync (what the page runs at start) it must hold no
// file that no reader uses.
//
// The relay alternates two versions of the snapshots that differ in every
// French gloss ("A ..." / "B ..."), so each surah file tells which sync wrote it.
//
// Usage: nurvela_content_crash_trials <nurvela-cmd> <trials> [seed]
// Prints the counts; exits 1 when any trial found a fault.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commandError.h"
#include "content/contentStore.h"
#include "services.h"
#include "snapshotGenerator.h"
#include "support/server.h"
#include "support/tempDir.h"
#include "support/tls.h"

extern char** environ;

namespace {

using namespace nurvela;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    std::string out;
    out.reserve(s.size() + s.size() / 10);
    std::size_t start = 0, at;
    while ((at = s.find(from, start)) != std::string::npos) {
        out.append(s, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(s, start, std::string::npos);
    return out;
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// Every regular file below `dir`, relative to it.
std::set<std::string> filesBelow(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory()) out.insert(fs::relative(it->path(), dir).generic_string());
    return out;
}

struct Child {
    pid_t pid = -1;
    bool start(const std::string& cmd, const std::string& args, const std::vector<std::string>& env) {
        std::vector<char*> envp;
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {cmd.c_str(), "sync_content", args.c_str(), nullptr};
        const int rc = posix_spawn(&pid, cmd.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }
    // True when the process had already ended by itself.
    bool exited() {
        int status;
        return waitpid(pid, &status, WNOHANG) == pid;
    }
    int wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

struct Look {
    bool ready = false;
    std::uint64_t stamp = 0;
    bool torn = false;       // a surah file missing, unreadable or not JSON
    std::set<char> versions; // versions found across the surah files
};

// The store as the page would see it through the commands.
Look look(const Config& cfg) {
    Look l;
    const auto status = services::contentStatus(cfg);
    l.ready = status["ready"].get<bool>();
    l.stamp = status["syncedAt"].get<std::uint64_t>();
    if (!l.ready) return l;
    for (std::uint32_t s = 1; s <= 114; ++s) {
        try {
            const auto doc = nlohmann::json::parse(services::readContentSura(cfg, s));
            for (const auto& [key, verse] : doc.items())
                for (const auto& w : verse.at("w")) {
                    const std::string fr = w.at("fr").get<std::string>();
                    if (fr.size() < 2 || fr[1] != ' ') l.torn = true;
                    else l.versions.insert(fr[0]);
                }
        } catch (const std::exception&) {
            l.torn = true;
        }
    }
    return l;
}

// Files of the store that no reader uses: anything but the pointer, the lock
// and the surah files and time stamp of the generation in use.
std::set<std::string> strayFiles(const fs::path& store) {
    std::set<std::string> expected = {"current", "sync.lock"};
    // The pointer file names the generation folder in use.
    std::string generation;
    std::ifstream(store / "current") >> generation;
    const std::string prefix = generation.empty() ? "" : generation + "/";
    for (int s = 1; s <= 114; ++s) expected.insert(prefix + "words_" + std::to_string(s) + ".json");
    expected.insert(prefix + "meta.json");
    std::set<std::string> stray;
    for (const auto& f : filesBelow(store))
        if (!expected.count(f)) stray.insert(f);
    return stray;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <nurvela-cmd> <trials> [seed]\n", argv[0]);
        return 2;
    }
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(v);
    const std::string cmd = argv[1];
    const int trials = std::atoi(argv[2]);
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))
                                   : static_cast<unsigned>(std::random_device{}());
    std::mt19937 rng(seed);

    const bench::Snapshots snap = bench::generateSnapshots();
    const std::string versionA = replaceAll(snap.french, "\"text\":\"glose ", "\"text\":\"A glose ");
    const std::string versionB = replaceAll(snap.french, "\"text\":\"glose ", "\"text\":\"B glose ");
    testing::TestServer server;
    server.route(content::kCorePath, {.body = snap.core, .contentType = "application/json"});
    server.route(content::kEnglishPath, {.body = snap.english, .contentType = "application/json"});
    const auto serveVersion = [&](char v) {
        server.route(content::kFrenchPath, {.body = v == 'A' ? versionA : versionB, .contentType = "application/json"});
    };

    testing::TempDir data("crash-trials");
    Config cfg;
    cfg.dataDir = data.path();
    const fs::path store = content::storeFolder(cfg);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "NURVELA_", 8) != 0) env.emplace_back(*e);
    env.push_back("NURVELA_DATA_DIR=" + data.path().string());
    env.push_back("NURVELA_RELAY_ORIGIN=" + server.origin());
    env.push_back("NURVELA_CA_FILE=" + testing::testPki().caFile.string());

    // A first sync makes the store the trials start from; it also measures
    // the whole run and the part spent writing the store.
    serveVersion('A');
    const auto before = entries(store);
    Child warm;
    const auto t0 = SteadyClock::now();
    if (!warm.start(cmd, R"({"force":true})", env)) {
        std::fprintf(stderr, "cannot start %s\n", cmd.c_str());
        return 2;
    }
    std::optional<SteadyClock::time_point> writing;
    while (!warm.exited()) {
        if (!writing && entries(store) != before) writing = SteadyClock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto t1 = SteadyClock::now();
    Look state = look(cfg);
    if (!state.ready || state.torn || state.versions != std::set<char>{'A'}) {
        std::fprintf(stderr, "the first sync did not give a whole store\n");
        return 2;
    }
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const double wholeMs = ms(t1 - t0);
    const double writeMs = writing ? ms(t1 - *writing) : wholeMs / 4;
    std::printf("content crash trials: seed %u; an uninterrupted sync takes %.0f ms, %.0f ms of it writing the store\n",
                seed, wholeMs, writeMs);

    int killed = 0, inWrite = 0, completed = 0, torn = 0, mixed = 0, lost = 0, unrepaired = 0;
    std::set<std::string> stray;  // distinct files, a file left for several trials counts once
    char current = 'A';
    std::uint64_t currentStamp = state.stamp;
    for (int trial = 0; trial < trials; ++trial) {
        const char next = current == 'A' ? 'B' : 'A';
        serveVersion(next);
        const bool targeted = trial % 2 == 1;
        const auto listing = entries(store);
        Child child;
        if (!child.start(cmd, R"({"force":true})", env)) return 2;
        const auto start = SteadyClock::now();
        bool ended = false;
        if (targeted) {
            // Wait for the first change in the store folder, then a random part of the write time.
            while (!(ended = child.exited()) && entries(store) == listing)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (!ended) {
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
                    std::uniform_real_distribution<double>(0, writeMs)(rng)));
                ++inWrite;
            }
        } else {
            const auto at = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double, std::milli>(
                                        std::uniform_real_distribution<double>(0, wholeMs * 1.1)(rng)));
            while (!(ended = child.exited()) && SteadyClock::now() < at)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (ended || child.exited()) {
            ++completed;
        } else {
            kill(child.pid, SIGKILL);
            child.wait();
            ++killed;
        }

        Look after = look(cfg);
        bool fault = false;
        if (!after.ready) ++lost, fault = true;
        else if (after.torn) ++torn, fault = true;
        else if (after.versions.size() != 1 || (*after.versions.begin() == current && after.stamp != currentStamp))
            ++mixed, fault = true;

        // The next start: a sync that is not forced.
        Child restart;
        if (!restart.start(cmd, R"({"force":false})", env)) return 2;
        restart.wait();
        Look repaired = look(cfg);
        if (!repaired.ready || repaired.torn || repaired.versions.size() != 1) ++unrepaired, fault = true;
        const auto left = strayFiles(store);
        if (!left.empty()) fault = true;
        stray.insert(left.begin(), left.end());
        if (fault) {
            std::printf("  trial %d (%s): ready %d, versions %zu%s, after the next start: ready %d, versions %zu, stray %zu\n",
                        trial, targeted ? "write phase" : "any time", after.ready, after.versions.size(),
                        after.torn ? ", torn" : "", repaired.ready, repaired.versions.size(), left.size());
            for (const auto& f : left) std::printf("    stray: %s\n", f.c_str());
        }
        if (!repaired.versions.empty()) current = *repaired.versions.begin();
        currentStamp = repaired.stamp;
    }
    std::printf("content crash trials: %d (%d killed, %d of them while writing; %d completed first): "
                "torn %d, mixed %d, lost %d, unrepaired %d, stray files after the next start %zu\n",
                trials, killed, inWrite, completed, torn, mixed, lost, unrepaired, stray.size());
    return torn || mixed || lost || unrepaired || !stray.empty() ? 1 : 0;
}
