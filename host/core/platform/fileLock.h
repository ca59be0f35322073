#pragma once
// An exclusive lock on a lock file, held by this object. The system drops it
// when the process ends, however it ends, so a crash never leaves it held.
// Windows: LockFileEx; POSIX: flock.
#include <filesystem>
#include <string>

#include "../fault.h"

namespace nurvela::platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates the file when missing. Waits for the lock when `wait` is set;
    // otherwise gives up at once when another holder has it (`busy` then set).
    Fault acquire(const std::filesystem::path& file, bool wait, bool* busy = nullptr);
    void release();
    bool held() const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace nurvela::platform
