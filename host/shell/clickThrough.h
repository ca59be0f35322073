#pragma once
// Click-through for the main window: pointer input goes to the windows
// beneath while the window keeps its keyboard focus, so its keys still act.
// One file per platform.
class QWidget;

namespace nurvela {

// On: pointer input passes through `window`. Off: the window takes pointer
// input over its whole area again, whatever size it has later.
void setPointerPassThrough(QWidget* window, bool on);

}  // namespace nurvela
