#pragma once
// Rules for a file or folder name built from input, the same on every system
// so a data folder means the same thing wherever it is read.
#include <string_view>

namespace nurvela::files {

// CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, in any case and with
// any extension ("nul.txt"): Windows opens the device, not a file.
bool isReservedDeviceName(std::string_view name);

// One plain name: not empty, not "." or "..", no separator ('/' or '\\'),
// no ':' or other character Windows refuses in names, no control character,
// no trailing dot or space, not a reserved device name.
bool isSafeFileName(std::string_view name);

}  // namespace nurvela::files
