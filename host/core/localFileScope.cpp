#include "localFileScope.h"

#include <QByteArray>
#include <QUrl>
#include <system_error>

namespace nurvela {
namespace fs = std::filesystem;

std::string localPathFromUrlPath(std::string_view encodedUrlPath) {
    std::string_view p = encodedUrlPath;
    if (!p.empty() && p.front() == '/') p.remove_prefix(1);
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(p.data(), static_cast<qsizetype>(p.size())));
    return decoded.toStdString();
}

namespace {
bool isBelow(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // trailing separator of the root
        if (f == file.end() || *f != *r) return false;
    }
    return f != file.end();  // strictly below, never the root itself
}
}  // namespace

std::optional<fs::path> resolveInScope(const fs::path& requested, const std::vector<fs::path>& roots) {
    if (requested.empty() || !requested.is_absolute()) return std::nullopt;
    if (requested.string().find('\0') != std::string::npos) return std::nullopt;
    std::error_code ec;
    // Symlinks and ".." are resolved before the check, so neither can leave the roots.
    const fs::path real = fs::canonical(requested, ec);
    if (ec || !fs::is_regular_file(real, ec) || ec) return std::nullopt;
    for (const auto& root : roots) {
        if (root.empty()) continue;
        const fs::path realRoot = fs::canonical(root, ec);
        if (ec) continue;
        if (isBelow(real, realRoot)) return real;
    }
    return std::nullopt;
}

}  // namespace nurvela
