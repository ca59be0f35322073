#pragma once
// Bodies that pass the host's MP3 test: an optional ID3v2 tag, then MPEG
// audio frames with valid headers (the frame data is filler).
#include <cstddef>
#include <string>

namespace nurvela::testing {

enum class Mp3Start { Id3Tag, Mpeg1Frame, Mpeg2Frame };

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames; MPEG-2 layer III,
// 64 kbit/s, 22.05 kHz: 208-byte frames.
inline std::string mp3Body(std::size_t size, Mp3Start start = Mp3Start::Id3Tag) {
    std::string b;
    b.reserve(size + 512);
    if (start == Mp3Start::Id3Tag) {
        // ID3v2.4, no flags, 20 bytes of (empty) frames.
        static const char kTag[10] = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
        b.append(kTag, sizeof kTag).append(20, '\0');
    }
    const bool mpeg2 = start == Mp3Start::Mpeg2Frame;
    const std::size_t frame = mpeg2 ? 208 : 417;
    while (b.size() < size) {
        const std::size_t at = b.size();
        b.append(frame, '\x55');
        b[at] = '\xFF';
        b[at + 1] = mpeg2 ? '\xF3' : '\xFB';
        b[at + 2] = mpeg2 ? '\x80' : '\x90';
        b[at + 3] = '\x64';
    }
    b.resize(size);
    return b;
}

}  // namespace nurvela::testing
