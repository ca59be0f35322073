// The content store and the offline audio cache in data folders named the
// way Windows users' folders are (accented, Arabic, CJK, longer than 260
// characters), with the extra CA bundle stored in that folder too, against
// the loopback HTTPS server.
#include <gtest/gtest.h>

#include <string>

#include "content/contentStore.h"
#include "dataFolderNames.h"
#include "files/files.h"
#include "platform/pathText.h"
#include "services.h"
#include "support/fixture.h"
#include "support/mp3Body.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;

std::string snapshotOfOneWordPerSurah() {
    std::string s = R"({"meta":{"v":1},"records":[)";
    for (int surah = 1; surah <= 114; ++surah)
        s += std::string(surah > 1 ? "," : "") + R"({"record_type":"word","id":)" + std::to_string(surah * 1000 + 1) +
             R"(,"verse_key":")" + std::to_string(surah) + R"(:1","position":1,"char_type_name":"word",)" +
             R"("text_uthmani_tajweed":"w)" + std::to_string(surah) + R"("})";
    return s + "]}";
}

class DataFolderServicesTest : public ServiceTest {
protected:
    // The configuration for one unusual folder, its CA bundle inside it.
    Config configIn(const fs::path& dir) const {
        Config c = cfg;
        c.dataDir = dir;
        c.localDataDir = dir / "local";
        fs::create_directories(dir / "certs");
        std::string pem;
        EXPECT_FALSE(files::readFile(testPki().caFile, pem));
        EXPECT_FALSE(files::writeFile(dir / "certs" / "ca.pem", pem, false));
        c.caFile = pathToUtf8(dir / "certs" / "ca.pem");
        return c;
    }
};

TEST_F(DataFolderServicesTest, ContentSyncsAndReadsBack) {
    const std::string empty = R"({"meta":{"v":1},"records":[]})";
    server->route(content::kCorePath, {.body = snapshotOfOneWordPerSurah(), .contentType = "application/json"});
    server->route(content::kEnglishPath, {.body = empty, .contentType = "application/json"});
    server->route(content::kFrenchPath, {.body = empty, .contentType = "application/json"});
    for (const auto& [what, dir] : testenv::unusualDataFolders(data->path())) {
        const Config c = configIn(dir);
        const auto synced = services::syncContent(c, true);
        ASSERT_TRUE(synced["ready"].get<bool>()) << what;
        EXPECT_EQ(services::readContentSura(c, 2), R"({"2:1":{"w":[{"ar":"w2","en":"","fr":""}]}})") << what;
        EXPECT_EQ(services::contentStatus(c).dump(), synced.dump()) << what;
    }
}

TEST_F(DataFolderServicesTest, AudioIsCachedListedAndCleared) {
    const std::string body = mp3Body(3000);
    server->route("/qf-7/001002.mp3", {.body = body});
    for (const auto& [what, dir] : testenv::unusualDataFolders(data->path())) {
        const Config c = configIn(dir);
        const auto stored =
            services::cacheVerseAudio(c, "qf-7", 1, 2, "https://" + c.verseAudioHost + "/qf-7/001002.mp3");
        // The page gets the file's path as UTF-8 text.
        EXPECT_EQ(stored["path"].get<std::string>(), pathToUtf8(dir / "offline-audio" / "qf-7" / "001002.mp3")) << what;
        EXPECT_EQ(stored["size_bytes"], 3000) << what;
        EXPECT_EQ(services::listCachedVerses(c, "qf-7").dump(), R"(["001002"])") << what;
        EXPECT_EQ(services::clearOfflineAudioCache(c, "qf-7").dump(), R"({"deletedFiles":1,"deletedBytes":3000})") << what;
        EXPECT_EQ(services::listCachedVerses(c, "qf-7").dump(), "[]") << what;
    }
}

TEST_F(DataFolderServicesTest, ReciterNamesThatAreDevicesAreRefused) {
    // Backslashes and dots are dropped from the reciter id; what is left must
    // not name a device on Windows.
    for (const char* reciter : {"CON", "nul", "..\\COM1", ".\\LPT9", "Aux"}) {
        EXPECT_EQ(errorOf([&] { services::listCachedVerses(cfg, reciter); }), "Recitateur invalide.") << reciter;
        EXPECT_EQ(errorOf([&] { services::clearOfflineAudioCache(cfg, reciter); }), "Recitateur invalide.") << reciter;
        EXPECT_EQ(errorOf([&] { services::cacheVerseAudio(cfg, reciter, 1, 1, "https://" + cfg.verseAudioHost + "/a.mp3"); }),
                  "Recitateur invalide.")
            << reciter;
    }
    // A backslash inside an ordinary id stays inside the cache folder.
    EXPECT_EQ(services::listCachedVerses(cfg, "..\\qf-7").dump(), "[]");
}

}  // namespace
}  // namespace nurvela::testing
