#include "app/placement/window_placement.h"

#include <algorithm>

namespace zentavir {
namespace {

// The start of a span `length` long, moved the least needed to lie within [low, low + room).
int FitSpan(int start, int length, int low, int room) {
    return std::clamp(start, low, low + room - length);
}

}  // namespace

ScreenRect PlaceWindow(const ScreenRect& designed, const ScreenRect& available) {
    if (available.width <= 0 || available.height <= 0) return designed;
    const int width = std::min(designed.width, available.width);
    const int height = std::min(designed.height, available.height);
    return {FitSpan(designed.x, width, available.x, available.width),
            FitSpan(designed.y, height, available.y, available.height), width, height};
}

}  // namespace zentavir
