// nurvela-cmd without a window toolkit: the system answers the cursor where
// it can (Windows), otherwise the command answers that there is no display.
#include <stdexcept>

#include "cmdCursor.h"
#include "platform/cursor.h"

namespace nurvela::tool {

CursorSource cursorSourceFor(const std::string&, char*) {
    return []() -> std::pair<double, double> {
        if (const auto p = platform::systemCursorPosition()) return *p;
        throw std::runtime_error("no display to report the cursor position");
    };
}

}  // namespace nurvela::tool
