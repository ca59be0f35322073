// Stray temporary files of an interrupted run: which names are ours, and what
// the sweep removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/files.h"
#include "files/tempSweep.h"
#include "support/tempDir.h"

namespace nurvela::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(TempSweep, TemporaryNamesOfThisProgram) {
    const struct {
        const char* name;
        bool inSubFolder;  // content, offline-audio, quranenc
        bool topLevel;     // the application data folder itself
    } cases[] = {
        {"words_2.json.4242-7.tmp", true, true},
        {"meta.json.1-0.tmp", true, true},
        {"french_montada_2.json.31337-12.tmp", true, true},
        {"002255.mp3.7.tmp", true, true},
        {"001_002_003.mp3.18446744073709551615.tmp", true, true},
        {".window-state.json.aB3dE9", false, true},
        {"record.json.Zz0Zz0", false, true},
        {"words_2.json", false, false},
        {"002255.mp3", false, false},
        {"002255.mp3.tmp", false, false},
        {"002255.mp3.x7.tmp", false, false},
        {"002255.wav.7.tmp", false, false},
        {".mp3.7.tmp", false, false},
        {"words.json.-7.tmp", false, false},
        {"words.json.12-.tmp", false, false},
        {".1-2.tmp", false, false},
        {"notes.tmp", false, false},
        {".window-state.json.aB3dE", false, false},
        {".window-state.json.aB3dE9x", false, false},
        {".window-state.json.aB-dE9", false, false},
        {"config.json", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::isTemporaryName(c.name, false), c.inSubFolder) << c.name;
        EXPECT_EQ(files::isTemporaryName(c.name, true), c.topLevel) << c.name;
    }
    // What the writers of this program actually name their files.
    const std::string unique = files::uniqueTempPath("/x/words_1.json").filename().string();
    EXPECT_TRUE(files::isTemporaryName(unique, false)) << unique;
}

class TempSweepTest : public ::testing::Test {
protected:
    fs::path make(const fs::path& rel, std::chrono::minutes age, std::size_t size = 10) {
        const fs::path p = dir.path() / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 't');
        fs::last_write_time(p, fs::file_time_type::clock::now() - age);
        return p;
    }
    // Every entry that is not a folder, links included and not resolved.
    std::vector<std::string> left() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.symlink_status().type() != fs::file_type::directory)
                out.push_back(e.path().lexically_relative(dir.path()).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    TempDir dir{"sweep"};
};

TEST_F(TempSweepTest, RemovesOldTemporaryFilesInOwnedFoldersOnly) {
    const auto old = 10min, fresh = 1min;
    make("app/content/words_2.json.4242-7.tmp", old, 1000);
    make("app/content/meta.json.4242-8.tmp", old, 20);
    make("app/offline-audio/qf-7/002255.mp3.3.tmp", old, 8 << 20);
    make("app/offline-audio/word-by-word/001/001_002_003.mp3.9.tmp", old, 2000);
    make("app/quranenc/french_montada_2.json.99-1.tmp", old, 300);
    make("app/.window-state.json.aB3dE9", old, 50);
    make("app/record.json.5-5.tmp", old, 40);
    // Kept: final files, fresh temporary files, names that are not ours,
    // and folders the program does not own.
    make("app/content/words_2.json", old);
    // A fresh file of a writer that still runs (this process).
    const std::string ours = "words_3.json." + std::to_string(files::processId()) + "-9.tmp";
    make("app/content/" + ours, fresh);
    make("app/offline-audio/qf-7/002255.mp3", old);
    make("app/offline-audio/qf-7/002256.mp3.4.tmp", fresh);
    make("app/offline-audio/qf-7/notes.tmp", old);
    make("app/quranenc/list.json", old);
    make("app/elsewhere/words_2.json.1-1.tmp", old);
    make("app/elsewhere/.window-state.json.aB3dE9", old);
    make("app/content/sub/.window-state.json.aB3dE9", old);
    make("outside/002255.mp3.1.tmp", old);
    // A link into another folder is not followed, and a link is never removed.
    // MinGW's std::filesystem cannot make links: there the rest is checked.
#ifdef __MINGW32__
    const bool links = false;
#else
    const bool links = true;
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "app/offline-audio/linked");
    fs::create_symlink(dir.path() / "outside/002255.mp3.1.tmp", dir.path() / "app/quranenc/x.json.1-1.tmp");
#endif

    const auto swept = files::sweepStrayTemporaryFiles(dir.path() / "app");
    EXPECT_EQ(swept.files, 7u);
    EXPECT_EQ(swept.bytes, 1000u + 20 + (8 << 20) + 2000 + 300 + 50 + 40);
    std::vector<std::string> kept = {
        "app/content/sub/.window-state.json.aB3dE9",
        "app/content/words_2.json",
        "app/content/" + ours,
        "app/elsewhere/.window-state.json.aB3dE9",
        "app/elsewhere/words_2.json.1-1.tmp",
        "app/offline-audio/qf-7/002255.mp3",
        "app/offline-audio/qf-7/002256.mp3.4.tmp",
        "app/offline-audio/qf-7/notes.tmp",
        "app/quranenc/list.json",
        "outside/002255.mp3.1.tmp",
    };
    if (links) {
        kept.insert(kept.end(), {"app/offline-audio/linked", "app/quranenc/x.json.1-1.tmp"});
        std::sort(kept.begin(), kept.end());
    }
    EXPECT_EQ(left(), kept);
    if (links) {
        EXPECT_TRUE(fs::is_symlink(dir.path() / "app/quranenc/x.json.1-1.tmp"));
    }

    // The age is a parameter: with none, fresh ones go too.
    EXPECT_EQ(files::sweepStrayTemporaryFiles(dir.path() / "app", 0s).files, 2u);
}

#ifndef _WIN32
// A killed download's file goes at the next start, however fresh, once the
// process named in it has ended; a running writer's file stays.
TEST_F(TempSweepTest, FreshFilesOfAWriterThatIsGoneAreRemoved) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto fresh = 0min;
    const std::string g = std::to_string(gone), r = std::to_string(running);
    make("app/offline-audio/qf-7/002255.mp3." + g + "-3.tmp", fresh, 16 << 10);
    make("app/offline-audio/word-by-word/001/001_002_003.mp3." + g + "-0.tmp", fresh, 0);
    make("app/content/words_2.json." + g + "-7.tmp", fresh, 100);
    make("app/offline-audio/qf-7/002256.mp3." + r + "-4.tmp", fresh, 10);
    make("app/offline-audio/qf-7/002257.mp3.5.tmp", fresh, 10);  // no writer named: the age rule
    const auto swept = files::sweepStrayTemporaryFiles(dir.path() / "app");
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(swept.files, 3u);
    EXPECT_EQ(swept.bytes, (16u << 10) + 100);
    EXPECT_EQ(left(), (std::vector<std::string>{
                          "app/offline-audio/qf-7/002256.mp3." + r + "-4.tmp",
                          "app/offline-audio/qf-7/002257.mp3.5.tmp",
                      }));
    EXPECT_EQ(files::writerOf("002255.mp3." + g + "-3.tmp"), gone);
    EXPECT_EQ(files::writerOf("002255.mp3.3.tmp"), 0);
}

#endif

TEST_F(TempSweepTest, MissingOrEmptyDataFolderIsNotAnError) {
    EXPECT_EQ(files::sweepStrayTemporaryFiles(dir.path() / "none").files, 0u);
    EXPECT_EQ(files::sweepStrayTemporaryFiles(fs::path()).files, 0u);
}

}  // namespace
}  // namespace nurvela::testing
