#pragma once
// Decides when task commands start. Each kind of task (audio, translation,
// synchronisation, clearing) runs at most a few at once, so one kind waiting
// on a silent host never holds every worker; the rest wait here, holding no
// thread. A task may name a lane: a later task of the same kind and lane
// supersedes it (playback of a verse the user has left), so it never starts
// if it is still waiting, and is asked to stop if it runs.
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nurvela {

class TaskGate {
public:
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;
    // Starts the task (typically hands it to a worker pool); the task must
    // call finished(kind) once it is done, whatever its outcome.
    using Start = std::function<void(CancelFlag)>;
    // Answers a task that was superseded before it started.
    using Drop = std::function<void()>;

    explicit TaskGate(std::size_t perKind = kDefaultPerKind) : perKind_(perKind) {}

    // `kind` groups tasks under one limit; `lane` empty = never superseded.
    void submit(const std::string& kind, const std::string& lane, Start start, Drop drop);
    void finished(const std::string& kind);
    // Drops every waiting task (their owner is going away): each answers
    // through its Drop and none starts.
    void dropWaiting();

    std::size_t running(const std::string& kind) const;
    std::size_t waiting(const std::string& kind) const;

    static constexpr std::size_t kDefaultPerKind = 8;

private:
    struct Entry {
        std::string lane;
        CancelFlag cancel;
        Start start;
        Drop drop;
    };
    struct Kind {
        std::size_t running = 0;
        std::deque<std::shared_ptr<Entry>> waiting;
        std::map<std::string, CancelFlag> lanes;  // the latest task of each lane
    };

    const std::size_t perKind_;
    mutable std::mutex mutex_;
    std::map<std::string, Kind> kinds_;
};

}  // namespace nurvela
