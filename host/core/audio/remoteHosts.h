#pragma once
// The public audio hosts: the one place their default values live. The
// configuration may override each; the page and the security policy read the
// configured values from the host.
#include <string>
#include <string_view>

namespace nurvela {
struct Config;
}

namespace nurvela::remote_hosts {

inline constexpr std::string_view kVerseAudio = "verses.quran.com";
inline constexpr std::string_view kAltVerseAudio = "everyayah.com";
inline constexpr std::string_view kMirrorAudio = "mirrors.quranicaudio.com";
inline constexpr std::string_view kWordAudio = "audio.qurancdn.com";
inline constexpr std::string_view kQuranenc = "quranenc.com";
inline constexpr std::string_view kRelayOrigin = "https://relay.nurvela.app";

// The URL prefixes the offline audio cache accepts, built from the configured hosts.
struct AudioPrefixes {
    std::string verse;        // https://<verse host>/
    std::string altVerse;     // https://<alternate verse host>/
    std::string mirrorVerse;  // https://<mirror host>/everyayah/
    std::string word;         // https://<word host>/wbw/
};
AudioPrefixes audioPrefixes(const Config& cfg);

}  // namespace nurvela::remote_hosts
