#pragma once
// The one HTTP client of the host: HTTPS GET only, no redirects followed, no
// compression asked for, no headers of our own, every option set afresh for
// each request (open connections, TLS sessions and the DNS cache are reused),
// a wait limit (connection + answer headers) and a read limit (body), a
// declared-length check before the body and a cap while reading it.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bodyBuffer.h"

namespace nurvela::net {

struct Limits {
    std::chrono::milliseconds wait;  // connection and answer headers
    std::chrono::milliseconds read;  // body, counted from the end of the headers
    std::uint64_t maxBody;           // bytes, for the declared and the actual length
};

inline constexpr std::uint64_t kMiB = 1024ull * 1024ull;
inline constexpr Limits kAudioLimits{std::chrono::seconds(30), std::chrono::seconds(30), 16 * kMiB};
inline constexpr Limits kSnapshotLimits{std::chrono::seconds(600), std::chrono::seconds(600), 90 * kMiB};
inline constexpr Limits kTranslationLimits{std::chrono::seconds(20), std::chrono::seconds(20), 8 * kMiB};

enum class FailureKind {
    Client,            // the client could not be set up
    Transport,         // bad address, lookup, connection, TLS, wait limit
    Status,            // any status outside 200-299; the body is not read
    DeclaredTooLarge,  // declared length above the cap; body not read
    Read,              // body read failed, read limit included
    TooLarge,          // body grew past the cap while reading
};

struct FetchError : std::runtime_error {
    FetchError(FailureKind k, const std::string& cause) : std::runtime_error(cause), kind(k) {}
    FailureKind kind;
};

struct Response {
    long status = 0;
    std::string contentType;  // as sent, empty when absent
    std::string body;         // capacity() >= size() + padding asked for
};

// Sends one GET. `caFile`, when not empty, is trusted in addition to the
// system store. `padding` extra bytes of capacity are kept after the body so
// a parser that reads past the end (simdjson) needs no copy.
Response get(const std::string& url, const Limits& limits, const std::string& caFile,
             std::size_t padding = 0);

// The same for a large body (a content snapshot): read into a buffer whose
// big blocks fault in with few page faults.
struct LargeResponse {
    long status = 0;
    std::string contentType;
    BodyBuffer body;  // capacity() >= size() + padding asked for
};
LargeResponse getLarge(const std::string& url, const Limits& limits, const std::string& caFile,
                       std::size_t padding = 0);

// Byte-exact, case-sensitive prefix test of an allow-list. A URL whose path
// has a "." or ".." segment, written plainly or percent-encoded, is refused
// first: libcurl would resolve it and step out of the allowed prefix.
bool allowed(std::string_view url, std::initializer_list<std::string_view> prefixes);

// True when the path of `url` (before any "?" or "#") has a "." or ".."
// segment once "%2e", "%2f" and "%5c" (any case) are decoded; "/" and "\"
// both separate segments.
bool hasDotSegment(std::string_view url);

// Tests only: replaces the time limits of every request (nullopt restores the
// built-in values) so a test of a slow server does not wait half a minute.
void overrideTimeLimitsForTests(std::optional<std::chrono::milliseconds> wait,
                                std::optional<std::chrono::milliseconds> read);

// Tests only: closes every kept connection that no request is using, so a
// test server can stop without waiting for its keep-alive timeout.
void closeIdleConnectionsForTests();

}  // namespace nurvela::net
