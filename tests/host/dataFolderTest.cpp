// The core's files in data folders named the way Windows users' folders
// are: accented, Arabic and CJK names, and a path longer than 260
// characters. Each file goes through the path helper and the platform calls;
// a path through the ANSI code page would miss the folder or throw.
#include <gtest/gtest.h>

#include <filesystem>

#include "config.h"
#include "dataFolderNames.h"
#include "files/files.h"
#include "files/tempSweep.h"
#include "platform/durableFiles.h"
#include "platform/pathText.h"
#include "recordMirror.h"
#include "testEnv.h"
#include "windowStateFile.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Adding the process id and test name keeps concurrent test processes, and each test in
        // this fixture, in separate folders.
        base_ = fs::temp_directory_path() /
                ("nurvela-folders-" + std::to_string(platform::processId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier run that stopped before TearDown are removed before the
        // folders are made again.
        testenv::removeUnusualDataFolders(base_);
        for (const auto& f : testenv::unusualDataFolders(base_)) fs::create_directories(f.path);
        // Clearing these two variables means the config test gets its host and certificate file
        // only from the file it writes.
        for (const char* n : {"NURVELA_QURANENC_HOST", "NURVELA_CA_FILE"}) testenv::unset(n);
    }
    void TearDown() override {
        // The config test points the loader here through the environment, so the variable is
        // cleared before the next test.
        testenv::unset("NURVELA_DATA_DIR");
        testenv::removeUnusualDataFolders(base_);
    }
    fs::path base_;
};

TEST_F(DataFolderTest, ConfigReadsItsFileAndNamesItInUtf8) {
    for (const auto& [what, dir] : testenv::unusualDataFolders(base_)) {
        // A false result from writeFile is success. The unknown key "X" is there to produce the
        // single log line checked below.
        ASSERT_FALSE(files::writeFile(dir / kConfigFileName,
                                      R"({"NURVELA_QURANENC_HOST":"q.example","NURVELA_CA_FILE":"certs/ca.pem","X":1})",
                                      false))
            << what;
        // The bundle must exist and hold a certificate block to be kept.
        fs::create_directories(dir / "certs");
        ASSERT_FALSE(files::writeFile(dir / "certs" / "ca.pem",
                                      "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n", false))
            << what;
        // The loader finds the data folder only through this variable, given as UTF-8 text.
        testenv::set("NURVELA_DATA_DIR", pathToUtf8(dir));
        std::vector<std::string> log;
        const Config c = loadConfig([&](const std::string& line) { log.push_back(line); });
        EXPECT_EQ(c.dataDir, dir) << what;
        EXPECT_EQ(c.quranencHost, "q.example") << what;
        // The relative "certs/ca.pem" from the file comes back resolved against the data folder.
        EXPECT_EQ(pathFromUtf8(c.caFile), dir / "certs" / "ca.pem") << what;
        ASSERT_EQ(log.size(), 1u) << what;
        // Exactly one line is logged, for the unknown key, and it names the config file by its
        // UTF-8 path.
        EXPECT_EQ(log[0], pathToUtf8(dir / kConfigFileName) + ": X inconnu, ignore") << what;
    }
}

TEST_F(DataFolderTest, RecordMirrorSavesAndReadsBack) {
    for (const auto& [what, dir] : testenv::unusualDataFolders(base_)) {
        {
            // The inner block ends this mirror's life before a second one opens the same folder,
            // so the read-back goes through the file.
            RecordMirror m(dir);
            m.open();
            ASSERT_TRUE(m.save(R"({"v":1})")) << what;
            ASSERT_TRUE(m.save(R"({"v":2,"note":"H\u00e9l\u00e8ne"})")) << what;
        }
        RecordMirror again(dir);
        again.open();
        ASSERT_TRUE(again.copy().has_value()) << what;
        EXPECT_EQ(*again.copy(), R"({"v":2,"note":"H\u00e9l\u00e8ne"})") << what;
        // The page's older record is known: the copy wins.
        EXPECT_EQ(again.atStart(std::string(R"({"v":1})")), *again.copy()) << what;
    }
}

TEST_F(DataFolderTest, WindowStateWritesAndReadsBack) {
    for (const auto& [what, dir] : testenv::unusualDataFolders(base_)) {
        WindowStates states;
        // Negative coordinates place the window left of and above the origin. The whole record
        // must come back equal, not just its size.
        states["main"] = WindowStateRecord{620, 400, -1920, -40, -1920, -40, false, true, false, false};
        ASSERT_TRUE(writeWindowStates(dir / kWindowStateFileName, states)) << what;
        EXPECT_EQ(readWindowStates(dir / kWindowStateFileName), states) << what;
        // Written over the first one: the replacement path.
        states["main"].width = 700;
        ASSERT_TRUE(writeWindowStates(dir / kWindowStateFileName, states)) << what;
        EXPECT_EQ(readWindowStates(dir / kWindowStateFileName), states) << what;
    }
}

TEST_F(DataFolderTest, TemporarySweepRemovesOnlyOldTemporaryFiles) {
    for (const auto& [what, dir] : testenv::unusualDataFolders(base_)) {
        // Only this file is backdated below. The fresh .tmp file is just as stray but recent, and
        // the .mp3 file is not temporary, so the count must be exactly one.
        const fs::path old = dir / "content" / pathFromUtf8("words_1.json.12-3.tmp");
        const fs::path fresh = dir / "offline-audio" / "r" / "001001.mp3.4.tmp";
        const fs::path kept = dir / "offline-audio" / "r" / "001001.mp3";
        for (const auto& p : {old, fresh, kept}) {
            fs::create_directories(p.parent_path());
            ASSERT_FALSE(files::writeFile(p, "x", false)) << what;
        }
        // Backdating by an hour makes this file old enough to sweep.
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const auto swept = files::sweepStrayTemporaryFiles(dir);
        EXPECT_EQ(swept.files, 1u) << what;
        EXPECT_FALSE(fs::exists(old)) << what;
        EXPECT_TRUE(fs::exists(fresh)) << what;
        EXPECT_TRUE(fs::exists(kept)) << what;
    }
}

}  // namespace
