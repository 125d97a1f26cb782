#pragma once

#include <QRect>

namespace zentavir {

/// Where a window designed as `designed` (its frame included) goes on a screen whose free area
/// is `available`: exactly as designed where that fits; otherwise moved the least needed to lie
/// inside the area, and made smaller only in a direction in which it is larger than the area.
QRect PlaceWindow(const QRect& designed, const QRect& available);

}  // namespace zentavir
