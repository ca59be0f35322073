// The host's copy of the study record: durable replacement, which record the
// page starts from, and unreadable records kept aside rather than replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "files/files.h"
#include "platform/durableFiles.h"
#include "recordMirror.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

// Posts a text and waits for its answer.
bool posted(RecordMirrorWriter& writer, const std::string& text) {
    auto done = std::make_shared<std::promise<bool>>();
    auto answer = done->get_future();
    writer.post(text, [done](bool ok) { done->set_value(ok); });
    return answer.get();
}

class RecordMirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nurvela-mirror-" + std::to_string(platform::processId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    RecordMirror opened() {
        RecordMirror m(dir, [] { return std::string("20261213-220000-000"); });
        m.open();
        return m;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    void write(const std::string& name, const std::string& body) const {
        std::ofstream(dir / name, std::ios::binary) << body;
    }

    fs::path dir;
};

const std::string kOld = R"({"theme":"galaxy","opacity":1})";
const std::string kMid = R"({"theme":"rawda","opacity":1})";
const std::string kNew = R"({"theme":"rawda","opacity":0.5})";

TEST_F(RecordMirrorTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    RecordMirror m = opened();
    ASSERT_TRUE(m.save(kOld));
    ASSERT_TRUE(m.save(kNew));
    EXPECT_EQ(slurp(dir / kRecordFileName), kNew);
    EXPECT_EQ(names(), (std::set<std::string>{kRecordFileName, kRecordHistoryFileName}));
    // A fresh start reads back what was saved.
    RecordMirror again = opened();
    ASSERT_TRUE(again.copy().has_value());
    EXPECT_EQ(*again.copy(), kNew);
}

// The page hands over any text it likes: one beyond the bound is neither
// written nor remembered, and never becomes the record to load.
TEST_F(RecordMirrorTest, TextsBeyondTheBoundAreRefusedAndChangeNothing) {
    RecordMirror m = opened();
    ASSERT_TRUE(m.save(kOld));
    std::string huge = R"({"notes":")" + std::string(kMaxRecordBytes, 'x') + R"("})";
    EXPECT_FALSE(m.save(huge));
    EXPECT_FALSE(m.save(std::vector<std::string>{kMid, huge}));
    EXPECT_EQ(slurp(dir / kRecordFileName), kOld);
    EXPECT_EQ(*m.copy(), kOld);
    // At start the page keeps its own text; nothing is copied or kept aside.
    EXPECT_EQ(m.atStart(huge), "");
    EXPECT_EQ(names(), (std::set<std::string>{kRecordFileName, kRecordHistoryFileName}));
    // Right at the bound is still a record.
    std::string atBound = R"({"notes":")" + std::string(kMaxRecordBytes - 12, 'x') + R"("})";
    ASSERT_EQ(atBound.size(), kMaxRecordBytes);
    EXPECT_TRUE(m.save(atBound));
}

TEST_F(RecordMirrorTest, AnOwnerOnlyReplacementFailsWithoutTouchingTheTargetWhenTheFolderIsMissing) {
    const Fault fault = files::replaceFile(dir / "missing" / "x.json", "{}", files::Access::OwnerOnly);
    ASSERT_TRUE(fault);
    EXPECT_FALSE(fault->empty());
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(RecordMirrorTest, TheRecordThePageStartsFrom) {
    // Host history: kOld, kMid, kNew received in that order.
    struct Case {
        const char* what;
        std::optional<std::string> page;
        std::string expected;
    };
    const Case cases[] = {
        {"page has no record", std::nullopt, kNew},
        {"page record is empty", std::string(), kNew},
        {"page record lags one save behind", kMid, kNew},
        {"page record lags two saves behind", kOld, kNew},
        {"page record is the copy", kNew, kNew},
        {"page record is one the host never received", R"({"theme":"contrast"})", R"({"theme":"contrast"})"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            RecordMirror writer = opened();
            for (const auto& t : {kOld, kMid, kNew}) ASSERT_TRUE(writer.save(t));
        }
        RecordMirror m = opened();
        EXPECT_EQ(m.atStart(c.page), c.expected) << c.what;
        // Whatever the page starts from is the copy from then on.
        EXPECT_EQ(slurp(dir / kRecordFileName), c.expected) << c.what;
    }
}

TEST_F(RecordMirrorTest, WithoutACopyThePageKeepsItsOwnRecord) {
    RecordMirror m = opened();
    EXPECT_EQ(m.atStart(std::nullopt), "");
    EXPECT_EQ(m.atStart(kOld), kOld);
    EXPECT_EQ(slurp(dir / kRecordFileName), kOld);
}

TEST_F(RecordMirrorTest, AnUnreadablePageRecordIsKeptAsideAndTheCopyUsed) {
    {
        RecordMirror writer = opened();
        ASSERT_TRUE(writer.save(kNew));
    }
    RecordMirror m = opened();
    for (const std::string bad : {"{\"theme\":", "[1,2]", "not json"}) {
        EXPECT_EQ(m.atStart(bad), kNew) << bad;
    }
    // Three distinct files with the same time stamp: none replaces another.
    EXPECT_EQ(slurp(dir / "study-record.unreadable-20261213-220000-000.json"), "{\"theme\":");
    EXPECT_EQ(slurp(dir / "study-record.unreadable-20261213-220000-000-2.json"), "[1,2]");
    EXPECT_EQ(slurp(dir / "study-record.unreadable-20261213-220000-000-3.json"), "not json");
    EXPECT_EQ(slurp(dir / kRecordFileName), kNew);
}

TEST_F(RecordMirrorTest, AnUnreadableCopyIsRenamedAsideAndNotUsed) {
    write(kRecordFileName, "{\"theme\":\"gal");
    RecordMirror m = opened();
    EXPECT_FALSE(m.copy().has_value());
    EXPECT_EQ(m.atStart(kOld), kOld);
    EXPECT_EQ(slurp(dir / "study-record.unreadable-20261213-220000-000.json"), "{\"theme\":\"gal");
    EXPECT_EQ(slurp(dir / kRecordFileName), kOld);
}

TEST_F(RecordMirrorTest, LeftoverTemporaryFilesOfTheMirrorAreRemovedOthersKept) {
    write(std::string(kRecordFileName) + ".4242.tmp", "{\"half");
    write(std::string(kRecordHistoryFileName) + ".17.tmp", "abc");
    write(std::string(kRecordFileName) + ".4242-3.tmp", "{\"half");
    write("words_1.json.1-1.tmp", "not ours");
    RecordMirror m = opened();
    EXPECT_EQ(names(), (std::set<std::string>{"words_1.json.1-1.tmp"}));
}

TEST_F(RecordMirrorTest, HistoryIsBounded) {
    RecordMirror m = opened();
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < RecordMirror::kHistoryLimit + 10; ++i)
        texts.push_back("{\"n\":" + std::to_string(i) + "}");
    ASSERT_TRUE(m.save(texts));
    const std::string history = slurp(dir / kRecordHistoryFileName);
    EXPECT_EQ(history.size(), RecordMirror::kHistoryLimit * 33);
    RecordMirror again = opened();
    // The oldest texts fell out of the history: they now count as unknown.
    EXPECT_EQ(again.atStart(texts[1]), texts[1]);
    RecordMirror third = opened();
    EXPECT_EQ(third.atStart(texts[RecordMirror::kHistoryLimit]), texts[1]);
}

TEST_F(RecordMirrorTest, WriterSavesInOrderAndCoalesces) {
    RecordMirror m = opened();
    {
        RecordMirrorWriter writer(m);
        for (int i = 0; i < 200; ++i) writer.post("{\"n\":" + std::to_string(i) + "}");
        writer.waitIdle();
        EXPECT_EQ(slurp(dir / kRecordFileName), "{\"n\":199}");
        writer.post(kMid);
        writer.post(kNew);
    }  // the destructor writes what is queued
    EXPECT_EQ(slurp(dir / kRecordFileName), kNew);
    RecordMirror again = opened();
    // Every posted text is known, even those written as part of a batch.
    EXPECT_EQ(again.atStart(std::string("{\"n\":7}")), kNew);
}

TEST_F(RecordMirrorTest, APostIsAnsweredOnlyOnceItsTextIsOnDisk) {
    RecordMirror m = opened();
    RecordMirrorWriter writer(m);
    constexpr int kPosts = 50;
    std::vector<std::string> onDiskWhenAnswered(kPosts);
    std::vector<std::future<void>> answered;
    for (int i = 0; i < kPosts; ++i) {
        auto done = std::make_shared<std::promise<void>>();
        answered.push_back(done->get_future());
        // Runs in the writer's thread the moment the answer is given.
        writer.post("{\"n\":" + std::to_string(i) + "}", [&, i, done](bool ok) {
            EXPECT_TRUE(ok);
            onDiskWhenAnswered[i] = slurp(dir / kRecordFileName);
            done->set_value();
        });
    }
    for (auto& f : answered) f.wait();
    for (int i = 0; i < kPosts; ++i) {
        // Its own text, or a later one written in the same batch.
        const auto& text = onDiskWhenAnswered[i];
        ASSERT_GT(text.size(), 6u) << i;
        EXPECT_GE(std::stoi(text.substr(5)), i) << text;
    }
    EXPECT_EQ(onDiskWhenAnswered.back(), "{\"n\":" + std::to_string(kPosts - 1) + "}");
}

TEST_F(RecordMirrorTest, APostWhoseWriteFailsIsAnsweredFalse) {
    RecordMirror m = opened();
    RecordMirrorWriter writer(m);
    EXPECT_TRUE(posted(writer, kOld));
    fs::remove_all(dir);  // the folder is gone: the write cannot happen
    EXPECT_FALSE(posted(writer, kNew));
}

}  // namespace

#ifndef _WIN32
namespace {
// The copy and its history are readable by their owner only.
TEST_F(RecordMirrorTest, FilesAreTheOwnersOnly) {
    RecordMirror m = opened();
    ASSERT_TRUE(m.save(std::string(R"({"v":1})")));
    for (const char* name : {kRecordFileName, kRecordHistoryFileName}) {
        const auto perms = fs::status(dir / name).permissions();
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << name;
        EXPECT_NE(perms & fs::perms::owner_read, fs::perms::none) << name;
    }
}
}  // namespace
#endif
