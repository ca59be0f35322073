/*
 * Builds the four URL prefixes that offline audio downloads are checked against, each made from
 * one configured host with a fixed https scheme and path.
 */
#include "remoteHosts.h"

#include "../config.h"

namespace nurvela::remote_hosts {

AudioPrefixes audioPrefixes(const Config& cfg) {
    // Aggregate order matters here: the values fill verse, altVerse, mirrorVerse and word in that
    // order.
    return AudioPrefixes{
        "https://" + cfg.verseAudioHost + "/",
        "https://" + cfg.altVerseAudioHost + "/",
        "https://" + cfg.mirrorAudioHost + "/everyayah/",
        "https://" + cfg.wordAudioHost + "/wbw/",
    };
}

}  // namespace nurvela::remote_hosts
