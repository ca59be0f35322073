#pragma once
// Shared setup of the service suites: a loopback HTTPS server, a fresh data
// folder, and a configuration whose hosts point at the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "commandError.h"
#include "config.h"
#include "net/http.h"
#include "server.h"
#include "tempDir.h"
#include "tls.h"

namespace nurvela::testing {

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<TestServer>();
        data = std::make_unique<TempDir>("data");
        cfg.dataDir = data->path() / "app";
        cfg.localDataDir = data->path() / "local";
        cfg.verseAudioHost = server->namedHost();
        cfg.altVerseAudioHost = server->host();
        cfg.mirrorAudioHost = server->namedHost();
        cfg.wordAudioHost = server->namedHost();
        cfg.quranencHost = server->host();
        cfg.relayOrigin = server->origin();
        cfg.caFile = testPki().caFile.string();
    }
    void TearDown() override {
        net::overrideTimeLimitsForTests(std::nullopt, std::nullopt);
        net::closeIdleConnectionsForTests();
        server.reset();
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TempDir> data;
    Config cfg;
};

// Runs `fn` and returns the CommandError text, or "" when nothing was thrown.
inline std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const CommandError& e) {
        return e.what();
    }
    return "";
}

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Every regular file below `dir`, as paths relative to it.
std::vector<std::string> filesBelow(const std::filesystem::path& dir);

}  // namespace nurvela::testing
