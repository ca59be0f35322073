#include "cursorPosition.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <stdexcept>

#include "platform/cursor.h"

namespace nurvela {

std::pair<double, double> desktopCursorPosition() {
    // Windows answers in physical pixels of the virtual screen itself.
    if (const auto p = platform::systemCursorPosition()) return *p;
    if (!qGuiApp) throw std::runtime_error("no window shell to report the cursor position");
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) throw std::runtime_error("no screen to report the cursor position");
    const QPoint logical = QCursor::pos(primary);
    // Qt answers in device-independent pixels; on X11 one ratio applies to the
    // whole virtual screen, so scaling the point gives the physical pixel.
    QScreen* screen = QGuiApplication::screenAt(logical);
    const double ratio = (screen ? screen : primary)->devicePixelRatio();
    return {std::round(logical.x() * ratio), std::round(logical.y() * ratio)};
}

}  // namespace nurvela
