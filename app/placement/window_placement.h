#pragma once

namespace zentavir {

/// A rectangle on the screen, in pixels: its left and top edges and its size.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

/// Where a window designed as `designed` (its frame included) goes on a screen whose free area
/// is `available`: exactly as designed where that fits; otherwise moved the least needed to lie
/// inside the area, and made smaller only in a direction in which it is larger than the area.
/// An empty area leaves the window as designed.
ScreenRect PlaceWindow(const ScreenRect& designed, const ScreenRect& available);

}  // namespace zentavir
