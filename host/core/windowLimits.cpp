#include "windowLimits.h"

#include <algorithm>
#include <cmath>

namespace nurvela {

std::optional<std::pair<int, int>> minimumSizeFromPage(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return std::nullopt;
    // A double beyond int's range converts with undefined behaviour: clamp first.
    const auto side = [](double v) { return static_cast<int>(std::min(std::ceil(v), double(kMaxWindowSide))); };
    return std::pair{side(width), side(height)};
}

}  // namespace nurvela
