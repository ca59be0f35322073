#include "audioCache.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "../files/fileNames.h"
#include "../files/files.h"
#include "../net/http.h"
#include "../platform/durableFiles.h"
#include "../platform/folderListing.h"
#include "../services.h"
#include "remoteHosts.h"

namespace nurvela::audio {
namespace fs = std::filesystem;
using services::ordered_json;

namespace {

constexpr std::uint64_t kPresentAbove = 1024;
constexpr const char* kWordFolder = "word-by-word";

std::atomic<std::uint64_t> gTemporaryCounter{0};

std::string pad3(unsigned n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03u", n);
    return buf;
}

fs::path offlineRoot(const Config& cfg) {
    if (cfg.dataDir.empty()) throw CommandError("Dossier offline introuvable: no application data folder");
    return cfg.dataDir / "offline-audio";
}

// Ayah counts of the 114 surahs (6236 verses).
constexpr std::array<std::uint16_t, 114> kAyahCounts = {
    7,   286, 200, 176, 120, 165, 206, 75,  129, 109, 123, 111, 43,  52,  99,  128, 111, 110, 98,  135,
    112, 78,  118, 64,  77,  227, 93,  88,  69,  60,  34,  30,  73,  54,  45,  83,  182, 88,  75,  85,
    54,  53,  89,  59,  37,  35,  38,  29,  18,  45,  60,  49,  62,  55,  78,  96,  29,  22,  24,  13,
    14,  11,  11,  18,  12,  12,  30,  52,  52,  44,  28,  28,  20,  56,  40,  31,  50,  40,  46,  42,
    29,  19,  36,  25,  22,  17,  19,  26,  30,  20,  15,  21,  11,  8,   8,   19,  5,   8,   8,   11,
    11,  8,   3,   9,   5,   4,   7,   3,   6,   3,   5,   4,   5,   6};

// Word positions above this would make names the word listing cannot show;
// no verse comes near it.
constexpr std::uint16_t kMaxWord = 999;

// A file named after numbers outside the Quran could never be listed, only cleared.
void checkVerse(std::uint16_t surah, std::uint16_t ayah) {
    if (surah < 1 || surah > kAyahCounts.size()) throw CommandError("Sourate invalide.");
    if (ayah < 1 || ayah > kAyahCounts[surah - 1]) throw CommandError("Verset invalide.");
}

std::string reciterFolderOrThrow(const std::string& reciter) {
    std::string folder = reciterFolderName(reciter);
    // "CON", "nul", "COM1"... name devices on Windows, never folders.
    if (folder.empty() || !files::isSafeFileName(folder)) throw CommandError("Recitateur invalide.");
    return folder;
}

// Size of a present file (a regular file above 1024 bytes), 0 otherwise.
std::uint64_t presentSize(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return 0;
    const auto size = fs::file_size(p, ec);
    return (!ec && size > kPresentAbove) ? size : 0;
}

ordered_json cacheResult(const fs::path& p, bool cached, std::uint64_t size) {
    ordered_json r;
    r["path"] = files::pathText(p);
    r["cached"] = cached;
    r["size_bytes"] = size;
    return r;
}


// Bytes of the MPEG audio frame whose header starts at `h`, 0 when the four
// bytes are not a usable header (reserved version, layer, bit rate or sample
// rate; free-format bit rates are refused too: no real recitation uses them).
std::size_t mpegFrameLength(const unsigned char* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
    const unsigned version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const unsigned layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const unsigned rateIndex = h[2] >> 4;
    const unsigned sampleIndex = (h[2] >> 2) & 3;
    const unsigned padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) return 0;
    static constexpr unsigned kRates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5: layer I, II, III
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static constexpr unsigned kSampleRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const unsigned sampleRate = kSampleRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const unsigned bitRate = kRates[mpeg1 ? 0 : 1][3 - layer][rateIndex] * 1000;
    if (layer == 3) return (12 * bitRate / sampleRate + padding) * 4;
    const unsigned perSample = (layer == 1 && !mpeg1) ? 72 : 144;
    return perSample * bitRate / sampleRate + padding;
}

// Where the audio starts after the ID3v2 tags at the head of `body` (their
// declared sizes, and any zero padding after them), or npos for a broken tag.
std::size_t afterId3Tags(std::string_view body) {
    std::size_t at = 0;
    for (int tags = 0; tags < 4 && body.size() - at >= 10 && body.compare(at, 3, "ID3") == 0; ++tags) {
        const auto b = [&](std::size_t i) { return static_cast<unsigned char>(body[at + i]); };
        if (b(3) < 2 || b(3) > 4 || b(4) == 0xFF) return std::string_view::npos;
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            if (b(i) & 0x80) return std::string_view::npos;
            size = size * 128 + b(i);
        }
        size += 10;
        if (b(3) == 4 && (b(5) & 0x10)) size += 10;  // footer
        if (size > body.size() - at) return std::string_view::npos;
        at += size;
    }
    while (at < body.size() && body[at] == '\0') ++at;
    return at;
}


std::string netCause(const net::FetchError& e) { return e.what(); }

// `refresh`: the page could not play the stored file; it goes first, so even
// a failed download leaves nothing that would be answered as cached.
ordered_json downloadAndStore(const Config& cfg, const fs::path& finalPath, const std::string& url, bool refresh) {
    if (refresh) {
        std::error_code ignored;
        fs::remove(finalPath, ignored);
    }
    if (const auto size = presentSize(finalPath)) return cacheResult(finalPath, true, size);

    const fs::path parent = finalPath.parent_path();
    if (parent.empty()) throw CommandError("Chemin offline invalide.");
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) throw CommandError("Impossible de creer le cache audio: " + files::describe(ec, parent));

    net::Response response;
    try {
        response = net::get(url, net::kAudioLimits, cfg.caFile);
    } catch (const net::FetchError& e) {
        switch (e.kind) {
            case net::FailureKind::Client: throw CommandError("Client audio indisponible: " + netCause(e));
            case net::FailureKind::Transport: throw CommandError("Telechargement audio impossible: " + netCause(e));
            case net::FailureKind::Status: throw CommandError("Audio distant indisponible: " + netCause(e));
            case net::FailureKind::DeclaredTooLarge:
            case net::FailureKind::TooLarge: throw CommandError("Audio distant trop volumineux.");
            case net::FailureKind::Read: throw CommandError("Audio distant illisible: " + netCause(e));
            case net::FailureKind::Cancelled: throw TaskCancelled();
        }
        throw;
    }
    // A body that ran until the connection closed may have been cut short:
    // stored, it would be answered as cached for ever.
    if (!response.delimited) throw CommandError("Audio distant illisible: longueur du corps non annoncee");
    if (!looksLikeMp3(response.body)) throw CommandError("Audio distant invalide (pas un mp3).");

    const std::uint64_t n = gTemporaryCounter.fetch_add(1);
    // The writer's process number in the name lets the start-up sweep remove
    // the file at once should this process be killed while writing it.
    fs::path tmp = finalPath;
    // Piece by piece: see files::uniqueTempPath (a false -Wrestrict of GCC 12).
    std::string suffix(".");
    suffix += std::to_string(files::processId());
    suffix += '-';
    suffix += std::to_string(n);
    suffix += ".tmp";
    tmp += suffix;
    // Flushed before the rename: a torn file above 1024 bytes would count as
    // present and never be fetched again.
    if (auto err = files::writeFile(tmp, response.body, true)) {
        // A full disk leaves nothing behind, not even an empty file.
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw CommandError("Ecriture audio temporaire impossible: " + *err);
    }

    if (const auto e1 = platform::replaceWith(tmp, finalPath)) {
        std::error_code ignored;
        if (presentSize(finalPath)) {
            // A concurrent request stored the same file first.
            fs::remove(tmp, ignored);
        } else {
            fs::remove(finalPath, ignored);
            if (const auto e2 = platform::replaceWith(tmp, finalPath)) {
                fs::remove(tmp, ignored);
                throw CommandError("Finalisation audio offline impossible: " + *e1 + " puis " + *e2);
            }
        }
    }

    const auto size = fs::file_size(finalPath, ec);
    if (ec) throw CommandError("Audio offline illisible: " + files::describe(ec, finalPath));
    return cacheResult(finalPath, false, size);
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

using platform::FolderEntry;

// The size the listing reports for a plain file entry; symbolic links and
// folders report nothing.
std::uint64_t listedSize(const FolderEntry& entry) { return entry.kind == FolderEntry::Kind::File ? entry.size : 0; }

// A folder that cannot be listed has nothing to offer.
template <typename Fn>
void forEachEntry(const fs::path& folder, Fn&& fn) {
    std::vector<FolderEntry> entries;
    if (platform::listFolder(folder, entries)) return;
    for (const auto& entry : entries) fn(entry);
}

bool isVerseKeyFile(const std::string& name) {
    return name.size() == 10 && name.compare(6, 4, ".mp3") == 0 && allDigits(std::string_view(name).substr(0, 6));
}

bool isWordKeyFile(const std::string& name) {
    if (name.size() != 15 || name.compare(11, 4, ".mp3") != 0) return false;
    if (name[3] != '_' || name[7] != '_') return false;
    const std::string_view v(name);
    return allDigits(v.substr(0, 3)) && allDigits(v.substr(4, 3)) && allDigits(v.substr(8, 3));
}

struct Totals {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

void countTree(const fs::path& p, Totals& t) {
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    if (st.type() == fs::file_type::not_found) return;
    if (ec) throw CommandError("Cache audio illisible: " + files::describe(ec, p));
    if (st.type() == fs::file_type::symlink) return;
    if (st.type() == fs::file_type::directory) {
        std::vector<FolderEntry> entries;
        if (const Fault fault = platform::listFolder(p, entries))
            throw CommandError("Lecture cache audio impossible: " + *fault);
        for (const auto& entry : entries) countTree(entry.path, t);
        return;
    }
    std::uint64_t size = 0;
    if (st.type() == fs::file_type::regular) {
        size = fs::file_size(p, ec);
        if (ec) throw CommandError("Cache audio illisible: " + files::describe(ec, p));
    }
    t.files += 1;
    t.bytes += size;
}

}  // namespace

std::string reciterFolderName(std::string_view reciter) {
    std::string out;
    for (char c : reciter) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        if (keep) out += c;
    }
    return out;
}

std::string verseFileName(std::uint16_t surah, std::uint16_t ayah) { return pad3(surah) + pad3(ayah) + ".mp3"; }

std::string wordFileName(std::uint16_t surah, std::uint16_t ayah, std::uint16_t word) {
    return pad3(surah) + "_" + pad3(ayah) + "_" + pad3(word) + ".mp3";
}

bool looksLikeMp3(std::string_view body) {
    if (body.size() <= kPresentAbove) return false;
    const std::size_t start = afterId3Tags(body);
    if (start == std::string_view::npos || body.size() - start < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    const std::size_t first = mpegFrameLength(p + start);
    // A header-shaped start alone is not audio: the next frame must follow it.
    if (first == 0 || body.size() - start < first + 4) return false;
    const unsigned char* next = p + start + first;
    const auto sameStream = [](const unsigned char* a, const unsigned char* b) {
        return (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
    };
    return mpegFrameLength(next) != 0 && sameStream(p + start, next);
}

std::uint64_t nextTemporaryIndex() { return gTemporaryCounter.load(); }

std::uint16_t ayahCount(std::uint16_t surah) {
    return surah >= 1 && surah <= kAyahCounts.size() ? kAyahCounts[surah - 1] : 0;
}

}  // namespace nurvela::audio

namespace nurvela::services {
namespace fs = std::filesystem;

ordered_json cacheVerseAudio(const Config& cfg, const std::string& reciter, std::uint16_t surah, std::uint16_t ayah,
                             const std::string& url, bool refresh) {
    const auto prefixes = remote_hosts::audioPrefixes(cfg);
    if (!net::allowed(url, {prefixes.verse, prefixes.altVerse, prefixes.mirrorVerse}))
        throw CommandError("Source audio non autorisee.");
    audio::checkVerse(surah, ayah);
    const std::string folder = audio::reciterFolderOrThrow(reciter);
    const fs::path root = audio::offlineRoot(cfg);
    return audio::downloadAndStore(cfg, root / folder / audio::verseFileName(surah, ayah), url, refresh);
}

ordered_json cacheWordAudio(const Config& cfg, std::uint16_t surah, std::uint16_t ayah, std::uint16_t word,
                            const std::string& url, bool refresh) {
    const auto prefixes = remote_hosts::audioPrefixes(cfg);
    if (!net::allowed(url, {prefixes.word})) throw CommandError("Source audio mot non autorisee.");
    audio::checkVerse(surah, ayah);
    if (word < 1 || word > audio::kMaxWord) throw CommandError("Mot invalide.");
    const fs::path root = audio::offlineRoot(cfg);
    return audio::downloadAndStore(cfg, root / audio::kWordFolder / audio::pad3(surah) /
                                            audio::wordFileName(surah, ayah, word),
                                   url, refresh);
}

ordered_json listCachedVerses(const Config& cfg, const std::string& reciter) {
    const std::string folder = audio::reciterFolderOrThrow(reciter);
    const fs::path root = audio::offlineRoot(cfg);
    ordered_json keys = ordered_json::array();
    audio::forEachEntry(root / folder, [&](const audio::FolderEntry& entry) {
        const std::string name = files::pathText(entry.path.filename());
        if (audio::isVerseKeyFile(name) && audio::listedSize(entry) > audio::kPresentAbove)
            keys.push_back(name.substr(0, 6));
    });
    return keys;
}

ordered_json listCachedWords(const Config& cfg) {
    const fs::path root = audio::offlineRoot(cfg);
    ordered_json keys = ordered_json::array();
    audio::forEachEntry(root / audio::kWordFolder, [&](const audio::FolderEntry& sub) {
        if (sub.kind != audio::FolderEntry::Kind::Folder) return;
        audio::forEachEntry(sub.path, [&](const audio::FolderEntry& entry) {
            const std::string name = files::pathText(entry.path.filename());
            if (audio::isWordKeyFile(name) && audio::listedSize(entry) > audio::kPresentAbove)
                keys.push_back(name.substr(0, 11));
        });
    });
    return keys;
}

ordered_json clearOfflineAudioCache(const Config& cfg, const std::string& reciter) {
    const std::string folder = audio::reciterFolderOrThrow(reciter);
    const fs::path root = audio::offlineRoot(cfg);
    audio::Totals totals;
    for (const fs::path& target : {root / folder, root / audio::kWordFolder}) {
        std::error_code ec;
        const auto st = fs::status(target, ec);
        if (ec || !fs::exists(st)) continue;
        audio::Totals t;
        audio::countTree(target, t);
        fs::remove_all(target, ec);
        if (ec) throw CommandError("Suppression cache audio impossible: " + files::describe(ec, target));
        totals.files += t.files;
        totals.bytes += t.bytes;
    }
    ordered_json r;
    r["deletedFiles"] = totals.files;
    r["deletedBytes"] = totals.bytes;
    return r;
}

}  // namespace nurvela::services
