/*
 * A thread waits up to the limit for started() and runs onTimeout_ only if the limit passes first.
 */
#include "startWatch.h"

namespace nurvela {

StartWatch::StartWatch(std::chrono::milliseconds limit, std::function<void()> onTimeout)
    : onTimeout_(std::move(onTimeout)), thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (wake_.wait_for(lock, limit, [this] { return started_.load(); })) return;
          lock.unlock();
          if (onTimeout_) onTimeout_();
      }) {}

StartWatch::~StartWatch() {
    started();
    thread_.join();
}

void StartWatch::started() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the waiting thread cannot miss it between its check and its wait.
        started_ = true;
    }
    wake_.notify_all();
}

}  // namespace nurvela
