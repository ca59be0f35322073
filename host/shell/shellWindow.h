#pragma once
// The window operations open to the page, published over the web channel as
// "shellWindow". Showing, moving, resizing, focusing the window and changing
// its decorations are deliberately absent. Geometry answers are in physical
// pixels.
#include <QObject>
#include <QVariantMap>

namespace nurvela {

class MainWindow;
class WindowStateKeeper;

class ShellWindow : public QObject {
    Q_OBJECT
public:
    ShellWindow(MainWindow* window, WindowStateKeeper* keeper, QObject* parent = nullptr);

public slots:
    void close();
    void hide();
    void minimize();
    void toggleMaximize();
    bool startDragging();
    void setAlwaysOnTop(bool on);
    void setIgnoreCursorEvents(bool ignore);
    void setResizable(bool resizable);
    void setMinSize(double width, double height);
    QVariantMap outerPosition() const;
    QVariantMap outerSize() const;
    double scaleFactor() const;
    bool isMinimized() const;
    bool saveWindowState(int flags);
    bool restoreWindowState(int flags);

signals:
    // A file the page offered for download (by its suggested name) ended:
    // "completed" (on disk), "cancelled" (the save dialog was refused) or
    // "interrupted" (it could not be written).
    void downloadFinished(const QString& fileName, const QString& outcome);

private:
    MainWindow* window_;
    WindowStateKeeper* keeper_;
};

}  // namespace nurvela
