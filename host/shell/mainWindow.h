#pragma once
// The single window "main": borderless, transparent, always on top, hosting
// the page; and the operations the page and the tray apply to it.
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace nurvela {

class WindowStateKeeper;

// Keeps the page on its own origin: no navigation away, no new windows, no
// device permissions.
class AppPage : public QWebEnginePage {
    Q_OBJECT
public:
    AppPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The program is ending: the page is led to an empty document so its
    // pagehide and unload handlers run (the study store saves there). Waits
    // at most `limitMs`.
    void unload(int limitMs);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    bool leaving_ = false;
};

class MainWindow : public QWebEngineView {
    Q_OBJECT
public:
    MainWindow(QWebEngineProfile* profile, QWidget* parent = nullptr);

    // Called when the window closes, before it disappears (window-state file).
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    // Flags changed on the native window directly: QWidget::setWindowFlags
    // would unmap and remap the window.
    void setAlwaysOnTop(bool on);
    void setClickThrough(bool on);
    bool clickThrough() const { return clickThrough_; }

    void setResizable(bool on);
    bool resizable() const { return resizable_; }
    void setRequestedMinimumSize(QSize size);

    // Physical pixels per logical pixel.
    double scaleFactor() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setNativeFlag(Qt::WindowType flag, bool on);
    // The page is shown only while the window can be seen: shown, not
    // minimised, exposed, and not wholly under other windows.
    void updatePageVisibility();

    std::function<void()> onClose_;
    QTimer* coverCheck_ = nullptr;
    bool resizable_ = true;
    bool clickThrough_ = false;
    bool watchingExposure_ = false;
    QSize requestedMinimum_;
};

// The application's "main" window while it exists.
MainWindow* mainWindow();
void setMainWindow(MainWindow* window);

// Tray actions: unminimize, show, set always on top, focus, each attempted
// even when an earlier one had no effect.
void showMainWindow();
void hideMainWindow();

// Whether hiding can be undone from a system tray; without one a hide
// becomes a minimise so the window is never lost.
bool trayPresent();
void setTrayPresent(bool present);

}  // namespace nurvela
