// The program's log in the data folder: lines written before it starts are
// kept for it, each run starts a new file and keeps the previous one as
// nurvela.log.1, and the file never grows past its limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "config.h"
#include "dataFolderNames.h"
#include "files/files.h"
#include "platform/durableFiles.h"
#include "programLog.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

class ProgramLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("nurvela-log-" + std::to_string(platform::processId()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        // The data folder comes from the test environment's set of unusual folder names, so the
        // log is written under a path that is not ASCII.
        dir = testenv::unusualDataFolders(base)[0].path;  // "Hélène"
        fs::create_directories(dir);
        // reset clears held lines and any open log left by another test, so each test starts with
        // nothing held.
        program_log::reset();
    }
    void TearDown() override {
        program_log::reset();
        fs::remove_all(base);
    }
    static std::string read(const fs::path& p) {
        std::string text;
        files::readFile(p, text);
        return text;
    }
    fs::path base, dir;
};

TEST_F(ProgramLogTest, HeldLinesGoToTheFileOnceStarted) {
    // Before start there is no file, so the line is held in memory.
    logToStderr("config.json: X inconnu, ignore");
    EXPECT_FALSE(fs::exists(dir / program_log::kFileName));
    // start writes the held lines ahead of any later ones, which is why first must come before
    // second.
    ASSERT_TRUE(program_log::start(dir));
    program_log::write("La construction de l'application a echoue: dossier");
    const std::string text = read(dir / program_log::kFileName);
    const auto first = text.find("config.json: X inconnu, ignore\n");
    const auto second = text.find("La construction de l'application a echoue: dossier\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // Each line starts with its UTC time.
    EXPECT_EQ(text.size() > 21 ? text.substr(4, 1) + text.substr(19, 2) : "", "-Z ") << text;
}

TEST_F(ProgramLogTest, ANewRunKeepsThePreviousLogAsDotOne) {
    for (const char* run : {"run 1", "run 2", "run 3"}) {
        // Each pass is a new run. reset followed by start moves the current file to the previous
        // name, so after three runs the previous file holds only run 2 and the current file only
        // run 3.
        program_log::reset();
        ASSERT_TRUE(program_log::start(dir));
        program_log::write(run);
    }
    EXPECT_NE(read(dir / program_log::kFileName).find("run 3"), std::string::npos);
    const std::string previous = read(dir / program_log::kPreviousFileName);
    EXPECT_NE(previous.find("run 2"), std::string::npos) << previous;
    EXPECT_EQ(previous.find("run 1"), std::string::npos) << previous;
    EXPECT_EQ(read(dir / program_log::kFileName).find("run 2"), std::string::npos);

    // A start that finds another instance adds to its log, rotating nothing.
    program_log::reset();
    // attach joins the existing log, so run 3 and the new line share one file.
    ASSERT_TRUE(program_log::attach(dir));
    program_log::write("second start");
    const std::string current = read(dir / program_log::kFileName);
    EXPECT_NE(current.find("run 3"), std::string::npos);
    EXPECT_NE(current.find("second start"), std::string::npos);
}

TEST_F(ProgramLogTest, TheFileStaysWithinItsLimit) {
    ASSERT_TRUE(program_log::start(dir));
    const std::string line(1000, 'x');
    // 400 lines of 1000 characters make 400,000 bytes before time stamps. The file must end within
    // 2000 bytes below kMaxBytes and carry the notice that later lines were left out.
    for (int i = 0; i < 400; ++i) program_log::write(line);
    const std::string text = read(dir / program_log::kFileName);
    EXPECT_LE(text.size(), program_log::kMaxBytes);
    EXPECT_GT(text.size(), program_log::kMaxBytes - 2000);
    EXPECT_NE(text.find("(journal plein, lignes suivantes omises)"), std::string::npos);
}

TEST_F(ProgramLogTest, HeldLinesAreBounded) {
    for (std::size_t i = 0; i < program_log::kMaxHeldLines + 50; ++i) program_log::write("line " + std::to_string(i));
    ASSERT_TRUE(program_log::start(dir));
    const std::string text = read(dir / program_log::kFileName);
    EXPECT_NE(text.find("line 0\n"), std::string::npos);
    EXPECT_EQ(text.find("line " + std::to_string(program_log::kMaxHeldLines) + "\n"), std::string::npos);
}

}  // namespace
