#include "engineFlags.h"

#include <gtest/gtest.h>

using namespace nurvela;

namespace {

const std::string kOurs = "--audio-buffer-size=" + std::to_string(kAudioBufferFrames);

TEST(EngineFlags, OursAddedWhereTheUserDidNotSetThem) {
    const struct {
        const char* user;
        std::string expected;
    } cases[] = {
        {"", kOurs},
        {"--remote-debugging-port=9222", "--remote-debugging-port=9222 " + kOurs},
        {"--disable-gpu ", "--disable-gpu " + kOurs},
        // The user's value wins, whatever it is and wherever it stands.
        {"--audio-buffer-size=512", "--audio-buffer-size=512"},
        {"--disable-gpu  --audio-buffer-size=256 --no-sandbox", "--disable-gpu  --audio-buffer-size=256 --no-sandbox"},
        // A longer switch that merely starts alike is another switch.
        {"--audio-buffer-size-extra=1", "--audio-buffer-size-extra=1 " + kOurs},
    };
    for (const auto& c : cases) EXPECT_EQ(engineFlags(c.user), c.expected) << "user flags: " << c.user;
}

TEST(EngineFlags, ASwitchOnTheCommandLineIsTheUsersToo) {
    EXPECT_EQ(engineFlags("", {"nurvela", "--audio-buffer-size=1024"}), "");
    EXPECT_EQ(engineFlags("--disable-gpu", {"nurvela", "--lang=fr"}), "--disable-gpu " + kOurs);
}

}  // namespace
