/*
 * Admits tasks per kind, up to perKind_ running at once, and queues the rest in arrival order, all
 * under one mutex. submit either starts a task at once or queues it; finished hands the freed
 * place to the oldest waiting task or lowers the count. Start and Drop callbacks are always called
 * after the lock is released, since they may run task bodies or call back into the gate.
 */
#include "taskGate.h"

#include <algorithm>
#include <vector>

namespace nurvela {

void TaskGate::submit(const std::string& kind, const std::string& lane, Start start, Drop drop) {
    auto entry = std::make_shared<Entry>();
    entry->lane = lane;
    entry->cancel = std::make_shared<std::atomic<bool>>(false);
    entry->start = std::move(start);
    entry->drop = std::move(drop);
    std::vector<std::shared_ptr<Entry>> dropped;
    std::shared_ptr<Entry> startNow;
    {
        std::lock_guard lock(mutex_);
        Kind& k = kinds_[kind];
        if (!lane.empty()) {
            CancelFlag& latest = k.lanes[lane];
            // A previous task in this lane: if it runs, setting its flag asks it to stop; if it
            // waits, that same flag finds it, takes it from the queue and drops it.
            if (latest) {
                latest->store(true);
                const auto it = std::find_if(k.waiting.begin(), k.waiting.end(),
                                             [&](const auto& e) { return e->cancel == latest; });
                if (it != k.waiting.end()) {
                    dropped.push_back(*it);
                    k.waiting.erase(it);
                }
            }
            latest = entry->cancel;
        }
        // With perKind_ 8, a ninth submission while eight run waits until one of them calls
        // finished.
        if (k.running < perKind_) {
            ++k.running;
            startNow = entry;
        } else {
            k.waiting.push_back(entry);
        }
    }
    // Outside the lock: either may run a task body or answer at once.
    for (const auto& e : dropped) e->drop();
    if (startNow) startNow->start(startNow->cancel);
}

void TaskGate::finished(const std::string& kind) {
    std::shared_ptr<Entry> next;
    {
        std::lock_guard lock(mutex_);
        Kind& k = kinds_[kind];
        // A place handed to a waiting task keeps running unchanged; the count only falls when
        // nobody waits.
        if (k.waiting.empty()) {
            if (k.running > 0) --k.running;
        } else {
            // The finished task's place goes to the oldest waiting one.
            next = k.waiting.front();
            k.waiting.pop_front();
        }
    }
    if (next) next->start(next->cancel);
}

void TaskGate::dropWaiting() {
    std::vector<std::shared_ptr<Entry>> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto& [name, k] : kinds_) {
            dropped.insert(dropped.end(), k.waiting.begin(), k.waiting.end());
            k.waiting.clear();
        }
    }
    for (const auto& e : dropped) e->drop();
}

std::size_t TaskGate::running(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    const auto it = kinds_.find(kind);
    return it == kinds_.end() ? 0 : it->second.running;
}

std::size_t TaskGate::waiting(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    const auto it = kinds_.find(kind);
    return it == kinds_.end() ? 0 : it->second.waiting.size();
}

}  // namespace nurvela
