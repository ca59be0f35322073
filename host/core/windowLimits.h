#pragma once
// Bounds on what the page may ask of the window.
#include <optional>
#include <utility>

namespace nurvela {

// The largest side Qt accepts for a widget (QWIDGETSIZE_MAX).
inline constexpr int kMaxWindowSide = (1 << 24) - 1;

// The page's minimum size (logical pixels, any doubles) as whole pixels,
// rounded up and clamped before the conversion; nothing for a NaN, an
// infinity or a negative side.
std::optional<std::pair<int, int>> minimumSizeFromPage(double width, double height);

}  // namespace nurvela
