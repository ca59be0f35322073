#pragma once
// One running program per data folder: a lock on a file in the folder says
// who runs (the system lets go of it when the program ends, however it
// ends); a local socket, named after the folder and the user, lets a second
// start ask the running one to show its window.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/fileLock.h"

namespace nurvela {

inline constexpr const char* kLockFileName = "nurvela.lock";
inline constexpr const char* kShowMessage = "show";

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::filesystem::path& dataDir, QObject* parent = nullptr);

    // The socket name for this data folder and this user.
    static QString serverName(const std::filesystem::path& dataDir);

    enum class Start { First, AnotherShown, AnotherSilent };
    // Takes the folder's lock, or asks the program holding it to show its
    // window (waiting up to `waitMs` for it to listen).
    Start claim(int waitMs);

    // The running side: `onShow` runs on the UI thread for each valid request.
    bool listen(std::function<void()> onShow);

private:
    bool askToShow();

    std::filesystem::path dataDir_;
    QString name_;
    platform::FileLock lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace nurvela
