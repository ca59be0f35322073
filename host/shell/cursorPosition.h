#pragma once
#include <utility>

namespace nurvela {

// The pointer's position on the desktop in physical pixels of the virtual
// screen (origin at the primary monitor's top-left corner). Windows answers
// by itself; elsewhere it needs a QGuiApplication. Throws std::runtime_error
// when neither can tell.
std::pair<double, double> desktopCursorPosition();

}  // namespace nurvela
