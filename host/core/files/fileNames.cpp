/*
 * Checks names built from input against Windows' naming rules on every system, rejecting device
 * names after upper-casing ASCII letters and trimming as Windows does.
 */
#include "fileNames.h"

#include <string>

namespace nurvela::files {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool isReservedDeviceName(std::string_view name) {
    // Windows ignores what follows the first dot, and trailing spaces.
    std::string stem;
    // Only the part before the first dot is kept, with ASCII letters upper-cased. So "com1 .txt"
    // gives "COM1 ", which becomes "COM1" once the trailing space is trimmed: a reserved name.
    for (char c : name.substr(0, name.find('.'))) stem += upper(c);
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0))
        return stem[3] >= '0' && stem[3] <= '9';
    // COM and LPT with a superscript digit (UTF-8 of ¹ ² ³).
    if (stem.size() == 5 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0))
        return stem[3] == '\xC2' && (stem[4] == '\xB9' || stem[4] == '\xB2' || stem[4] == '\xB3');
    return false;
}

bool isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    // Windows drops a trailing dot or space, so "a." and "a" would name one file there but two
    // files elsewhere. Refusing both keeps a folder's meaning the same on every system.
    if (name.back() == '.' || name.back() == ' ') return false;
    return !isReservedDeviceName(name);
}

}  // namespace nurvela::files
