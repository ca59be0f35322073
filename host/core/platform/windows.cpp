// The Windows side of the platform interfaces. Every call takes UTF-16
// paths and text; nothing goes through the ANSI code page.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <objbase.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "clock.h"
#include "cursor.h"
#include "durableFiles.h"
#include "environment.h"
#include "fileLock.h"
#include "folderListing.h"
#include "pathText.h"
#include "../utf8.h"

namespace nurvela {

std::wstring utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    // Ill-formed input becomes U+FFFD (no MB_ERR_INVALID_CHARS).
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string wideToUtf8(std::wstring_view w) {
    // By hand: an unpaired surrogate becomes U+FFFD whatever the system's
    // converter would do with it.
    std::string out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(w[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string pathToUtf8(const std::filesystem::path& p) { return wideToUtf8(p.native()); }

std::filesystem::path pathFromUtf8(std::string_view utf8) { return std::filesystem::path(utf8ToWide(utf8)); }

}  // namespace nurvela

namespace nurvela::platform {
namespace fs = std::filesystem;

namespace {

std::string systemText(DWORD err) { return std::error_code(static_cast<int>(err), std::system_category()).message(); }

std::string errorText(DWORD err, const fs::path& p) { return systemText(err) + " [" + pathToUtf8(p) + "]"; }

fs::path knownFolder(REFKNOWNFOLDERID id, const wchar_t* variable) {
    PWSTR found = nullptr;
    fs::path out;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found) == S_OK && found && *found) out = fs::path(found);
    CoTaskMemFree(found);
    if (!out.empty()) return out;
    // A profile without the known folder registered (some service accounts).
    const wchar_t* v = _wgetenv(variable);
    return fs::path(v && *v ? v : L".");
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(wideToUtf8(wide[i]));
    LocalFree(wide);
    return out;
}

std::optional<std::string> environmentVariable(const char* name) {
    const wchar_t* v = _wgetenv(utf8ToWide(name).c_str());
    if (v && *v) return wideToUtf8(v);
    return std::nullopt;
}

fs::path roamingAppDataFolder() { return knownFolder(FOLDERID_RoamingAppData, L"APPDATA"); }

fs::path localAppDataFolder() { return knownFolder(FOLDERID_LocalAppData, L"LOCALAPPDATA"); }

std::optional<std::pair<double, double>> systemCursorPosition() {
    // Physical pixels of the virtual screen for a per-monitor aware process
    // (the program's manifest says so); left of or above the primary monitor
    // the coordinates are negative.
    POINT p;
    if (!GetCursorPos(&p)) throw std::runtime_error("GetCursorPos failed: error " + std::to_string(GetLastError()));
    return std::pair<double, double>{static_cast<double>(p.x), static_cast<double>(p.y)};
}

Fault FileLock::acquire(const fs::path& file, bool wait, bool* busy) {
    release();
    if (busy) *busy = false;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "cannot open the lock file (error " + std::to_string(GetLastError()) + ") [" + pathToUtf8(file) + "]";
    OVERLAPPED ov{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY), 0, MAXDWORD, MAXDWORD, &ov)) {
        const DWORD err = GetLastError();
        if (busy) *busy = err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING;
        CloseHandle(h);
        return "store locked [" + pathToUtf8(file) + "]";
    }
    handle_ = h;
    return std::nullopt;
}

void FileLock::release() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool FileLock::held() const { return handle_ != nullptr; }

Fault flushToDisk(std::FILE* f) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) return systemText(GetLastError());
    return std::nullopt;
}

std::FILE* openFile(const fs::path& p, const char* mode) {
    // CreateFileW rather than _wfopen: the CRT would not share deletion, and
    // a reader would then stop a replacement of the file it reads.
    const bool plus = std::strchr(mode, '+') != nullptr;
    DWORD access = 0, disposition = 0;
    int flags = _O_BINARY;
    switch (mode[0]) {
        case 'r':
            access = GENERIC_READ | (plus ? GENERIC_WRITE : 0);
            disposition = OPEN_EXISTING;
            flags |= plus ? _O_RDWR : _O_RDONLY;
            break;
        case 'w':
            access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
            disposition = CREATE_ALWAYS;
            flags |= plus ? _O_RDWR : _O_WRONLY;
            break;
        case 'a':
            access = FILE_APPEND_DATA | (plus ? GENERIC_READ : 0);
            disposition = OPEN_ALWAYS;
            flags |= _O_APPEND | (plus ? _O_RDWR : _O_WRONLY);
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    HANDLE h = CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        errno = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? ENOENT
                : err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION ? EACCES
                : err == ERROR_DISK_FULL ? ENOSPC
                                         : EIO;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, mode);
    if (!f) _close(fd);
    return f;
}

std::FILE* openPrivateFile(const fs::path& p) { return openFile(p, "wb"); }

namespace {

// FILE_RENAME_INFO with its flags member (FileRenameInfoEx), spelled out:
// older SDK headers lack the flags and the class.
struct RenameInfoEx {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;  // bytes, without the terminating zero
    WCHAR fileName[1];
};
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// A rename that replaces the target even while other handles have it open
// (they keep reading the old file), as on POSIX. Windows 10 1709 and later
// on NTFS; false where the system does not offer it.
bool renamePosixStyle(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    const std::wstring name = fs::absolute(target, ec).native();
    if (ec) return false;
    HANDLE h = CreateFileW(source.c_str(), DELETE | GENERIC_WRITE | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> buffer(sizeof(RenameInfoEx) + name.size() * sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
    info->flags = kRenameReplaceIfExists | kRenamePosixSemantics;
    info->rootDirectory = nullptr;
    info->fileNameLength = static_cast<DWORD>(name.size() * sizeof(WCHAR));
    std::memcpy(info->fileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    const bool renamed =
        SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
    // The rename is in the file's metadata: flushing the file writes it through.
    if (renamed) FlushFileBuffers(h);
    CloseHandle(h);
    return renamed;
}

}  // namespace

Fault replaceWith(const fs::path& source, const fs::path& target) {
    if (renamePosixStyle(source, target)) return std::nullopt;
    // Older systems: the classic move, which fails while another program
    // has the target open. Virus scanners and indexers open new files for a
    // moment; such a holder lets go within a second or two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return std::nullopt;
        const DWORD err = GetLastError();
        const bool held = err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION;
        if (!held || std::chrono::steady_clock::now() >= deadline) return errorText(err, target);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void flushFolder(const fs::path&) {}

bool isLinkOrReparsePoint(const fs::path& p) {
    const DWORD a = GetFileAttributesW(p.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

long processId() { return static_cast<long>(_getpid()); }

bool processRunning(long pid) {
    if (pid <= 0) return true;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Access denied: it runs, under another user.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
}

BoundedRead readRegularFile(const fs::path& p, std::uint64_t maxBytes, std::string& out) {
    out.clear();
    using Outcome = BoundedRead::Outcome;
    // Windows refuses to open a folder ("Permission denied"): tell it apart first,
    // as the POSIX side does after opening.
    if (const DWORD attrs = GetFileAttributesW(p.c_str());
        attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {Outcome::NotRegular, 0};
    int fd = -1;
    if (const errno_t err = _wsopen_s(&fd, p.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
        err != 0 || fd < 0)
        return {Outcome::Failed, err ? err : EIO};
    const auto fail = [&](Outcome o, int err) {
        _close(fd);
        out.clear();
        return BoundedRead{o, err};
    };
    struct _stat64 st {};
    if (_fstat64(fd, &st) != 0) return fail(Outcome::Failed, errno);
    if ((st.st_mode & _S_IFMT) != _S_IFREG) return fail(Outcome::NotRegular, 0);
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail(Outcome::TooLarge, 0);
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        // One byte past the limit tells a longer file.
        const std::uint64_t room = maxBytes + 1 - out.size();
        const int n = _read(fd, buf, static_cast<unsigned>(std::min<std::uint64_t>(sizeof buf, room)));
        if (n < 0) return fail(Outcome::Failed, errno);
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) return fail(Outcome::TooLarge, 0);
    }
    _close(fd);
    return {Outcome::Read, 0};
}

namespace {

// The \\?\ form of a folder's absolute path, which the wide calls take past
// 260 characters: no "/" separators, no "." or ".." parts.
std::wstring extendedLengthForm(const fs::path& folder) {
    std::error_code ec;
    fs::path full = fs::absolute(folder, ec);
    if (ec) full = folder;
    std::wstring text = full.lexically_normal().make_preferred().native();
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    if (text.rfind(L"\\\\?\\", 0) == 0) return text;
    if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}

std::chrono::system_clock::time_point fromFileTime(const FILETIME& ft) {
    // 100-nanosecond ticks since 1601-01-01; the Unix epoch is 11644473600 s later.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const auto sinceUnix = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(
        static_cast<std::int64_t>(ticks) - 116444736000000000LL);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceUnix));
}

}  // namespace

Fault listFolder(const fs::path& folder, std::vector<FolderEntry>& out) {
    out.clear();
    std::wstring pattern = extendedLengthForm(folder);
    pattern += pattern.back() == L'\\' ? L"*" : L"\\*";
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return errorText(GetLastError(), folder);
    do {
        const std::wstring_view name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        FolderEntry e;
        e.path = folder / fs::path(std::wstring(name));
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) e.kind = FolderEntry::Kind::Link;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) e.kind = FolderEntry::Kind::Folder;
        else e.kind = FolderEntry::Kind::File;
        if (e.kind == FolderEntry::Kind::File)
            e.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        e.modified = fromFileTime(data.ftLastWriteTime);
        out.push_back(std::move(e));
    } while (FindNextFileW(h, &data));
    const DWORD err = GetLastError();
    FindClose(h);
    if (err != ERROR_NO_MORE_FILES) return errorText(err, folder);
    return std::nullopt;
}

std::tm utcCalendar(std::time_t t) {
    std::tm tm{};
    gmtime_s(&tm, &t);
    return tm;
}

}  // namespace nurvela::platform
