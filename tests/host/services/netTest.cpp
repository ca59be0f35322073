// The HTTP helper against a loopback HTTPS server: which answers count as
// content, which URLs pass the allow-list, and connection reuse.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audio/audioCache.h"
#include "net/http.h"
#include "services.h"
#include "support/fixture.h"
#include "support/mp3Body.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string audioBody(std::size_t size) { return mp3Body(size); }

class NetTest : public ServiceTest {
protected:
    net::Response get(const std::string& path, const std::string& ca) {
        return net::get(server->origin() + path, net::kAudioLimits, ca);
    }
    std::optional<net::FailureKind> failureOf(const std::string& path) { return failureOf(path, cfg.caFile); }
    std::optional<net::FailureKind> failureOf(const std::string& path, const std::string& ca) {
        try {
            get(path, ca);
        } catch (const net::FetchError& e) {
            return e.kind;
        }
        return std::nullopt;
    }
};

TEST_F(NetTest, OnlyTwoHundredsCarryContent) {
    const std::string body = audioBody(2000);
    const struct {
        int status;
        bool content;
    } cases[] = {{200, true}, {203, true}, {206, true}, {299, true}, {300, false}, {301, false}, {302, false},
                 {303, false}, {304, false}, {307, false}, {308, false}, {400, false}, {404, false}, {500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = "/s/" + std::to_string(c.status);
        // A 304 has no body on the wire; the others carry one.
        server->route(path, {.status = c.status, .body = c.status == 304 ? "" : body,
                             .headers = {{"Location", "https://" + server->host() + "/elsewhere"}}});
        const auto failure = failureOf(path);
        if (c.content) {
            EXPECT_FALSE(failure.has_value());
        } else {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(*failure, net::FailureKind::Status);
        }
    }
    EXPECT_EQ(server->hits("/elsewhere"), 0);
}

// A redirect whose body looks like audio is not stored as audio.
TEST_F(NetTest, RedirectBodyIsNeverCachedAsAudio) {
    server->route("/r/001001.mp3", {.status = 302, .body = audioBody(4000), .headers = {{"Location", "/r/x.mp3"}}});
    const std::string err =
        errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 1, "https://" + cfg.verseAudioHost + "/r/001001.mp3"); });
    EXPECT_EQ(err, "Audio distant indisponible: HTTP status 302");
    EXPECT_EQ(filesBelow(cfg.dataDir / "offline-audio"), std::vector<std::string>{});
}

TEST(NetDotSegments, PlainAndEncodedDotSegmentsAreFound) {
    const struct {
        const char* url;
        bool dot;
    } cases[] = {
        {"https://h/wbw/001_001_001.mp3", false},
        {"https://h/wbw/../../../etc/passwd", true},
        {"https://h/wbw/..", true},
        {"https://h/wbw/./001.mp3", true},
        {"https://h/wbw/.", true},
        {"https://h/wbw/%2e%2e/etc/passwd", true},
        {"https://h/wbw/%2E%2E/etc/passwd", true},
        {"https://h/wbw/.%2e/etc", true},
        {"https://h/wbw/%2e/x", true},
        {"https://h/wbw/..%2fetc%2Fpasswd", true},
        {"https://h/wbw/..%5Cetc", true},
        {"https://h/wbw\\..\\etc", true},
        {"https://h/wbw/...", false},
        {"https://h/wbw/..a", false},
        {"https://h/wbw/a..", false},
        {"https://h/wbw/.mp3", false},
        {"https://h/wbw/%2e%2e%2e", false},
        {"https://h/wbw/x.mp3?p=../..", false},
        {"https://h/wbw/x.mp3#/../..", false},
        {"https://h/wbw/%252e%252e/x", false},  // a literal "%2e%2e" segment: curl leaves it alone
        {"https://h", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(net::hasDotSegment(c.url), c.dot) << c.url;
}

// Refused before the prefix test, before any folder and any request.
TEST_F(NetTest, DotSegmentsCannotLeaveTheAllowedPrefix) {
    server->routePrefix("/", {.body = audioBody(4000)});
    const std::string word = "https://" + cfg.wordAudioHost;
    const std::string verse = "https://" + cfg.mirrorAudioHost;
    const std::vector<std::string> wordUrls = {word + "/wbw/../../../etc/passwd", word + "/wbw/%2E%2E/x.mp3",
                                               word + "/wbw/.%2e/.%2E/secret", word + "/wbw/./001_001_001.mp3"};
    for (const auto& url : wordUrls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(errorOf([&] { services::cacheWordAudio(cfg, 1, 1, 1, url); }), "Source audio mot non autorisee.");
    }
    cfg.verseAudioHost = "verses.invalid";
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 1, verse + "/everyayah/../private/1.mp3"); }),
              "Source audio non autorisee.");
    EXPECT_FALSE(fs::exists(cfg.dataDir));
    EXPECT_EQ(server->hits("/etc/passwd"), 0);
    EXPECT_EQ(server->hits("/private/1.mp3"), 0);
    EXPECT_EQ(errorOf([&] { services::cacheWordAudio(cfg, 1, 1, 1, word + "/wbw/001_001_001.mp3"); }), "");
}

// A CA file that is a FIFO with no writer used to block the request for
// ever, with the trust store's lock held, so every other request waited too.
TEST_F(NetTest, ACaFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    server->route("/ok", {.body = audioBody(2000)});
    const fs::path fifo = data->path() / "ca.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto refused = std::async(std::launch::async, [&] { return failureOf("/ok", fifo.string()); });
    if (refused.wait_for(20s) != std::future_status::ready) {
        // Let the stuck request go (a writer that closes at once) before failing.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        FAIL() << "the request waited on the FIFO";
    }
    EXPECT_EQ(refused.get(), net::FailureKind::Client);
    // Other requests, with the good bundle, were never held.
    EXPECT_FALSE(failureOf("/ok").has_value());
    const fs::path folder = data->path() / "ca.d";
    fs::create_directories(folder);
    EXPECT_EQ(failureOf("/ok", folder.string()), net::FailureKind::Client);
    EXPECT_EQ(failureOf("/ok", (data->path() / "missing.pem").string()), net::FailureKind::Client);
}

TEST_F(NetTest, ARaisedCancelFlagEndsAWaitingOrReadingRequest) {
    server->route("/never", {.body = audioBody(2000), .delay = 60000ms});
    server->route("/stalls", {.body = audioBody(400000), .stallAt = 1000, .stall = 60000ms});
    for (const char* path : {"/never", "/stalls"}) {
        SCOPED_TRACE(path);
        net::CancelFlag cancel{false};
        auto request = std::async(std::launch::async, [&] {
            // The task's flag reaches requests made without one of their own.
            const net::CancelScope scope(&cancel);
            try {
                get(path, cfg.caFile);
            } catch (const net::FetchError& e) {
                return e.kind;
            }
            return net::FailureKind::Client;
        });
        // Raised once the server holds the request.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (server->hits(path) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        cancel = true;
        // Well within the minute the server would hold the request.
        ASSERT_EQ(request.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(request.get(), net::FailureKind::Cancelled);
    }
    net::CancelFlag raised{true};
    try {
        net::get(server->origin() + "/never", net::kAudioLimits, cfg.caFile, 0, &raised);
        ADD_FAILURE() << "a raised flag sent no request";
    } catch (const net::FetchError& e) {
        EXPECT_EQ(e.kind, net::FailureKind::Cancelled);
    }
    EXPECT_EQ(server->hits("/never"), 1);
}

TEST_F(NetTest, SaysWhetherTheProtocolMarkedTheBodysEnd) {
    server->route("/length", {.body = audioBody(3000)});
    server->route("/chunked", {.body = audioBody(3000), .chunked = true});
    server->route("/close", {.body = audioBody(3000), .closeDelimited = true});
    EXPECT_TRUE(get("/length", cfg.caFile).delimited);
    EXPECT_TRUE(get("/chunked", cfg.caFile).delimited);
    const auto closed = get("/close", cfg.caFile);
    EXPECT_EQ(closed.body.size(), 3000u);
    EXPECT_FALSE(closed.delimited);
}

TEST_F(NetTest, SequentialRequestsReuseOneConnection) {
    constexpr int kRequests = 20;
    for (int i = 0; i < kRequests; ++i) server->route("/r/" + std::to_string(i), {.body = audioBody(3000 + i)});
    for (int i = 0; i < kRequests; ++i) {
        const auto r = get("/r/" + std::to_string(i), cfg.caFile);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body.size(), 3000u + i);
    }
    EXPECT_EQ(server->connections(), 1);
    EXPECT_EQ(server->handshakes(), 1);
}

TEST_F(NetTest, ConcurrentWorkersReuseConnectionsAndTlsSessions) {
    constexpr int kThreads = 4, kPerThread = 15;
    server->routePrefix("/c/", {.body = audioBody(5000), .delay = 5ms});
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                if (get("/c/" + std::to_string(t) + "-" + std::to_string(i), cfg.caFile).body.size() == 5000) ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, kThreads * kPerThread);
    // At most one connection per worker, and far fewer than requests.
    EXPECT_LE(server->connections(), kThreads);
    EXPECT_LE(server->handshakes(), kThreads);

    // With every connection closed, the next one resumes a kept TLS session.
    net::closeIdleConnectionsForTests();
    const int handshakes = server->handshakes(), resumed = server->resumedHandshakes();
    EXPECT_EQ(get("/c/after", cfg.caFile).body.size(), 5000u);
    EXPECT_EQ(server->handshakes(), handshakes + 1);
    EXPECT_EQ(server->resumedHandshakes(), resumed + 1);
}

// A kept connection changes nothing about the checks of the next request.
TEST_F(NetTest, ReusedConnectionKeepsEveryCheck) {
    net::overrideTimeLimitsForTests(800ms, 800ms);
    server->route("/ok", {.body = audioBody(2000)});
    server->route("/big", {.body = "x", .declaredLength = net::kAudioLimits.maxBody + 1});
    server->route("/slow", {.body = audioBody(2000), .delay = 3000ms});
    server->route("/gone", {.status = 404, .body = "no"});
    EXPECT_FALSE(failureOf("/ok").has_value());
    EXPECT_EQ(failureOf("/big"), net::FailureKind::DeclaredTooLarge);
    EXPECT_FALSE(failureOf("/ok").has_value());
    EXPECT_EQ(failureOf("/slow"), net::FailureKind::Transport);
    EXPECT_FALSE(failureOf("/ok").has_value());
    EXPECT_EQ(failureOf("/gone"), net::FailureKind::Status);
    EXPECT_FALSE(failureOf("/ok").has_value());

    // A trust store without the test authority fails TLS, even while a
    // connection verified under the right one is open to the same server.
    const fs::path other = data->path() / "other-ca.pem";
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=other"
                             " -keyout '" + (data->path() / "other.key").string() + "' -out '" + other.string() +
                             "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    try {
        get("/ok", other.string());
        ADD_FAILURE() << "accepted a server its trust store does not know";
    } catch (const net::FetchError& e) {
        EXPECT_EQ(e.kind, net::FailureKind::Transport) << e.what();
    }
    EXPECT_FALSE(failureOf("/ok").has_value());
}

// Grown piece by piece across the size where a block gets a mapping of its
// own, the buffer keeps every byte, reads zero past its end and moves whole.
TEST(NetBodyBuffer, GrowsKeepsBytesAndMoves) {
    net::BodyBuffer b;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string piece(300000 + i, static_cast<char>('a' + i % 26));
        b.append(piece.data(), piece.size());
        expected += piece;
        ASSERT_EQ(b.view(), expected) << "after piece " << i;
    }
    b.reserve(b.size() + 64);
    ASSERT_GE(b.capacity(), b.size() + 64);
    EXPECT_EQ(std::string(b.data() + b.size(), 64), std::string(64, '\0'));
    net::BodyBuffer moved = std::move(b);
    EXPECT_EQ(moved.view(), expected);
    EXPECT_EQ(b.size(), 0u);
    b = std::move(moved);
    EXPECT_EQ(b.view(), expected);
}

// A large answer arrives byte for byte in either body type, with and without
// a declared length, with the padding asked for after it.
TEST_F(NetTest, LargeBodiesArriveWholeInEitherBuffer) {
    std::string body(9u << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7919) % 26);
    server->route("/declared", {.body = body});
    server->route("/chunked", {.body = body, .chunked = true});
    for (const char* path : {"/declared", "/chunked"}) {
        SCOPED_TRACE(path);
        const auto plain = net::get(server->origin() + path, net::kSnapshotLimits, cfg.caFile, 64);
        EXPECT_TRUE(plain.body == body);
        EXPECT_GE(plain.body.capacity(), body.size() + 64);
        const auto large = net::getLarge(server->origin() + path, net::kSnapshotLimits, cfg.caFile, 64);
        EXPECT_EQ(large.status, 200);
        EXPECT_TRUE(large.body.view() == body);
        ASSERT_GE(large.body.capacity(), body.size() + 64);
        EXPECT_EQ(std::string(large.body.data() + body.size(), 64), std::string(64, '\0'));
    }
}

}  // namespace
}  // namespace nurvela::testing
