#pragma once
// Whether other windows hide the whole of the main window. With a compositing
// manager (which translucency needs) the platform never reports a covered
// window as unexposed, so the page would keep animating behind the others.
// One file per platform.
class QWidget;

namespace nurvela {

// True when opaque, shown windows above `window` cover all of it. False
// whenever that cannot be told (no window manager hints, a see-through window
// above): a window that may show keeps its page running.
bool windowFullyCovered(const QWidget& window);

}  // namespace nurvela
