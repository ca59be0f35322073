#pragma once
#include <utility>

namespace nurvela {

// The pointer's position on the desktop in physical pixels of the virtual
// screen (origin at the primary monitor's top-left corner). Needs a
// QGuiApplication; throws std::runtime_error when the shell cannot tell.
std::pair<double, double> desktopCursorPosition();

}  // namespace nurvela
