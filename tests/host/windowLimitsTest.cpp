// What the page may ask of the window: the minimum size arrives as any
// doubles and must become whole pixels without undefined conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "windowLimits.h"

namespace nurvela {
namespace {

TEST(WindowLimits, MinimumSizeIsRoundedUpAndClampedBeforeConversion) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double w, h;
        std::optional<std::pair<int, int>> expected;
    } cases[] = {
        {290, 120, std::pair{290, 120}},
        {320.2, 0.5, std::pair{321, 1}},
        {0, 0, std::pair{0, 0}},
        {1e300, 340, std::pair{kMaxWindowSide, 340}},
        {4294967296.0, 2147483648.0, std::pair{kMaxWindowSide, kMaxWindowSide}},
        {std::numeric_limits<double>::max(), 1, std::pair{kMaxWindowSide, 1}},
        {-1, 100, std::nullopt},
        {100, -0.5, std::nullopt},
        {nan, 100, std::nullopt},
        {100, inf, std::nullopt},
        {-inf, 100, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(minimumSizeFromPage(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

}  // namespace
}  // namespace nurvela
