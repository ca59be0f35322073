#pragma once
// The one crossing between paths and text. Text is UTF-8 everywhere in the
// host (JSON, logs, the page); a path is UTF-16 on Windows and bytes on
// POSIX, so the conversion is explicit here and nowhere else (never
// path::string(), which goes through the ANSI code page on Windows).
#include <filesystem>
#include <string>
#include <string_view>

namespace nurvela {

// A path as UTF-8 text; what cannot be represented (an unpaired surrogate on
// Windows, an ill-formed byte sequence on POSIX) becomes U+FFFD.
std::string pathToUtf8(const std::filesystem::path& p);

// The path a UTF-8 text names.
std::filesystem::path pathFromUtf8(std::string_view utf8);

#ifdef _WIN32
std::wstring utf8ToWide(std::string_view utf8);
std::string wideToUtf8(std::wstring_view wide);
#endif

}  // namespace nurvela
