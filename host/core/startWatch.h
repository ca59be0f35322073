#pragma once
// Watches, from a thread of its own, that the program's page comes up within
// a limit: the UI thread may be the one that is stuck. The thread belongs to
// the watch, which waits for it when destroyed, so nothing it uses can be
// gone while it waits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace nurvela {

class StartWatch {
public:
    // `onTimeout` runs on the watch's thread when the limit passes first.
    StartWatch(std::chrono::milliseconds limit, std::function<void()> onTimeout);
    // Counts as started (an orderly end, however early) and waits for the thread.
    ~StartWatch();
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    void started();
    bool isStarted() const { return started_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> started_{false};
    std::function<void()> onTimeout_;
    std::thread thread_;  // last: it starts once the rest exists
};

}  // namespace nurvela
