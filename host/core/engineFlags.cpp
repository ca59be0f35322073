/*
 * Builds the engine's switch line by keeping the user's text as given, then appending each of the
 * program's own switches that neither that text nor the program arguments already name, comparing
 * only the part before '='.
 */
#include "engineFlags.h"

#include <vector>

namespace nurvela {
namespace {

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\n') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// "--name" or "--name=value": the name alone.
std::string_view switchName(std::string_view word) {
    return word.substr(0, word.find('='));
}

}  // namespace

std::string engineFlags(std::string_view userFlags, const std::vector<std::string>& programArgs) {
    auto given = words(userFlags);
    for (const auto& a : programArgs) given.push_back(a);
    const auto named = [&](std::string_view name) {
        for (auto w : given)
            if (switchName(w) == name) return true;
        return false;
    };
    std::string out(userFlags);
    const auto add = [&](const std::string& word) {
        if (!out.empty() && out.back() != ' ') out += ' ';
        out += word;
    };
    // With userFlags "--audio-buffer-size=4096", only the glyph-cache switch is added, giving
    // "--audio-buffer-size=4096 --skia-font-cache-limit-mb=2". Program arguments are only
    // consulted and are never copied into the result.
    if (!named("--audio-buffer-size")) add("--audio-buffer-size=" + std::to_string(kAudioBufferFrames));
    if (!named("--skia-font-cache-limit-mb")) add("--skia-font-cache-limit-mb=" + std::to_string(kGlyphCacheMiB));
    return out;
}

}  // namespace nurvela
