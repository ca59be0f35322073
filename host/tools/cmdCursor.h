#pragma once
// Where nurvela-cmd gets the pointer's position for get_cursor_position: the
// system itself on Windows (or where no window toolkit is built in), Qt's
// window system elsewhere.
#include <string>

#include "dispatch.h"

namespace nurvela::tool {

// Sets up what `command` needs to read the cursor (a window system
// connection for get_cursor_position only) and answers the source to use.
CursorSource cursorSourceFor(const std::string& command, char* programName);

}  // namespace nurvela::tool
