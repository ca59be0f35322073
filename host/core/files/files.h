#pragma once
// File helpers shared by the content store, the audio cache, the translation
// cache, the record copy and the window-state file: whole-file reads and
// writes with their causes (Fault, fault.h), names for temporary files, UTF-8
// checks.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "../fault.h"

namespace nurvela::files {

// Writes `bytes` to `path`, creating or truncating it, and flushes it to the
// disk when `sync` is set.
Fault writeFile(const std::filesystem::path& path, std::string_view bytes, bool sync);

// Reads a whole file into `out`.
Fault readFile(const std::filesystem::path& path, std::string& out);

// Reads a regular file of at most `maxBytes` bytes. Anything else (a FIFO, a
// device, a folder) is refused without waiting on it, and so is a longer
// file, whatever size it claims.
Fault readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::string& out);

// The cause "disque plein" when `err` says the disk (or the user's quota) is
// full: the page recognises it, whatever the system's language.
inline constexpr const char* kDiskFullCause = "disque plein";

// Who may read a file the program writes.
enum class Access { Default, OwnerOnly };

// The one way the host replaces a file safely: writes a temporary file in the
// same folder, flushes it to the disk, puts it in the place of `path` in one
// step and makes the folder's entries durable. Readers see the old file or
// the new one, never a part; every failed attempt removes its temporary file.
Fault replaceFile(const std::filesystem::path& path, std::string_view bytes, Access access = Access::Default);

// This process's number, as temporary names carry it.
long processId();

// Whether a process with this number runs (any user's). Errs towards "yes".
bool processRunning(long pid);

// "<name>.<pid>-<n>.tmp" beside `path`: unique per process and per call.
std::filesystem::path uniqueTempPath(const std::filesystem::path& path);

bool isValidUtf8(std::string_view s);
// Replaces every ill-formed sequence with U+FFFD.
std::string toValidUtf8(std::string_view s);
// A path as UTF-8 text, unrepresentable parts replaced by U+FFFD (the
// platform's pathToUtf8, under the name the file code has always used).
std::string pathText(const std::filesystem::path& p);

// "<message> [path]" for a failed file-system call.
std::string describe(const std::error_code& ec, const std::filesystem::path& p);

}  // namespace nurvela::files
