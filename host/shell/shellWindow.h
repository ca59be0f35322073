#pragma once
// The window operations open to the page, published over the web channel as
// "shellWindow". Showing, moving, resizing, focusing the window and changing
// its decorations are deliberately absent. Geometry answers are in physical
// pixels.
#include <QFuture>
#include <QObject>
#include <QVariantMap>

namespace nurvela {

class MainWindow;
class RecordMirrorWriter;
class WindowStateKeeper;

class ShellWindow : public QObject {
    Q_OBJECT
public:
    ShellWindow(MainWindow* window, WindowStateKeeper* keeper, RecordMirrorWriter* records = nullptr,
                QObject* parent = nullptr);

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
    // The study record's durable copy in the data folder: the page hands
    // over each record it saves (answered once the copy is on disk), and at
    // start its own stored text ("" when it has none) to learn which record
    // to load ("" keeps its own).
    QFuture<bool> saveRecord(const QString& text);
    QString recordAtStart(const QString& pageText);

private:
    MainWindow* window_;
    WindowStateKeeper* keeper_;
    RecordMirrorWriter* records_;
};

}  // namespace nurvela
