/*
 * Relays the page's window requests to the MainWindow and the state keeper, passing each call
 * through with small guards. Geometry answers convert the window's logical frame into physical
 * pixels by multiplying by its scale factor and rounding. State flags from the page are checked
 * for sign and masked before the keeper sees them.
 */
#include "shellWindow.h"

#include <QWindow>
#include <cmath>

#include "mainWindow.h"
#include "windowLimits.h"
#include "windowStateKeeper.h"

namespace nurvela {

ShellWindow::ShellWindow(MainWindow* window, WindowStateKeeper* keeper, QObject* parent)
    : QObject(parent), window_(window), keeper_(keeper) {}

void ShellWindow::close() { window_->close(); }

void ShellWindow::hide() {
    // Without a tray nothing could show the window again.
    if (trayPresent())
        window_->hide();
    else
        window_->showMinimized();
}

void ShellWindow::minimize() { window_->showMinimized(); }

void ShellWindow::toggleMaximize() {
    // A maximized window returns to normal; any other state, minimized included, is maximized.
    if (window_->isMaximized())
        window_->showNormal();
    else
        window_->showMaximized();
}

bool ShellWindow::startDragging() {
    QWindow* w = window_->windowHandle();
    // Returns false when there is no native window yet or when the window system refused the move.
    return w && w->startSystemMove();
}

void ShellWindow::setAlwaysOnTop(bool on) { window_->setAlwaysOnTop(on); }

void ShellWindow::setIgnoreCursorEvents(bool ignore) { window_->setClickThrough(ignore); }

void ShellWindow::setResizable(bool resizable) { window_->setResizable(resizable); }

void ShellWindow::setMinSize(double width, double height) {
    // When minimumSizeFromPage yields nothing, the current minimum is kept.
    if (const auto size = minimumSizeFromPage(width, height))
        window_->setRequestedMinimumSize(QSize(size->first, size->second));
}

QVariantMap ShellWindow::outerPosition() const {
    const double r = window_->scaleFactor();
    const QPoint p = window_->frameGeometry().topLeft();
    // E.g. a frame top-left of (100, 50) at scale 1.5 gives x 150 and y 75; lround rounds halves
    // away from zero.
    return {{QStringLiteral("x"), qint64(std::lround(p.x() * r))}, {QStringLiteral("y"), qint64(std::lround(p.y() * r))}};
}

QVariantMap ShellWindow::outerSize() const {
    const double r = window_->scaleFactor();
    const QSize s = window_->frameGeometry().size();
    return {{QStringLiteral("width"), qint64(std::lround(s.width() * r))},
            {QStringLiteral("height"), qint64(std::lround(s.height() * r))}};
}

double ShellWindow::scaleFactor() const { return window_->scaleFactor(); }

bool ShellWindow::isMinimized() const { return window_->isMinimized(); }

bool ShellWindow::saveWindowState(int flags) {
    // Negative flags are refused rather than cast to a huge unsigned mask, and bits beyond
    // kStateAll are dropped.
    if (flags < 0) return false;
    return keeper_->save(window_, static_cast<std::uint32_t>(flags) & kStateAll);
}

bool ShellWindow::restoreWindowState(int flags) {
    if (flags < 0) return false;
    // Only geometry: restoring visibility would let the page show the window.
    return keeper_->restore(window_, static_cast<std::uint32_t>(flags) & (kStateSize | kStatePosition | kStateMaximized));
}

}  // namespace nurvela
