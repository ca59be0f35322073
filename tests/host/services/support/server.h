#pragma once
// A loopback HTTPS server for tests: routes are set per path and can delay
// the answer, stall in the body, declare a length other than the real one or
// send the body in chunks.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace nurvela::testing {

struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};            // before the answer starts
    std::size_t stallAt = 0;                      // bytes sent before a stall
    std::chrono::milliseconds stall{0};           // length of the stall
    std::optional<std::uint64_t> declaredLength;  // Content-Length other than body.size()
    bool chunked = false;                         // no Content-Length at all
    bool closeDelimited = false;                  // neither length nor chunks: the body ends when the connection closes
};

class TestServer {
public:
    explicit TestServer(int threads = 16);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void route(const std::string& path, Route r);
    // Answers every path that starts with `prefix` and has no exact route.
    void routePrefix(const std::string& prefix, Route r);
    int hits(const std::string& path) const;
    // TCP connections that carried at least one request, and completed TLS
    // handshakes (of which resumed from an earlier session), since start.
    int connections() const;
    int handshakes() const { return handshakes_; }
    int resumedHandshakes() const { return resumed_; }
    // Appends the path of every request, one a line, to `file` from now on
    // (for tests that watch the server from another process).
    void logRequestsTo(const std::string& file);
    // Headers of the last request to `path` (names lower-cased).
    std::multimap<std::string, std::string> lastHeaders(const std::string& path) const;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }          // host[:port]
    std::string namedHost() const { return "localhost:" + std::to_string(port_); }      // same server by name
    std::string origin() const { return "https://" + host(); }

    // Wakes every delayed or stalled answer and stops accepting requests.
    void stop();

private:
    bool sleepFor(std::chrono::milliseconds d);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, std::shared_ptr<const Route>> routes_;
    std::vector<std::pair<std::string, std::shared_ptr<const Route>>> prefixRoutes_;
    std::map<std::string, int> hits_;
    std::FILE* requestLog_ = nullptr;
    std::map<std::string, std::multimap<std::string, std::string>> headers_;
    std::set<std::pair<std::string, int>> peers_;
    std::atomic<int> handshakes_{0};
    std::atomic<int> resumed_{0};
};

// A port on 127.0.0.1 with nothing listening.
int closedPort();

}  // namespace nurvela::testing
