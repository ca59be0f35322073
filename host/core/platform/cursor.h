#pragma once
// The pointer's position where the system answers without a window toolkit.
#include <optional>
#include <utility>

namespace nurvela::platform {

// Physical pixels of the virtual screen, origin at the primary monitor's
// top-left corner (negative left of or above it). None where only the window
// shell can tell (X11, Wayland); throws std::runtime_error when the system
// call fails.
std::optional<std::pair<double, double>> systemCursorPosition();

}  // namespace nurvela::platform
