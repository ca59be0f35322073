#include "tempSweep.h"

#include <algorithm>

#include "../platform/durableFiles.h"
#include "files.h"

namespace nurvela::files {
namespace fs = std::filesystem;

namespace {

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "<name>.<pid>-<n>.tmp" and "<name>.mp3.<n>.tmp", <name> not empty.
bool isCounterTemp(std::string_view name) {
    if (!endsWith(name, ".tmp")) return false;
    name.remove_suffix(4);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view counter = name.substr(dot + 1);
    const std::string_view stem = name.substr(0, dot);
    const auto dash = counter.find('-');
    if (dash != std::string_view::npos) return digits(counter.substr(0, dash)) && digits(counter.substr(dash + 1));
    return digits(counter) && endsWith(stem, ".mp3") && stem.size() > 4;
}

bool isSaveFileTemp(std::string_view name) {
    if (name.size() <= 12) return false;
    const std::string_view random = name.substr(name.size() - 6);
    return std::all_of(random.begin(), random.end(), alnum) && endsWith(name.substr(0, name.size() - 7), ".json") &&
           name[name.size() - 7] == '.';
}

void removeIfStray(const fs::directory_entry& entry, bool topLevel, fs::file_time_type cutoff, SweepResult& out) {
    std::error_code ec;
    if (entry.symlink_status(ec).type() != fs::file_type::regular || ec) return;
    if (platform::isLinkOrReparsePoint(entry.path())) return;
    if (!isTemporaryName(pathText(entry.path().filename()), topLevel)) return;
    const auto written = entry.last_write_time(ec);
    if (ec || written > cutoff) return;
    const auto size = entry.file_size(ec);
    if (ec) return;
    if (fs::remove(entry.path(), ec) && !ec) {
        out.files += 1;
        out.bytes += size;
    }
}

}  // namespace

bool isTemporaryName(std::string_view name, bool dataFolderTopLevel) {
    return isCounterTemp(name) || (dataFolderTopLevel && isSaveFileTemp(name));
}

SweepResult sweepStrayTemporaryFiles(const fs::path& dataDir, std::chrono::seconds minAge) {
    SweepResult out;
    if (dataDir.empty()) return out;
    const auto cutoff = fs::file_time_type::clock::now() - minAge;
    std::error_code ec;
    for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec))
        removeIfStray(*it, true, cutoff, out);
    for (const char* owned : {"content", "offline-audio", "quranenc"}) {
        const fs::path folder = dataDir / owned;
        ec.clear();
        if (fs::symlink_status(folder, ec).type() != fs::file_type::directory ||
            platform::isLinkOrReparsePoint(folder))
            continue;
        // Links to folders are not followed: symbolic links by the
        // iterator's default, Windows junctions (not symbolic links to it) here.
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (platform::isLinkOrReparsePoint(it->path())) {
                it.disable_recursion_pending();
                continue;
            }
            removeIfStray(*it, false, cutoff, out);
        }
    }
    return out;
}

}  // namespace nurvela::files
