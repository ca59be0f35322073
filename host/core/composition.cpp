/*
 * Chooses how the window composes the page before Qt starts, judges a GL renderer name afterwards,
 * and looks for a GPU render node. compositionAtStart checks its inputs in a fixed order. An
 * explicit backend request wins, and other platforms than Linux get Qt's default. On Linux, a Mesa
 * software override, a CPU Gallium driver or a missing render node forces software, and otherwise
 * a probe is deferred. lower makes each name comparison case-insensitive.
 */
#include "composition.h"

#include "platform/folderListing.h"
#include "platform/pathText.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace nurvela {
namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

Composition compositionAtStart(const CompositionInputs& in) {
    if (in.backendAsked) return Composition::AsAsked;
    if (!in.onLinux) return Composition::QtDefault;
    // Mesa told to draw on the CPU, or no GPU it could draw with.
    const std::string forced = lower(in.libglAlwaysSoftware);
    // Any non-empty value other than "0" or "false" forces software, so "1", "yes" or "TRUE" all
    // do.
    if (!forced.empty() && forced != "0" && forced != "false") return Composition::Software;
    const std::string gallium = lower(in.galliumDriver);
    if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swr") return Composition::Software;
    if (!in.gpuRenderNode) return Composition::Software;
    return Composition::Probe;
}

bool isSoftwareRenderer(std::string_view renderer) {
    const std::string r = lower(renderer);
    // A renderer string that is empty or only spaces and tabs counts as drawing on the CPU.
    if (r.find_first_not_of(" \t") == std::string::npos) return true;
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                            "microsoft basic render", "gdi generic"})
        if (r.find(cpu) != std::string::npos) return true;
    return false;
}

bool hasGpuRenderNode(const std::filesystem::path& driDir) {
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(driDir, entries);
    for (const auto& entry : entries)
        if (pathToUtf8(entry.path.filename()).rfind("renderD", 0) == 0) return true;
    return false;
}

}  // namespace nurvela
