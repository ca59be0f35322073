/*
 * Entry point of the service suites: it clears proxy variables, starts GoogleTest and generates
 * the test certificates before any test runs; it also defines filesBelow, which lists regular
 * files as sorted, slash-separated relative paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "fixture.h"

namespace nurvela::testing {

std::vector<std::string> filesBelow(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code forms never throw: a missing folder gives an empty list, and an error while
    // walking stops the walk with what was found so far.
    if (!std::filesystem::exists(dir, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) out.push_back(std::filesystem::relative(it->path(), dir).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace nurvela::testing

int main(int argc, char** argv) {
    // Loopback servers only: a proxy from the environment must not step in.
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(v);
    ::testing::InitGoogleTest(&argc, argv);
    nurvela::testing::testPki();
    return RUN_ALL_TESTS();
}
