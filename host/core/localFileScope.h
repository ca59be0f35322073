#pragma once
// The local-file protocol's scope: which files the page may load by path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nurvela {

inline constexpr const char* kLocalFileScheme = "nurvela-file";
inline constexpr const char* kLocalFileHost = "local";

// Absolute path named by the path part of a local-file address
// (percent-encoded, one leading "/" before the encoded absolute path).
std::string localPathFromUrlPath(std::string_view encodedUrlPath);

// The file's canonical path (symlinks resolved) when it is a regular file that
// lies below one of the roots (also canonicalised); none for everything else.
std::optional<std::filesystem::path> resolveInScope(const std::filesystem::path& requested,
                                                    const std::vector<std::filesystem::path>& roots);

}  // namespace nurvela
