// Windows: the windows above ours in the z-order that are shown, not
// minimised, not cloaked (other virtual desktops, suspended apps) and not
// layered (possibly see-through) are subtracted from our visible bounds.
#include "windowCover.h"

#include <QRegion>
#include <QWidget>
#include <dwmapi.h>
#include <windows.h>

namespace nurvela {
namespace {

QRect bounds(HWND w) {
    RECT r{};
    // The visible frame, without the invisible resize borders.
    if (FAILED(DwmGetWindowAttribute(w, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) && !GetWindowRect(w, &r))
        return {};
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

bool canCover(HWND w) {
    if (!IsWindowVisible(w) || IsIconic(w)) return false;
    DWORD cloaked = 0;
    if (SUCCEEDED(DwmGetWindowAttribute(w, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked) return false;
    return (GetWindowLongPtrW(w, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == 0;
}

}  // namespace

bool windowFullyCovered(const QWidget& window) {
    const auto self = reinterpret_cast<HWND>(window.winId());
    const QRect own = bounds(self);
    if (own.isEmpty()) return false;
    QRegion visible(own);
    for (HWND w = GetWindow(self, GW_HWNDPREV); w && !visible.isEmpty(); w = GetWindow(w, GW_HWNDPREV))
        if (canCover(w)) visible -= bounds(w);
    return visible.isEmpty();
}

}  // namespace nurvela
