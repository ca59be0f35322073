#include "shellWindow.h"

#include <QPromise>
#include <QWindow>
#include <memory>
#include <cmath>

#include "mainWindow.h"
#include "recordMirror.h"
#include "windowStateKeeper.h"

namespace nurvela {

ShellWindow::ShellWindow(MainWindow* window, WindowStateKeeper* keeper, RecordMirrorWriter* records,
                         QObject* parent)
    : QObject(parent), window_(window), keeper_(keeper), records_(records) {}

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
    if (window_->isMaximized())
        window_->showNormal();
    else
        window_->showMaximized();
}

bool ShellWindow::startDragging() {
    QWindow* w = window_->windowHandle();
    return w && w->startSystemMove();
}

void ShellWindow::setAlwaysOnTop(bool on) { window_->setAlwaysOnTop(on); }

void ShellWindow::setIgnoreCursorEvents(bool ignore) { window_->setClickThrough(ignore); }

void ShellWindow::setResizable(bool resizable) { window_->setResizable(resizable); }

void ShellWindow::setMinSize(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
    window_->setRequestedMinimumSize(QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))));
}

QVariantMap ShellWindow::outerPosition() const {
    const double r = window_->scaleFactor();
    const QPoint p = window_->frameGeometry().topLeft();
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
    if (flags < 0) return false;
    return keeper_->save(window_, static_cast<std::uint32_t>(flags) & kStateAll);
}

bool ShellWindow::restoreWindowState(int flags) {
    if (flags < 0) return false;
    // Only geometry: restoring visibility would let the page show the window.
    return keeper_->restore(window_, static_cast<std::uint32_t>(flags) & (kStateSize | kStatePosition | kStateMaximized));
}

QFuture<bool> ShellWindow::saveRecord(const QString& text) {
    if (!records_ || text.isEmpty()) return QtFuture::makeReadyFuture(false);
    auto written = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = written->future();
    written->start();
    // Answered on the mirror's writer thread once the text is on disk.
    records_->post(text.toStdString(), [written](bool ok) {
        written->addResult(ok);
        written->finish();
    });
    return future;
}

QString ShellWindow::recordAtStart(const QString& pageText) {
    if (!records_) return {};
    std::optional<std::string> own;
    if (!pageText.isEmpty()) own = pageText.toStdString();
    return QString::fromStdString(records_->atStart(own));
}

}  // namespace nurvela
