// Translation proxy against a loopback HTTPS server.
#include <gtest/gtest.h>

#include <fstream>

#include "services.h"
#include "support/fixture.h"
#include "translation/answerCheck.h"
#include "translation/textDecode.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the file as raw bytes so tests compare stored copies byte for byte; a file that cannot be
// opened yields an empty string, so the comparison fails instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A surah answer of the shape the page reads, one record per text.
std::string surahAnswer(const std::string& translation, const std::string& aya = "1") {
    // The aya value is pasted into the JSON as it stands, so callers pass "\"7\"" for a string,
    // "null" or "1.5" to build malformed records; the translation is not escaped and must not hold
    // a quote.
    return R"({"result":[{"aya":)" + aya + R"(,"translation":")" + translation + R"("}]})";
}

// The cache folder lives under the fixture's data folder, and fetch always uses the fixture's cfg.
class QuranencTest : public ServiceTest {
protected:
    fs::path cacheDir() const { return cfg.dataDir / "quranenc"; }
    std::string fetch(const std::string& key, std::uint32_t sura) { return services::fetchQuranenc(cfg, key, sura); }
};

// A key and a surah number form /api/v1/translation/sura/<key>/<sura>, cached as
// <key>_<sura>.json; surah 0 asks for the list, cached as list.json.
TEST_F(QuranencTest, RequestFormsPathsAndCacheNames) {
    const std::string surahBody = R"({"result":[{"aya":"1","translation":"Au nom"}]})";
    const std::string listBody = R"({"translations":[]})";
    server->route("/api/v1/translation/sura/french_mokhtasar/2", {.body = surahBody, .contentType = "application/json"});
    server->route("/api/v1/translations/list", {.body = listBody, .contentType = "application/json"});
    EXPECT_EQ(fetch("french_mokhtasar", 2), surahBody);
    // With surah 0 the key is not checked: both an empty key and "not a key" fetch the list.
    EXPECT_EQ(fetch("", 0), listBody);
    EXPECT_EQ(fetch("not a key", 0), listBody);
    // Two hits show the second list request went to the server rather than being answered from
    // list.json.
    EXPECT_EQ(server->hits("/api/v1/translations/list"), 2);
    EXPECT_EQ(readAll(cacheDir() / "french_mokhtasar_2.json"), surahBody);
    EXPECT_EQ(readAll(cacheDir() / "list.json"), listBody);
    EXPECT_EQ(filesBelow(cacheDir()), (std::vector<std::string>{"french_mokhtasar_2.json", "list.json"}));
    // The request carries neither a User-Agent nor an Accept-Encoding header.
    const auto headers = server->lastHeaders("/api/v1/translations/list");
    EXPECT_EQ(headers.count("user-agent"), 0u);
    EXPECT_EQ(headers.count("accept-encoding"), 0u);
}

// Checked before any network or disk access, and never replaced by a cached copy.
TEST_F(QuranencTest, ArgumentChecksComeFirst) {
    // Cached copies are planted under names that invalid arguments would map to, to show a refused
    // request never serves them.
    fs::create_directories(cacheDir());
    std::ofstream(cacheDir() / "english_saheeh_115.json") << "{}";
    std::ofstream(cacheDir() / "English_saheeh_1.json") << "{}";
    Config noData = cfg;
    noData.dataDir.clear();
    struct Case {
        std::string key;
        std::uint32_t sura;
        const Config* config;
        std::string error;
    };
    // The order of checks shows in the noData rows: surah 115 is refused before the missing folder
    // is noticed, then the key, then the folder. Keys match exactly, so case, a trailing space or
    // a path are refused, and an empty key passes only with surah 0.
    const std::vector<Case> cases = {
        {"english_saheeh", 115, &cfg, "Sourate invalide."},
        {"junk", 4000000000u, &cfg, "Sourate invalide."},
        {"English_saheeh", 1, &cfg, "Traduction non autorisee."},
        {"FRENCH_MONTADA", 114, &cfg, "Traduction non autorisee."},
        {"french_montada ", 5, &cfg, "Traduction non autorisee."},
        {"", 5, &cfg, "Traduction non autorisee."},
        {"../list", 5, &cfg, "Traduction non autorisee."},
        {"english_saheeh", 115, &noData, "Sourate invalide."},
        {"junk", 1, &noData, "Traduction non autorisee."},
        {"english_saheeh", 1, &noData, "Dossier de donnees introuvable: "},
        {"", 0, &noData, "Dossier de donnees introuvable: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + std::to_string(c.sura));
        const std::string err = errorOf([&] { services::fetchQuranenc(*c.config, c.key, c.sura); });
        // A trailing space marks an expected prefix, since the message goes on with details that
        // vary.
        if (c.error.back() == ' ') EXPECT_TRUE(startsWith(err, c.error)) << err;
        else EXPECT_EQ(err, c.error);
    }
    // 114 is the highest accepted surah; the listing afterwards shows the planted files were left
    // alone and only this answer was added.
    server->route("/api/v1/translation/sura/english_mokhtasar/114", {.body = surahAnswer("x")});
    EXPECT_EQ(fetch("english_mokhtasar", 114), surahAnswer("x"));
    EXPECT_EQ(server->hits("/api/v1/translation/sura/english_mokhtasar/114"), 1);
    EXPECT_EQ(filesBelow(cacheDir()),
              (std::vector<std::string>{"English_saheeh_1.json", "english_mokhtasar_114.json", "english_saheeh_115.json"}));
}

TEST_F(QuranencTest, AnswerCheckAndTextDecoding) {
    // The body limit: 8 MiB, 8388608 bytes.
    constexpr std::size_t kCap = 8u * 1024 * 1024;
    struct Case {
        const char* name;
        Route route;
        std::string result;  // the text returned, or the error
        bool ok;
    };
    const std::string ok = surahAnswer("a");
    const std::string head = R"({"result":[{"aya":1}])";
    // head, then kCap - head.size() - 1 spaces, then the closing brace add up to exactly kCap
    // bytes, so the answer sits at the limit.
    const std::string bigOk = head + std::string(kCap - head.size() - 1, ' ') + "}";
    std::string utf16;
    // Each ASCII byte followed by a zero byte is the UTF-16LE form of the same text, which must
    // decode back to ok.
    for (char c : ok) utf16 += std::string{c, '\0'};
    // depth pairs of brackets inside the record's x field, to test the nesting limit inside a real
    // answer.
    const auto nested = [](int depth) {
        return R"({"result":[{"aya":1,"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}]}";
    };
    const std::vector<Case> cases = {
        {"object", {.body = ok}, ok, true},
        {"blank lines first", {.body = "\n\r\n \t" + ok}, "\n\r\n \t" + ok, true},
        // Past the first-character test, but JSON allows only ASCII white
        // space: the page could not parse it, so it must not replace a copy.
        {"unicode spaces first", {.body = "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8" + ok}, "Reponse QuranEnc invalide.", false},
        {"byte-order mark", {.body = "\xEF\xBB\xBF" + ok}, ok, true},
        {"array", {.body = "[" + ok + "]"}, "Reponse QuranEnc invalide.", false},
        {"html page 200", {.body = "<html>error</html>", .contentType = "text/html"}, "Reponse QuranEnc invalide.", false},
        {"empty", {.body = ""}, "Reponse QuranEnc invalide.", false},
        {"spaces only", {.body = "   "}, "Reponse QuranEnc invalide.", false},
        {"invalid utf-8 replaced", {.body = surahAnswer("\xC3\x28")}, surahAnswer("\xEF\xBF\xBD("), true},
        {"latin-1 declared", {.body = surahAnswer("\xE9\x80"), .contentType = "application/json; charset=ISO-8859-1"},
         surahAnswer("\xC3\xA9\xE2\x82\xAC"), true},
        {"utf-16le declared", {.body = utf16, .contentType = "application/json;charset=\"utf-16le\""}, ok, true},
        {"unknown charset read as utf-8", {.body = surahAnswer("\xC3\xA9"), .contentType = "text/plain; charset=klingon"},
         surahAnswer("\xC3\xA9"), true},
        {"aya as text", {.body = surahAnswer("a", "\"7\"")}, surahAnswer("a", "\"7\""), true},
        {"exactly 8 MiB", {.body = bigOk}, bigOk, true},
        {"declared above 8 MiB", {.body = ok, .declaredLength = kCap + 1}, "Reponse QuranEnc trop volumineuse.", false},
        {"above 8 MiB undeclared", {.body = "{" + std::string(kCap, ' ') + "}", .chunked = true},
         "Reponse QuranEnc invalide.", false},
        // Starts like an object but is not an answer the page can read.
        {"not json after the brace", {.body = "{this is not json"}, "Reponse QuranEnc invalide.", false},
        {"cut short json", {.body = ok.substr(0, ok.size() - 2)}, "Reponse QuranEnc invalide.", false},
        {"text after the object", {.body = ok + " {}"}, "Reponse QuranEnc invalide.", false},
        {"no result", {.body = R"({"a":1})"}, "Reponse QuranEnc invalide.", false},
        {"empty object", {.body = "{}"}, "Reponse QuranEnc invalide.", false},
        {"empty result", {.body = R"({"result":[]})"}, "Reponse QuranEnc invalide.", false},
        {"result not an array", {.body = R"({"result":{"aya":1}})"}, "Reponse QuranEnc invalide.", false},
        {"record not an object", {.body = R"({"result":[1]})"}, "Reponse QuranEnc invalide.", false},
        {"record without aya", {.body = R"({"result":[{"translation":"a"}]})"}, "Reponse QuranEnc invalide.", false},
        {"aya with a fraction", {.body = surahAnswer("a", "1.5")}, "Reponse QuranEnc invalide.", false},
        {"aya null", {.body = surahAnswer("a", "null")}, "Reponse QuranEnc invalide.", false},
        {"later result empty", {.body = R"({"result":[{"aya":1}],"result":[]})"}, "Reponse QuranEnc invalide.", false},
        {"nested 20 deep", {.body = nested(20)}, nested(20), true},
        {"nested 100000 deep", {.body = nested(100000)}, "Reponse QuranEnc invalide.", false},
        {"status 404", {.status = 404, .body = ok}, "QuranEnc indisponible: ", false},
        {"status 503", {.status = 503, .body = ok}, "QuranEnc indisponible: ", false},
        // Only a 2xx answer is content.
        {"redirect with object body", {.status = 302, .body = ok, .headers = {{"Location", "/x"}}},
         "QuranEnc indisponible: ", false},
        {"redirect with html body", {.status = 301, .body = "<a>moved</a>", .headers = {{"Location", "/x"}}},
         "QuranEnc indisponible: ", false},
        {"body cut short", {.body = ok, .declaredLength = 100}, "Reponse QuranEnc illisible: ", false},
    };
    // Each case gets its own surah, 1 to 35, inside the accepted range, so its path and cache file
    // are not shared with another case.
    std::uint32_t sura = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++sura;
        const std::string path = "/api/v1/translation/sura/english_saheeh/" + std::to_string(sura);
        server->route(path, c.route);
        std::string text;
        // text is set only when fetch returns; on an error it stays empty and err holds the
        // message.
        const std::string err = errorOf([&] { text = fetch("english_saheeh", sura); });
        const fs::path cached = cacheDir() / ("english_saheeh_" + std::to_string(sura) + ".json");
        if (c.ok) {
            EXPECT_EQ(err, "");
            // Plain == inside EXPECT_TRUE reports only true or false, so a mismatch on the 8 MiB
            // body does not print it.
            EXPECT_TRUE(text == c.result);
            // The copy stored is the decoded UTF-8 text that is returned, not the bytes received,
            // as the Latin-1 and UTF-16 rows show.
            EXPECT_TRUE(readAll(cached) == c.result);
        } else {
            if (c.result.back() == ' ') EXPECT_TRUE(startsWith(err, c.result)) << err;
            else EXPECT_EQ(err, c.result);
            // A refused answer writes nothing, so no later fallback can serve it.
            EXPECT_FALSE(fs::exists(cached));
        }
    }
    // No redirect in the table was followed to its Location.
    EXPECT_EQ(server->hits("/x"), 0);
}

TEST_F(QuranencTest, TimeLimits) {
    // With both limits at one second, the delayed answer fails while connecting or waiting and the
    // stalled one fails while its body is being read, each with its own message.
    net::overrideTimeLimitsForTests(1000ms, 1000ms);
    server->route("/api/v1/translation/sura/french_montada/1", {.body = "{}", .delay = 8000ms});
    server->route("/api/v1/translation/sura/french_montada/2",
                  {.body = "{" + std::string(100000, ' ') + "}", .stallAt = 10, .stall = 8000ms});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(startsWith(errorOf([&] { fetch("french_montada", 1); }), "QuranEnc injoignable: "));
    EXPECT_TRUE(startsWith(errorOf([&] { fetch("french_montada", 2); }), "Reponse QuranEnc illisible: "));
    // Both failures together end before the 8 s the server holds either request, so the limits,
    // not the server, ended them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8000ms);
}

TEST_F(QuranencTest, LastGoodCopyIsServedWhenTheNetworkPathFails) {
    const std::string path = "/api/v1/translation/sura/french_montada/3";
    const std::string v1 = surahAnswer("v1"), v2 = surahAnswer("v2");
    server->route(path, {.body = v1});
    // The first good answer creates the copy that later failures fall back to.
    EXPECT_EQ(fetch("french_montada", 3), v1);
    // Every good answer refreshes the copy.
    server->route(path, {.body = v2});
    EXPECT_EQ(fetch("french_montada", 3), v2);
    EXPECT_EQ(readAll(cacheDir() / "french_montada_3.json"), v2);

    // Each of these is refused as content; the fetch then returns the last good copy, v2, and
    // leaves the file unchanged.
    const std::vector<std::pair<const char*, Route>> failures = {
        {"html 200", {.body = "<html></html>"}},
        {"status 500", {.status = 500, .body = v1}},
        {"redirect", {.status = 302, .body = v1, .headers = {{"Location", "/elsewhere"}}}},
        {"declared too large", {.body = v1, .declaredLength = 9u * 1024 * 1024}},
        {"brace then garbage", {.body = "{this is not json"}},
        {"object of another shape", {.body = R"({"message":"maintenance"})"}},
        {"no records", {.body = R"({"result":[]})"}},
    };
    for (const auto& [name, route] : failures) {
        SCOPED_TRACE(name);
        server->route(path, route);
        EXPECT_EQ(fetch("french_montada", 3), v2);
        EXPECT_EQ(readAll(cacheDir() / "french_montada_3.json"), v2);
    }
    // A closed port makes the connection fail: surah 3 is served from its copy, surah 4 has none
    // and reports the error.
    Config offline = cfg;
    offline.quranencHost = "127.0.0.1:" + std::to_string(closedPort());
    EXPECT_EQ(services::fetchQuranenc(offline, "french_montada", 3), v2);
    EXPECT_TRUE(startsWith(errorOf([&] { services::fetchQuranenc(offline, "french_montada", 4); }), "QuranEnc injoignable: "));
    // A copy that is not text is not served.
    std::ofstream(cacheDir() / "french_montada_5.json", std::ios::binary) << "{\"a\":\"\xFF\"}";
    EXPECT_TRUE(startsWith(errorOf([&] { services::fetchQuranenc(offline, "french_montada", 5); }), "QuranEnc injoignable: "));
    EXPECT_EQ(filesBelow(cacheDir()), (std::vector<std::string>{"french_montada_3.json", "french_montada_5.json"}));
}

// A list answer passes when it is an object holding an array member under any name, as the count
// and list row shows.
TEST_F(QuranencTest, VersionListMustHoldAnArray) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"translations":[{"key":"french_montada","version":"1.0.3"}]})", true},
        {R"({"count":1,"list":[]})", true},
        {R"({})", false},
        {R"({"translations":{"key":"x"}})", false},
        {R"({"translations":[)", false},
        {"{this is not json", false},
    };
    const std::string good = R"({"translations":[]})";
    server->route("/api/v1/translations/list", {.body = good});
    ASSERT_EQ(fetch("", 0), good);
    // After each case the good list is routed and fetched again, so each failing case falls back
    // to good and a passing case's body is first checked in list.json before being replaced.
    for (const auto& [body, passes] : cases) {
        SCOPED_TRACE(body);
        server->route("/api/v1/translations/list", {.body = body});
        EXPECT_EQ(fetch("", 0), passes ? body : good);
        EXPECT_EQ(readAll(cacheDir() / "list.json"), passes ? body : good);
        server->route("/api/v1/translations/list", {.body = good});
        ASSERT_EQ(fetch("", 0), good);
    }
}

TEST(AnswerCheck, ShapesOfBothForms) {
    using translation::AnswerForm;
    using translation::isExpectedAnswer;
    // Extra fields, a null translation and a null aya nested inside another field do not matter;
    // each record of result must be an object whose aya is a number or a string.
    EXPECT_TRUE(isExpectedAnswer(R"({"result":[{"aya":1},{"aya":"2","translation":null,"x":[1,{"aya":null}]}]})",
                                 AnswerForm::Surah));
    // White space around the object is accepted.
    EXPECT_TRUE(isExpectedAnswer(" \n{\"result\":[{\"aya\":1}]} \n", AnswerForm::Surah));
    EXPECT_FALSE(isExpectedAnswer(R"({"count":3,"key":"x"})", AnswerForm::VersionList));
    // A list-shaped answer is not a surah answer.
    EXPECT_FALSE(isExpectedAnswer(R"({"translations":[]})", AnswerForm::Surah));
    EXPECT_FALSE(isExpectedAnswer(R"({"result":[{"aya":[1]}]})", AnswerForm::Surah));
    EXPECT_FALSE(isExpectedAnswer(R"({"result":[{"aya":{}}]})", AnswerForm::Surah));
    EXPECT_FALSE(isExpectedAnswer(R"({"result":[{"aya":true}]})", AnswerForm::Surah));
    EXPECT_FALSE(isExpectedAnswer(R"("text")", AnswerForm::VersionList));
    EXPECT_FALSE(isExpectedAnswer(R"([[]])", AnswerForm::VersionList));
    EXPECT_FALSE(isExpectedAnswer("", AnswerForm::VersionList));
    // Depth: the limit itself passes, one more level fails.
    const auto nested = [](int levels) {  // the top object plus `levels` arrays
        return R"({"l":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    EXPECT_TRUE(isExpectedAnswer(nested(translation::kMaxAnswerDepth - 1), AnswerForm::VersionList));
    EXPECT_FALSE(isExpectedAnswer(nested(translation::kMaxAnswerDepth), AnswerForm::VersionList));
}

TEST_F(QuranencTest, AnswerThatCannotBeCachedIsStillReturned) {
    fs::create_directories(cfg.dataDir);
    // A file in place of the cache folder makes the write fail, and the answer is still returned.
    std::ofstream(cacheDir()) << "a file where the folder should be";
    server->route("/api/v1/translations/list", {.body = "{\"l\":[]}"});
    EXPECT_EQ(fetch("", 0), "{\"l\":[]}");
    // A CA file that does not exist is reported as a client failure, under its own message rather
    // than as an unreachable server.
    Config badCa = cfg;
    badCa.caFile = (data->path() / "none.pem").string();
    EXPECT_TRUE(startsWith(errorOf([&] { services::fetchQuranenc(badCa, "", 0); }), "Client QuranEnc indisponible: "));
}

// The result is a count of bytes, not characters: six one-byte ASCII characters give 6, and each
// multi-byte white-space character counts all its bytes.
TEST(TextDecode, WhiteSpaceSkipping) {
    using translation::skipUnicodeWhiteSpace;
    EXPECT_EQ(skipUnicodeWhiteSpace(" \t\n\v\f\r{"), 6u);
    EXPECT_EQ(skipUnicodeWhiteSpace("\xC2\x85\xE1\x9A\x80\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F{"), 14u);
    EXPECT_EQ(skipUnicodeWhiteSpace("\xE2\x80\x8B{"), 0u);  // zero-width space is not white space
    EXPECT_EQ(skipUnicodeWhiteSpace("\xEF\xBB\xBF{"), 0u);  // nor is the byte-order mark
    EXPECT_EQ(skipUnicodeWhiteSpace(""), 0u);
}

}  // namespace
}  // namespace nurvela::testing
