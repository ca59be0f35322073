#include "recordMirror.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <cstdio>
#define NURVELA_GETPID _getpid
#else
#include <fcntl.h>
#include <unistd.h>
#define NURVELA_GETPID getpid
#endif

namespace nurvela {
namespace fs = std::filesystem;

namespace {

std::string tempSuffix() { return "." + std::to_string(NURVELA_GETPID()) + ".tmp"; }

bool isTempOf(const fs::path& file, const std::string& name) {
    const std::string f = file.filename().string();
    return f.size() > name.size() + 5 && f.compare(0, name.size() + 1, name + ".") == 0 &&
           f.compare(f.size() - 4, 4, ".tmp") == 0;
}

std::optional<std::string> readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

std::string utcStamp() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")).toStdString();
}

#ifndef _WIN32
bool writeAllFd(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
#endif

}  // namespace

bool writeFileDurably(const fs::path& target, const std::string& bytes, std::string* error) {
    const fs::path tmp = fs::path(target).concat(tempSuffix());
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    };
#ifdef _WIN32
    FILE* f = _wfopen(tmp.wstring().c_str(), L"wb");
    if (!f) return fail("ouverture impossible");
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
                    _commit(_fileno(f)) == 0;
    if (std::fclose(f) != 0 || !ok) return fail("ecriture impossible");
#else
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    const bool ok = writeAllFd(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    if (::close(fd) != 0 || !ok) return fail(std::strerror(ok ? errno : savedErrno));
#endif
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) return fail(ec.message());
#ifndef _WIN32
    if (const int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    return true;
}

bool isRecordText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '{' && nlohmann::json::accept(text);
}

RecordMirror::RecordMirror(fs::path folder, std::function<std::string()> stamp)
    : folder_(std::move(folder)), stamp_(stamp ? std::move(stamp) : utcStamp) {}

std::string RecordMirror::hashOf(const std::string& text) {
    const QByteArray h = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
    return h.toHex().left(32).toStdString();
}

fs::path RecordMirror::keepAsidePath() const {
    const std::string base = std::string("study-record.unreadable-") + stamp_();
    fs::path p = folder_ / (base + ".json");
    for (int n = 2; fs::exists(p); ++n) p = folder_ / (base + "-" + std::to_string(n) + ".json");
    return p;
}

void RecordMirror::open() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Only this process writes here (one instance per data folder), so any
    // temporary file left is from a killed run.
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (isTempOf(entry.path(), kRecordFileName) || isTempOf(entry.path(), kRecordHistoryFileName))
            fs::remove(entry.path(), ec);
    }
    copy_.reset();
    const fs::path file = folder_ / kRecordFileName;
    if (auto text = readWhole(file)) {
        if (isRecordText(*text))
            copy_ = std::move(*text);
        else
            fs::rename(file, keepAsidePath(), ec);  // never overwritten, never lost
    }
    seen_.clear();
    if (auto history = readWhole(folder_ / kRecordHistoryFileName)) {
        std::istringstream lines(*history);
        for (std::string line; std::getline(lines, line);)
            if (line.size() == 32 && line.find_first_not_of("0123456789abcdef") == std::string::npos)
                seen_.push_back(line);
    }
    while (seen_.size() > kHistoryLimit) seen_.pop_front();
}

bool RecordMirror::save(const std::vector<std::string>& texts) {
    if (texts.empty()) return true;
    for (const auto& t : texts) {
        std::string h = hashOf(t);
        // The latest position counts: keep each hash once.
        seen_.erase(std::remove(seen_.begin(), seen_.end(), h), seen_.end());
        seen_.push_back(std::move(h));
    }
    while (seen_.size() > kHistoryLimit) seen_.pop_front();
    // The copy first: with it on disk, a history that lags behind only makes
    // an older page record look unknown, never the newest one look old.
    if (!writeFileDurably(folder_ / kRecordFileName, texts.back())) return false;
    copy_ = texts.back();
    std::string history;
    history.reserve(seen_.size() * 33);
    for (const auto& h : seen_) history.append(h).push_back('\n');
    return writeFileDurably(folder_ / kRecordHistoryFileName, history);
}

std::string RecordMirror::atStart(const std::optional<std::string>& pageText) {
    const bool pageHasRecord = pageText && !pageText->empty();
    if (pageHasRecord && !isRecordText(*pageText)) {
        writeFileDurably(keepAsidePath(), *pageText);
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

RecordMirrorWriter::RecordMirrorWriter(RecordMirror& mirror) : mirror_(mirror), thread_([this] { run(); }) {}

RecordMirrorWriter::~RecordMirrorWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

QFuture<bool> RecordMirrorWriter::post(std::string text) {
    QPromise<bool> done;
    QFuture<bool> future = done.future();
    done.start();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(text));
        waiting_.push_back(std::move(done));
    }
    wake_.notify_all();
    return future;
}

void RecordMirrorWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::string RecordMirrorWriter::atStart(const std::optional<std::string>& pageText) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    busy_ = true;
    lock.unlock();
    std::string answer = mirror_.atStart(pageText);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
    wake_.notify_all();
    return answer;
}

void RecordMirrorWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!queue_.empty() && !busy_); });
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        std::vector<std::string> batch;
        std::vector<QPromise<bool>> waiting;
        batch.swap(queue_);
        waiting.swap(waiting_);
        busy_ = true;
        lock.unlock();
        const bool saved = mirror_.save(batch);
        // Only now may the page take the record as kept.
        for (auto& done : waiting) {
            done.addResult(saved);
            done.finish();
        }
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace nurvela
