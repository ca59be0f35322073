/*
 * Deletes stray temporaries from the data folder. The top level is listed once, and the three
 * named sub-folders are walked recursively. A plain file is removed only when its name matches one
 * of the program's temporary patterns and either its writer process is gone or it was last
 * modified before the cutoff. Removed files and their listed sizes are tallied in a SweepResult;
 * listing and removal errors are skipped.
 */
#include "tempSweep.h"

#include <algorithm>
#include <vector>

#include "../platform/durableFiles.h"
#include "../platform/folderListing.h"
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
    // For "index.json.4021-3.tmp" the counter is "4021-3", two runs of digits. For "a.mp3.17.tmp"
    // the counter is "17" and the stem is "a.mp3". A dot at position 0 means an empty <name> and
    // is refused.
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
    // The shortest match is "x.json.AbC123": one name character, ".json", a dot and six
    // alphanumerics, 13 characters in all, hence the size test.
    if (name.size() <= 12) return false;
    const std::string_view random = name.substr(name.size() - 6);
    return std::all_of(random.begin(), random.end(), alnum) && endsWith(name.substr(0, name.size() - 7), ".json") &&
           name[name.size() - 7] == '.';
}

using platform::FolderEntry;

using Cutoff = std::chrono::system_clock::time_point;

void removeIfStray(const FolderEntry& entry, bool topLevel, Cutoff cutoff, SweepResult& out) {
    // Links (and Windows reparse points) are listed as such, never as files.
    if (entry.kind != FolderEntry::Kind::File) return;
    const std::string name = pathText(entry.path.filename());
    if (!isTemporaryName(name, topLevel)) return;
    const long writer = writerOf(name);
    // Only counter names with a dash carry a writer. Mp3 and save-file temporaries get 0 and rely
    // on age alone, and a file written by this process is never treated as abandoned.
    const bool writerGone = writer != 0 && writer != processId() && !processRunning(writer);
    // A file whose writer is gone is removed at once. Otherwise it must not have been modified
    // after the cutoff.
    if (!writerGone && entry.modified > cutoff) return;
    std::error_code ec;
    if (fs::remove(entry.path, ec) && !ec) {
        out.files += 1;
        out.bytes += entry.size;
    }
}

// Every file below `folder`, its sub-folders included; links to folders
// (symbolic links, Windows junctions) are not followed.
void sweepTree(const fs::path& folder, Cutoff cutoff, SweepResult& out) {
    std::vector<FolderEntry> entries;
    if (platform::listFolder(folder, entries)) return;
    for (const auto& entry : entries) {
        if (entry.kind == FolderEntry::Kind::Folder)
            sweepTree(entry.path, cutoff, out);
        else
            removeIfStray(entry, false, cutoff, out);
    }
}

}  // namespace

long writerOf(std::string_view name) {
    if (!isCounterTemp(name)) return 0;
    name.remove_suffix(4);
    const std::string_view counter = name.substr(name.rfind('.') + 1);
    const auto dash = counter.find('-');
    // "1234-7" yields 1234. At most nine digits are read, so the number fits a long. A longer
    // number yields 0, and the file then falls under the age rule.
    if (dash == std::string_view::npos || dash > 9) return 0;
    long pid = 0;
    for (char c : counter.substr(0, dash)) pid = pid * 10 + (c - '0');
    return pid;
}

bool isTemporaryName(std::string_view name, bool dataFolderTopLevel) {
    return isCounterTemp(name) || (dataFolderTopLevel && isSaveFileTemp(name));
}

SweepResult sweepStrayTemporaryFiles(const fs::path& dataDir, std::chrono::seconds minAge) {
    SweepResult out;
    if (dataDir.empty()) return out;
    const Cutoff cutoff = std::chrono::system_clock::now() - minAge;
    std::vector<FolderEntry> top;
    platform::listFolder(dataDir, top);
    for (const auto& entry : top) {
        const std::string name = pathText(entry.path.filename());
        if (entry.kind == FolderEntry::Kind::Folder && (name == "content" || name == "offline-audio" || name == "quranenc"))
            sweepTree(entry.path, cutoff, out);
        else
            removeIfStray(entry, true, cutoff, out);
    }
    return out;
}

}  // namespace nurvela::files
