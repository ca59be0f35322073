// The configuration: built-in defaults, config.json in the data folder over
// them, environment variables over both; what the file gets wrong is logged
// once per entry and ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "platform/durableFiles.h"
#include "platform/pathText.h"
#include "testEnv.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

const char* const kNames[] = {"NURVELA_VERSE_AUDIO_HOST", "NURVELA_ALT_VERSE_AUDIO_HOST", "NURVELA_MIRROR_AUDIO_HOST",
                              "NURVELA_WORD_AUDIO_HOST",  "NURVELA_QURANENC_HOST",        "NURVELA_RELAY_ORIGIN",
                              "NURVELA_CA_FILE",          "NURVELA_DATA_DIR"};

// The values a configuration holds, by the name that sets them.
std::map<std::string, std::string> valuesOf(const Config& c) {
    return {{"NURVELA_VERSE_AUDIO_HOST", c.verseAudioHost}, {"NURVELA_ALT_VERSE_AUDIO_HOST", c.altVerseAudioHost},
            {"NURVELA_MIRROR_AUDIO_HOST", c.mirrorAudioHost}, {"NURVELA_WORD_AUDIO_HOST", c.wordAudioHost},
            {"NURVELA_QURANENC_HOST", c.quranencHost},        {"NURVELA_RELAY_ORIGIN", c.relayOrigin},
            {"NURVELA_CA_FILE", c.caFile}};
}

const std::map<std::string, std::string> kDefaults = {
    {"NURVELA_VERSE_AUDIO_HOST", "verses.quran.com"},  {"NURVELA_ALT_VERSE_AUDIO_HOST", "everyayah.com"},
    {"NURVELA_MIRROR_AUDIO_HOST", "mirrors.quranicaudio.com"}, {"NURVELA_WORD_AUDIO_HOST", "audio.qurancdn.com"},
    {"NURVELA_QURANENC_HOST", "quranenc.com"},          {"NURVELA_RELAY_ORIGIN", "https://relay.nurvela.app"},
    {"NURVELA_CA_FILE", ""}};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : kNames)
            if (const char* v = std::getenv(n)) saved_[n] = v;
        dir = fs::temp_directory_path() / ("nurvela-config-" + std::to_string(platform::processId()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        for (const char* n : kNames) testenv::unset(n);
        for (const auto& [n, v] : saved_) testenv::set(n, v);
        fs::remove_all(dir);
    }
    // A clean environment holding only the data folder and `vars`.
    void environment(const std::map<std::string, std::string>& vars) const {
        for (const char* n : kNames) testenv::unset(n);
        testenv::set("NURVELA_DATA_DIR", pathToUtf8(dir));
        for (const auto& [n, v] : vars) testenv::set(n, v);
    }

    fs::path dir;

private:
    std::map<std::string, std::string> saved_;
};

struct Case {
    const char* what;
    std::optional<std::string> file;            // config.json's bytes; none = no file
    std::map<std::string, std::string> env;     // set besides NURVELA_DATA_DIR
    std::map<std::string, std::string> expect;  // values other than the defaults
    std::vector<std::string> logged;            // one log line holds each of these
};

TEST_F(ConfigTest, EnvironmentOverFileOverDefaults) {
    const std::string abs = pathToUtf8(fs::temp_directory_path() / "ca.pem");
    std::string absInJson;  // a Windows path's backslashes escaped
    for (char ch : abs) absInJson += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    const Case cases[] = {
        {"missing file: defaults, nothing logged", std::nullopt, {}, {}, {}},
        {"file wins over the defaults",
         R"({"NURVELA_VERSE_AUDIO_HOST":"v.example","NURVELA_ALT_VERSE_AUDIO_HOST":"alt.example:8443",
             "NURVELA_MIRROR_AUDIO_HOST":"m.example","NURVELA_WORD_AUDIO_HOST":"127.0.0.1:9000",
             "NURVELA_QURANENC_HOST":"q.example","NURVELA_RELAY_ORIGIN":"https://relay.example:4443",
             "NURVELA_CA_FILE":")" + absInJson + R"("})",
         {},
         {{"NURVELA_VERSE_AUDIO_HOST", "v.example"}, {"NURVELA_ALT_VERSE_AUDIO_HOST", "alt.example:8443"},
          {"NURVELA_MIRROR_AUDIO_HOST", "m.example"}, {"NURVELA_WORD_AUDIO_HOST", "127.0.0.1:9000"},
          {"NURVELA_QURANENC_HOST", "q.example"}, {"NURVELA_RELAY_ORIGIN", "https://relay.example:4443"},
          {"NURVELA_CA_FILE", abs}},
         {}},
        {"environment wins over the file",
         R"({"NURVELA_RELAY_ORIGIN":"https://file.example","NURVELA_QURANENC_HOST":"q.example"})",
         {{"NURVELA_RELAY_ORIGIN", "https://env.example:8443"}, {"NURVELA_WORD_AUDIO_HOST", "w.env"}},
         {{"NURVELA_RELAY_ORIGIN", "https://env.example:8443"}, {"NURVELA_QURANENC_HOST", "q.example"},
          {"NURVELA_WORD_AUDIO_HOST", "w.env"}},
         {}},
        {"an empty variable does not hide the file", R"({"NURVELA_QURANENC_HOST":"q.example"})",
         {{"NURVELA_QURANENC_HOST", ""}}, {{"NURVELA_QURANENC_HOST", "q.example"}}, {}},
        {"a relative CA path is the file beside config.json", R"({"NURVELA_CA_FILE":"certs/ca.pem"})", {},
         {{"NURVELA_CA_FILE", "@dir/certs/ca.pem"}}, {}},
        {"a byte order mark is accepted", "\xEF\xBB\xBF{\"NURVELA_MIRROR_AUDIO_HOST\":\"m.example\"}", {},
         {{"NURVELA_MIRROR_AUDIO_HOST", "m.example"}}, {}},
        {"each invalid entry logged once and ignored, the valid ones kept",
         R"({"NURVELA_VERSE_AUDIO_HOST":443,"NURVELA_WORD_AUDIO_HOST":"https://w.example",
             "NURVELA_MIRROR_AUDIO_HOST":"m.example; script-src *","NURVELA_RELAY_ORIGIN":"http://relay.example",
             "NURVELA_ALT_VERSE_AUDIO_HOST":null,"NURVELA_CA_FILE":"","NURVELA_SOMETHING":"x",
             "NURVELA_DATA_DIR":"/elsewhere","NURVELA_QURANENC_HOST":"q.example"})",
         {},
         {{"NURVELA_QURANENC_HOST", "q.example"}},
         {"NURVELA_VERSE_AUDIO_HOST ignore (texte attendu)", "NURVELA_WORD_AUDIO_HOST ignore (host[:port] attendu)",
          "NURVELA_MIRROR_AUDIO_HOST ignore (host[:port] attendu)",
          "NURVELA_RELAY_ORIGIN ignore (origine https://host[:port] attendue)",
          "NURVELA_ALT_VERSE_AUDIO_HOST ignore (texte attendu)", "NURVELA_CA_FILE ignore (chemin de fichier attendu)",
          "NURVELA_SOMETHING inconnu, ignore", "NURVELA_DATA_DIR ignore"}},
        {"origins with a path, a trailing slash or no host are refused",
         R"({"NURVELA_RELAY_ORIGIN":"https://relay.example/"})", {}, {},
         {"NURVELA_RELAY_ORIGIN ignore (origine https://host[:port] attendue)"}},
        {"malformed JSON: the whole file ignored", R"({"NURVELA_QURANENC_HOST":"q.example",)", {}, {},
         {"ignore (JSON invalide"}},
        {"empty file: malformed", "", {}, {}, {"ignore (JSON invalide"}},
        {"not an object", R"(["NURVELA_QURANENC_HOST","q.example"])", {}, {}, {"ignore (objet JSON attendu)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / kConfigFileName);
        if (c.file) std::ofstream(dir / kConfigFileName, std::ios::binary) << *c.file;
        environment(c.env);
        std::vector<std::string> log;
        const Config cfg = loadConfig([&](const std::string& line) { log.push_back(line); });

        EXPECT_EQ(cfg.dataDir, dir);
        auto expected = kDefaults;
        for (auto [n, v] : c.expect) {
            if (v.rfind("@dir/", 0) == 0) v = (dir / v.substr(5)).string();
            expected[n] = v;
        }
        EXPECT_EQ(valuesOf(cfg), expected);
        EXPECT_EQ(log.size(), c.logged.size()) << ::testing::PrintToString(log);
        for (const auto& fragment : c.logged) {
            int lines = 0;
            for (const auto& l : log) lines += l.find(fragment) != std::string::npos;
            EXPECT_EQ(lines, 1) << fragment << " in " << ::testing::PrintToString(log);
        }
        // Each line says which file it is about.
        for (const auto& l : log) EXPECT_NE(l.find((dir / kConfigFileName).string()), std::string::npos) << l;
    }
}

TEST_F(ConfigTest, AFolderInPlaceOfTheFileIsLoggedNotFatal) {
    fs::create_directories(dir / kConfigFileName);
    environment({});
    std::vector<std::string> log;
    const Config cfg = loadConfig([&](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(valuesOf(cfg), kDefaults);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("illisible"), std::string::npos) << log[0];
}

TEST(HttpsOrigin, OnlySchemeAndPlainHost) {
    const std::pair<const char*, bool> table[] = {
        {"https://relay.example", true}, {"https://127.0.0.1:8443", true}, {"https://localhost", true},
        {"http://relay.example", false}, {"https://", false},              {"relay.example", false},
        {"https://relay.example/", false}, {"https://relay.example/base", false}, {"HTTPS://relay.example", false},
        {"https://relay.example:", false}, {"https://a b", false},          {" https://relay.example", false},
    };
    for (const auto& [o, ok] : table) EXPECT_EQ(isHttpsOrigin(o), ok) << o;
}

}  // namespace
