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

// Replaces the file through a flushed temporary file and a rename; false on failure.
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

// The band along a window's top edge that must stay reachable for the window
// to count as shown: the page's bar, which drags the window.
inline constexpr std::int64_t kTitleStripHeight = 32;
// How much of that band's width must be reachable to grab it.
inline constexpr std::int64_t kTitleStripGrip = 96;

// Whether the window's title strip can be grabbed on one of the screens
// (their available areas): the strip's whole height inside one screen, and
// kTitleStripGrip of its width (all of it when the window is narrower).
bool titleStripReachable(const ScreenRect& window, const std::vector<ScreenRect>& screens);

// Where a restored window goes, given the stored geometry, where the window
// is now, and the screens' available areas. The size is fitted to the screen
// the stored window belongs to (most of its title strip, else most of it,
// else the screen the window is on now, else the nearest); the stored
// position is kept while its title strip is reachable, otherwise the window
// stays where it is; a window that was made smaller, or stays put, is then
// moved as little as needed to lie on that screen. Without screens, the
// stored size at the current position.
ScreenRect fitRestoredWindow(const ScreenRect& stored, const ScreenRect& current,
                             const std::vector<ScreenRect>& screens);

// Copies the aspects named by flags from `current` into `stored`.
void mergeWindowState(WindowStateRecord& stored, const WindowStateRecord& current, std::uint32_t flags);

}  // namespace nurvela
