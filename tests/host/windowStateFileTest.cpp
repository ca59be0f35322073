// The window-state file: exact format, unreadable files count as empty, and
// saving some aspects leaves the others as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/durableFiles.h"
#include "windowStateFile.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

fs::path tempFile(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("nurvela-ws-" + std::to_string(platform::processId()));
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

// Positions from the file span the whole 32-bit range; adding the window's
// size must not wrap around onto a screen.
TEST(WindowStateFile, OnScreenCheckHoldsAtThe32BitLimits) {
    const std::vector<ScreenRect> screens = {{0, 0, 1280, 800}, {-1920, -200, 1920, 1080}};
    constexpr std::int64_t kMax = 2147483647, kMin = -2147483648LL;
    const struct {
        std::int64_t x, y, w, h;
        bool shows;
    } cases[] = {
        {100, 100, 620, 620, true},
        {1279, 799, 620, 620, true},       // one pixel on the primary screen
        {1280, 0, 620, 620, false},        // just right of it
        {-620, 0, 620, 620, true},         // on the screen to the left
        {-2540, 0, 620, 620, false},       // just left of that one
        {-1000, -820, 620, 620, false},    // above the left screen
        {kMax, 0, 620, 620, false},
        {kMax - 300, kMax - 300, 620, 620, false},
        {0, kMax, 620, 620, false},
        {kMin, 0, 620, 620, false},
        {kMin, kMin, kMax - 5000, kMax - 5000, false},
        {kMin + 10, 0, 4294967295LL, 620, true},  // a size that reaches over every screen
        {500, 500, 0, 0, true},            // an empty size counts as one pixel
        {9000, -7000, 500, 400, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(showsOnSomeScreen({c.x, c.y, c.w, c.h}, screens), c.shows) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_FALSE(showsOnSomeScreen({0, 0, 620, 620}, {}));
    EXPECT_FALSE(showsOnSomeScreen({0, 0, 620, 620}, {{0, 0, 0, 0}}));
}

// A window counts as shown only when its title strip can be grabbed, not on
// any overlap at all.
TEST(WindowStateFile, TitleStripReachableOnlyWhenItCanBeGrabbed) {
    // A laptop screen without its 30-pixel task bar, and a screen to its left.
    const std::vector<ScreenRect> screens = {{0, 0, 1280, 770}, {-1920, -200, 1920, 1050}};
    const struct {
        std::int64_t x, y, w, h;
        bool reachable;
    } cases[] = {
        {100, 100, 620, 620, true},
        {1279, 769, 620, 620, false},   // one pixel of overlap
        {1184, 100, 620, 620, true},    // 96 pixels of the strip on the screen
        {1185, 100, 620, 620, false},   // 95
        {100, 738, 620, 620, true},     // the strip's last row is the screen's last
        {100, 739, 620, 620, false},    // under the task bar
        {100, -1, 620, 620, false},     // its top row above the screen
        {-300, 100, 620, 620, true},    // across both screens
        {-100, -150, 620, 620, true},   // above the laptop, on the left screen's strip
        {1250, 100, 60, 60, false},     // a narrow window needs all its width
        {1220, 100, 60, 60, true},
        {2147483647, 2147483647, 620, 620, false},
        {-2147483648LL, 0, 620, 620, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titleStripReachable({c.x, c.y, c.w, c.h}, screens), c.reachable) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_FALSE(titleStripReachable({0, 0, 620, 620}, {}));
}

// A stored size is fitted to its screen's available area, a position whose
// title strip is out of reach is not applied, and the result lies where it
// can be grabbed.
TEST(WindowStateFile, RestoredWindowFitsItsScreen) {
    const std::vector<ScreenRect> screens = {{0, 0, 1280, 770}, {-1920, -200, 1920, 1050}};
    const ScreenRect centred{330, 75, 620, 620};  // where the window opens
    constexpr std::int64_t kMax = 2147483647, kMin = -2147483648LL;
    const struct {
        const char* what;
        ScreenRect stored;
        ScreenRect fitted;
    } cases[] = {
        {"fits as stored", {40, 60, 700, 480}, {40, 60, 700, 480}},
        {"100000 wide and high", {0, 0, 100000, 100000}, {0, 0, 1280, 770}},
        {"from a 4K screen", {200, 100, 3840, 2160}, {0, 0, 1280, 770}},
        {"too wide only", {50, 50, 100000, 300}, {0, 50, 1280, 300}},
        {"on the left screen, too tall for it", {-1800, 0, 800, 5000}, {-1800, -200, 800, 1050}},
        {"left screen as stored", {-1000, 0, 620, 620}, {-1000, 0, 620, 620}},
        {"across both screens", {-300, 100, 620, 620}, {-300, 100, 620, 620}},
        {"strip reachable, bottom past the screen", {100, 600, 620, 620}, {100, 600, 620, 620}},
        {"one pixel of overlap", {1279, 769, 620, 620}, centred},
        {"strip above the screen", {100, -10, 620, 620}, centred},
        {"far away", {9000, -7000, 500, 400}, {330, 75, 500, 400}},
        {"at the 32-bit limits", {kMax, kMax, 620, 620}, centred},
        {"at the other limits", {kMin, kMin, 620, 620}, centred},
        {"huge and far away", {kMax, kMin, 100000, 100000}, {0, 0, 1280, 770}},
    };
    for (const auto& c : cases) {
        const ScreenRect r = fitRestoredWindow(c.stored, centred, screens);
        EXPECT_EQ(std::vector<std::int64_t>({r.x, r.y, r.width, r.height}),
                  std::vector<std::int64_t>({c.fitted.x, c.fitted.y, c.fitted.width, c.fitted.height}))
            << c.what;
    }
    // The window is off every screen too: it goes to the nearest one.
    const ScreenRect lost{5000, 3000, 620, 620};
    const ScreenRect r = fitRestoredWindow({6000, 6000, 700, 500}, lost, screens);
    EXPECT_EQ(std::vector<std::int64_t>({r.x, r.y, r.width, r.height}), std::vector<std::int64_t>({580, 270, 700, 500}));
    // No screens known: the stored size where the window is.
    const ScreenRect none = fitRestoredWindow({1, 2, 700, 500}, centred, {});
    EXPECT_EQ(std::vector<std::int64_t>({none.x, none.y, none.width, none.height}),
              std::vector<std::int64_t>({330, 75, 700, 500}));
}

}  // namespace
