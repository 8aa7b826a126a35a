// The window's stored place: its text form round-trips and rejects damage, and a restored
// place is brought onto a display that is there, no larger than it.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/window_place.h"

namespace hd::frontend {
namespace {

// Positions may be negative, as on a display left of the main one, but width and height must be
// above zero.
TEST(WindowPlace, TextRoundTripsAndRejectsDamage) {
    for (const WindowPlace& p : {WindowPlace{10, 20, 540, 960}, WindowPlace{-1920, -5, 90, 160}}) {
        auto back = ParseWindowPlace(FormatWindowPlace(p));
        ASSERT_TRUE(back) << FormatWindowPlace(p);
        EXPECT_EQ(*back, p);
    }
    // Covers too few and too many fields, zero and negative sizes, a letter, stray spaces, a
    // number too large for an int and an empty field.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,2,0,4", "1,2,3,-4", "a,2,3,4", "1, 2,3,4", "1,2,3,4 ",
                            "99999999999,0,10,10", "1,,3,4"})
        EXPECT_FALSE(ParseWindowPlace(bad)) << '"' << bad << '"';
}

// Overlap picks the display: x 1500 to 2040 has 420 on the first and 120 on the second, so the
// window moves left to 1920 - 540 = 1380. On the second, the right edge 3200 gives 3200 - 540 =
// 2660. Without overlap the first display is used.
TEST(WindowPlace, ClampedOntoTheDisplayItOverlapsMost) {
    const std::vector<WindowPlace> displays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlace stored;
        WindowPlace expected;
    };
    const Case cases[] = {
        {"fits: unchanged", {100, 50, 540, 960}, {100, 50, 540, 960}},
        {"on the second display: unchanged", {2000, 10, 540, 960}, {2000, 10, 540, 960}},
        {"hanging off the right edge of the second", {3000, 100, 540, 900}, {2660, 100, 540, 900}},
        {"across both, more on the first", {1500, 0, 540, 960}, {1380, 0, 540, 960}},
        {"on a display no longer there: the first", {5000, 3000, 540, 960}, {1380, 120, 540, 960}},
        {"above and left of everything", {-800, -900, 540, 960}, {0, 0, 540, 960}},
        {"taller than its display", {2000, 0, 540, 1400}, {2000, 0, 540, 1024}},
        {"below the minimum size", {10, 10, 20, 30}, {10, 10, 90, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two arguments are the minimum width and height, which raise the stored 20 x 30
        // to 90 x 160.
        auto got = ClampToDisplays(c.stored, displays, 90, 160);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.expected) << FormatWindowPlace(*got);
    }
    // With no display to place the window on, the result is empty, so callers must check it before
    // use.
    EXPECT_FALSE(ClampToDisplays({0, 0, 100, 100}, {}, 90, 160));
}

}  // namespace
}  // namespace hd::frontend
