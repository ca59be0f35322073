// Offline audio cache against a loopback HTTPS server.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "audio/audioCache.h"
#include "services.h"
#include "support/fixture.h"
#include "support/mp3Body.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using services::ordered_json;
using namespace std::chrono_literals;

// A body of `size` bytes: audio that passes the MP3 test for the heads a real
// file starts with ("ID3", "\xFF\xFB", "\xFF\xF3"), else `head` followed by filler.
std::string audioBody(std::size_t size, std::string_view head = "ID3") {
    // Each of the three known heads gets a real MP3 start from mp3Body; any other head is copied
    // over a run of 0x55 filler bytes, so audioBody(5000, "<html>") is six bytes of markup
    // followed by 4994 filler bytes, which is enough to imitate a web page or an unknown
    // signature.
    if (head == "ID3") return mp3Body(size, Mp3Start::Id3Tag);
    if (head == "\xFF\xFB") return mp3Body(size, Mp3Start::Mpeg1Frame);
    if (head == "\xFF\xF3") return mp3Body(size, Mp3Start::Mpeg2Frame);
    std::string b(size, '\x55');
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

// A valid start followed by something else: `fill` from byte `at` on.
std::string spliced(std::string head, std::size_t at, char fill) {
    // Overwrites every byte from index `at` to the end and keeps the start. For example,
    // spliced(audioBody(5000, "\xFF\xFB"), 2, '\0') keeps the two sync bytes and zeroes the other
    // 4998. `at` must not exceed the body size.
    std::fill(head.begin() + static_cast<std::ptrdiff_t>(at), head.end(), fill);
    return head;
}

// The content is always 'x' bytes and never valid audio, so the listing and clearing tests that
// use this depend only on the file's name, size and place.
void writeBytes(const fs::path& p, std::size_t size) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
}

// root() is the offline-audio folder under the configured data folder. verseUrl and wordUrl build
// HTTPS addresses on the configured verse and word hosts, so by default every request reaches the
// test server through an allowed prefix.
class AudioCacheTest : public ServiceTest {
protected:
    fs::path root() const { return cfg.dataDir / "offline-audio"; }
    std::string verseUrl(const std::string& path) const { return "https://" + cfg.verseAudioHost + path; }
    std::string wordUrl(const std::string& path) const { return "https://" + cfg.wordAudioHost + path; }
};

TEST_F(AudioCacheTest, StoresVerseUnderNumberedNameAndReportsItCachedNextTime) {
    const std::string body = audioBody(4000);
    server->route("/qf-7/002255.mp3", {.body = body});
    auto first = services::cacheVerseAudio(cfg, "qf-7", 2, 255, verseUrl("/qf-7/002255.mp3"));
    const fs::path expected = root() / "qf-7" / "002255.mp3";
    // A first download reports cached false together with the stored path and the body size.
    // dump() compares the key order too, so the answer's keys must come in exactly this order.
    EXPECT_EQ(first.dump(), ordered_json({{"path", expected.string()}, {"cached", false}, {"size_bytes", 4000}}).dump());
    std::string stored;
    std::ifstream(expected, std::ios::binary) >> std::noskipws >> stored;
    EXPECT_EQ(stored.size(), body.size());

    // The same request again finds the stored file and answers cached true with the same size,
    // without a second request: the hit count stays at 1.
    auto second = services::cacheVerseAudio(cfg, "qf-7", 2, 255, verseUrl("/qf-7/002255.mp3"));
    EXPECT_EQ(second["cached"], true);
    EXPECT_EQ(second["size_bytes"], 4000);
    EXPECT_EQ(server->hits("/qf-7/002255.mp3"), 1);
    // Exactly one file under the cache root: no temporary file and no stray folder entry is left
    // after a download.
    EXPECT_EQ(filesBelow(root()), std::vector<std::string>{"qf-7/002255.mp3"});
}

TEST_F(AudioCacheTest, WordFileGoesToItsSurahFolder) {
    server->route("/wbw/001_002_003.mp3", {.body = audioBody(2000, "\xFF\xF3")});
    auto r = services::cacheWordAudio(cfg, 1, 2, 3, wordUrl("/wbw/001_002_003.mp3"));
    // Word files are grouped by the surah number, padded to three digits, under word-by-word;
    // surah 1 goes to word-by-word/001.
    EXPECT_EQ(r["path"], (root() / "word-by-word" / "001" / "001_002_003.mp3").string());
    EXPECT_EQ(r["cached"], false);
    EXPECT_EQ(r["size_bytes"], 2000);
}

TEST_F(AudioCacheTest, SendsNoUserAgentAndAsksForNoCompression) {
    server->route("/r/001001.mp3", {.body = audioBody(2000)});
    services::cacheVerseAudio(cfg, "r", 1, 1, verseUrl("/r/001001.mp3"));
    const auto headers = server->lastHeaders("/r/001001.mp3");
    // Header names are checked in lower case. The request must carry no user agent, no compression
    // request and no cookie.
    EXPECT_EQ(headers.count("user-agent"), 0u);
    EXPECT_EQ(headers.count("accept-encoding"), 0u);
    EXPECT_EQ(headers.count("cookie"), 0u);
}

// Every refused URL fails before any folder is made.
TEST_F(AudioCacheTest, AllowListIsAByteExactPrefixTest) {
    // The named host and the plain IP address reach the same loopback server. The two forms let
    // each case decide whether an address matches the configured host text byte for byte.
    const std::string named = server->namedHost();
    const std::string ip = server->host();
    struct Case {
        std::string url;
        bool word;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://" + named + "/r/001001.mp3", false, true},
        {"https://" + ip + "/r/001001.mp3", false, true},  // alternate verse host
        {"http://" + named + "/r/001001.mp3", false, false},
        {"HTTPS://" + named + "/r/001001.mp3", false, false},
        {"https://LOCALHOST:" + std::to_string(server->port()) + "/r/001001.mp3", false, false},
        {"https://" + named + "@evil.invalid/r/001001.mp3", false, false},
        {"https://" + named, false, false},
        {"", false, false},
        {"https://" + named + "/wbw/001_001_001.mp3", true, true},
        {"https://" + named + "/WBW/001_001_001.mp3", true, false},
        {"https://" + named + "/wbw", true, false},
        {"http://" + named + "/wbw/001_001_001.mp3", true, false},
        {"https://" + ip + "/wbw/001_001_001.mp3", true, false},  // not the word host
    };
    server->route("/r/001001.mp3", {.body = audioBody(2000)});
    server->route("/wbw/001_001_001.mp3", {.body = audioBody(2000)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Removing the data folder before each case lets the check below prove that a refused URL
        // created no folder at all.
        fs::remove_all(cfg.dataDir);
        const std::string err = errorOf([&] {
            if (c.word) services::cacheWordAudio(cfg, 1, 1, 1, c.url);
            else services::cacheVerseAudio(cfg, "r", 1, 1, c.url);
        });
        if (c.allowed) {
            EXPECT_EQ(err, "");
        } else {
            // Verse and word refusals have different messages, so each case also shows which of
            // the two checks rejected it.
            EXPECT_EQ(err, c.word ? "Source audio mot non autorisee." : "Source audio non autorisee.");
            EXPECT_FALSE(fs::exists(cfg.dataDir));
        }
    }
}

TEST_F(AudioCacheTest, MirrorHostIsAllowedOnlyUnderEveryayah) {
    // Both verse hosts point at unusable names, so the only way to reach the server is the mirror
    // host, and only under its /everyayah/ prefix.
    cfg.verseAudioHost = "verses.invalid";
    cfg.altVerseAudioHost = "alt.invalid";
    cfg.mirrorAudioHost = server->host();
    server->route("/everyayah/r/001001.mp3", {.body = audioBody(2000)});
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 1, server->origin() + "/everyayah/r/001001.mp3"); }), "");
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 2, server->origin() + "/r/001002.mp3"); }),
              "Source audio non autorisee.");
    // The prefix is compared case-sensitively: /EveryAyah/ is refused just as a path with no
    // prefix is.
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 2, server->origin() + "/EveryAyah/r/001002.mp3"); }),
              "Source audio non autorisee.");
}

TEST_F(AudioCacheTest, ChecksUrlThenReciterThenFolder) {
    const std::string good = verseUrl("/r/001001.mp3");
    // A data folder left empty makes the folder step fail. This lets the test see the order of the
    // checks: URL first, then reciter, then folder.
    Config noData = cfg;
    noData.dataDir.clear();
    // "./" would be an invalid reciter, but the outside URL is reported first.
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(noData, "./", 1, 1, "http://x/"); }), "Source audio non autorisee.");
    // With an allowed URL, "./" strips down to an empty folder name and is refused before the
    // folder is checked.
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(noData, "./", 1, 1, good); }), "Recitateur invalide.");
    EXPECT_TRUE(startsWith(errorOf([&] { services::cacheVerseAudio(noData, "r", 1, 1, good); }),
                           "Dossier offline introuvable: "));
    EXPECT_TRUE(startsWith(errorOf([&] { services::cacheWordAudio(noData, 1, 1, 1, wordUrl("/wbw/x.mp3")); }),
                           "Dossier offline introuvable: "));
    // The folder failure above happens before any download: the server never saw the allowed URL.
    EXPECT_EQ(server->hits("/r/001001.mp3"), 0);
}

TEST_F(AudioCacheTest, ReciterIdKeepsOnlyLettersDigitsDashAndUnderscore) {
    // Only ASCII letters, digits, '-' and '_' are kept. For example, "../../etc" becomes "etc",
    // "a\\b/c.d" becomes "abcd", and the two UTF-8 bytes of the accented letter in "r\xC3\xA9x"
    // are both dropped, leaving "rx".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"qf-7", "qf-7"},      {"Abd_al 7", "Abd_al7"}, {"../../etc", "etc"}, {"a\\b/c.d", "abcd"},
        {"r\xC3\xA9x", "rx"},  {"..", ""},              {" / \\ .", ""},      {"", ""},
    };
    for (const auto& [id, folder] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(audio::reciterFolderName(id), folder);
        // An id that strips to nothing must be refused by the listing and by the clearing too, not
        // only by downloads. Otherwise those calls would act on the cache root itself.
        if (folder.empty()) {
            EXPECT_EQ(errorOf([&] { services::listCachedVerses(cfg, id); }), "Recitateur invalide.");
            EXPECT_EQ(errorOf([&] { services::clearOfflineAudioCache(cfg, id); }), "Recitateur invalide.");
        }
    }
    server->route("/x/001001.mp3", {.body = audioBody(2000)});
    // "../a b/.." strips to "ab", so the file lands in root()/ab and not above the cache root.
    auto r = services::cacheVerseAudio(cfg, "../a b/..", 1, 1, verseUrl("/x/001001.mp3"));
    EXPECT_EQ(r["path"], (root() / "ab" / "001001.mp3").string());
}

TEST_F(AudioCacheTest, FileNamesComeFromTheNumbers) {
    // Each number is padded to at least three digits and is never cut short: surah 1000, ayah 1
    // gives "1000001.mp3", and the largest 16-bit values give ten digits.
    EXPECT_EQ(audio::verseFileName(2, 255), "002255.mp3");
    EXPECT_EQ(audio::verseFileName(1000, 1), "1000001.mp3");
    EXPECT_EQ(audio::verseFileName(65535, 65535), "6553565535.mp3");
    EXPECT_EQ(audio::wordFileName(1, 2, 3), "001_002_003.mp3");
    EXPECT_EQ(audio::wordFileName(12, 345, 1000), "012_345_1000.mp3");
}

// Numbers outside the Quran would name files the listings never show.
TEST_F(AudioCacheTest, VerseAndWordNumbersAreRangeChecked) {
    // Every path answers with the same valid body, so only the range checks decide whether a case
    // is stored.
    server->routePrefix("/", {.body = audioBody(2000)});
    struct Case {
        std::uint16_t surah, ayah, word;  // word 0 = a verse request
        std::string error;                // "" = stored
    };
    const std::vector<Case> cases = {
        {1, 1, 0, ""},
        {1, 7, 0, ""},
        {2, 286, 0, ""},
        {114, 6, 0, ""},
        {9, 129, 0, ""},
        {0, 1, 0, "Sourate invalide."},
        {115, 1, 0, "Sourate invalide."},
        {1000, 1, 0, "Sourate invalide."},
        {65535, 65535, 0, "Sourate invalide."},
        {1, 0, 0, "Verset invalide."},
        {1, 8, 0, "Verset invalide."},
        {2, 287, 0, "Verset invalide."},
        {114, 7, 0, "Verset invalide."},
        {1, 1, 1, ""},
        {2, 282, 999, ""},
        {1, 1, 1000, "Mot invalide."},
        {1, 1, 65535, "Mot invalide."},
        {0, 1, 1, "Sourate invalide."},
        {115, 1, 1, "Sourate invalide."},
        {1, 0, 1, "Verset invalide."},
        {1, 8, 1, "Verset invalide."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.surah) + ":" + std::to_string(c.ayah) + " word " + std::to_string(c.word));
        // A fresh start for each case lets the check below prove that a refused request created no
        // folder.
        fs::remove_all(cfg.dataDir);
        const std::string err = errorOf([&] {
            if (c.word) services::cacheWordAudio(cfg, c.surah, c.ayah, c.word, wordUrl("/wbw/x.mp3"));
            else services::cacheVerseAudio(cfg, "r", c.surah, c.ayah, verseUrl("/r/x.mp3"));
        });
        EXPECT_EQ(err, c.error);
        // A refused request touches nothing.
        if (!c.error.empty()) {
            // A refusal must come before the cache folder is made, not after it.
            EXPECT_FALSE(fs::exists(cfg.dataDir));
        }
    }
    // The word 0 of a verse is refused too (the table uses 0 for verse requests).
    EXPECT_EQ(errorOf([&] { services::cacheWordAudio(cfg, 1, 1, 0, wordUrl("/wbw/x.mp3")); }), "Mot invalide.");
    // Still the URL first: an outside address is refused whatever the numbers.
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 0, 0, "http://x/"); }), "Source audio non autorisee.");
    // The word URL is also checked before its numbers, with the word-specific message.
    EXPECT_EQ(errorOf([&] { services::cacheWordAudio(cfg, 0, 0, 0, "http://x/"); }), "Source audio mot non autorisee.");
}

TEST(AyahCounts, EveryVerseOfTheQuran) {
    unsigned total = 0;
    // Surahs 1 to 114 must add up to the 6236 verses of the Quran. Surahs 0 and 115 have a count
    // of 0, which is what makes their verse numbers invalid.
    for (std::uint16_t s = 1; s <= 114; ++s) total += audio::ayahCount(s);
    EXPECT_EQ(total, 6236u);
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> spots = {
        {1, 7}, {2, 286}, {3, 200}, {9, 129}, {18, 110}, {26, 227}, {36, 83}, {55, 78}, {103, 3}, {108, 3}, {114, 6}};
    for (const auto& [surah, count] : spots) EXPECT_EQ(audio::ayahCount(surah), count) << surah;
    EXPECT_EQ(audio::ayahCount(0), 0);
    EXPECT_EQ(audio::ayahCount(115), 0);
}

// Body size, declared length and signature, one row per answer.
TEST_F(AudioCacheTest, AcceptsOnlyMp3BodiesUpTo16MiB) {
    // The limit is inclusive: exactly 16 MiB is stored and one byte more is refused, with or
    // without chunked encoding.
    constexpr std::size_t kCap = 16u * 1024 * 1024;
    // Widens both network time limits for this test. The case with a 5000 ms stall can only pass
    // if an oversized declared length is refused before the body is read.
    net::overrideTimeLimitsForTests(10000ms, 4000ms);
    struct Case {
        const char* name;
        Route route;
        std::string error;  // "" = stored; ending in ": " = prefix
    };
    const std::vector<Case> cases = {
        {"ID3 1025", {.body = audioBody(1025, "ID3")}, ""},
        {"ID3 1024", {.body = audioBody(1024, "ID3")}, "Audio distant invalide (pas un mp3)."},
        {"MPEG-2 frames", {.body = audioBody(1025, "\xFF\xF3")}, ""},
        {"sync FF FB", {.body = audioBody(5000, "\xFF\xFB")}, ""},
        // Three bytes that look like a start are not enough.
        {"FF E0: reserved layer", {.body = audioBody(1025, "\xFF\xE0")}, "Audio distant invalide (pas un mp3)."},
        {"FF FB then zeros", {.body = spliced(audioBody(5000, "\xFF\xFB"), 2, '\0')}, "Audio distant invalide (pas un mp3)."},
        {"one frame header then filler", {.body = spliced(audioBody(5000, "\xFF\xFB"), 4, 'x')},
         "Audio distant invalide (pas un mp3)."},
        {"ID3 then a web page",
         {.body = audioBody(30, "ID3") + "<!doctype html><title>Not found</title>" + std::string(3000, ' '),
          .contentType = "text/html"},
         "Audio distant invalide (pas un mp3)."},
        {"ID3 tag longer than the body", {.body = spliced(audioBody(3000, "ID3"), 6, '\x7F')},
         "Audio distant invalide (pas un mp3)."},
        // Cut short by a closed connection: nothing says the body is whole.
        {"close-delimited start of a real file", {.body = audioBody(3000), .closeDelimited = true},
         "Audio distant illisible: "},
        {"FF DF", {.body = audioBody(5000, "\xFF\xDF")}, "Audio distant invalide (pas un mp3)."},
        {"ID2", {.body = audioBody(5000, "ID2")}, "Audio distant invalide (pas un mp3)."},
        {"html page", {.body = audioBody(5000, "<html>"), .contentType = "text/html"}, "Audio distant invalide (pas un mp3)."},
        {"exactly 16 MiB", {.body = audioBody(kCap)}, ""},
        {"16 MiB + 1", {.body = audioBody(kCap + 1)}, "Audio distant trop volumineux."},
        {"16 MiB + 1 chunked", {.body = audioBody(kCap + 1), .chunked = true}, "Audio distant trop volumineux."},
        {"16 MiB chunked", {.body = audioBody(kCap), .chunked = true}, ""},
        {"declared 16 MiB + 1", {.body = audioBody(4000), .declaredLength = kCap + 1}, "Audio distant trop volumineux."},
        // The body would stall past the read limit if it were read at all.
        {"declared 16 MiB + 1, body never read", {.body = audioBody(4000), .stall = 5000ms, .declaredLength = kCap + 1},
         "Audio distant trop volumineux."},
        {"declared more than sent", {.body = audioBody(2000), .declaredLength = 5000}, "Audio distant illisible: "},
        {"404", {.status = 404, .body = audioBody(5000)}, "Audio distant indisponible: "},
        {"500", {.status = 500, .body = "oops"}, "Audio distant indisponible: "},
        // Only a 2xx answer is content: a redirect is a failure even when its
        // body would pass as audio.
        {"redirect", {.status = 302, .body = "moved", .headers = {{"Location", "/good.mp3"}}},
         "Audio distant indisponible: "},
        {"redirect carrying audio", {.status = 301, .body = audioBody(3000), .headers = {{"Location", "/good.mp3"}}},
         "Audio distant indisponible: "},
        {"not modified", {.status = 304, .headers = {{"ETag", "\"x\""}}}, "Audio distant indisponible: "},
    };
    server->route("/good.mp3", {.body = audioBody(3000)});
    // Each case gets its own ayah number, and so its own path and final file name. A file stored
    // by one case can then never make a later case answer as cached.
    std::uint16_t ayah = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ayah;
        const std::string path = "/r/case" + std::to_string(ayah) + ".mp3";
        server->route(path, c.route);
        ordered_json result;
        const std::string err = errorOf([&] { result = services::cacheVerseAudio(cfg, "r", 2, ayah, verseUrl(path)); });
        const fs::path final = root() / "r" / audio::verseFileName(2, ayah);
        if (c.error.empty()) {
            EXPECT_EQ(err, "");
            // A stored body is kept byte for byte: both the reported size and the size on disk
            // equal the body the server sent.
            EXPECT_EQ(result["size_bytes"], c.route.body.size());
            EXPECT_EQ(fs::file_size(final), c.route.body.size());
        } else {
            // An expected error ending in a space is only a prefix, because the rest of the
            // message is a transport detail that varies.
            if (c.error.back() == ' ') EXPECT_TRUE(startsWith(err, c.error)) << err;
            else EXPECT_EQ(err, c.error);
            EXPECT_FALSE(fs::exists(final));
        }
    }
    // Two cases redirect to /good.mp3 and both fail, and the target was never requested. This
    // shows redirects are reported and not followed.
    EXPECT_EQ(server->hits("/good.mp3"), 0);  // redirects never followed
    // Failed downloads of every kind leave no .tmp file behind under the cache root.
    for (const auto& f : filesBelow(root())) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

TEST_F(AudioCacheTest, EachTimeLimitEndsASlowAnswer) {
    // Limits generous enough for a loaded machine, stalls well beyond them.
    net::overrideTimeLimitsForTests(1500ms, 1500ms);
    struct Case {
        const char* name;
        Route route;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"answer too late", {.body = audioBody(3000), .delay = 8000ms}, "Telechargement audio impossible: "},
        {"body stalls", {.body = audioBody(200000), .stallAt = 1000, .stall = 8000ms}, "Audio distant illisible: "},
        {"within both limits", {.body = audioBody(3000), .delay = 50ms}, ""},
    };
    std::uint16_t ayah = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ayah;
        const std::string path = "/slow/" + std::to_string(ayah);
        server->route(path, c.route);
        // The time is measured to show that the 1500 ms limits, not the 8000 ms stalls, ended each
        // slow answer. Anything under 6000 ms leaves room for a loaded machine.
        const auto start = std::chrono::steady_clock::now();
        const std::string err = errorOf([&] { services::cacheVerseAudio(cfg, "r", 2, ayah, verseUrl(path)); });
        if (c.error.empty()) EXPECT_EQ(err, "");
        else EXPECT_TRUE(startsWith(err, c.error)) << err;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 6000ms);
    }
}

TEST_F(AudioCacheTest, TransportFailuresAndClientFailures) {
    // Nothing listening.
    Config closed = cfg;
    // Nothing listens on this port, so the connection itself fails. It is reported as a failed
    // download, not as an unavailable answer.
    closed.verseAudioHost = "127.0.0.1:" + std::to_string(closedPort());
    EXPECT_TRUE(startsWith(errorOf([&] { services::cacheVerseAudio(closed, "r", 1, 1, "https://" + closed.verseAudioHost + "/a"); }),
                           "Telechargement audio impossible: "));
    // Our CA not trusted: verification stays on.
    Config untrusted = cfg;
    // With no CA file the test server's certificate is not trusted, and the download fails instead
    // of going ahead without verification.
    untrusted.caFile.clear();
    server->route("/r/a.mp3", {.body = audioBody(2000)});
    EXPECT_TRUE(startsWith(errorOf([&] { services::cacheVerseAudio(untrusted, "r", 1, 1, verseUrl("/r/a.mp3")); }),
                           "Telechargement audio impossible: "));
    // An unreadable CA file means no client.
    Config badCa = cfg;
    // A CA file that cannot be read fails while the client is being built, which gives a different
    // message from a failed connection.
    badCa.caFile = (data->path() / "missing.pem").string();
    EXPECT_TRUE(startsWith(errorOf([&] { services::cacheVerseAudio(badCa, "r", 1, 1, verseUrl("/r/a.mp3")); }),
                           "Client audio indisponible: "));
    // Control characters after an allowed prefix cannot smuggle a header in:
    // a segment that is not a plain name is refused before any request.
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 1, verseUrl("/r/a.mp3\r\nX-Injected: 1")); }),
              "Source audio non autorisee.");
    // None of the failures above reached the route: the certificate failures stop before any
    // request, and the injected URL is refused before a connection is made.
    EXPECT_EQ(server->hits("/r/a.mp3"), 0);
    EXPECT_TRUE(filesBelow(root()).empty());
}

TEST_F(AudioCacheTest, SmallFileUnderTheFinalNameIsFetchedAgain) {
    const fs::path final = root() / "r" / "001007.mp3";
    // 1024 bytes is at or below the size the cache counts as present. Such a file is not listed,
    // and a download replaces it.
    writeBytes(final, 1024);
    EXPECT_EQ(services::listCachedVerses(cfg, "r"), ordered_json::array());
    server->route("/r/001007.mp3", {.body = audioBody(3000)});
    auto r = services::cacheVerseAudio(cfg, "r", 1, 7, verseUrl("/r/001007.mp3"));
    EXPECT_EQ(r["cached"], false);
    EXPECT_EQ(fs::file_size(final), 3000u);

    const fs::path present = root() / "r" / "002008.mp3";
    // One byte more, 1025, counts as present: the request answers cached with that size and never
    // contacts the server.
    writeBytes(present, 1025);
    auto c = services::cacheVerseAudio(cfg, "r", 2, 8, verseUrl("/r/002008.mp3"));
    EXPECT_EQ(c["cached"], true);
    EXPECT_EQ(c["size_bytes"], 1025);
    EXPECT_EQ(server->hits("/r/002008.mp3"), 0);
}

TEST_F(AudioCacheTest, ConcurrentRequestsForOneFileLeaveOneCompleteFile) {
    constexpr int kRequests = 8;
    const std::string body = audioBody(300000, "\xFF\xFB");
    server->route("/r/003003.mp3", {.body = body, .delay = 300ms});
    // The barrier releases all eight threads at once, so their requests for the same file overlap
    // during the 300 ms answer delay.
    std::barrier start(kRequests);
    std::vector<std::string> errors(kRequests);
    std::vector<ordered_json> results(kRequests);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRequests; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            errors[i] = errorOf([&] { results[i] = services::cacheVerseAudio(cfg, "r", 3, 3, verseUrl("/r/003003.mp3")); });
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(errors[i], "");
        EXPECT_EQ(results[i]["cached"], false);
        EXPECT_EQ(results[i]["size_bytes"], body.size());
    }
    // Every request downloads on its own and reports cached false. The one check that matters is
    // that the file left behind is a single complete copy of the body, not a mix of writers.
    EXPECT_EQ(server->hits("/r/003003.mp3"), kRequests);
    EXPECT_EQ(filesBelow(root()), std::vector<std::string>{"r/003003.mp3"});
    std::ifstream in(root() / "r" / "003003.mp3", std::ios::binary);
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == body);
}

TEST_F(AudioCacheTest, TemporaryNameUsesTheCounterAndAFailedWriteIsReported) {
    server->route("/r/004001.mp3", {.body = audioBody(2000)});
    // n is the counter value the next download will use. The later checks expect the counter to
    // move by exactly one per download, failed or not.
    const std::uint64_t n = audio::nextTemporaryIndex();
    // A folder where the temporary file would go makes the write fail.
    const fs::path tmp = root() / "r" / ("004001.mp3." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
    // A non-empty folder under the temporary name means the file cannot be opened for writing, so
    // the write step fails after the body has arrived.
    fs::create_directories(tmp / "x");
    const std::string err = errorOf([&] { services::cacheVerseAudio(cfg, "r", 4, 1, verseUrl("/r/004001.mp3")); });
    EXPECT_TRUE(startsWith(err, "Ecriture audio temporaire impossible: ")) << err;
    EXPECT_FALSE(fs::exists(root() / "r" / "004001.mp3"));
    EXPECT_EQ(audio::nextTemporaryIndex(), n + 1);
    // The next download takes the next value and succeeds.
    EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, "r", 4, 1, verseUrl("/r/004001.mp3")); }), "");
    EXPECT_EQ(audio::nextTemporaryIndex(), n + 2);
}

TEST_F(AudioCacheTest, RefreshDropsTheStoredFileAndFetchesItAgain) {
    const std::string good = audioBody(3000);
    server->route("/r/006001.mp3", {.body = good});
    const fs::path final = root() / "r" / "006001.mp3";
    // A file no decoder reads, stored under the final name.
    fs::create_directories(final.parent_path());
    // 5000 bytes of 'x' count as present by size alone, so a plain request answers cached even
    // though the content is not audio.
    std::ofstream(final, std::ios::binary) << std::string(5000, 'x');
    EXPECT_EQ(services::cacheVerseAudio(cfg, "r", 6, 1, verseUrl("/r/006001.mp3"))["cached"], true);
    // The last argument asks for a refresh: the stored file is dropped and fetched again, and the
    // answer reports the new size with cached false.
    const auto again = services::cacheVerseAudio(cfg, "r", 6, 1, verseUrl("/r/006001.mp3"), true);
    EXPECT_EQ(again["cached"], false);
    EXPECT_EQ(again["size_bytes"], good.size());
    EXPECT_EQ(server->hits("/r/006001.mp3"), 1);
    // Dropped even when the new download fails: nothing is answered as cached.
    server->route("/r/006001.mp3", {.status = 503, .body = "busy"});
    EXPECT_TRUE(startsWith(errorOf([&] { services::cacheVerseAudio(cfg, "r", 6, 1, verseUrl("/r/006001.mp3"), true); }),
                           "Audio distant indisponible: "));
    // A refresh that fails still leaves no file, so a later plain request cannot answer with the
    // old content as cached.
    EXPECT_FALSE(fs::exists(final));
    // Word files the same way.
    server->route("/wbw/006_001_001.mp3", {.body = audioBody(2000)});
    const fs::path word = root() / "word-by-word" / "006" / "006_001_001.mp3";
    fs::create_directories(word.parent_path());
    std::ofstream(word, std::ios::binary) << std::string(4000, 'x');
    EXPECT_EQ(services::cacheWordAudio(cfg, 6, 1, 1, wordUrl("/wbw/006_001_001.mp3"), true)["size_bytes"], 2000);
}

// Path parameters and other segments that are not plain names: a server may
// read "..;" as a step up, out of the allowed prefix.
TEST_F(AudioCacheTest, AllowListRefusesEverySegmentThatIsNotAPlainName) {
    const std::string v = "https://" + cfg.verseAudioHost;
    const std::string w = "https://" + cfg.wordAudioHost;
    // Each case is paired with whether it should pass. Only plain names separated by single
    // slashes are allowed: an empty segment, a ';' parameter, a query, a fragment, a space or a
    // trailing slash is refused.
    const std::pair<std::string, bool> cases[] = {
        {v + "/Alafasy/mp3/002255.mp3", true},
        {v + "/Husary_128kbps/001001.mp3", true},
        {v + "/..;/admin/002255.mp3", false},
        {v + "/r/..;/002255.mp3", false},
        {v + "/r;x=1/002255.mp3", false},
        {v + "/r/.;/002255.mp3", false},
        {v + "/r/%2e%2e;/002255.mp3", false},
        {v + "/r//002255.mp3", false},
        {v + "/r/002255.mp3?x=1", false},
        {v + "/r/002255.mp3#x", false},
        {v + "/r/a b.mp3", false},
        {v + "/r/", false},
        {w + "/wbw/..;/001_001_001.mp3", false},
        {w + "/wbw/001_001_001.mp3;jsessionid=1", false},
    };
    server->routePrefix("/", {.body = audioBody(2000)});
    std::uint16_t ayah = 0;
    for (const auto& [url, ok] : cases) {
        SCOPED_TRACE(url);
        ++ayah;
        // A case is sent to the word download when its URL contains /wbw/, so it gets the word
        // host check and the word refusal message.
        const bool word = url.find("/wbw/") != std::string::npos;
        const std::string err = errorOf([&] {
            if (word) services::cacheWordAudio(cfg, 7, ayah, 1, url);
            else services::cacheVerseAudio(cfg, "r", 7, ayah, url);
        });
        if (ok) EXPECT_EQ(err, "");
        else EXPECT_EQ(err, word ? "Source audio mot non autorisee." : "Source audio non autorisee.");
    }
}

// A real full disk: the data folder on a 256 KiB tmpfs in a user and mount
// namespace of its own (util-linux's unshare; works as root and, where the
// kernel allows user namespaces, without privileges), written by nurvela-cmd.
TEST_F(AudioCacheTest, AFullDiskIsNamedAndLeavesNoTemporaryFile) {
    // The test is skipped when the environment cannot create a user and mount namespace, instead
    // of failing.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user and mount namespaces here";
    // The 600 KiB body cannot fit in the 256 KiB tmpfs, so the write runs out of space partway
    // through.
    server->route("/r/002255.mp3", {.body = audioBody(600 * 1024)});
    const fs::path script = data->path() / "full.sh";
    const fs::path args = data->path() / "args.json";
    const fs::path out = data->path() / "out.txt";
    std::ofstream(args) << R"({"reciter":"r","surah":2,"ayah":255,"url":")" << verseUrl("/r/002255.mp3") << R"("})";
    // The script mounts a tmpfs on its first argument and exits 90 if it cannot. It then runs the
    // command with the data folder, CA file and verse host passed as environment variables, prints
    // the exit code, and lists every file still on the mount, each with a "left" prefix.
    std::ofstream(script) << R"sh(mount -t tmpfs -o size=256k nurvela-full "$1" || exit 90
NURVELA_DATA_DIR="$1" NURVELA_CA_FILE="$2" NURVELA_VERSE_AUDIO_HOST="$3" "$4" cache_verse_audio "$(cat "$5")" 2>&1
echo "exit $?"
find "$1" -type f -printf 'left %P %s\n'
)sh";
    const fs::path mountPoint = data->path() / "mnt";
    fs::create_directories(mountPoint);
    const std::string command = "unshare -rm sh " + script.string() + " " + mountPoint.string() + " " +
                                testPki().caFile.string() + " " + cfg.verseAudioHost + " " + NURVELA_CMD_PATH + " " +
                                args.string() + " > " + out.string();
    // The script's status is that of its final find, so 0 only means the script ran to its end.
    // The outcome is checked in the output text below.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A full disk is named in the message, followed by a bracketed detail, and the command exits
    // with status 1.
    EXPECT_NE(text.find("Ecriture audio temporaire impossible: disque plein ["), std::string::npos) << text;
    EXPECT_NE(text.find("exit 1"), std::string::npos) << text;
    // Not even an empty or partial temporary file may remain on the full tmpfs.
    EXPECT_EQ(text.find("left "), std::string::npos) << text;  // no file at all, empty or partial
    EXPECT_EQ(server->hits("/r/002255.mp3"), 1);
}

TEST_F(AudioCacheTest, RenameFallbackRemovesAnEmptyObstacleAndReportsBothCauses) {
    server->route("/r/005001.mp3", {.body = audioBody(2000)});
    server->route("/r/005002.mp3", {.body = audioBody(2000)});
    // An empty folder under the final name: deleted, then the rename succeeds.
    fs::create_directories(root() / "r" / "005001.mp3");
    auto r = services::cacheVerseAudio(cfg, "r", 5, 1, verseUrl("/r/005001.mp3"));
    EXPECT_EQ(r["cached"], false);
    EXPECT_TRUE(fs::is_regular_file(root() / "r" / "005001.mp3"));
    // A folder that cannot be deleted: both renames fail.
    fs::create_directories(root() / "r" / "005002.mp3" / "keep");
    const std::string err = errorOf([&] { services::cacheVerseAudio(cfg, "r", 5, 2, verseUrl("/r/005002.mp3")); });
    EXPECT_TRUE(startsWith(err, "Finalisation audio offline impossible: ")) << err;
    EXPECT_NE(err.find(" puis "), std::string::npos) << err;
    for (const auto& f : filesBelow(root())) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

TEST_F(AudioCacheTest, FolderCreationFailureAndMissingParent) {
    fs::create_directories(cfg.dataDir);
    // A plain file where the offline-audio folder should be makes folder creation fail. This
    // happens before any download, as the zero hit count shows.
    std::ofstream(root()) << "a file where the folder should be";
    server->route("/r/001001.mp3", {.body = audioBody(2000)});
    const std::string err = errorOf([&] { services::cacheVerseAudio(cfg, "r", 1, 1, verseUrl("/r/001001.mp3")); });
    EXPECT_TRUE(startsWith(err, "Impossible de creer le cache audio: ")) << err;
    EXPECT_EQ(server->hits("/r/001001.mp3"), 0);
}

TEST_F(AudioCacheTest, ListingsReportOnlyWellNamedFilesAbove1024Bytes) {
    const fs::path r = root() / "qf-7";
    writeBytes(r / "001001.mp3", 1025);
    writeBytes(r / "001002.mp3", 1024);       // too small
    writeBytes(r / "114006.mp3", 5000);
    // Verse names are six digits plus ".mp3". A seven-digit stem, a letter, a temporary suffix or
    // an upper-case extension is not listed.
    writeBytes(r / "1000001.mp3", 5000);      // 11 characters
    writeBytes(r / "00100a.mp3", 5000);
    writeBytes(r / "001003.mp3.4.tmp", 5000);
    writeBytes(r / "001004.MP3", 5000);
    fs::create_directories(r / "001005.mp3");
    // A folder named like an MP3 file and a symbolic link to a listed file are both left out: only
    // regular files count.
    fs::create_symlink(r / "114006.mp3", r / "002002.mp3");
    auto verses = services::listCachedVerses(cfg, "qf-7").get<std::vector<std::string>>();
    std::sort(verses.begin(), verses.end());
    EXPECT_EQ(verses, (std::vector<std::string>{"001001", "114006"}));
    EXPECT_EQ(services::listCachedVerses(cfg, "nobody"), ordered_json::array());

    const fs::path w = root() / "word-by-word";
    writeBytes(w / "001" / "001_001_001.mp3", 2000);
    writeBytes(w / "001" / "001_001_002.mp3", 1024);
    // A word file is listed by its own name even when its surah folder has a different number.
    writeBytes(w / "002" / "001_009_010.mp3", 2000);  // folder not compared with the name
    writeBytes(w / "002" / "002_001_1000.mp3", 2000);
    writeBytes(w / "002" / "002-001-001.mp3", 2000);
    writeBytes(w / "002" / "002_001_001.mp3.0.tmp", 2000);
    // Words are looked for only inside surah folders. A file at the word-by-word root is ignored,
    // and so is a folder reached through a symbolic link.
    writeBytes(w / "stray_001_001.mp3", 2000);        // not in a sub-folder
    writeBytes(data->path() / "elsewhere" / "003_003_003.mp3", 2000);
    fs::create_directory_symlink(data->path() / "elsewhere", w / "003");
    auto words = services::listCachedWords(cfg).get<std::vector<std::string>>();
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"001_001_001", "001_009_010"}));
}

TEST_F(AudioCacheTest, ListingsAreEmptyWithoutFolders) {
    EXPECT_EQ(services::listCachedVerses(cfg, "qf-7"), ordered_json::array());
    EXPECT_EQ(services::listCachedWords(cfg), ordered_json::array());
}

TEST_F(AudioCacheTest, ClearingCountsEveryFileOfTheReciterAndTheWords) {
    // Clearing a cache that has nothing in it reports zero files and zero bytes and does not fail.
    EXPECT_EQ(services::clearOfflineAudioCache(cfg, "qf-7").dump(), R"({"deletedFiles":0,"deletedBytes":0})");
    writeBytes(root() / "qf-7" / "001001.mp3", 2000);
    writeBytes(root() / "qf-7" / "001002.mp3", 10);
    writeBytes(root() / "qf-7" / "001003.mp3.9.tmp", 300);
    writeBytes(root() / "qf-7" / "deeper" / "note.txt", 7);
    writeBytes(root() / "other" / "001001.mp3", 2000);
    writeBytes(root() / "word-by-word" / "001" / "001_001_001.mp3", 1500);
    writeBytes(data->path() / "outside" / "big.bin", 9999);
    fs::create_symlink(data->path() / "outside" / "big.bin", root() / "qf-7" / "link.mp3");
    auto r = services::clearOfflineAudioCache(cfg, "qf-7");
    // The five counted files are the two verse files, the temporary file, the nested note and the
    // word file: 2000 + 10 + 300 + 7 + 1500 = 3817 bytes. The link is removed with the folder but
    // not counted, and its 9999-byte target is not deleted.
    EXPECT_EQ(r.dump(), R"({"deletedFiles":5,"deletedBytes":3817})");
    EXPECT_FALSE(fs::exists(root() / "qf-7"));
    EXPECT_FALSE(fs::exists(root() / "word-by-word"));
    // Only the named reciter's folder goes. Another reciter's files remain.
    EXPECT_TRUE(fs::exists(root() / "other" / "001001.mp3"));
    EXPECT_TRUE(fs::exists(data->path() / "outside" / "big.bin"));
    // Words are cleared whatever the reciter.
    writeBytes(root() / "word-by-word" / "002" / "002_001_001.mp3", 1500);
    // Word files are cleared with any reciter id, even one that has no folder.
    EXPECT_EQ(services::clearOfflineAudioCache(cfg, "nobody").dump(), R"({"deletedFiles":1,"deletedBytes":1500})");
}

}  // namespace
}  // namespace nurvela::testing
