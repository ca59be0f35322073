#pragma once
// The public audio hosts: the one place their default values live. The
// configuration may override each; the page and the security policy read the
// configured values from the host.
#include <string_view>

namespace nurvela::remote_hosts {

inline constexpr std::string_view kVerseAudio = "verses.quran.com";
inline constexpr std::string_view kAltVerseAudio = "everyayah.com";
inline constexpr std::string_view kMirrorAudio = "mirrors.quranicaudio.com";
inline constexpr std::string_view kWordAudio = "audio.qurancdn.com";
inline constexpr std::string_view kQuranenc = "quranenc.com";
inline constexpr std::string_view kRelayOrigin = "https://relay.nurvela.app";

}  // namespace nurvela::remote_hosts
