/*
 * Checks three things: how the start-up composition is chosen from what the machine offers, which
 * renderer names count as software, and how a GPU render node is found in a device folder. Every
 * test feeds the function under test made-up inputs, so the result does not depend on the
 * machine's own graphics. The render-node test builds its own folder under the temp directory and
 * removes it afterwards.
 */
#include "composition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

// Read against the row labels, the five inputs are: a Qt Quick backend asked for, a Linux machine,
// the LIBGL_ALWAYS_SOFTWARE value, the GALLIUM_DRIVER value, and a render node present. A backend
// request wins over everything else. On Linux, "1" and "true" force software but "0" does not, and
// the driver name matches without regard to case (SOFTPIPE).
TEST(Composition, ChosenFromWhatTheMachineOffers) {
    const struct {
        const char* what;
        CompositionInputs in;
        Composition expected;
    } cases[] = {
        {"QT_QUICK_BACKEND wins everywhere", {true, true, "1", "llvmpipe", false}, Composition::AsAsked},
        {"QT_QUICK_BACKEND on Windows", {true, false, "", "", false}, Composition::AsAsked},
        {"Windows: Qt's default (Direct3D 11)", {false, false, "", "", false}, Composition::QtDefault},
        {"Linux without a GPU render node", {false, true, "", "", false}, Composition::Software},
        {"Linux with a render node: ask GL", {false, true, "", "", true}, Composition::Probe},
        {"Mesa forced to software", {false, true, "1", "", true}, Composition::Software},
        {"LIBGL_ALWAYS_SOFTWARE=true", {false, true, "true", "", true}, Composition::Software},
        {"LIBGL_ALWAYS_SOFTWARE=0 is not forced", {false, true, "0", "", true}, Composition::Probe},
        {"GALLIUM_DRIVER=llvmpipe", {false, true, "", "llvmpipe", true}, Composition::Software},
        {"GALLIUM_DRIVER=softpipe", {false, true, "", "SOFTPIPE", true}, Composition::Software},
        {"GALLIUM_DRIVER=radeonsi", {false, true, "", "radeonsi", true}, Composition::Probe},
    };
    // c.what names the failing row in the message.
    for (const auto& c : cases) EXPECT_EQ(compositionAtStart(c.in), c.expected) << c.what;
}

// Blank and whitespace-only names count as software, as do the CPU rasterizers listed. A hardware
// name counts as hardware even when it mentions LLVM (the Radeon row) or is virtualised (virgl).
TEST(Composition, SoftwareRenderersAreRecognised) {
    for (const char* cpu : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa DRI swrast", "Software Rasterizer",
                            "Google SwiftShader", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))",
                            "Microsoft Basic Render Driver", "GDI Generic", "", "  "})
        EXPECT_TRUE(isSoftwareRenderer(cpu)) << cpu;
    for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
                            "NVIDIA GeForce GTX 1660/PCIe/SSE2", "virgl (Intel(R) UHD Graphics)"})
        EXPECT_FALSE(isSoftwareRenderer(gpu)) << gpu;
}

TEST(Composition, RenderNodeFoundByNameOnly) {
    // The folder name carries gtest's random seed, so runs with different seeds use different
    // folders. remove_all first clears whatever an earlier run left.
    const fs::path dir = fs::temp_directory_path() / ("nurvela-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    EXPECT_FALSE(hasGpuRenderNode(dir));  // no folder at all
    fs::create_directories(dir / "by-path");
    std::ofstream(dir / "card0").put('x');
    // Only the file's name matters; card0 holds one byte, just like renderD128, yet it does not
    // count.
    EXPECT_FALSE(hasGpuRenderNode(dir));  // a display card alone draws nothing here
    std::ofstream(dir / "renderD128").put('x');
    EXPECT_TRUE(hasGpuRenderNode(dir));
    fs::remove_all(dir);
}

}  // namespace
