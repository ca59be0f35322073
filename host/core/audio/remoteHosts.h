#pragma once
// The public hosts the host talks to by default. The audio hosts come from
// data/audioHosts.json, which the page imports too (audioHostDefaults.h is
// generated from it when the build is configured). The configuration may
// override each; the page and the security policy read the configured values
// from the host.
#include <string>
#include <string_view>

#include "audioHostDefaults.h"

namespace nurvela {
struct Config;
}

namespace nurvela::remote_hosts {

inline constexpr std::string_view kVerseAudio = audio_host_defaults::kVerse;
inline constexpr std::string_view kAltVerseAudio = audio_host_defaults::kAltVerse;
inline constexpr std::string_view kMirrorAudio = audio_host_defaults::kMirror;
inline constexpr std::string_view kWordAudio = audio_host_defaults::kWord;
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
