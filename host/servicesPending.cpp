// Stands in for the file and network command bodies until they are built
// into this tree: every such command answers a clear failure.
#include "services.h"

namespace nurvela::services {
namespace {
[[noreturn]] void pending(const char* name) {
    throw CommandError(std::string("Commande pas encore disponible: ") + name);
}
}  // namespace

ordered_json contentStatus(const Config&) { pending("content_status"); }
ordered_json syncContent(const Config&, bool) { pending("sync_content"); }
std::string readContentSura(const Config&, std::uint32_t) { pending("read_content_sura"); }
std::string fetchQuranenc(const Config&, const std::string&, std::uint32_t) { pending("fetch_quranenc"); }
ordered_json cacheVerseAudio(const Config&, const std::string&, std::uint16_t, std::uint16_t, const std::string&) {
    pending("cache_verse_audio");
}
ordered_json cacheWordAudio(const Config&, std::uint16_t, std::uint16_t, std::uint16_t, const std::string&) {
    pending("cache_word_audio");
}
ordered_json listCachedVerses(const Config&, const std::string&) { pending("list_cached_verses"); }
ordered_json listCachedWords(const Config&) { pending("list_cached_words"); }
ordered_json clearOfflineAudioCache(const Config&, const std::string&) { pending("clear_offline_audio_cache"); }

}  // namespace nurvela::services
