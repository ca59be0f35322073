#pragma once
// The tray icon and its three-item menu.
#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace nurvela {

class Tray : public QObject {
    Q_OBJECT
public:
    // onQuit ends the program; it runs for the "quit" item.
    Tray(std::function<void()> onQuit, QObject* parent = nullptr);
    ~Tray() override;

    // False when the platform has no system tray: then nothing is shown.
    bool available() const;

    // Compares the item id exactly with "show", "hide" and "quit".
    void handleMenuItem(const QString& id);

private:
    std::function<void()> onQuit_;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace nurvela
