/*
 * Loads and saves per-label window records as one JSON object, and decides where a restored window
 * may go on the screens present now. Reading checks each member's type and range and drops any
 * record that fails. Writing rebuilds the object in a fixed member order and replaces the file
 * whole. The geometry helpers work in 64-bit ScreenRects: fitRestoredWindow picks a home screen
 * through screenOf or nearestScreen, shrinks the size to it, and uses titleStripReachable to keep
 * or reject the stored position; mergeWindowState copies only the flagged aspects of a live record
 * into a stored one.
 */
#include "windowStateFile.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "files/files.h"

namespace nurvela {
namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// nlohmann keeps a non-negative integer read from text as unsigned, so most values take the first
// branch and negatives the second. Either way the value must fit T: "width": -1 fails for
// uint32_t, "x": 3000000000 fails for int32_t, and out is untouched on failure.
template <typename T>
bool readInt(const json& rec, const char* name, T& out) {
    auto it = rec.find(name);
    if (it == rec.end() || !it->is_number_integer()) return false;  // also true for unsigned values
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
    }
    const auto v = it->get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}

// Only a JSON true or false counts; 0 or 1 is rejected.
bool readBool(const json& rec, const char* name, bool& out) {
    auto it = rec.find(name);
    if (it == rec.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

}  // namespace

WindowStates readWindowStates(const std::filesystem::path& file) {
    WindowStates out;
    std::string bytes;
    if (files::readFile(file, bytes)) return out;
    // A parse error yields a discarded value instead of an exception; it is not an object, so the
    // result stays empty.
    const json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return out;
    for (const auto& [label, rec] : doc.items()) {
        if (!rec.is_object()) continue;
        WindowStateRecord r;
        // The checks short-circuit, so a failing record may be partly filled, but it is stored
        // only when all ten members read; one missing "fullscreen" drops the whole record.
        if (readInt(rec, "width", r.width) && readInt(rec, "height", r.height) && readInt(rec, "x", r.x) &&
            readInt(rec, "y", r.y) && readInt(rec, "prev_x", r.prevX) && readInt(rec, "prev_y", r.prevY) &&
            readBool(rec, "maximized", r.maximized) && readBool(rec, "visible", r.visible) &&
            readBool(rec, "decorated", r.decorated) && readBool(rec, "fullscreen", r.fullscreen))
            out[label] = r;
    }
    return out;
}

std::string serializeWindowStates(const WindowStates& states) {
    // ordered_json keeps insertion order, so each record's members come out as written below, and
    // the labels in the map's sorted order.
    ordered_json doc = ordered_json::object();
    for (const auto& [label, r] : states) {
        ordered_json rec = ordered_json::object();
        rec["width"] = r.width;
        rec["height"] = r.height;
        rec["x"] = r.x;
        rec["y"] = r.y;
        rec["prev_x"] = r.prevX;
        rec["prev_y"] = r.prevY;
        rec["maximized"] = r.maximized;
        rec["visible"] = r.visible;
        rec["decorated"] = r.decorated;
        rec["fullscreen"] = r.fullscreen;
        doc[label] = std::move(rec);
    }
    // Compact output; invalid UTF-8 in a label is replaced instead of making dump throw.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool writeWindowStates(const std::filesystem::path& file, const WindowStates& states) {
    // Temporary file beside it, flushed, then renamed over it.
    return !files::replaceFile(file, serializeWindowStates(states));
}

bool showsOnSomeScreen(const ScreenRect& window, const std::vector<ScreenRect>& screens) {
    // A zero or negative size counts as one pixel, so a window at a bare point is still tested.
    // The overlap is strict: a window at x 1920 does not touch a screen spanning 0 to 1920.
    const std::int64_t w = std::max<std::int64_t>(window.width, 1), h = std::max<std::int64_t>(window.height, 1);
    for (const ScreenRect& s : screens) {
        if (s.width <= 0 || s.height <= 0) continue;
        if (window.x < s.x + s.width && s.x < window.x + w && window.y < s.y + s.height && s.y < window.y + h)
            return true;
    }
    return false;
}

namespace {
std::int64_t overlap(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength) {
    return std::max<std::int64_t>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}
bool usable(const ScreenRect& s) { return s.width > 0 && s.height > 0; }
// The strip is the top 32 pixels, or the whole height when the window is shorter: a 20-pixel
// window has a 20-pixel strip.
std::int64_t stripOf(const ScreenRect& w) { return std::clamp<std::int64_t>(w.height, 1, kTitleStripHeight); }

// The screen holding most of the window's title strip, else most of the window.
const ScreenRect* screenOf(const ScreenRect& w, const std::vector<ScreenRect>& screens) {
    const std::int64_t width = std::max<std::int64_t>(w.width, 1);
    // The first pass measures only the title strip, the second the whole window, so a window whose
    // top lies on screen A and most of its body on B belongs to A. The strict greater-than keeps
    // the earlier screen on a tie.
    for (const std::int64_t height : {stripOf(w), std::max<std::int64_t>(w.height, 1)}) {
        const ScreenRect* best = nullptr;
        std::int64_t most = 0;
        for (const ScreenRect& s : screens) {
            if (!usable(s)) continue;
            // Each factor is below 2^32: the product fits.
            const std::int64_t area = overlap(w.x, width, s.x, s.width) * overlap(w.y, height, s.y, s.height);
            if (area > most) most = area, best = &s;
        }
        if (best) return best;
    }
    return nullptr;
}

// In doubles: the stored coordinates may be anything a 32-bit integer holds.
const ScreenRect* nearestScreen(const ScreenRect& w, const std::vector<ScreenRect>& screens) {
    // Squared distance from the window's centre to each screen rectangle, zero when the centre
    // lies inside; the first usable screen always becomes the first candidate.
    const double cx = static_cast<double>(w.x) + static_cast<double>(w.width) / 2;
    const double cy = static_cast<double>(w.y) + static_cast<double>(w.height) / 2;
    const ScreenRect* best = nullptr;
    double nearest = 0;
    for (const ScreenRect& s : screens) {
        if (!usable(s)) continue;
        const double dx = std::max({static_cast<double>(s.x) - cx, 0.0, cx - static_cast<double>(s.x + s.width)});
        const double dy = std::max({static_cast<double>(s.y) - cy, 0.0, cy - static_cast<double>(s.y + s.height)});
        if (!best || dx * dx + dy * dy < nearest) nearest = dx * dx + dy * dy, best = &s;
    }
    return best;
}
}  // namespace

bool titleStripReachable(const ScreenRect& window, const std::vector<ScreenRect>& screens) {
    const std::int64_t width = std::max<std::int64_t>(window.width, 1);
    // A 60-pixel-wide window needs all 60 pixels on one screen; a 400-pixel one needs 96, with the
    // strip's full height inside that same screen.
    const std::int64_t grip = std::min(width, kTitleStripGrip);
    for (const ScreenRect& s : screens) {
        if (!usable(s)) continue;
        if (window.y >= s.y && window.y + stripOf(window) <= s.y + s.height &&
            overlap(window.x, width, s.x, s.width) >= grip)
            return true;
    }
    return false;
}

ScreenRect fitRestoredWindow(const ScreenRect& stored, const ScreenRect& current,
                             const std::vector<ScreenRect>& screens) {
    const ScreenRect* home = screenOf(stored, screens);
    if (!home) home = screenOf(current, screens);
    if (!home) home = nearestScreen(current, screens);
    if (!home) return {current.x, current.y, stored.width, stored.height};
    // Clamping the size to home keeps each later clamp's upper bound at or above its lower one.
    // Example: stored width 2500 on a screen 1920 wide at x 0 becomes 1920, shrunk is true, and x
    // is forced to 0.
    ScreenRect fitted{stored.x, stored.y, std::clamp<std::int64_t>(stored.width, 1, home->width),
                      std::clamp<std::int64_t>(stored.height, 1, home->height)};
    const bool shrunk = fitted.width != stored.width || fitted.height != stored.height;
    const bool kept = titleStripReachable(fitted, screens);
    // An unreachable stored position gives way to the current one, which is then moved onto home.
    if (!kept) fitted.x = current.x, fitted.y = current.y;
    if (shrunk || !kept) {
        fitted.x = std::clamp(fitted.x, home->x, home->x + home->width - fitted.width);
        fitted.y = std::clamp(fitted.y, home->y, home->y + home->height - fitted.height);
    }
    return fitted;
}

void mergeWindowState(WindowStateRecord& stored, const WindowStateRecord& current, std::uint32_t flags) {
    // Bits beyond kStateAll are ignored; kStatePosition also carries prevX and prevY.
    if (flags & kStateSize) {
        stored.width = current.width;
        stored.height = current.height;
    }
    if (flags & kStatePosition) {
        stored.x = current.x;
        stored.y = current.y;
        stored.prevX = current.prevX;
        stored.prevY = current.prevY;
    }
    if (flags & kStateMaximized) stored.maximized = current.maximized;
    if (flags & kStateVisible) stored.visible = current.visible;
    if (flags & kStateDecorations) stored.decorated = current.decorated;
    if (flags & kStateFullscreen) stored.fullscreen = current.fullscreen;
}

}  // namespace nurvela
