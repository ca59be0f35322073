#pragma once
// File helpers shared by the content store, the audio cache and the
// translation cache: whole-file reads and writes with error causes, names for
// temporary files, UTF-8 checks.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nurvela::files {

// Writes `bytes` to `path`, creating or truncating it, and flushes it to the
// disk when `sync` is set. Returns the cause on failure.
std::optional<std::string> writeFile(const std::filesystem::path& path, std::string_view bytes, bool sync);

// Reads a whole file. Returns false with the cause in `error` on failure.
bool readFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// Writes through a temporary file in the same folder and renames it onto
// `path`; a failed attempt removes its temporary file. Returns the cause.
std::optional<std::string> replaceFile(const std::filesystem::path& path, std::string_view bytes, bool sync);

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
