// Where the window stands on the desktop, kept in the settings from one run to the next:
// its text form, and the clamp that keeps a restored window on a display that is there.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hd::frontend {

struct WindowPlace {
    int x = 0;  // top-left corner, desktop coordinates in screen points
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// Settings key of the stored place.
inline constexpr const char* kWindowPlaceKey = "WindowPlace";

// "x,y,width,height".
std::string FormatWindowPlace(const WindowPlace& place);
// The place written by FormatWindowPlace; nullopt for anything else (wrong count, not a
// number, a size of 0 or below).
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// `place` made to fit the displays' usable areas: no larger than the display it is put
// on nor smaller than the minimum, and wholly on the display it overlaps most (the first
// display when it overlaps none). Unchanged when it already fits; nullopt without displays.
std::optional<WindowPlace> ClampToDisplays(const WindowPlace& place, std::span<const WindowPlace> displays,
                                           int minWidth, int minHeight);

}  // namespace hd::frontend
