// The gate in front of the worker pool: a limit per kind of task, and lanes
// in which a later task supersedes an earlier one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "taskGate.h"

namespace nurvela {
namespace {

// Records what the gate starts and drops; nothing runs by itself.
struct Recorder {
    std::vector<std::string> started, dropped;
    std::vector<std::pair<std::string, TaskGate::CancelFlag>> flags;
    void submit(TaskGate& gate, const std::string& kind, const std::string& lane, const std::string& name) {
        gate.submit(
            kind, lane,
            [this, name](TaskGate::CancelFlag cancel) {
                started.push_back(name);
                flags.emplace_back(name, cancel);
            },
            [this, name] { dropped.push_back(name); });
    }
    bool cancelled(const std::string& name) const {
        for (const auto& [n, f] : flags)
            if (n == name) return f->load();
        ADD_FAILURE() << name << " never started";
        return false;
    }
};

TEST(TaskGate, EachKindRunsAtMostItsLimitAndTheOthersAreNotHeldBack) {
    TaskGate gate(3);
    Recorder r;
    for (int i = 0; i < 10; ++i) r.submit(gate, "audio", "", std::string(1, 'a').append(std::to_string(i)));
    r.submit(gate, "translation", "", "t0");
    EXPECT_EQ(r.started, (std::vector<std::string>{"a0", "a1", "a2", "t0"}));
    EXPECT_EQ(gate.running("audio"), 3u);
    EXPECT_EQ(gate.waiting("audio"), 7u);
    // Each finished task lets the oldest waiting one of its kind start.
    gate.finished("audio");
    gate.finished("audio");
    EXPECT_EQ(r.started.back(), "a4");
    EXPECT_EQ(gate.running("audio"), 3u);
    for (int i = 0; i < 8; ++i) gate.finished("audio");
    EXPECT_EQ(r.started.size(), 11u);
    EXPECT_EQ(gate.running("audio"), 0u);
    EXPECT_TRUE(r.dropped.empty());
}

TEST(TaskGate, ALaterTaskOfALaneDropsTheWaitingOneAndCancelsTheRunningOne) {
    TaskGate gate(2);
    Recorder r;
    r.submit(gate, "audio", "", "download");   // the download manager: no lane
    r.submit(gate, "audio", "verse", "v1");    // runs
    r.submit(gate, "audio", "verse", "v2");    // waits; v1 asked to stop
    EXPECT_TRUE(r.cancelled("v1"));
    EXPECT_FALSE(r.cancelled("download"));
    r.submit(gate, "audio", "verse", "v3");    // v2 never starts
    r.submit(gate, "audio", "verse-next", "n1");
    EXPECT_EQ(r.dropped, std::vector<std::string>{"v2"});
    EXPECT_EQ(gate.waiting("audio"), 2u);
    gate.finished("audio");  // v1 ends (cancelled)
    EXPECT_EQ(r.started, (std::vector<std::string>{"download", "v1", "v3"}));
    EXPECT_FALSE(r.cancelled("v3"));
    // A lane is per kind: the same name elsewhere supersedes nothing here.
    r.submit(gate, "translation", "verse", "t");
    EXPECT_FALSE(r.cancelled("v3"));
    EXPECT_EQ(r.dropped, std::vector<std::string>{"v2"});
}

}  // namespace
}  // namespace nurvela
