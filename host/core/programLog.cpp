#include "programLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/durableFiles.h"

namespace nurvela::program_log {
namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
fs::path gFile;
std::uintmax_t gWritten = 0;
bool gFull = false;
std::vector<std::string> gHeld;

std::string utcNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm tm = platform::utcCalendar(t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Appends under the lock; the file is opened per line so no handle stays
// open on it (Windows would otherwise keep it from being rotated).
void append(const std::string& stamped) {
    if (gFile.empty() || gFull) return;
    std::string text = stamped + "\n";
    if (gWritten + text.size() > kMaxBytes) {
        gFull = true;
        text = "(journal plein, lignes suivantes omises)\n";
        if (gWritten + text.size() > kMaxBytes) return;
    }
    std::FILE* f = platform::openFile(gFile, "ab");
    if (!f) return;
    if (std::fwrite(text.data(), 1, text.size(), f) == text.size()) gWritten += text.size();
    std::fclose(f);
}

bool open(const fs::path& folder, bool fresh) {
    std::lock_guard lock(gMutex);
    const fs::path file = folder / kFileName;
    std::error_code ec;
    if (fresh && fs::exists(file, ec)) {
        // The run before this one stays readable beside the new log; if it
        // cannot move, it goes, so the log stays bounded.
        if (platform::replaceWith(file, folder / kPreviousFileName)) fs::remove(file, ec);
    }
    std::FILE* f = platform::openFile(file, "ab");
    if (!f) return false;
    std::fclose(f);
    gFile = file;
    gWritten = fs::file_size(file, ec);
    if (ec) gWritten = 0;
    gFull = false;
    for (const auto& line : gHeld) append(line);
    gHeld.clear();
    return true;
}

}  // namespace

bool start(const fs::path& folder) { return open(folder, true); }

bool attach(const fs::path& folder) { return open(folder, false); }

void write(const std::string& line) {
    std::string stamped = utcNow() + " " + line;
    std::lock_guard lock(gMutex);
    if (gFile.empty()) {
        if (gHeld.size() < kMaxHeldLines) gHeld.push_back(std::move(stamped));
        return;
    }
    append(stamped);
}

void reset() {
    std::lock_guard lock(gMutex);
    gFile.clear();
    gWritten = 0;
    gFull = false;
    gHeld.clear();
}

}  // namespace nurvela::program_log
