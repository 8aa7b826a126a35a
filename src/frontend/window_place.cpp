/*
 * Turns a window's place into settings text and back, and fits a place to the displays given.
 * Parsing checks only the form and a positive size, so its result may lie off every display.
 * ClampToDisplays picks a display by overlap, settles the size, then positions that size.
 */
#include "frontend/window_place.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace hd::frontend {

std::string FormatWindowPlace(const WindowPlace& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.width) + "," +
           std::to_string(p.height);
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
    int values[4] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        // from_chars takes a minus sign but no leading space or plus, and reports a number too big
        // for int as an error.
        auto [next, ec] = std::from_chars(at, end, values[i]);
        if (ec != std::errc() || next == at) return std::nullopt;
        at = next;
    }
    if (at != end || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return WindowPlace{values[0], values[1], values[2], values[3]};
}

namespace {

std::int64_t Overlap(const WindowPlace& a, const WindowPlace& b) {
    // Summed in 64 bits, since a parsed x near the int limit plus a width would overflow.
    std::int64_t w = std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width) -
                     std::max(a.x, b.x);
    std::int64_t h = std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height) -
                     std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Start of a span of `size` moved into [lo, lo + room).
int Fit(int start, int size, int lo, int room) {
    return static_cast<int>(std::clamp<std::int64_t>(start, lo, std::int64_t{lo} + room - size));
}

}  // namespace

std::optional<WindowPlace> ClampToDisplays(const WindowPlace& place, std::span<const WindowPlace> displays,
                                           int minWidth, int minHeight) {
    if (displays.empty()) return std::nullopt;
    const WindowPlace* best = &displays.front();
    std::int64_t bestOverlap = 0;
    for (const WindowPlace& d : displays) {
        // On a tie the earlier display stays.
        if (std::int64_t o = Overlap(place, d); o > bestOverlap) {
            bestOverlap = o;
            best = &d;
        }
    }
    const WindowPlace& d = *best;
    WindowPlace out = place;
    // The minimum wins over a smaller display: minimum 640 on a display 500 wide gives 640.
    out.width = std::min(std::max(place.width, minWidth), std::max(d.width, minWidth));
    out.height = std::min(std::max(place.height, minHeight), std::max(d.height, minHeight));
    // Capping the size at the display's keeps clamp's upper bound from falling below its lower
    // one; that 640 window starts at d.x.
    out.x = Fit(place.x, std::min(out.width, d.width), d.x, d.width);
    out.y = Fit(place.y, std::min(out.height, d.height), d.y, d.height);
    return out;
}

}  // namespace hd::frontend
