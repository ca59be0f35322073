// The window-state file: exact format, unreadable files count as empty, and
// saving some aspects leaves the others as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "windowStateFile.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

fs::path tempFile(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("nurvela-ws-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

WindowStateRecord sample() {
    WindowStateRecord r;
    r.width = 620;
    r.height = 620;
    r.x = -1500;
    r.y = 90;
    r.prevX = -1500;
    r.prevY = 90;
    r.maximized = false;
    r.visible = true;
    r.decorated = false;
    r.fullscreen = false;
    return r;
}

TEST(WindowStateFile, ExactFormatMembersInOrder) {
    const fs::path f = tempFile("format.json");
    ASSERT_TRUE(writeWindowStates(f, {{"main", sample()}}));
    EXPECT_EQ(slurp(f),
              R"({"main":{"width":620,"height":620,"x":-1500,"y":90,"prev_x":-1500,"prev_y":90,)"
              R"("maximized":false,"visible":true,"decorated":false,"fullscreen":false}})");
    const WindowStates back = readWindowStates(f);
    ASSERT_EQ(back.count("main"), 1u);
    EXPECT_EQ(back.at("main"), sample());
    fs::remove(f);
}

TEST(WindowStateFile, UnreadableOrInvalidCountsAsEmpty) {
    const std::string bodies[] = {
        "", "{", "not json", "[]", "null", "{\"main\":[]}",
        R"({"main":{"width":-1,"height":620,"x":0,"y":0,"prev_x":0,"prev_y":0,"maximized":false,"visible":true,"decorated":false,"fullscreen":false}})",
        R"({"main":{"width":620,"height":620,"x":0,"y":0,"prev_x":0,"maximized":false,"visible":true,"decorated":false,"fullscreen":false}})",
        R"({"main":{"width":620,"height":620,"x":0,"y":0,"prev_x":0,"prev_y":0,"maximized":"no","visible":true,"decorated":false,"fullscreen":false}})",
        R"({"main":{"width":620,"height":620,"x":3000000000,"y":0,"prev_x":0,"prev_y":0,"maximized":false,"visible":true,"decorated":false,"fullscreen":false}})",
    };
    const fs::path f = tempFile("bad.json");
    for (const auto& body : bodies) {
        std::ofstream(f, std::ios::trunc) << body;
        EXPECT_TRUE(readWindowStates(f).empty()) << body;
    }
    EXPECT_TRUE(readWindowStates(tempFile("absent.json")).empty());
    fs::remove(f);
}

TEST(WindowStateFile, MergeTouchesOnlyTheNamedAspects) {
    WindowStateRecord now = sample();
    now.width = 800;
    now.height = 500;
    now.x = 10;
    now.y = 20;
    now.prevX = 10;
    now.prevY = 20;
    now.maximized = true;
    now.visible = false;
    now.fullscreen = true;

    WindowStateRecord sizeOnly = sample();
    mergeWindowState(sizeOnly, now, kStateSize);
    EXPECT_EQ(sizeOnly.width, 800u);
    EXPECT_EQ(sizeOnly.x, -1500);
    EXPECT_FALSE(sizeOnly.maximized);

    WindowStateRecord pageSet = sample();
    mergeWindowState(pageSet, now, kStateSize | kStatePosition | kStateMaximized);
    EXPECT_EQ(pageSet.x, 10);
    EXPECT_EQ(pageSet.prevY, 20);
    EXPECT_TRUE(pageSet.maximized);
    EXPECT_TRUE(pageSet.visible) << "visibility is not part of flags 7";
    EXPECT_FALSE(pageSet.fullscreen);

    WindowStateRecord all = sample();
    mergeWindowState(all, now, kStateAll);
    EXPECT_EQ(all, now);
}

TEST(WindowStateFile, WriteReplacesAndKeepsOtherLabels) {
    const fs::path f = tempFile("labels.json");
    std::ofstream(f, std::ios::trunc) << "garbage";
    WindowStateRecord other = sample();
    other.width = 1;
    ASSERT_TRUE(writeWindowStates(f, {{"main", sample()}, {"other", other}}));
    const WindowStates back = readWindowStates(f);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at("other").width, 1u);
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(f.parent_path()))
        EXPECT_EQ(e.path().string().find(".json."), std::string::npos) << e.path();
    fs::remove(f);
}

}  // namespace
