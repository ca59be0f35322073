#pragma once
// Switches the program hands the web engine (QTWEBENGINE_CHROMIUM_FLAGS):
// the user's own, and ours where the user did not set the same one.
#include <string>
#include <string_view>
#include <vector>

namespace nurvela {

// Frames per audio output buffer. The engine's default (about 10 ms) wakes
// the page's audio thread, the audio service and the sound server a hundred
// times a second. Recitation needs no low latency: with buffers of about
// 180 ms a verse starts under a tenth of a second later, verse changes keep
// their timing, and playback costs markedly less.
inline constexpr int kAudioBufferFrames = 8192;

// The page's glyph cache, in MiB (the engine's default is 20). The stage draws
// each verse at the size that fits it, so over a session it rasterises the
// script at hundreds of sizes: with the default the cache was still growing
// after twenty minutes of playback. At 2 MiB, playback costs no measurable CPU more.
inline constexpr int kGlyphCacheMiB = 2;

// The engine's switches: the user's (from the environment), then ours that
// neither they nor the program's own arguments (which the engine also reads) name.
std::string engineFlags(std::string_view userFlags, const std::vector<std::string>& programArgs = {});

}  // namespace nurvela
