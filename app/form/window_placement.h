#pragma once

#include <QRect>

namespace zentavir {

/// Where a window designed as `designed` (its frame included) goes on a screen whose free area
/// is `available`: PlaceWindow of app/placement/window_placement.h, in Qt's rectangles.
QRect PlaceWindow(const QRect& designed, const QRect& available);

}  // namespace zentavir
