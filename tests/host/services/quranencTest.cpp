// Translation proxy against a loopback HTTPS server.
#include <gtest/gtest.h>

#include <fstream>

#include "services.h"
#include "support/fixture.h"
#include "translation/textDecode.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class QuranencTest : public ServiceTest {
protected:
    fs::path cacheDir() const { return cfg.dataDir / "quranenc"; }
    std::string fetch(const std::string& key, std::uint32_t sura) { return services::fetchQuranenc(cfg, key, sura); }
};

TEST_F(QuranencTest, RequestFormsPathsAndCacheNames) {
    const std::string surahBody = R"({"result":[{"aya":"1","translation":"Au nom"}]})";
    const std::string listBody = R"({"translations":[]})";
    server->route("/api/v1/translation/sura/french_mokhtasar/2", {.body = surahBody, .contentType = "application/json"});
    server->route("/api/v1/translations/list", {.body = listBody, .contentType = "application/json"});
    EXPECT_EQ(fetch("french_mokhtasar", 2), surahBody);
    EXPECT_EQ(fetch("", 0), listBody);
    EXPECT_EQ(fetch("not a key", 0), listBody);
    EXPECT_EQ(server->hits("/api/v1/translations/list"), 2);
    EXPECT_EQ(readAll(cacheDir() / "french_mokhtasar_2.json"), surahBody);
    EXPECT_EQ(readAll(cacheDir() / "list.json"), listBody);
    EXPECT_EQ(filesBelow(cacheDir()), (std::vector<std::string>{"french_mokhtasar_2.json", "list.json"}));
    const auto headers = server->lastHeaders("/api/v1/translations/list");
    EXPECT_EQ(headers.count("user-agent"), 0u);
    EXPECT_EQ(headers.count("accept-encoding"), 0u);
}

// Checked before any network or disk access, and never replaced by a cached copy.
TEST_F(QuranencTest, ArgumentChecksComeFirst) {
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
        if (c.error.back() == ' ') EXPECT_TRUE(startsWith(err, c.error)) << err;
        else EXPECT_EQ(err, c.error);
    }
    server->route("/api/v1/translation/sura/english_mokhtasar/114", {.body = "{}"});
    EXPECT_EQ(fetch("english_mokhtasar", 114), "{}");
    EXPECT_EQ(server->hits("/api/v1/translation/sura/english_mokhtasar/114"), 1);
    EXPECT_EQ(filesBelow(cacheDir()),
              (std::vector<std::string>{"English_saheeh_1.json", "english_mokhtasar_114.json", "english_saheeh_115.json"}));
}

TEST_F(QuranencTest, AnswerCheckAndTextDecoding) {
    constexpr std::size_t kCap = 8u * 1024 * 1024;
    struct Case {
        const char* name;
        Route route;
        std::string result;  // the text returned, or the error
        bool ok;
    };
    const std::string bigOk = "{" + std::string(kCap - 2, ' ') + "}";
    const std::vector<Case> cases = {
        {"object", {.body = R"({"a":1})"}, R"({"a":1})", true},
        {"blank lines first", {.body = "\n\r\n \t{\"a\":1}"}, "\n\r\n \t{\"a\":1}", true},
        {"unicode spaces first", {.body = "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8{}"}, "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8{}", true},
        {"byte-order mark", {.body = "\xEF\xBB\xBF{}"}, "{}", true},
        {"array", {.body = "[1]"}, "Reponse QuranEnc invalide.", false},
        {"html page 200", {.body = "<html>error</html>", .contentType = "text/html"}, "Reponse QuranEnc invalide.", false},
        {"empty", {.body = ""}, "Reponse QuranEnc invalide.", false},
        {"spaces only", {.body = "   "}, "Reponse QuranEnc invalide.", false},
        {"invalid utf-8 replaced", {.body = "{\"a\":\"\xC3\x28\"}"}, "{\"a\":\"\xEF\xBF\xBD(\"}", true},
        {"latin-1 declared", {.body = "{\"a\":\"\xE9\x80\"}", .contentType = "application/json; charset=ISO-8859-1"},
         "{\"a\":\"\xC3\xA9\xE2\x82\xAC\"}", true},
        {"utf-16le declared", {.body = std::string("{\0}\0", 4), .contentType = "application/json;charset=\"utf-16le\""},
         "{}", true},
        {"unknown charset read as utf-8", {.body = "{\"a\":\"\xC3\xA9\"}", .contentType = "text/plain; charset=klingon"},
         "{\"a\":\"\xC3\xA9\"}", true},
        {"exactly 8 MiB", {.body = bigOk}, bigOk, true},
        {"declared above 8 MiB", {.body = "{}", .declaredLength = kCap + 1}, "Reponse QuranEnc trop volumineuse.", false},
        {"above 8 MiB undeclared", {.body = "{" + std::string(kCap, ' ') + "}", .chunked = true},
         "Reponse QuranEnc invalide.", false},
        {"status 404", {.status = 404, .body = "{}"}, "QuranEnc indisponible: ", false},
        {"status 503", {.status = 503, .body = "{}"}, "QuranEnc indisponible: ", false},
        {"redirect with object body", {.status = 302, .body = "{\"moved\":1}", .headers = {{"Location", "/x"}}},
         "{\"moved\":1}", true},
        {"redirect with html body", {.status = 301, .body = "<a>moved</a>", .headers = {{"Location", "/x"}}},
         "Reponse QuranEnc invalide.", false},
        {"body cut short", {.body = "{\"a\":1}", .declaredLength = 100}, "Reponse QuranEnc illisible: ", false},
    };
    std::uint32_t sura = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++sura;
        const std::string path = "/api/v1/translation/sura/english_saheeh/" + std::to_string(sura);
        server->route(path, c.route);
        std::string text;
        const std::string err = errorOf([&] { text = fetch("english_saheeh", sura); });
        const fs::path cached = cacheDir() / ("english_saheeh_" + std::to_string(sura) + ".json");
        if (c.ok) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(text == c.result);
            EXPECT_TRUE(readAll(cached) == c.result);
        } else {
            if (c.result.back() == ' ') EXPECT_TRUE(startsWith(err, c.result)) << err;
            else EXPECT_EQ(err, c.result);
            EXPECT_FALSE(fs::exists(cached));
        }
    }
    EXPECT_EQ(server->hits("/x"), 0);
}

TEST_F(QuranencTest, TimeLimits) {
    net::overrideTimeLimitsForTests(1000ms, 1000ms);
    server->route("/api/v1/translation/sura/french_montada/1", {.body = "{}", .delay = 8000ms});
    server->route("/api/v1/translation/sura/french_montada/2",
                  {.body = "{" + std::string(100000, ' ') + "}", .stallAt = 10, .stall = 8000ms});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(startsWith(errorOf([&] { fetch("french_montada", 1); }), "QuranEnc injoignable: "));
    EXPECT_TRUE(startsWith(errorOf([&] { fetch("french_montada", 2); }), "Reponse QuranEnc illisible: "));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8000ms);
}

TEST_F(QuranencTest, LastGoodCopyIsServedWhenTheNetworkPathFails) {
    const std::string path = "/api/v1/translation/sura/french_montada/3";
    server->route(path, {.body = R"({"v":1})"});
    EXPECT_EQ(fetch("french_montada", 3), R"({"v":1})");
    // Every good answer refreshes the copy.
    server->route(path, {.body = R"({"v":2})"});
    EXPECT_EQ(fetch("french_montada", 3), R"({"v":2})");
    EXPECT_EQ(readAll(cacheDir() / "french_montada_3.json"), R"({"v":2})");

    const std::vector<std::pair<const char*, Route>> failures = {
        {"html 200", {.body = "<html></html>"}},
        {"status 500", {.status = 500, .body = "{}"}},
        {"declared too large", {.body = "{}", .declaredLength = 9u * 1024 * 1024}},
    };
    for (const auto& [name, route] : failures) {
        SCOPED_TRACE(name);
        server->route(path, route);
        EXPECT_EQ(fetch("french_montada", 3), R"({"v":2})");
    }
    Config offline = cfg;
    offline.quranencHost = "127.0.0.1:" + std::to_string(closedPort());
    EXPECT_EQ(services::fetchQuranenc(offline, "french_montada", 3), R"({"v":2})");
    EXPECT_TRUE(startsWith(errorOf([&] { services::fetchQuranenc(offline, "french_montada", 4); }), "QuranEnc injoignable: "));
    // A copy that is not text is not served.
    std::ofstream(cacheDir() / "french_montada_5.json", std::ios::binary) << "{\"a\":\"\xFF\"}";
    EXPECT_TRUE(startsWith(errorOf([&] { services::fetchQuranenc(offline, "french_montada", 5); }), "QuranEnc injoignable: "));
    EXPECT_EQ(filesBelow(cacheDir()), (std::vector<std::string>{"french_montada_3.json", "french_montada_5.json"}));
}

TEST_F(QuranencTest, AnswerThatCannotBeCachedIsStillReturned) {
    fs::create_directories(cfg.dataDir);
    std::ofstream(cacheDir()) << "a file where the folder should be";
    server->route("/api/v1/translations/list", {.body = "{\"l\":[]}"});
    EXPECT_EQ(fetch("", 0), "{\"l\":[]}");
    Config badCa = cfg;
    badCa.caFile = (data->path() / "none.pem").string();
    EXPECT_TRUE(startsWith(errorOf([&] { services::fetchQuranenc(badCa, "", 0); }), "Client QuranEnc indisponible: "));
}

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
