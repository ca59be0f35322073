#pragma once
// Switches the program hands the web engine (QTWEBENGINE_CHROMIUM_FLAGS):
// the user's own, and ours where the user did not set the same one.
#include <string>
#include <string_view>
#include <vector>

namespace nurvela {

// Frames per audio output buffer. The engine's default (about 10 ms) wakes
// the page's audio thread, the audio service and the sound server a hundred
// times a second; recitation needs no low latency, and buffers of about
// 90 ms cost a quarter of that while a verse plays.
inline constexpr int kAudioBufferFrames = 4096;

// The engine's switches: the user's (from the environment), then ours that
// neither they nor the program's own arguments (which the engine also reads) name.
std::string engineFlags(std::string_view userFlags, const std::vector<std::string>& programArgs = {});

}  // namespace nurvela
