/*
 * Turns a local-file address into a path and admits it only when its canonical form is a regular
 * file strictly inside one of the canonicalised roots.
 */
#include "localFileScope.h"

#include <system_error>

namespace nurvela {
namespace fs = std::filesystem;

std::string localPathFromUrlPath(std::string_view encodedUrlPath) {
    std::string_view p = encodedUrlPath;
    // The path "/%2Fhome%2Fu%2Fa%20b.mp3" loses its leading slash and decodes to "/home/u/a
    // b.mp3".
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A "%" without two hexadecimal digits stands for itself.
        if (p[i] == '%' && i + 2 < p.size() && hex(p[i + 1]) >= 0 && hex(p[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(p[i + 1]) * 16 + hex(p[i + 2]));
            i += 2;
        } else {
            decoded += p[i];
        }
    }
    return decoded;
}

namespace {
bool isBelow(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // trailing separator of the root
        // Components are compared whole, so "/data/abc/x" is not below the root "/data/ab", as a
        // plain text-prefix test would wrongly accept.
        if (f == file.end() || *f != *r) return false;
    }
    return f != file.end();  // strictly below, never the root itself
}
}  // namespace

std::optional<fs::path> resolveInScope(const fs::path& requested, const std::vector<fs::path>& roots) {
    if (requested.empty() || !requested.is_absolute()) return std::nullopt;
    // A NUL, which can appear after decoding "%00", is refused before the path reaches the file
    // system.
    if (requested.native().find(fs::path::value_type(0)) != fs::path::string_type::npos) return std::nullopt;
    std::error_code ec;
    // Symlinks and ".." are resolved before the check, so neither can leave the roots.
    const fs::path real = fs::canonical(requested, ec);
    // canonical fails when the file does not exist, so a missing path is refused along with
    // anything that is not a regular file.
    if (ec || !fs::is_regular_file(real, ec) || ec) return std::nullopt;
    for (const auto& root : roots) {
        if (root.empty()) continue;
        // Roots are canonicalised on every call. A root that cannot be resolved is skipped rather
        // than ending the search.
        const fs::path realRoot = fs::canonical(root, ec);
        if (ec) continue;
        if (isBelow(real, realRoot)) return real;
    }
    return std::nullopt;
}

}  // namespace nurvela
