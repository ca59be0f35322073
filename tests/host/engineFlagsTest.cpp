/*
 * Checks that engineFlags adds the audio buffer switch and then the glyph cache switch to the
 * user's engine switches, leaving out each one the user already set. A switch counts as set when
 * it appears in the user's text or among the command-line arguments. The user's text is kept
 * exactly as given.
 */
#include "engineFlags.h"

#include <gtest/gtest.h>

using namespace nurvela;

namespace {

const std::string kBuffer = "--audio-buffer-size=" + std::to_string(kAudioBufferFrames);
const std::string kGlyphs = "--skia-font-cache-limit-mb=" + std::to_string(kGlyphCacheMiB);
// Our two switches always go out in this order, buffer first, joined by one space.
const std::string kOurs = kBuffer + " " + kGlyphs;

TEST(EngineFlags, OursAddedWhereTheUserDidNotSetThem) {
    const struct {
        const char* user;
        std::string expected;
    } cases[] = {
        {"", kOurs},
        {"--remote-debugging-port=9222", "--remote-debugging-port=9222 " + kOurs},
        {"--disable-gpu ", "--disable-gpu " + kOurs},
        // The user's value wins, whatever it is and wherever it stands.
        {"--audio-buffer-size=512", "--audio-buffer-size=512 " + kGlyphs},
        {"--skia-font-cache-limit-mb=20", "--skia-font-cache-limit-mb=20 " + kBuffer},
        {"--disable-gpu  --audio-buffer-size=256 --no-sandbox", "--disable-gpu  --audio-buffer-size=256 --no-sandbox " + kGlyphs},
        {"--skia-font-cache-limit-mb=8 --audio-buffer-size=256", "--skia-font-cache-limit-mb=8 --audio-buffer-size=256"},
        // A longer switch that merely starts alike is another switch.
        {"--audio-buffer-size-extra=1", "--audio-buffer-size-extra=1 " + kOurs},
    };
    // The user text is always kept as a prefix; only the missing switches are added after it.
    for (const auto& c : cases) EXPECT_EQ(engineFlags(c.user), c.expected) << "user flags: " << c.user;
}

TEST(EngineFlags, ASwitchOnTheCommandLineIsTheUsersToo) {
    // The second argument lists the command-line arguments with the program name first. A switch
    // there counts as set, and when both are set the result is empty.
    EXPECT_EQ(engineFlags("", {"nurvela", "--audio-buffer-size=1024"}), kGlyphs);
    EXPECT_EQ(engineFlags("", {"nurvela", "--audio-buffer-size=1024", "--skia-font-cache-limit-mb=4"}), "");
    // A command-line argument that is neither of our switches does not stop either one from being
    // added.
    EXPECT_EQ(engineFlags("--disable-gpu", {"nurvela", "--lang=fr"}), "--disable-gpu " + kOurs);
}

}  // namespace
