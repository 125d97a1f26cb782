/*
 * Converts Qt rectangles to ScreenRect and back, so that the placement rule itself stays free of
 * Qt.
 */
#include "app/form/window_placement.h"

#include "app/placement/window_placement.h"

namespace zentavir {

QRect PlaceWindow(const QRect& designed, const QRect& available) {
    // The ScreenRect arguments select the other overload, so this does not recurse.
    const ScreenRect placed =
        PlaceWindow(ScreenRect{designed.x(), designed.y(), designed.width(), designed.height()},
                    ScreenRect{available.x(), available.y(), available.width(),
                               available.height()});
    return {placed.x, placed.y, placed.width, placed.height};
}

}  // namespace zentavir
