/*
 * Implements TestServer on cpp-httplib's SSLServer, with TLS, zlib and Brotli support switched on
 * before the header is read. The constructor installs one GET handler for every path: under mutex_
 * each request is counted, logged, its lower-cased headers kept and its route looked up, then it
 * is answered from a shared Route. Delays and stalls wait on wake_ through sleepFor, so stop() can
 * cut them short before the listening thread is joined. closedPort finds an unused loopback port.
 */
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include "server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tls.h"

namespace nurvela::testing {

TestServer::TestServer(int threads) {
    const TestPki& pki = testPki();
    server_ = std::make_unique<httplib::SSLServer>(pki.certFile.c_str(), pki.keyFile.c_str());
    if (!server_->is_valid()) throw std::runtime_error("test server: bad certificate");
    // Connections are served by a pool of `threads` threads, so delayed or stalled answers take up
    // threads while they wait.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Like a public server: many requests per kept-alive connection.
    server_->set_keep_alive_max_count(1000);
    // Answers go out at once, as from a public server: without this, a
    // kept-alive connection waits on the peer's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    SSL_CTX* ctx = server_->ssl_context();
    // The info callback below is a captureless lambda, so it finds this server through the
    // context's app data.
    SSL_CTX_set_app_data(ctx, this);
    SSL_CTX_set_info_callback(ctx, [](const SSL* ssl, int where, int) {
        // Only completed handshakes count; a resumed one is counted in both handshakes_ and
        // resumed_.
        if (!(where & SSL_CB_HANDSHAKE_DONE)) return;
        auto* self = static_cast<TestServer*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
        self->handshakes_ += 1;
        if (SSL_session_reused(ssl)) self->resumed_ += 1;
    });
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // Shared, not copied: a full-size snapshot body is tens of MiB.
        std::shared_ptr<const Route> r;
        {
            std::lock_guard lock(mutex_);
            hits_[req.path] += 1;
            if (requestLog_) {
                std::fprintf(requestLog_, "%s\n", req.path.c_str());
                std::fflush(requestLog_);
            }
            // A connection is known by peer address and port, so many requests on one kept-alive
            // connection add it once.
            peers_.emplace(req.remote_addr, req.remote_port);
            auto& h = headers_[req.path];
            h.clear();
            for (const auto& [k, v] : req.headers) {
                std::string name = k;
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                h.emplace(name, v);
            }
            auto it = routes_.find(req.path);
            const std::shared_ptr<const Route>* found = it == routes_.end() ? nullptr : &it->second;
            // An exact route wins; otherwise the first matching prefix in the order added, so a
            // broad prefix such as "/" must be added last.
            for (const auto& [prefix, route] : prefixRoutes_)
                if (!found && req.path.rfind(prefix, 0) == 0) found = &route;
            if (!found) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            // The shared pointer keeps the route alive after the lock is released, even if route()
            // replaces it meanwhile.
            r = *found;
        }
        if (r->delay.count() > 0 && !sleepFor(r->delay)) return;
        res.status = r->status;
        for (const auto& [k, v] : r->headers) res.set_header(k, v);
        // A large body is sent from the shared copy: set_content would copy it
        // into every answer (tens of MiB of fresh memory for a snapshot).
        const bool plain = !r->declaredLength && !r->chunked && !r->closeDelimited && r->stall.count() == 0 &&
                           r->body.size() < (1u << 20);
        // Example: a 4 KB route with no stall or length override is copied into the answer; a 16
        // MiB body goes through a content provider instead.
        if (plain) {
            res.set_content(r->body, r->contentType.c_str());
            return;
        }
        // Aliasing constructor: it points at the body but shares ownership of the whole Route, so
        // the providers keep it alive without a copy.
        const std::shared_ptr<const std::string> body(r, &r->body);
        const std::size_t stallAt = r->stallAt;
        const auto stall = r->stall;
        auto stalled = std::make_shared<bool>(false);
        // Sends up to `length` bytes from `offset`, stalling once at stallAt.
        auto send = [this, body, stallAt, stall, stalled](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset >= body->size()) return false;
            size_t n = std::min(length, body->size() - offset);
            if (stall.count() > 0 && !*stalled) {
                // Example: with stallAt 1000, a call at offset 0 for 4096 bytes sends only 1000;
                // the next call, at offset 1000, sleeps once, then sends.
                if (offset >= stallAt) {
                    *stalled = true;
                    if (!sleepFor(stall)) return false;
                } else {
                    n = std::min(n, stallAt - offset);
                }
            }
            n = std::min<size_t>(n, 64 * 1024);
            return sink.write(body->data() + offset, n);
        };
        // Without a length, each provider call asks for the rest of the body, and sink.done() ends
        // the answer once the offset reaches its end.
        if (r->closeDelimited) {
            res.set_content_provider(r->contentType.c_str(), [send, body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return send(offset, body->size() - offset, sink);
            });
        } else if (r->chunked) {
            res.set_chunked_content_provider(r->contentType.c_str(), [send, body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return send(offset, body->size() - offset, sink);
            });
        } else {
            // Example: for a 100-byte body, declared 150 makes send return false after 100 bytes;
            // declared 50 means only 50 bytes are asked for.
            const std::uint64_t declared = r->declaredLength ? *r->declaredLength : body->size();
            res.set_content_provider(static_cast<size_t>(declared), r->contentType.c_str(),
                                     [send](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return send(offset, length, sink);
                                     });
        }
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is a no-op until the loop runs: wait for it so teardown cannot hang.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The request log is closed only after stop() has joined the server thread, so no handler writes
// to it afterwards.
TestServer::~TestServer() {
    stop();
    if (requestLog_) std::fclose(requestLog_);
}

void TestServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

bool TestServer::sleepFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    // True when the whole time passed; false when stop() woke it, or at once if stopping_ was
    // already set.
    return !wake_.wait_for(lock, d, [this] { return stopping_; });
}

void TestServer::route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::make_shared<const Route>(std::move(r));
}

void TestServer::routePrefix(const std::string& prefix, Route r) {
    std::lock_guard lock(mutex_);
    // Prefixes are tried in the order added, so adding the same prefix again has no effect: the
    // earlier entry matches first.
    prefixRoutes_.emplace_back(prefix, std::make_shared<const Route>(std::move(r)));
}

void TestServer::logRequestsTo(const std::string& file) {
    std::lock_guard lock(mutex_);
    if (requestLog_) std::fclose(requestLog_);
    requestLog_ = std::fopen(file.c_str(), "a");
    if (!requestLog_) throw std::runtime_error("test server: cannot open the request log " + file);
}

int TestServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

int TestServer::connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(peers_.size());
}

std::multimap<std::string, std::string> TestServer::lastHeaders(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = headers_.find(path);
    return it == headers_.end() ? std::multimap<std::string, std::string>{} : it->second;
}

int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // Binding to port 0 lets the system choose a free port, read back by getsockname; after close
    // nothing listens there, though the system may hand the port out again.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    close(fd);  // nothing listens there afterwards
    return port;
}

}  // namespace nurvela::testing
