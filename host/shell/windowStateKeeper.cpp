#include "windowStateKeeper.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "identity.h"
#include "mainWindow.h"

namespace nurvela {
namespace {
std::int32_t toPhysical(int logical, double ratio) { return static_cast<std::int32_t>(std::lround(logical * ratio)); }
// 64-bit: a stored position near the 32-bit limits stays exact here.
std::int64_t toLogical(std::int64_t physical, double ratio) { return std::llround(physical / ratio); }

int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The screens' available areas (without panels and task bars), logical pixels.
std::vector<ScreenRect> availableScreens() {
    std::vector<ScreenRect> screens;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->availableGeometry();
        screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    return screens;
}
}  // namespace

WindowStateKeeper::WindowStateKeeper(std::filesystem::path file, QObject* parent)
    : QObject(parent), file_(std::move(file)) {}

WindowStateRecord WindowStateKeeper::capture(const MainWindow* w) {
    const double ratio = w->scaleFactor();
    WindowStateRecord r;
    const bool maximized = w->isMaximized();
    const bool fullscreen = w->isFullScreen();
    // While maximized the size and previous position are those of the normal window.
    const QRect normal = (maximized || fullscreen) ? w->normalGeometry() : w->geometry();
    const QRect frame = w->frameGeometry();
    r.width = static_cast<std::uint32_t>(std::max(0, toPhysical(normal.width(), ratio)));
    r.height = static_cast<std::uint32_t>(std::max(0, toPhysical(normal.height(), ratio)));
    r.x = toPhysical(frame.x(), ratio);
    r.y = toPhysical(frame.y(), ratio);
    const QPoint normalFrame = (maximized || fullscreen) ? normal.topLeft() - (w->geometry().topLeft() - frame.topLeft())
                                                        : frame.topLeft();
    r.prevX = toPhysical(normalFrame.x(), ratio);
    r.prevY = toPhysical(normalFrame.y(), ratio);
    r.maximized = maximized;
    r.visible = w->isVisible();
    r.decorated = !w->windowFlags().testFlag(Qt::FramelessWindowHint);
    r.fullscreen = fullscreen;
    return r;
}

bool WindowStateKeeper::save(MainWindow* w, std::uint32_t flags) {
    if (!w) return false;
    // A minimized window has no useful geometry: keep what was stored.
    if (w->isMinimized()) flags &= ~static_cast<std::uint32_t>(kStateSize | kStatePosition);
    WindowStates states = readWindowStates(file_);
    const std::string label = identity::kMainWindowLabel;
    const bool known = states.count(label) != 0;
    WindowStateRecord& stored = states[label];
    // A first record takes every aspect, so no member holds an invented value.
    mergeWindowState(stored, capture(w), known ? flags : static_cast<std::uint32_t>(kStateAll));
    return writeWindowStates(file_, states);
}

bool WindowStateKeeper::restore(MainWindow* w, std::uint32_t flags) {
    if (!w) return false;
    const WindowStates states = readWindowStates(file_);
    const auto it = states.find(identity::kMainWindowLabel);
    if (it == states.end()) return false;
    const WindowStateRecord& r = it->second;
    const double ratio = w->scaleFactor();

    // The stored size and position, fitted to a screen: a record from a larger
    // screen, or a hand-edited one, never opens a window past the screen.
    const QRect now = w->frameGeometry();
    ScreenRect stored{now.x(), now.y(), now.width(), now.height()};
    if ((flags & kStateSize) && r.width > 0 && r.height > 0)
        stored.width = toLogical(r.width, ratio), stored.height = toLogical(r.height, ratio);
    if (flags & kStatePosition) {
        const bool useNormal = (flags & kStateMaximized) && r.maximized;
        stored.x = toLogical(useNormal ? r.prevX : r.x, ratio);
        stored.y = toLogical(useNormal ? r.prevY : r.y, ratio);
    }
    const ScreenRect fitted = fitRestoredWindow(stored, {now.x(), now.y(), now.width(), now.height()}, availableScreens());
    if (fitted.width != now.width() || fitted.height != now.height())
        w->resize(clampToInt(fitted.width), clampToInt(fitted.height));
    if (fitted.x != now.x() || fitted.y != now.y()) w->move(clampToInt(fitted.x), clampToInt(fitted.y));
    if (flags & kStateMaximized) {
        if (r.maximized && !w->isMaximized())
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        else if (!r.maximized && w->isMaximized())
            w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
    }
    return true;
}

void WindowStateKeeper::saveOnExit(MainWindow* w) {
    if (savedOnExit_ || !w) return;
    savedOnExit_ = true;
    save(w, kStateAll);
}

}  // namespace nurvela
