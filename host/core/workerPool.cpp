/*
 * Runs queued tasks on threads made on demand, up to maxThreads_, all sharing one mutex-guarded
 * queue. idle_ counts threads waiting on wake_, so start adds a thread only when waiting tasks
 * outnumber them; the destructor sets stopping_, and threads drain the queue before joining.
 */
#include "workerPool.h"

namespace nurvela {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads ? maxThreads : 1) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::start(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // A new thread only when no idle one will take the task.
    if (idle_ < queue_.size() && threads_.size() < maxThreads_) threads_.emplace_back([this] { run(); });
    wake_.notify_one();
}

void WorkerPool::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        // Stopping ends a thread only once the queue is empty, so queued tasks still run.
        if (queue_.empty()) return;  // stopping, nothing left
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace nurvela
