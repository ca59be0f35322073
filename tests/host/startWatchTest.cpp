// The page's start watch: it fires when the limit passes first, never once
// the page has started, and its thread is gone when the watch is.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "startWatch.h"

using namespace nurvela;
using namespace std::chrono_literals;

TEST(StartWatch, FiresWhenTheLimitPassesFirst) {
    std::promise<void> fired;
    StartWatch watch(10ms, [&] { fired.set_value(); });
    fired.get_future().get();
    EXPECT_FALSE(watch.isStarted());
}

TEST(StartWatch, NeverFiresOnceStarted) {
    std::atomic<int> fired{0};
    {
        // A limit no test run reaches: only started() can end the wait.
        StartWatch watch(24h, [&] { ++fired; });
        watch.started();
        EXPECT_TRUE(watch.isStarted());
    }
    EXPECT_EQ(fired.load(), 0);
}

// A watch that quits at once, many times over: its thread must be done with
// the watch before the watch is gone (a thread left waiting on a destroyed
// condition variable is what the sanitized builds report).
TEST(StartWatch, EndsWithItsThreadWhenDestroyedEarly) {
    std::atomic<int> fired{0};
    for (int i = 0; i < 500; ++i) {
        StartWatch watch(24h, [&] { ++fired; });
        if (i % 2) watch.started();
    }
    EXPECT_EQ(fired.load(), 0);
}
