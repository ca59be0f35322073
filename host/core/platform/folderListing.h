#pragma once
// Listing a folder through the system's own calls. Windows: FindFirstFileExW
// and FindNextFileW on the folder's \\?\ form, so a folder whose path passes
// 260 characters lists too (MinGW's std::filesystem lists nothing there);
// POSIX: opendir and readdir.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "../fault.h"

namespace nurvela::platform {

struct FolderEntry {
    // Link: a symbolic link or another reparse point (Windows junctions
    // included), never followed.
    enum class Kind { File, Folder, Link, Other };
    std::filesystem::path path;  // the folder's path / the entry's name
    Kind kind = Kind::Other;
    std::uint64_t size = 0;  // files only
    std::chrono::system_clock::time_point modified;
};

// The folder's entries, without "." and "..", in no particular order.
Fault listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out);

}  // namespace nurvela::platform
