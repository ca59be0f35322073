/*
 * Fills each command body it sets with a fake that bumps one shared counter and returns a fixed
 * answer, so tests can see the surface reached a body without real content or audio.
 */
#pragma once
// Command bodies for tests of the surface alone: each records that it ran and
// answers a fixed value.
#include <atomic>

#include "dispatch.h"

namespace nurvela::fakes {

struct RecordingBodies {
    // One count shared by all the bodies, atomic so increments from other threads are not lost.
    std::atomic<int> calls{0};

    // Each lambda captures this, so the RecordingBodies must outlive the returned CommandBodies
    // and every copy of it.
    CommandBodies make() {
        CommandBodies b;
        b.contentStatus = [this](const Config&) { ++calls; return contentStatusRecord(true, 7); };
        // Answers 8 where contentStatus answers 7, so a test can tell which of the two ran.
        b.syncContent = [this](const Config&, bool) { ++calls; return contentStatusRecord(true, 8); };
        b.readContentSura = [this](const Config&, std::uint32_t) { ++calls; return std::string("{}"); };
        b.fetchQuranenc = [this](const Config&, const std::string&, std::uint32_t) { ++calls; return std::string("[]"); };
        b.cacheVerseAudio = [this](const Config&, const std::string&, std::uint16_t, std::uint16_t,
                                   const std::string&, bool) {
            ++calls;
            return audioCacheRecord("/v.mp3", true, 2048);
        };
        b.cacheWordAudio = [this](const Config&, std::uint16_t, std::uint16_t, std::uint16_t, const std::string&, bool) {
            ++calls;
            return audioCacheRecord("/w.mp3", false, 1500);
        };
        b.listCachedVerses = [this](const Config&, const std::string&) {
            ++calls;
            return ordered_json::array({"001001"});
        };
        b.listCachedWords = [this](const Config&) { ++calls; return ordered_json::array({"001_001_001"}); };
        b.clearOfflineAudioCache = [this](const Config&, const std::string&) {
            ++calls;
            return cacheClearRecord(1, 2);
        };
        return b;
    }
};

}  // namespace nurvela::fakes
