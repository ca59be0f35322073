// The platform layer: paths to text, environment, lock files, replacing a
// file in one step (also over a file another handle has open), flushing,
// links; and the rules for names made from input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "files/fileNames.h"
#include "files/files.h"
#include "files/sha256.h"
#include "platform/durableFiles.h"
#include "platform/environment.h"
#include "platform/fileLock.h"
#include "platform/folderListing.h"
#include "platform/pathText.h"
#include "testEnv.h"
#include "workerPool.h"

using namespace nurvela;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Wine's ntdll exports wine_get_version; Windows' does not.
bool runningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // GetModuleHandleW only looks up a module that is already loaded, so this checks the export
    // without loading anything.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// These names are not ASCII, so every conversion between UTF-8, the native path type and the file
// system is exercised with them.
const char* const kNames[] = {
    "H\xC3\xA9l\xC3\xA8ne",                                   // Hélène
    "\xD9\x85\xD8\xB1\xD9\x8A\xD9\x85",                       // Arabic
    "\xE6\xBC\xA2\xE5\xAD\x97",                               // CJK
    "\xF0\x9F\x93\x96 livre",                                 // outside the BMP (a surrogate pair in UTF-16)
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so tests and parallel runs keep
        // apart. remove_all first clears anything left from an earlier run.
        dir = fs::temp_directory_path() / ("nurvela-platform-" + std::to_string(platform::processId()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::string text;
        // On success, files::readFile returns an empty Fault. Any read failure is therefore marked
        // as a test failure, and whatever text was read is still returned.
        EXPECT_FALSE(files::readFile(p, text)) << pathToUtf8(p);
        return text;
    }
    fs::path dir;
};

TEST_F(PlatformTest, PathsAndTextRoundTripAndNameRealFiles) {
    for (const char* name : kNames) {
        const fs::path p = pathFromUtf8(name);
        EXPECT_EQ(pathToUtf8(p), name);
        // Each name must survive the trip from UTF-8 to a path and back, and must be usable to
        // create a real file.
        ASSERT_FALSE(files::writeFile(dir / p, "x", false)) << name;
    }
    std::vector<std::string> listed;
    for (const auto& e : fs::directory_iterator(dir)) listed.push_back(pathToUtf8(e.path().filename()));
    // The order of directory_iterator is unspecified, so both lists are sorted before they are
    // compared.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(PlatformTest, EnvironmentVariablesAreUtf8) {
    const std::string value = std::string("C:/Users/") + kNames[0] + "/" + kNames[2];
    testenv::set("NURVELA_PLATFORM_TEST", value);
    EXPECT_EQ(platform::environmentVariable("NURVELA_PLATFORM_TEST"), value);
    testenv::unset("NURVELA_PLATFORM_TEST");
    // After unset, a missing variable reads as nullopt, which is not the same as an empty string.
    EXPECT_EQ(platform::environmentVariable("NURVELA_PLATFORM_TEST"), std::nullopt);
    EXPECT_FALSE(platform::roamingAppDataFolder().empty());
    EXPECT_FALSE(platform::localAppDataFolder().empty());
}

TEST_F(PlatformTest, LockFileExcludesASecondHolderUntilReleased) {
    const fs::path file = dir / pathFromUtf8(kNames[1]) / "nurvela.lock";
    fs::create_directories(file.parent_path());
    platform::FileLock first, second;
    // acquire returns an empty Fault on success, or a message on failure. The optional third
    // argument reports whether the failure came from another holder.
    const Fault taken = first.acquire(file, false);
    ASSERT_FALSE(taken) << *taken;
    bool busy = false;
    const Fault refused = second.acquire(file, false, &busy);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(busy);
    // The refusal text must name the lock file's full path.
    EXPECT_NE(refused->find(pathToUtf8(file)), std::string::npos) << *refused;
    EXPECT_FALSE(second.held());

    // A waiting holder gets it once the first lets go.
    auto waiting = std::async(std::launch::async, [&] { return second.acquire(file, true); });
    // After 200 ms the waiting acquire must still be blocked, because the first holder keeps the
    // lock.
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    first.release();
    // Once the lock is released, the wait must finish within 10 s, succeed, and leave second
    // holding the lock.
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_TRUE(second.held());
}

TEST_F(PlatformTest, LockFileInAFolderThatDoesNotExistSaysWhere) {
    platform::FileLock lock;
    bool busy = true;
    // busy starts as true so the test can see acquire set it to false. A missing folder is an
    // ordinary failure, not a lock that someone else holds.
    const Fault fault = lock.acquire(dir / "missing" / "sync.lock", false, &busy);
    ASSERT_TRUE(fault);
    EXPECT_FALSE(busy);
    EXPECT_NE(fault->find("sync.lock"), std::string::npos) << *fault;
}

TEST_F(PlatformTest, ReplacementTakesThePlaceOfTheTargetInOneStep) {
    const fs::path target = dir / pathFromUtf8(kNames[0]);
    struct Case {
        const char* what;
        bool targetExists;
        bool readerOpen;  // a reader of this program has the target open
    } cases[] = {
        {"no target yet", false, false},
        {"over an existing file", true, false},
        {"over a file another handle has open", true, true},
    };
    for (const auto& c : cases) {
        // GTEST_SKIP returns from the whole test body. This case comes last, so the two earlier
        // cases have already run.
        if (c.readerOpen && runningUnderWine())
            GTEST_SKIP() << c.what << ": Wine has no POSIX-semantics rename (FileRenameInfoEx), which Windows 10 "
                                      "1709 and later give on NTFS, and its classic move refuses an open target";
        fs::remove(target);
        if (c.targetExists) {
            ASSERT_FALSE(files::writeFile(target, "old bytes", false));
        }
        // For the third case the old file is kept open across the replacement.
        std::FILE* reader = c.readerOpen ? platform::openFile(target, "rb") : nullptr;
        if (c.readerOpen) {
            ASSERT_NE(reader, nullptr);
        }
        const fs::path source = dir / "new.tmp";
        ASSERT_FALSE(files::writeFile(source, "new bytes", true));
        const auto err = platform::replaceWith(source, target);
        EXPECT_FALSE(err) << c.what << ": " << err.value_or("");
        // The source must be gone afterwards: it was renamed into place, not copied.
        EXPECT_FALSE(fs::exists(source)) << c.what;
        EXPECT_EQ(read(target), "new bytes") << c.what;
        if (reader) {
            // The reader still reads the file it opened, whole.
            char buf[32] = {};
            // The nine bytes are "old bytes". The open reader still sees the old content after the
            // name points to the new file.
            EXPECT_EQ(std::fread(buf, 1, sizeof buf, reader), 9u) << c.what;
            EXPECT_EQ(std::string(buf, 9), "old bytes") << c.what;
            std::fclose(reader);
        }
    }
}

TEST_F(PlatformTest, ReplacementWaitsForAHolderThatDoesNotShareDeletion) {
    // Another program (a virus scanner) holds the target a moment through the
    // standard library, which on Windows does not share deletion.
    const fs::path target = dir / "held.json";
    ASSERT_FALSE(files::writeFile(target, "old", false));
    // The holder lives on the heap so the other thread can close it after 300 ms by resetting the
    // pointer.
    auto holder = std::make_unique<std::ifstream>(target, std::ios::binary);
    ASSERT_TRUE(holder->is_open());
    std::thread letGo([&] {
        std::this_thread::sleep_for(300ms);
        holder.reset();
    });
    ASSERT_FALSE(files::writeFile(dir / "held.tmp", "new", true));
    // replaceWith must keep trying while the holder is open and succeed once it closes. join must
    // run before the lambda's captured holder leaves scope.
    const auto err = platform::replaceWith(dir / "held.tmp", target);
    letGo.join();
    EXPECT_FALSE(err) << err.value_or("");
    EXPECT_EQ(read(target), "new");
}

TEST_F(PlatformTest, FailedReplacementNamesTheTargetAndLeavesIt) {
    const fs::path target = dir / "kept.json";
    ASSERT_FALSE(files::writeFile(target, "kept", false));
    // The source does not exist, so the replacement fails. The message must name the target, and
    // the target must keep its content.
    const auto err = platform::replaceWith(dir / "no-such-source.tmp", target);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("kept.json"), std::string::npos) << *err;
    EXPECT_EQ(read(target), "kept");
}

TEST_F(PlatformTest, ReplaceFileWritesThroughATemporaryFileAndFlushes) {
    const fs::path target = dir / pathFromUtf8(kNames[2]) / "study-record.json";
    fs::create_directories(target.parent_path());
    for (const char* text : {"first", "second, longer than the first"}) {
        // Each write must replace the whole file, so each read returns exactly the text last
        // written.
        ASSERT_FALSE(files::replaceFile(target, text));
        EXPECT_EQ(read(target), text);
    }
    // Only the file itself is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
    std::FILE* f = platform::openFile(target, "ab");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite("!", 1, 1, f), 1u);
    // flushToDisk returns an empty Fault on success. The appended "!" must then appear after the
    // second text.
    EXPECT_FALSE(platform::flushToDisk(f));
    std::fclose(f);
    EXPECT_EQ(read(target), "second, longer than the first!");
}

TEST_F(PlatformTest, ListingAFolderGivesEachEntryWithItsKindSizeAndTime) {
    const fs::path folder = dir / pathFromUtf8(kNames[0]);
    fs::create_directories(folder / "sub");
    const fs::path arabic = folder / pathFromUtf8("\xD9\x85\xD8\xB1\xD9\x8A\xD9\x85.json");
    ASSERT_FALSE(files::writeFile(folder / "five", "12345", false));
    ASSERT_FALSE(files::writeFile(arabic, "", false));
    // The time is set two hours back. The checks below accept anything from 90 to 150 minutes,
    // which leaves room for clock steps and for the test's own run time.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(folder / "five", twoHoursAgo);
#ifndef _WIN32
    // Links are made only outside Windows. Each must be listed as Kind::Link, not as the file or
    // folder it points to.
    fs::create_symlink(folder / "five", folder / "link");
    fs::create_directory_symlink(folder / "sub", folder / "folder-link");
#endif
    std::vector<platform::FolderEntry> entries;
    const Fault fault = platform::listFolder(folder, entries);
    ASSERT_FALSE(fault) << *fault;
    std::map<std::string, const platform::FolderEntry*> byName;
    for (const auto& e : entries) {
        // Each entry carries its full path in the listed folder, not just a name.
        EXPECT_EQ(e.path.parent_path(), folder);
        byName[pathToUtf8(e.path.filename())] = &e;
    }
    using Kind = platform::FolderEntry::Kind;
    std::map<std::string, Kind> expected{{"five", Kind::File}, {"sub", Kind::Folder}, {pathToUtf8(arabic.filename()), Kind::File}};
#ifndef _WIN32
    expected.emplace("link", Kind::Link);
    expected.emplace("folder-link", Kind::Link);
#endif
    // The sizes are compared first so that an extra entry fails the test, not only a missing one.
    ASSERT_EQ(byName.size(), expected.size());
    for (const auto& [name, kind] : expected) {
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName[name]->kind, kind) << name;
    }
    EXPECT_EQ(byName["five"]->size, 5u);
    EXPECT_EQ(byName[pathToUtf8(arabic.filename())]->size, 0u);
    const auto now = std::chrono::system_clock::now();
    EXPECT_LT(byName["five"]->modified, now - std::chrono::minutes(90));
    EXPECT_GT(byName["five"]->modified, now - std::chrono::minutes(150));
    // sub was created moments ago, so its time falls within the last 30 minutes.
    EXPECT_GT(byName["sub"]->modified, now - std::chrono::minutes(30));

    const Fault missing = platform::listFolder(folder / "missing", entries);
    ASSERT_TRUE(missing);
    // A missing folder gives a Fault that names it.
    EXPECT_NE(missing->find("missing"), std::string::npos) << *missing;
}

// Whichever step fails, no temporary file stays beside the target.
TEST_F(PlatformTest, AFailedReplacementLeavesNoTemporaryFile) {
    // A folder in the target's place: written, flushed, then refused by the rename.
    fs::create_directories(dir / "target.json" / "inside");
    // The same failure is checked under both access modes. Each time the refused rename must leave
    // the folder holding only target.json, with its contents untouched.
    for (const auto access : {files::Access::Default, files::Access::OwnerOnly}) {
        const Fault fault = files::replaceFile(dir / "target.json", "new", access);
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find("target.json"), std::string::npos) << *fault;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir)) left.push_back(pathToUtf8(e.path().filename()));
        EXPECT_EQ(left, std::vector<std::string>{"target.json"});
        EXPECT_TRUE(fs::is_directory(dir / "target.json" / "inside"));
    }
}

TEST_F(PlatformTest, OpeningAMissingFileFailsWithItsCause) {
    std::string text;
    const Fault fault = files::readFile(dir / "missing.json", text);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("missing.json"), std::string::npos) << *fault;
    // A missing file makes openFile return nullptr.
    EXPECT_EQ(platform::openFile(dir / "missing.json", "rb"), nullptr);
}

TEST_F(PlatformTest, LinksAreToldApartFromFilesAndFolders) {
    ASSERT_FALSE(files::writeFile(dir / "file", "x", false));
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(platform::isLinkOrReparsePoint(dir / "file"));
    EXPECT_FALSE(platform::isLinkOrReparsePoint(dir / "folder"));
    // A path that does not exist is simply not a link; no error is reported for it.
    EXPECT_FALSE(platform::isLinkOrReparsePoint(dir / "missing"));
    std::error_code ec;
    // The error_code overload lets a system that cannot create links skip the rest instead of
    // throwing.
    fs::create_directory_symlink(dir / "folder", dir / "link", ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    EXPECT_TRUE(platform::isLinkOrReparsePoint(dir / "link"));
}

TEST(FileNames, ReservedDeviceNamesBackslashesAndSeparatorsAreRefused) {
    // Each pair holds a name and the result isSafeFileName must give. Names that only resemble a
    // device name, such as CONSOLE, COM10, LPT and nul-x, pass. Exact device names in any case,
    // with an extension or a trailing dot, are refused, and so are separators, "." and "..", the
    // empty name, a colon, a trailing dot or space, and control characters.
    const std::pair<const char*, bool> cases[] = {
        {"qf-7", true},       {"Alafasy_128kbps", true}, {"CONSOLE", true},  {"COM10", true}, {"LPT", true},
        {"nul-x", true},      {"CON", false},            {"con", false},     {"Nul", false},  {"aux", false},
        {"PRN", false},       {"COM1", false},           {"com9", false},    {"LPT0", false}, {"lpt5", false},
        {"NUL.mp3", false},   {"con.", false},           {"CONIN$", false},  {"CONOUT$", false},
        {"COM\xC2\xB9", false},
        {"a\\b", false},      {"..\\x", false},          {"a/b", false},     {"..", false},   {".", false},
        {"", false},          {"a:b", false},            {"name.", false},   {"name ", false}, {"a\x01", false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(files::isSafeFileName(name), safe) << name;
    // A device name followed by an extension or a trailing space still counts as reserved; CONX
    // does not.
    EXPECT_TRUE(files::isReservedDeviceName("nul.txt"));
    EXPECT_TRUE(files::isReservedDeviceName("CON "));
    EXPECT_FALSE(files::isReservedDeviceName("CONX"));
}

TEST(Sha256, KnownDigests) {
    // Each digest is compared as 64 lowercase hex characters. The 1000-byte input spans many
    // 64-byte blocks.
    EXPECT_EQ(files::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(files::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 55 and 56 bytes: the length fits the last block, or needs one more.
    EXPECT_EQ(files::sha256Hex(std::string(55, 'a')), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(files::sha256Hex(std::string(56, 'a')), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    EXPECT_EQ(files::sha256Hex(std::string(1000, 'x')), "44f8354494a5ba03ba1792a8d3e9c534c47a9181980fde7a3f44b06ef2ae7c7f");
}

TEST(WorkerPool, RunsTasksAtTheSameTimeAndFinishesQueuedOnesOnDestruction) {
    std::atomic<int> started{0}, done{0};
    {
        // Four workers run four tasks. Each task waits up to 10 s until all four have started, so
        // done counts a task only if all four ran at the same time.
        WorkerPool pool(4);
        for (int i = 0; i < 4; ++i)
            pool.start([&] {
                ++started;
                // Each waits for all four: they must run at once.
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (started.load() < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
                if (started.load() == 4) ++done;
            });
        // These 20 tasks are queued while the workers are busy. The pool's destructor at the
        // closing brace must run them all, so done reaches 4 + 20 = 24.
        for (int i = 0; i < 20; ++i) pool.start([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 24);
}

}  // namespace
