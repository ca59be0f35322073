#pragma once
// The window-state facility: records the main window's geometry and flags in
// the window-state file, and applies a stored record on request.
#include <QObject>
#include <filesystem>

#include "windowStateFile.h"

namespace nurvela {

class MainWindow;

class WindowStateKeeper : public QObject {
    Q_OBJECT
public:
    WindowStateKeeper(std::filesystem::path file, QObject* parent = nullptr);

    const std::filesystem::path& file() const { return file_; }

    // Stores the aspects named by flags of the window's current state.
    bool save(MainWindow* window, std::uint32_t flags);
    // Applies the stored size, position and maximized state named by flags.
    bool restore(MainWindow* window, std::uint32_t flags);
    // All aspects, once: the program is ending.
    void saveOnExit(MainWindow* window);

    static WindowStateRecord capture(const MainWindow* window);

private:
    std::filesystem::path file_;
    bool savedOnExit_ = false;
};

}  // namespace nurvela
