#pragma once
// The host's durable copy of the page's study record. The web engine commits
// the page's storage to disk seconds (up to minutes) after the page writes it;
// this copy is on disk when save() returns. Beside it the host keeps the
// hashes of every text it received, which tells an outdated page record from
// one the host has never seen (written by something else, kept as it is).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nurvela {

inline constexpr const char* kRecordFileName = "study-record.json";
inline constexpr const char* kRecordHistoryFileName = "study-record.seen";

// A JSON object: the only readable form of a study record.
bool isRecordText(const std::string& text);

// The largest record text the host keeps, in bytes: far above what the
// page's own storage can hold, so a record the page kept is never refused.
inline constexpr std::size_t kMaxRecordBytes = 32u << 20;

class RecordMirror {
public:
    // `stamp` names kept-aside files (UTC, sortable); tests fix it.
    explicit RecordMirror(std::filesystem::path folder, std::function<std::string()> stamp = {});

    // Reads the copy and its history: leftover temporary files of this
    // mirror are removed; an unreadable copy is renamed aside.
    void open();

    // The page's stored record at start (nullopt when it has none). Answers
    // the text the page should load: the host's copy when the page's record
    // is missing, unreadable or one the host already replaced, else the
    // page's own (which then becomes the copy). An unreadable page record is
    // written aside first. Empty: the page keeps what it has (nothing). A
    // page text above kMaxRecordBytes is neither copied nor kept aside.
    std::string atStart(const std::optional<std::string>& pageText);

    // Makes `texts.back()` the copy; every text is remembered as received.
    // A text above kMaxRecordBytes is refused (false) and changes nothing.
    bool save(const std::vector<std::string>& texts);
    bool save(const std::string& text) { return save(std::vector<std::string>{text}); }

    const std::optional<std::string>& copy() const { return copy_; }
    const std::filesystem::path& folder() const { return folder_; }

    static std::string hashOf(const std::string& text);
    static constexpr std::size_t kHistoryLimit = 2048;

private:
    std::filesystem::path keepAsidePath() const;

    std::filesystem::path folder_;
    std::function<std::string()> stamp_;
    std::optional<std::string> copy_;
    std::deque<std::string> seen_;  // oldest first
};

// Runs a mirror's saves on one thread of its own, in order, so the UI thread
// never waits on the disk. Texts that queue up while a write runs are
// written as one save. Each post is answered once its text is on disk (true)
// or its write failed (false), on the writer's thread: the page's
// acknowledgement.
class RecordMirrorWriter {
public:
    explicit RecordMirrorWriter(RecordMirror& mirror);
    ~RecordMirrorWriter();  // writes what is queued first

    using Answer = std::function<void(bool)>;
    void post(std::string text, Answer written = {});
    // Runs `atStart` after every queued save.
    std::string atStart(const std::optional<std::string>& pageText);
    void waitIdle();

private:
    void run();

    RecordMirror& mirror_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::string> queue_;
    std::vector<Answer> waiting_;  // one per queued text
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace nurvela
