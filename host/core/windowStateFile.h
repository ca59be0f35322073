#pragma once
// The window-state file: one record per window label, kept by the window
// shell's window-state facility.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nurvela {

inline constexpr const char* kWindowStateFileName = ".window-state.json";

// Aspects of a window's state, as the page and the facility name them.
enum StateFlag : std::uint32_t {
    kStateSize = 1,
    kStatePosition = 2,
    kStateMaximized = 4,
    kStateVisible = 8,
    kStateDecorations = 16,
    kStateFullscreen = 32,
    kStateAll = 63,
};

struct WindowStateRecord {
    std::uint32_t width = 0;   // physical pixels
    std::uint32_t height = 0;
    std::int32_t x = 0;        // physical pixels, virtual-screen coordinates
    std::int32_t y = 0;
    std::int32_t prevX = 0;    // last position while neither maximized nor minimized
    std::int32_t prevY = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = false;
    bool fullscreen = false;

    bool operator==(const WindowStateRecord&) const = default;
};

using WindowStates = std::map<std::string, WindowStateRecord>;

// The file's records; a file that cannot be read or parsed counts as empty,
// and a record with a missing or mistyped member is left out.
WindowStates readWindowStates(const std::filesystem::path& file);

// Compact JSON, members in their fixed order.
std::string serializeWindowStates(const WindowStates& states);

// Replaces the file through a temporary file and a rename; false on failure.
bool writeWindowStates(const std::filesystem::path& file, const WindowStates& states);

// A rectangle of the virtual screen; 64-bit so that a position read from the
// file (anything a 32-bit integer holds) plus a size cannot overflow.
struct ScreenRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Whether a window of that size with its top-left corner there would overlap
// at least one of the screens (an empty size counts as one pixel).
bool showsOnSomeScreen(const ScreenRect& window, const std::vector<ScreenRect>& screens);

// Copies the aspects named by flags from `current` into `stored`.
void mergeWindowState(WindowStateRecord& stored, const WindowStateRecord& current, std::uint32_t flags);

}  // namespace nurvela
