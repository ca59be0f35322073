#pragma once
// Data folder names a Windows user may have: accented, Arabic and CJK user
// names, and a folder whose full path is longer than 260 characters (the
// old MAX_PATH), each made below `base`.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pathText.h"

namespace nurvela::testenv {

struct DataFolder {
    const char* what;
    std::filesystem::path path;
};

inline std::vector<DataFolder> unusualDataFolders(const std::filesystem::path& base) {
    std::vector<DataFolder> out = {
        {"accented", base / pathFromUtf8("H\xC3\xA9l\xC3\xA8ne") / "com.kestrom.nurvela2"},
        {"Arabic", base / pathFromUtf8("\xD9\x85\xD8\xB1\xD9\x8A\xD9\x85") / "com.kestrom.nurvela2"},
        {"CJK", base / pathFromUtf8("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D") / "com.kestrom.nurvela2"},
    };
    // Past 260 characters in all, through folders of 60 characters each.
    std::filesystem::path longFolder = base / pathFromUtf8("long-H\xC3\xA9l\xC3\xA8ne");
    while (pathToUtf8(longFolder).size() < 300) longFolder /= std::string(60, 'd');
    out.push_back({"longer than 260 characters", longFolder / "com.kestrom.nurvela2"});
    return out;
}

// Removes `base` with the folders above. MinGW's std::filesystem lists no
// folder past 260 characters, so there the long chain is first renamed to
// one-letter names, from the top down, until every path is short.
inline void removeUnusualDataFolders(const std::filesystem::path& base) {
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef __MINGW32__
    fs::path at = base / pathFromUtf8("long-H\xC3\xA9l\xC3\xA8ne");
    while (fs::exists(at / std::string(60, 'd'), ec)) {
        fs::rename(at / std::string(60, 'd'), at / "d", ec);
        if (ec) break;
        at /= "d";
    }
#endif
    fs::remove_all(base);
}

}  // namespace nurvela::testenv
