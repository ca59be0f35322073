#include "http.h"

#include "trust.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <map>
#include <cctype>
#include <memory>
#include <mutex>
#include <vector>

namespace nurvela::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::atomic<long long> gWaitOverrideMs{-1};
std::atomic<long long> gReadOverrideMs{-1};

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class Abort { None, WaitLimit, ReadLimit, Status, DeclaredTooLarge, TooLarge, Cancelled };

thread_local const CancelFlag* tCancel = nullptr;

template <class Body>
struct Transfer {
    milliseconds wait{};
    milliseconds read{};
    std::uint64_t cap = 0;
    std::size_t padding = 0;
    Clock::time_point start;
    Clock::time_point headersAt;
    bool headersDone = false;
    int code = 0;
    bool chunked = false;
    std::optional<std::uint64_t> declared;
    std::string contentType;
    Body body;
    Abort abort = Abort::None;
    const CancelFlag* cancel = nullptr;
};

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool containsNoCase(std::string_view s, std::string_view needle) {
    auto it = std::search(s.begin(), s.end(), needle.begin(), needle.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != s.end();
}

// Called once per header line; the empty line ends a response's headers.
template <class Body>
size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer<Body>*>(user);
    const size_t len = size * n;
    std::string_view line(data, len);
    if (startsWithNoCase(line, "http/")) {
        // A new status line: interim answers (1xx) start over.
        t->code = 0;
        t->chunked = false;
        t->declared.reset();
        t->contentType.clear();
        auto sp = line.find(' ');
        if (sp != std::string_view::npos && line.size() >= sp + 4) {
            int c = 0;
            for (std::size_t i = sp + 1; i < sp + 4; ++i) {
                if (!std::isdigit(static_cast<unsigned char>(line[i]))) return len;
                c = c * 10 + (line[i] - '0');
            }
            t->code = c;
        }
        return len;
    }
    if (trim(line).empty()) {
        if (t->code >= 100 && t->code < 200) return len;
        t->headersDone = true;
        t->headersAt = Clock::now();
        // Only a 2xx answer carries content; a redirect is not followed and
        // its body is never taken for the file.
        if (t->code < 200 || t->code >= 300) {
            t->abort = Abort::Status;
            return 0;
        }
        if (t->declared && !t->chunked) {
            if (*t->declared > t->cap) {
                t->abort = Abort::DeclaredTooLarge;
                return 0;
            }
            t->body.reserve(static_cast<std::size_t>(*t->declared) + t->padding);
        }
        return len;
    }
    if (startsWithNoCase(line, "content-length:")) {
        std::string_view v = trim(line.substr(15));
        std::uint64_t value = 0;
        bool ok = !v.empty();
        for (char c : v) {
            if (!std::isdigit(static_cast<unsigned char>(c)) || value > (UINT64_MAX - 9) / 10) {
                ok = false;
                break;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (ok) t->declared = value;
    } else if (startsWithNoCase(line, "transfer-encoding:")) {
        if (containsNoCase(line.substr(18), "chunked")) t->chunked = true;
    } else if (startsWithNoCase(line, "content-type:")) {
        t->contentType = std::string(trim(line.substr(13)));
    }
    return len;
}

template <class Body>
size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer<Body>*>(user);
    const size_t len = size * n;
    if (t->body.size() + len > t->cap) {
        t->abort = Abort::TooLarge;
        return 0;
    }
    const std::size_t need = t->body.size() + len + t->padding;
    if (t->body.capacity() < need) t->body.reserve(std::max(need, t->body.capacity() * 2));
    t->body.append(data, len);
    return len;
}

template <class Body>
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer<Body>*>(user);
    if (t->cancel && t->cancel->load()) {
        t->abort = Abort::Cancelled;
        return 1;
    }
    const auto now = Clock::now();
    if (!t->headersDone && now - t->start > t->wait) {
        t->abort = Abort::WaitLimit;
        return 1;
    }
    if (t->headersDone && now - t->headersAt > t->read) {
        t->abort = Abort::ReadLimit;
        return 1;
    }
    return 0;
}

std::string msText(milliseconds ms) { return std::to_string(ms.count()) + " ms"; }

// Reused clients for one trust store. The share object holds the DNS cache and
// the TLS sessions, guarded by one mutex per kind of data as libcurl asks for
// use from several threads. Connections are not put in the share: libcurl does
// not support one connection cache used by concurrent threads. Each idle easy
// handle keeps its own live connections instead and is lent to one request at
// a time, so a later request to the same origin finds an open connection.
class ClientPool {
public:
    ClientPool() {
        share_ = curl_share_init();
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ClientPool::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ClientPool::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // Lives as long as the process: handles may still be lent out at exit.
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    // A handle with every option back to its default, its connections kept.
    CURL* take(const std::string& origin) {
        {
            std::lock_guard lock(idleMutex_);
            // The most recent handle that last talked to this origin, else the most recent one.
            auto it = std::find_if(idle_.rbegin(), idle_.rend(), [&](const Idle& i) { return i.origin == origin; });
            if (it == idle_.rend() && !idle_.empty()) it = idle_.rbegin();
            if (it != idle_.rend()) {
                CURL* h = it->handle;
                idle_.erase(std::next(it).base());
                curl_easy_reset(h);
                return h;
            }
        }
        CURL* h = curl_easy_init();
        if (h && share_) curl_easy_setopt(h, CURLOPT_SHARE, share_);
        return h;
    }

    // Only the handle of a transfer that ended normally comes back; any other
    // is closed with its connections, whatever state they were left in.
    void give(CURL* h, const std::string& origin, bool reusable) {
        if (reusable) {
            std::lock_guard lock(idleMutex_);
            if (idle_.size() < kMaxIdle) {
                idle_.push_back({h, origin});
                return;
            }
        }
        curl_easy_cleanup(h);
    }

    void closeIdle() {
        std::vector<Idle> idle;
        {
            std::lock_guard lock(idleMutex_);
            idle.swap(idle_);
        }
        for (const Idle& i : idle) curl_easy_cleanup(i.handle);
    }

private:
    static constexpr std::size_t kMaxIdle = 16;
    struct Idle {
        CURL* handle;
        std::string origin;
    };

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<ClientPool*>(user)->locks_[static_cast<std::size_t>(data) % kLockKinds].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<ClientPool*>(user)->locks_[static_cast<std::size_t>(data) % kLockKinds].unlock();
    }

    static constexpr std::size_t kLockKinds = CURL_LOCK_DATA_LAST;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, kLockKinds> locks_;
    std::mutex idleMutex_;
    std::vector<Idle> idle_;
};

// One pool per trust store (in the program, one per process): a TLS session
// or a connection verified against one set of certificates is never reused
// under another.
// Kept for the whole process and never destroyed: a worker still running at
// exit may ask for its pool after static destruction began.
std::mutex gPoolsMutex;
std::map<std::string, ClientPool*>& pools() {
    static auto* all = new std::map<std::string, ClientPool*>();
    return *all;
}

ClientPool& poolFor(const std::string& caFile) {
    std::lock_guard lock(gPoolsMutex);
    ClientPool*& p = pools()[caFile];
    if (!p) p = new ClientPool();
    return *p;
}

// "https://host[:port]" of a URL, the key under which its connection is kept.
std::string originOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    const auto end = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, end));
}

// Leaves a lent handle exactly once: back to the pool, or closed.
class LentHandle {
public:
    LentHandle(ClientPool& pool, std::string origin) : pool_(pool), origin_(std::move(origin)) {
        handle_ = pool_.take(origin_);
    }
    ~LentHandle() {
        if (handle_) pool_.give(handle_, origin_, reusable_);
    }
    LentHandle(const LentHandle&) = delete;
    LentHandle& operator=(const LentHandle&) = delete;
    CURL* get() const { return handle_; }
    void markReusable() { reusable_ = true; }

private:
    ClientPool& pool_;
    std::string origin_;
    CURL* handle_ = nullptr;
    bool reusable_ = false;
};

template <typename T>
void set(CURL* h, CURLoption opt, T value) {
    CURLcode rc = curl_easy_setopt(h, opt, value);
    if (rc != CURLE_OK) throw FetchError(FailureKind::Client, curl_easy_strerror(rc));
}

}  // namespace

bool hasDotSegment(std::string_view url) {
    const auto scheme = url.find("://");
    std::size_t i = scheme == std::string_view::npos ? 0 : scheme + 3;
    i = url.find_first_of("/\\?#", i);
    if (i == std::string_view::npos) return false;
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string segment;
    bool done = false;
    for (; !done; ++i) {
        char c = i < url.size() ? url[i] : '#';
        if (c == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
            const char decoded = static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
            if (decoded == '.' || decoded == '/' || decoded == '\\') {
                c = decoded;
                i += 2;
            }
        } else if (c == '?' || c == '#') {
            done = true;
        }
        if (done || c == '/' || c == '\\') {
            if (segment == "." || segment == "..") return true;
            segment.clear();
        } else {
            segment += c;
        }
    }
    return false;
}

bool hasPlainPath(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    const auto path = url.find_first_of("/\\?#", scheme + 3);
    if (path == std::string_view::npos || url[path] != '/') return false;
    std::size_t segmentStart = path + 1;
    for (std::size_t i = path + 1; i <= url.size(); ++i) {
        if (i == url.size() || url[i] == '/') {
            const std::string_view segment = url.substr(segmentStart, i - segmentStart);
            if (segment.empty() || segment == "." || segment == "..") return false;
            segmentStart = i + 1;
            continue;
        }
        const char c = url[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

CancelScope::CancelScope(const CancelFlag* flag) : previous_(tCancel) { tCancel = flag; }
CancelScope::~CancelScope() { tCancel = previous_; }
const CancelFlag* CancelScope::current() { return tCancel; }

bool allowed(std::string_view url, std::initializer_list<std::string_view> prefixes) {
    if (hasDotSegment(url) || !hasPlainPath(url)) return false;
    for (std::string_view p : prefixes)
        if (url.substr(0, p.size()) == p) return true;
    return false;
}

void closeIdleConnectionsForTests() {
    std::lock_guard lock(gPoolsMutex);
    for (auto& [ca, pool] : pools()) pool->closeIdle();
}

void overrideTimeLimitsForTests(std::optional<milliseconds> wait, std::optional<milliseconds> read) {
    gWaitOverrideMs = wait ? wait->count() : -1;
    gReadOverrideMs = read ? read->count() : -1;
}

namespace {

// One GET into a body of type `Body` (std::string or BodyBuffer).
template <class Body>
Body perform(const std::string& url, const Limits& limits, const std::string& caFile, std::size_t padding,
             const CancelFlag* cancel, long& status, std::string& contentType, bool& delimited) {
    globalInit();
    Transfer<Body> t;
    t.cancel = cancel ? cancel : tCancel;
    if (t.cancel && t.cancel->load()) throw FetchError(FailureKind::Cancelled, "request cancelled");
    t.wait = gWaitOverrideMs >= 0 ? milliseconds(gWaitOverrideMs.load()) : limits.wait;
    t.read = gReadOverrideMs >= 0 ? milliseconds(gReadOverrideMs.load()) : limits.read;
    t.cap = limits.maxBody;
    t.padding = padding;

    LentHandle handle(poolFor(caFile), originOf(url));
    if (!handle.get()) throw FetchError(FailureKind::Client, "curl_easy_init failed");
    CURL* h = handle.get();
    char errbuf[CURL_ERROR_SIZE] = {0};

    set(h, CURLOPT_ERRORBUFFER, errbuf);
    set(h, CURLOPT_URL, url.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, "https");
    set(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(h, CURLOPT_FOLLOWLOCATION, 0L);
    set(h, CURLOPT_HTTPGET, 1L);
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    set(h, CURLOPT_SSL_VERIFYHOST, 2L);
    set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Connections stay open for the next request to the same origin; TCP
    // keep-alive lets the kernel notice a peer that vanished while idle.
    set(h, CURLOPT_TCP_KEEPALIVE, 1L);
    set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.wait.count()));
    // Backstop only: the two limits are enforced by the progress callback.
    set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(t.wait.count() + t.read.count() + 1000));
    set(h, CURLOPT_HEADERFUNCTION, &onHeader<Body>);
    set(h, CURLOPT_HEADERDATA, &t);
    set(h, CURLOPT_WRITEFUNCTION, &onBody<Body>);
    set(h, CURLOPT_WRITEDATA, &t);
    set(h, CURLOPT_NOPROGRESS, 0L);
    set(h, CURLOPT_XFERINFOFUNCTION, &onProgress<Body>);
    set(h, CURLOPT_XFERINFODATA, &t);
    // The system's store, plus the extra CA bundle when one is configured.
    applyTrust(h, caFile);

    t.start = Clock::now();
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK && t.headersDone && t.abort == Abort::None) {
        status = t.code;
        long code = 0;
        if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0) status = code;
        contentType = std::move(t.contentType);
        long version = 0;
        curl_easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
        delimited = (t.declared && !t.chunked) || t.chunked || (version != 0 && version >= CURL_HTTP_VERSION_2_0);
        Body body = std::move(t.body);
        if (body.capacity() < body.size() + padding) body.reserve(body.size() + padding);
        handle.markReusable();
        return body;
    }

    std::string detail = curl_easy_strerror(rc);
    if (errbuf[0]) detail += std::string(": ") + errbuf;
    switch (t.abort) {
        case Abort::WaitLimit:
            throw FetchError(FailureKind::Transport, "no answer within " + msText(t.wait));
        case Abort::ReadLimit:
            throw FetchError(FailureKind::Read, "body not read within " + msText(t.read));
        case Abort::Status:
            throw FetchError(FailureKind::Status, "HTTP status " + std::to_string(t.code));
        case Abort::DeclaredTooLarge:
            throw FetchError(FailureKind::DeclaredTooLarge,
                             "declared length " + std::to_string(*t.declared) + " bytes");
        case Abort::TooLarge:
            throw FetchError(FailureKind::TooLarge, "body longer than " + std::to_string(t.cap) + " bytes");
        case Abort::Cancelled: throw FetchError(FailureKind::Cancelled, "request cancelled");
        case Abort::None:
            break;
    }
    if (!t.headersDone) throw FetchError(FailureKind::Transport, detail);
    throw FetchError(FailureKind::Read, detail);
}

}  // namespace

Response get(const std::string& url, const Limits& limits, const std::string& caFile, std::size_t padding,
             const CancelFlag* cancel) {
    Response r;
    r.body = perform<std::string>(url, limits, caFile, padding, cancel, r.status, r.contentType, r.delimited);
    return r;
}

LargeResponse getLarge(const std::string& url, const Limits& limits, const std::string& caFile, std::size_t padding,
                       const CancelFlag* cancel) {
    LargeResponse r;
    r.body = perform<BodyBuffer>(url, limits, caFile, padding, cancel, r.status, r.contentType, r.delimited);
    return r;
}

}  // namespace nurvela::net
