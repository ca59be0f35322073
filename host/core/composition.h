#pragma once
// How the window composes the page, chosen at start from what the machine
// offers: software composition where GL would be drawn by the CPU anyway,
// Qt's own choice (Direct3D 11 on Windows, GL on Linux) where a GPU draws.
#include <filesystem>
#include <string>
#include <string_view>

namespace nurvela {

enum class Composition {
    AsAsked,    // QT_QUICK_BACKEND is set: Qt follows it
    Software,   // decided before Qt starts: no GL driver is ever loaded
    QtDefault,  // Qt's default graphics back end
    Probe,      // a GPU may be there: ask GL for its renderer once Qt runs
};

struct CompositionInputs {
    bool backendAsked = false;        // QT_QUICK_BACKEND set
    bool onLinux = false;
    std::string libglAlwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
    std::string galliumDriver;        // GALLIUM_DRIVER
    bool gpuRenderNode = false;       // a DRM render node exists
};

Composition compositionAtStart(const CompositionInputs& in);

// Whether a GL_RENDERER string names a renderer that draws on the CPU (Mesa's
// llvmpipe, softpipe and swrast, SwiftShader, Windows' fallbacks); an empty
// one (no GL context) counts as such.
bool isSoftwareRenderer(std::string_view renderer);

// Whether the folder holds a DRM render node (renderD*): on Linux, the GPU a
// hardware GL driver would use. Reads a directory only, loads no driver.
bool hasGpuRenderNode(const std::filesystem::path& driDir = "/dev/dri");

}  // namespace nurvela
