// The local-file protocol's scope: only regular files whose canonical path
// lies below the application data folder or the local data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "localFileScope.h"

using namespace nurvela;
namespace fs = std::filesystem;

namespace {

// Every byte but letters and digits percent-encoded, "/" included.
std::string percentEncodeAll(const std::string& s) {
    // The loop walks unsigned bytes, so each byte of a multi-byte UTF-8 character is encoded on
    // its own. Each half of a byte indexes this uppercase table, for example '/' (0x2F) gives c >>
    // 4 = 2 and c & 15 = 15, so "%2F".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Only ASCII letters and digits pass through. Dots, dashes and every "/" are escaped, so
        // the decoder has to rebuild each separator and dot of a real absolute path.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

class LocalFileScope : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the run's random seed and this fixture's address, so parallel runs
        // don't share a tree. remove_all clears anything left behind by an earlier run before the
        // folders are made.
        base_ = fs::temp_directory_path() /
                ("nurvela-scope-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(base_);
        // Only data and local become roots. The folder outside must be refused, and data2 must be
        // refused too even though its name begins with the text "data".
        for (const char* d : {"data/offline-audio/r", "local/webview", "outside", "data2"}) fs::create_directories(base_ / d);
        for (const char* f : {"data/offline-audio/r/001001.mp3", "local/webview/x.bin", "outside/secret.mp3",
                              "data2/sibling.mp3", "data/.window-state.json"})
            std::ofstream(base_ / f) << "ID3 data";
#ifndef __MINGW32__
        // There are three links: a file link leading out of data, a folder link leading out of
        // data, and a link in local whose target is inside data. The last one must still be
        // served, because both of its ends lie in scope.
        fs::create_symlink(base_ / "outside/secret.mp3", base_ / "data/offline-audio/escape.mp3");
        fs::create_symlink(base_ / "outside", base_ / "data/outdir");
        fs::create_symlink(base_ / "data/offline-audio/r/001001.mp3", base_ / "local/alias.mp3");
#endif
        roots_ = {base_ / "data", base_ / "local"};
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    std::vector<fs::path> roots_;
};

TEST_F(LocalFileScope, TableOfPaths) {
    struct Case {
        std::string path;  // relative to the test folder unless absolute
        bool served;
        bool viaLink = false;  // MinGW's std::filesystem cannot make links
    } cases[] = {
        {"data/offline-audio/r/001001.mp3", true},
        {"data/.window-state.json", true},
        {"local/webview/x.bin", true},
        {"local/alias.mp3", true, true},  // a link that stays inside
        {"outside/secret.mp3", false},
        {"data2/sibling.mp3", false},  // a name that merely starts like a root
        {"data/offline-audio/../../outside/secret.mp3", false},
        {"data/offline-audio/r/../r/001001.mp3", true},
        {"data/offline-audio/escape.mp3", false, true},  // symlink pointing outside
        {"data/outdir/secret.mp3", false, true},         // through a linked folder
        {"data/offline-audio/r", false},           // a folder
        {"data", false},
        {"data/missing.mp3", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) {
#ifdef __MINGW32__
        if (c.viaLink) continue;
#endif
        // Paths that start with '/' are tried as given and all others are joined to base_. Because
        // front() is called on each path, every case path must be non-empty.
        const fs::path p = c.path.front() == '/' ? fs::path(c.path) : base_ / c.path;
        EXPECT_EQ(resolveInScope(p, roots_).has_value(), c.served) << c.path;
    }
    // A relative spelling of an in-scope file is refused, and so is the empty path: only absolute
    // input can be served.
    EXPECT_FALSE(resolveInScope("data/offline-audio/r/001001.mp3", roots_).has_value()) << "relative path";
    EXPECT_FALSE(resolveInScope("", roots_).has_value());
}

TEST_F(LocalFileScope, ServedPathIsTheCanonicalOne) {
#ifdef __MINGW32__
    GTEST_SKIP() << "its cases stand beside symbolic links, which MinGW's std::filesystem cannot make "
                    "(create_symlink: function not implemented)";
#endif
    // The alias sits under local but points into data. The served path must be the target's
    // canonical path, not the link's path, so the file that gets opened is the one that passed the
    // check.
    const auto r = resolveInScope(base_ / "local/alias.mp3", roots_);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, fs::canonical(base_ / "data/offline-audio/r/001001.mp3"));
}

TEST_F(LocalFileScope, AddressesDecodeBeforeTheCheckSoEncodedTraversalFails) {
    const std::string inside = (base_ / "data/offline-audio/r/001001.mp3").string();
    const std::string encodedInside = percentEncodeAll(inside);
    // The fully escaped path, with a leading "/" as in a URL path, must decode back to the exact
    // native string.
    EXPECT_EQ(localPathFromUrlPath("/" + encodedInside), inside);
    EXPECT_TRUE(resolveInScope(localPathFromUrlPath("/" + encodedInside), roots_).has_value());

    // Each entry hides ".." or "/" behind escapes, in upper and lower case. Once decoded, they
    // lead to outside/secret.mp3 or /etc/passwd, which lie outside both roots.
    const std::string traversal[] = {
        (base_ / "data").string() + "/..%2F..%2Foutside%2Fsecret.mp3",
        (base_ / "data").string() + "%2F%2E%2E%2Foutside%2Fsecret.mp3",
        (base_ / "data").string() + "/%2e%2e/outside/secret.mp3",
        "%2Fetc%2Fpasswd",
    };
    for (const auto& t : traversal) {
        const std::string decoded = localPathFromUrlPath("/" + t);
        // No '%' may be left after decoding. This shows the escapes were decoded before the scope
        // check, rather than kept as a literal name that merely fails to exist.
        EXPECT_EQ(decoded.find('%'), std::string::npos) << decoded;
        EXPECT_FALSE(resolveInScope(decoded, roots_).has_value()) << t;
    }
}

TEST_F(LocalFileScope, MissingRootServesNothing) {
    // The only root here does not exist, so nothing lies inside it, not even a real file that
    // would be in scope under the fixture's roots.
    const std::vector<fs::path> roots = {base_ / "nowhere"};
    EXPECT_FALSE(resolveInScope(base_ / "data/offline-audio/r/001001.mp3", roots).has_value());
}

}  // namespace
