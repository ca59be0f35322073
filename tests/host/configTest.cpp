// The configuration: built-in defaults, config.json in the data folder over
// them, environment variables over both; what the file gets wrong is logged
// once per entry and ignored.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Every variable the tests touch. SetUp saves their values and TearDown restores them.
// NURVELA_DATA_DIR is listed here but left out of valuesOf, because dataDir is checked on its own.
const char* const kNames[] = {"NURVELA_VERSE_AUDIO_HOST", "NURVELA_ALT_VERSE_AUDIO_HOST", "NURVELA_MIRROR_AUDIO_HOST",
                              "NURVELA_WORD_AUDIO_HOST",  "NURVELA_QURANENC_HOST",        "NURVELA_RELAY_ORIGIN",
                              "NURVELA_CA_FILE",          "NURVELA_DATA_DIR"};

// The values a configuration holds, by the name that sets them.
std::map<std::string, std::string> valuesOf(const Config& c) {
    // Maps each Config field back to the name that sets it, so a whole configuration compares
    // against kDefaults with one EXPECT_EQ.
    return {{"NURVELA_VERSE_AUDIO_HOST", c.verseAudioHost}, {"NURVELA_ALT_VERSE_AUDIO_HOST", c.altVerseAudioHost},
            {"NURVELA_MIRROR_AUDIO_HOST", c.mirrorAudioHost}, {"NURVELA_WORD_AUDIO_HOST", c.wordAudioHost},
            {"NURVELA_QURANENC_HOST", c.quranencHost},        {"NURVELA_RELAY_ORIGIN", c.relayOrigin},
            {"NURVELA_CA_FILE", c.caFile}};
}

// What every name holds when neither the file nor the environment sets it; the CA file defaults to
// empty.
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
        // The folder is named after the process id, so two test processes running at once do not
        // share it.
        dir = fs::temp_directory_path() / ("nurvela-config-" + std::to_string(platform::processId()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Unsetting every name before restoring also drops any value a test set that was not there
        // before.
        for (const char* n : kNames) testenv::unset(n);
        for (const auto& [n, v] : saved_) testenv::set(n, v);
        fs::remove_all(dir);
    }
    // A clean environment holding only the data folder and `vars`.
    void environment(const std::map<std::string, std::string>& vars) const {
        // Unsets every name first, so variables set for one case do not carry into the next.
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
    // Each fragment must appear in exactly one log line, and the log must hold exactly as many
    // lines as there are fragments.
    std::vector<std::string> logged;            // one log line holds each of these
};

// Enough of a PEM bundle for the configuration, which only checks that a
// certificate block is there (the network client parses it).
const char* const kPem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";

TEST_F(ConfigTest, EnvironmentOverFileOverDefaults) {
    const std::string abs = pathToUtf8(dir / "elsewhere" / "ca.pem");
    std::string absInJson;  // a Windows path's backslashes escaped
    // The absolute CA path goes inside a JSON string, so each backslash is doubled: C:\t\ca.pem
    // becomes C:\\t\\ca.pem.
    for (char ch : abs) absInJson += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "certs");
    // Both CA files hold kPem, so the CA entries pass the certificate-block check.
    std::ofstream(pathFromUtf8(abs)) << kPem;
    std::ofstream(dir / "certs" / "ca.pem") << kPem;
    // Among the rows: an empty environment variable leaves the file's value in place; a relative
    // CA path is written as @dir/ in expect and expanded below; each invalid or unknown entry, and
    // NURVELA_DATA_DIR in the file, gets its own line while the valid entries still apply;
    // malformed JSON, an empty file or a non-object discards the whole file with one line.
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
        // Removing the file first keeps one case's config.json from being read by a case that
        // expects no file.
        fs::remove_all(dir / kConfigFileName);
        // Binary mode writes the bytes as given, so the byte order mark and the empty file reach
        // the loader unchanged.
        if (c.file) std::ofstream(dir / kConfigFileName, std::ios::binary) << *c.file;
        environment(c.env);
        std::vector<std::string> log;
        // loadConfig sends each log line to the callback; collecting them lets the case count and
        // search them.
        const Config cfg = loadConfig([&](const std::string& line) { log.push_back(line); });

        EXPECT_EQ(cfg.dataDir, dir);
        auto expected = kDefaults;
        for (auto [n, v] : c.expect) {
            // For example, "@dir/certs/ca.pem" becomes dir / "certs/ca.pem".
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

// A CA bundle that cannot be used is reported once and ignored: requests to
// public hosts then keep the system's trust instead of all failing.
TEST_F(ConfigTest, AnUnusableCaFileIsReportedOnceAndIgnored) {
    // The fixtures: a folder and a FIFO are not regular files; empty.pem and text.pem have no
    // certificate block; huge.pem puts a valid block after 5 << 20 = 5,242,880 bytes of filler, so
    // only its size makes it unusable.
    fs::create_directories(dir / "folder.pem");
    std::ofstream(dir / "empty.pem") << "";
    std::ofstream(dir / "text.pem") << "not a certificate";
    std::ofstream(dir / "huge.pem") << std::string(5 << 20, 'x') << kPem;
#ifndef _WIN32
    // mkfifo returns 0 on success; the ASSERT stops the test if the FIFO cannot be made.
    ASSERT_EQ(::mkfifo((dir / "fifo.pem").c_str(), 0600), 0);
#endif
    std::ofstream(dir / "good.pem") << kPem;
    const struct {
        const char* file;
        const char* fault;  // empty: usable
    } cases[] = {
        {"missing.pem", "No such file"},
        {"folder.pem", "pas un fichier ordinaire"},
#ifndef _WIN32
        {"fifo.pem", "pas un fichier ordinaire"},  // never waited on
#endif
        {"empty.pem", "aucun certificat"},
        {"text.pem", "aucun certificat"},
        {"huge.pem", "plus de"},
        {"good.pem", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The file names the CA by a bare file name, which resolves inside dir. It also sets
        // quranencHost, so the test can check that the rest of the file still applies.
        std::ofstream(dir / kConfigFileName, std::ios::trunc)
            << R"({"NURVELA_CA_FILE":")" << c.file << R"(","NURVELA_QURANENC_HOST":"q.example"})";
        environment({});
        std::vector<std::string> log;
        const Config cfg = loadConfig([&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(cfg.quranencHost, "q.example");
        // A faulty CA leaves caFile empty and produces exactly one line that names NURVELA_CA_FILE
        // and the fault.
        if (*c.fault) {
            EXPECT_EQ(cfg.caFile, "");
            ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
            EXPECT_NE(log[0].find("NURVELA_CA_FILE ignore"), std::string::npos) << log[0];
            EXPECT_NE(log[0].find(c.fault), std::string::npos) << log[0];
        } else {
            // good.pem is accepted as the full path beside config.json, with no log line.
            EXPECT_EQ(cfg.caFile, pathToUtf8(dir / c.file));
            EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
        }
        // The variable is judged the same way, and then the file's value applies.
        environment({{"NURVELA_CA_FILE", pathToUtf8(dir / "missing.pem")}});
        log.clear();
        const Config fromEnv = loadConfig([&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(fromEnv.caFile, *c.fault ? "" : pathToUtf8(dir / c.file));
        EXPECT_EQ(log.size(), *c.fault ? 2u : 1u) << ::testing::PrintToString(log);
    }
}

// Read errors and oversize files are reported like any unusable file, never
// fatal (the read used to throw from the stream and end the program).
TEST_F(ConfigTest, AnUnreadableOrOversizeFileIsReportedAndIgnored) {
    const struct {
        const char* what;
        // make builds the fixture at the config path itself.
        std::function<void(const fs::path&)> make;
        const char* fault;
    } cases[] = {
#ifndef _WIN32
        {"a link to /proc/self/mem (reading it fails)",
         [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }, "Input/output error"},
#endif
        {"2 MiB of spaces around a valid object",
         [](const fs::path& p) {
             // 2 << 20 is 2,097,152 bytes of spaces, over the 1,048,576-byte limit named in the
             // log. The file is therefore refused for its size alone, even though the JSON after
             // the spaces is valid.
             std::ofstream(p) << std::string(2 << 20, ' ') << R"({"NURVELA_QURANENC_HOST":"q.example"})";
         },
         "plus de 1048576 octets"},
#ifndef _WIN32
        {"a FIFO (never waited on)", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "pas un fichier ordinaire"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / kConfigFileName);
        c.make(dir / kConfigFileName);
        environment({});
        std::vector<std::string> log;
        const Config cfg = loadConfig([&](const std::string& line) { log.push_back(line); });
        // Only the defaults apply: nothing from the unusable file gets through.
        EXPECT_EQ(valuesOf(cfg), kDefaults);
        ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
        EXPECT_NE(log[0].find("illisible, ignore"), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(c.fault), std::string::npos) << log[0];
    }
}

TEST_F(ConfigTest, AFolderInPlaceOfTheFileIsLoggedNotFatal) {
    // A folder at the config path must be reported as unreadable in one line, with the defaults
    // kept.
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
