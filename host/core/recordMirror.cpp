/*
 * Keeps a host-side copy of the page's study record in a folder, beside a history file of short
 * hashes of every record text it has saved, and settles at start-up which of the page's text and
 * its own copy is the newer. RecordMirror::open removes temporary files left by a killed run,
 * loads the copy (setting aside one that is not a JSON object) and loads the history.
 * RecordMirror::save writes a batch's last text and the updated history, and atStart compares the
 * page's text against both. RecordMirrorWriter runs saves in batches on one background thread, and
 * shares busy_ and two condition variables with its own atStart so that this check never overlaps
 * a save.
 */
#include "recordMirror.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>

#include "files/files.h"
#include "files/sha256.h"
#include "platform/clock.h"
#include "platform/durableFiles.h"
#include "platform/folderListing.h"
#include "platform/pathText.h"

namespace nurvela {
namespace fs = std::filesystem;

namespace {

// Matches "<name>.<something>.tmp" with something at least one character long: for name "r.json",
// "r.json.x.tmp" (12 > 6 + 5) matches, while "r.json.tmp" (10) does not.
bool isTempOf(const fs::path& file, const std::string& name) {
    const std::string f = pathToUtf8(file.filename());
    return f.size() > name.size() + 5 && f.compare(0, name.size() + 1, name + ".") == 0 &&
           f.compare(f.size() - 4, 4, ".tmp") == 0;
}

std::optional<std::string> readWhole(const fs::path& p) {
    std::string text;
    // readFile returns a fault on failure, so a missing or unreadable file gives none here.
    if (files::readFile(p, text)) return std::nullopt;
    return text;
}

// "yyyyMMdd-HHmmss-zzz" in UTC.
std::string utcStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The remainder is negative for times before the epoch, which is why 1000 is added back below.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::tm tm = platform::utcCalendar(t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms));
    return buf;
}

// Owner-only: the study record is nobody else's business.
bool writeOwnerOnly(const fs::path& target, const std::string& bytes) {
    // replaceFile reports a fault, so success is its absence.
    return !files::replaceFile(target, bytes, files::Access::OwnerOnly);
}

}  // namespace

// Only a JSON object counts: "", "   " and "[1]" all give false, the last because its first
// visible character is not '{'.
bool isRecordText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{' && nlohmann::json::accept(text);
}

RecordMirror::RecordMirror(fs::path folder, std::function<std::string()> stamp)
    : folder_(std::move(folder)), stamp_(stamp ? std::move(stamp) : utcStamp) {}

std::string RecordMirror::hashOf(const std::string& text) {
    // Keeps the first 32 hex digits (128 bits) of the SHA-256, the exact line form that open
    // accepts from the history file.
    return files::sha256Hex(text).substr(0, 32);
}

fs::path RecordMirror::keepAsidePath() const {
    const std::string base = std::string("study-record.unreadable-") + stamp_();
    fs::path p = folder_ / (base + ".json");
    // When base.json exists, base-2.json, base-3.json and so on are tried, so no file set aside
    // earlier is ever overwritten.
    for (int n = 2; fs::exists(p); ++n) p = folder_ / (base + "-" + std::to_string(n) + ".json");
    return p;
}

void RecordMirror::open() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Only this process writes here (one instance per data folder), so any
    // temporary file left is from a killed run.
    std::vector<platform::FolderEntry> entries;
    // A folder that cannot be listed leaves entries empty, so nothing is removed.
    platform::listFolder(folder_, entries);
    for (const auto& entry : entries) {
        if (isTempOf(entry.path, kRecordFileName) || isTempOf(entry.path, kRecordHistoryFileName))
            fs::remove(entry.path, ec);
    }
    copy_.reset();
    const fs::path file = folder_ / kRecordFileName;
    // A missing file leaves no copy; a present one that is not a record is renamed aside and also
    // leaves no copy.
    if (auto text = readWhole(file)) {
        if (isRecordText(*text))
            copy_ = std::move(*text);
        else
            fs::rename(file, keepAsidePath(), ec);  // never overwritten, never lost
    }
    seen_.clear();
    if (auto history = readWhole(folder_ / kRecordHistoryFileName)) {
        std::istringstream lines(*history);
        // Lines that are not exactly 32 lowercase hex digits are skipped; the trim below keeps the
        // last kHistoryLimit, since the front of seen_ is the oldest.
        for (std::string line; std::getline(lines, line);)
            if (line.size() == 32 && line.find_first_not_of("0123456789abcdef") == std::string::npos)
                seen_.push_back(line);
    }
    while (seen_.size() > kHistoryLimit) seen_.pop_front();
}

bool RecordMirror::save(const std::vector<std::string>& texts) {
    // One oversized text rejects the whole batch before seen_ changes.
    if (texts.empty()) return true;
    for (const auto& t : texts)
        if (t.size() > kMaxRecordBytes) return false;
    for (const auto& t : texts) {
        // Example: seen_ [a, b, c] and texts [b, d] become [a, c, b, d]; only d, the batch's last
        // text, is written as the copy.
        std::string h = hashOf(t);
        // The latest position counts: keep each hash once.
        seen_.erase(std::remove(seen_.begin(), seen_.end(), h), seen_.end());
        seen_.push_back(std::move(h));
    }
    while (seen_.size() > kHistoryLimit) seen_.pop_front();
    // The copy first: with it on disk, a history that lags behind only makes
    // an older page record look unknown, never the newest one look old.
    if (!writeOwnerOnly(folder_ / kRecordFileName, texts.back())) return false;
    copy_ = texts.back();
    std::string history;
    history.reserve(seen_.size() * 33);
    for (const auto& h : seen_) history.append(h).push_back('\n');
    return writeOwnerOnly(folder_ / kRecordHistoryFileName, history);
}

std::string RecordMirror::atStart(const std::optional<std::string>& pageText) {
    // Cases in order: an oversized page text gives ""; a non-record page text is set aside and the
    // host copy wins; no page text gives the host copy or ""; an equal text is kept; a page text
    // whose hash is in the history is an older one, so the host copy wins.
    if (pageText && pageText->size() > kMaxRecordBytes) return "";
    const bool pageHasRecord = pageText && !pageText->empty();
    if (pageHasRecord && !isRecordText(*pageText)) {
        writeOwnerOnly(keepAsidePath(), *pageText);
        return copy_.value_or(std::string());
    }
    if (!pageHasRecord) return copy_.value_or(std::string());
    if (copy_ && *copy_ == *pageText) return *pageText;
    if (copy_ && std::find(seen_.begin(), seen_.end(), hashOf(*pageText)) != seen_.end()) return *copy_;
    // A record the host never received (an older program, a failed write):
    // the page's own storage stays authoritative and becomes the copy.
    save(*pageText);
    return *pageText;
}

// run uses the other members from the new thread at once, so thread_ has to be declared after
// them, as members are built in declaration order.
RecordMirrorWriter::RecordMirrorWriter(RecordMirror& mirror) : mirror_(mirror), thread_([this] { run(); }) {}

RecordMirrorWriter::~RecordMirrorWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so run cannot test its predicate and miss the change. run returns
        // only once the queue is empty, so texts posted before destruction are still saved.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecordMirrorWriter::post(std::string text, Answer written) {
    {
        std::lock_guard lock(mutex_);
        // Texts and callbacks are pushed and later swapped out together, so each callback stays
        // paired with its text.
        queue_.push_back(std::move(text));
        waiting_.push_back(std::move(written));
    }
    wake_.notify_all();
}

void RecordMirrorWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string RecordMirrorWriter::atStart(const std::optional<std::string>& pageText) {
    std::unique_lock lock(mutex_);
    // Pending saves finish first so the mirror compares against the newest copy; busy_ then keeps
    // run from starting a batch while mirror_.atStart runs unlocked.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    busy_ = true;
    lock.unlock();
    std::string answer = mirror_.atStart(pageText);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
    // run's wait depends on busy_, and texts posted meanwhile must now be picked up.
    wake_.notify_all();
    return answer;
}

void RecordMirrorWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !busy_); });
        // Woken with an empty queue, the thread stops only when asked to.
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        // Every queued text goes into one batch; each of its callbacks receives the same result,
        // after the lock is released.
        std::vector<std::string> batch;
        std::vector<Answer> waiting;
        batch.swap(queue_);
        waiting.swap(waiting_);
        busy_ = true;
        lock.unlock();
        const bool saved = mirror_.save(batch);
        // Only now may the page take the record as kept.
        for (auto& written : waiting)
            if (written) written(saved);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace nurvela
