// The POSIX side of the platform interfaces (Linux, and any other POSIX system).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "../files/files.h"
#include "clock.h"
#include "cursor.h"
#include "durableFiles.h"
#include "environment.h"
#include "fileLock.h"
#include "folderListing.h"
#include "pathText.h"

namespace nurvela {

// On POSIX the native form is the raw byte string, so the only work is files::toValidUtf8 turning
// those bytes into well-formed text.
std::string pathToUtf8(const std::filesystem::path& p) { return files::toValidUtf8(p.native()); }

// The UTF-8 bytes become the path's bytes unchanged, so a path that came from valid UTF-8
// round-trips exactly.
std::filesystem::path pathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

}  // namespace nurvela

namespace nurvela::platform {
namespace fs = std::filesystem;

namespace {
// Yields text such as "No such file or directory [/some/folder]", with the path made readable
// through pathToUtf8.
std::string errnoText(int err, const fs::path& p) { return std::string(std::strerror(err)) + " [" + pathToUtf8(p) + "]"; }
}  // namespace

// The arguments are taken as the bytes the system passed, with no conversion.
std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

// An empty value counts as unset, so callers such as roamingAppDataFolder fall back as if the
// variable were absent.
std::optional<std::string> environmentVariable(const char* name) {
    const char* v = std::getenv(name);
    if (v && *v) return std::string(v);
    return std::nullopt;
}

// With XDG_DATA_HOME unset and HOME=/home/u the result is /home/u/.local/share; with neither
// variable set it is the temporary folder followed by .local/share.
fs::path roamingAppDataFolder() {
    if (auto xdg = environmentVariable("XDG_DATA_HOME")) return fs::path(*xdg);
    const auto home = environmentVariable("HOME");
    return (home ? fs::path(*home) : fs::temp_directory_path()) / ".local" / "share";
}

// POSIX has no separate local folder, so both names lead to the same place.
fs::path localAppDataFolder() { return roamingAppDataFolder(); }

// No system cursor position is read here; callers get none.
std::optional<std::pair<double, double>> systemCursorPosition() { return std::nullopt; }

// A second acquire first drops any lock already held, so one object never holds two. The flock
// call is repeated when a signal interrupts the wait (EINTR). busy is set only for EWOULDBLOCK,
// the answer to a non-waiting attempt on a held lock; any other failure leaves it false. On
// failure the descriptor is closed, since the lock lives exactly as long as fd_ stays open.
Fault FileLock::acquire(const fs::path& file, bool wait, bool* busy) {
    release();
    if (busy) *busy = false;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errnoText(errno, file);
    int rc;
    do rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (busy) *busy = err == EWOULDBLOCK;
        ::close(fd);
        return errnoText(err, file);
    }
    fd_ = fd;
    return std::nullopt;
}

// Closing the descriptor is what drops the flock. Resetting fd_ lets release run again, as the
// destructor does, without closing anything twice.
void FileLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileLock::held() const { return fd_ >= 0; }

// fsync works on the descriptor, so bytes still in the FILE's own buffer must be flushed with
// fflush before this call to reach the disk.
Fault flushToDisk(std::FILE* f) {
    if (::fsync(::fileno(f)) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

std::FILE* openFile(const fs::path& p, const char* mode) { return std::fopen(p.c_str(), mode); }

// Mode 0600 applies only when the file is created; an existing file keeps its permissions but is
// truncated. When fdopen fails the descriptor is closed here, since no FILE owns it.
std::FILE* openPrivateFile(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

// rename replaces the target in one step while readers keep the old file open; it fails with EXDEV
// across filesystems. The error text names the target.
Fault replaceWith(const fs::path& source, const fs::path& target) {
    if (::rename(source.c_str(), target.c_str()) != 0) return errnoText(errno, target);
    return std::nullopt;
}

// Syncing the folder makes a rename inside it durable. An empty path means the current folder; any
// failure is ignored.
void flushFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// lstat examines the link itself rather than its target; a path that does not exist yields false.
bool isLinkOrReparsePoint(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

long processId() { return static_cast<long>(::getpid()); }

// Doubtful cases answer "running": a pid of zero or below (for which kill would signal a whole
// group) and a pid that pid_t cannot hold. Signal 0 only checks for the process, and only ESRCH
// proves it is gone.
bool processRunning(long pid) {
    if (pid <= 0) return true;
    if (static_cast<long>(static_cast<pid_t>(pid)) != pid) return true;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

BoundedRead readRegularFile(const fs::path& p, std::uint64_t maxBytes, std::string& out) {
    out.clear();
    using Outcome = BoundedRead::Outcome;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {Outcome::Failed, errno};
    const auto fail = [&](Outcome o, int err) {
        ::close(fd);
        out.clear();
        return BoundedRead{o, err};
    };
    struct stat st {};
    // The type and size come from the descriptor just opened, so they describe the same file the
    // loop reads.
    if (::fstat(fd, &st) != 0) return fail(Outcome::Failed, errno);
    if (!S_ISREG(st.st_mode)) return fail(Outcome::NotRegular, 0);
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail(Outcome::TooLarge, 0);
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        // One byte past the limit tells a longer file (the size may be unknown, as in /proc).
        const std::uint64_t room = maxBytes + 1 - out.size();
        // Reads are capped at maxBytes + 1 in total. With maxBytes 10 and a file of 11 bytes that
        // reports size 0, room is 11, all 11 bytes arrive, and the size check returns TooLarge.
        const ssize_t n = ::read(fd, buf, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, room)));
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Outcome::Failed, errno);
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) return fail(Outcome::TooLarge, 0);
    }
    ::close(fd);
    return {Outcome::Read, 0};
}

// Kind stays Other for devices, FIFOs and sockets; fstatat with AT_SYMLINK_NOFOLLOW on the open
// folder reports a link as Link instead of its target.
Fault listFolder(const fs::path& folder, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errnoText(errno, folder);
    const int dirFd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on error; only errno, cleared before each call,
        // tells these apart.
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) break;
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.path = folder / fs::path(std::string(name));
        struct stat st {};
        // An entry removed meanwhile is simply not listed.
        if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) e.kind = FolderEntry::Kind::Link;
        else if (S_ISDIR(st.st_mode)) e.kind = FolderEntry::Kind::Folder;
        else if (S_ISREG(st.st_mode)) e.kind = FolderEntry::Kind::File;
        if (e.kind == FolderEntry::Kind::File) e.size = static_cast<std::uint64_t>(st.st_size);
        e.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        out.push_back(std::move(e));
    }
    // errno is saved before closedir can change it.
    const int err = errno;
    ::closedir(dir);
    if (err != 0) return errnoText(err, folder);
    return std::nullopt;
}

std::tm utcCalendar(std::time_t t) {
    std::tm tm{};
    // gmtime_r fills the caller's tm rather than a shared one.
    gmtime_r(&t, &tm);
    return tm;
}

}  // namespace nurvela::platform
