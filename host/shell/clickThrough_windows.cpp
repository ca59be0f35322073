// Windows: Qt's switch (WS_EX_TRANSPARENT with WS_EX_LAYERED on the native
// window), applied to the native window alone so the widget is not remapped.
#include "clickThrough.h"

#include <QWidget>
#include <QWindow>

namespace nurvela {

void setPointerPassThrough(QWidget* window, bool on) {
    if (QWindow* w = window->windowHandle()) w->setFlag(Qt::WindowTransparentForInput, on);
}

}  // namespace nurvela
