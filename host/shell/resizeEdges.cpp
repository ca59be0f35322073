/*
 * Installed as an event filter, turns mouse moves near the main window's border into resize
 * cursors and a left press there into a system resize. edgesAt maps the global cursor position
 * into the window and returns the edges lying within kGrip pixels of the border. eventFilter keeps
 * one application override cursor in step with those edges, and overrideActive_ makes sure each
 * set cursor is matched by exactly one restore.
 */
#include "resizeEdges.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include "mainWindow.h"

namespace nurvela {
namespace {
constexpr int kGrip = 5;  // logical pixels

Qt::CursorShape shapeFor(Qt::Edges e) {
    // Corners combine two edges: top plus left, or bottom plus right, gets the diagonal running
    // from top-left to bottom-right.
    if (e == (Qt::TopEdge | Qt::LeftEdge) || e == (Qt::BottomEdge | Qt::RightEdge)) return Qt::SizeFDiagCursor;
    if (e == (Qt::TopEdge | Qt::RightEdge) || e == (Qt::BottomEdge | Qt::LeftEdge)) return Qt::SizeBDiagCursor;
    // Any other set that touches a side gets the horizontal cursor, including a window narrower
    // than two grips where left and right both match; only top or bottom alone gets the vertical
    // one.
    if (e & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}
}  // namespace

ResizeEdges::ResizeEdges(MainWindow* window, QObject* parent) : QObject(parent), window_(window) {}

Qt::Edges ResizeEdges::edgesAt(const QPoint& globalPos) const {
    Qt::Edges e;
    // No edges while maximized, full screen, fixed-size or click-through, so moves and presses
    // fall through to the page.
    if (!window_ || !window_->resizable() || window_->isMaximized() || window_->isFullScreen() ||
        window_->clickThrough())
        return e;
    const QPoint p = window_->mapFromGlobal(globalPos);
    const QSize s = window_->size();
    // Points outside the window give no edges, so a grab never starts from outside it.
    if (p.x() < 0 || p.y() < 0 || p.x() >= s.width() || p.y() >= s.height()) return e;
    // Edges are tested independently: on an 800 px wide window x=2 gives LeftEdge, and x=796 gives
    // RightEdge because 796 >= 795.
    if (p.x() < kGrip) e |= Qt::LeftEdge;
    if (p.x() >= s.width() - kGrip) e |= Qt::RightEdge;
    if (p.y() < kGrip) e |= Qt::TopEdge;
    if (p.y() >= s.height() - kGrip) e |= Qt::BottomEdge;
    return e;
}

bool ResizeEdges::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets inside the main window are handled; events from other windows pass untouched.
    if (!window_ || !widget || widget->window() != window_) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edgesAt(me->globalPosition().toPoint());
    if (type == QEvent::MouseMove) {
        if (edges && !overrideActive_) {
            QGuiApplication::setOverrideCursor(shapeFor(edges));
            overrideActive_ = true;
        } else if (edges && overrideActive_) {
            QGuiApplication::changeOverrideCursor(shapeFor(edges));
        } else if (!edges && overrideActive_) {
            QGuiApplication::restoreOverrideCursor();
            overrideActive_ = false;
        }
        // Moves are never consumed, so the page still sees hover.
        return false;
    }
    if (me->button() == Qt::LeftButton && edges) {
        // The press is consumed only when the window system accepted the resize; otherwise it
        // reaches the page.
        if (QWindow* w = window_->windowHandle(); w && w->startSystemResize(edges)) return true;
    }
    return false;
}

}  // namespace nurvela
