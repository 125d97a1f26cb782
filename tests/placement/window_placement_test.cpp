/*
 * Checks where a window of fixed design lands in different free screen areas. Each row gives an
 * area and the rectangle expected from PlaceWindow, from an exact fit through moving and shrinking
 * to an area of zero size.
 */
#include "app/placement/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zentavir {

// GoogleTest finds PrintTo through the namespace of the argument's type, so this stays outside the
// unnamed namespace. It makes a failed comparison readable, as in "330,374 997x437".
void PrintTo(const ScreenRect& r, std::ostream* out) {
    *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

// The window as designed: 330, 374, 997 × 437, its frame included.
constexpr ScreenRect kDesigned{330, 374, 997, 437};

TEST(PlaceWindow, MovesTheLeastNeededAndShrinksOnlyWhatDoesNotFit) {
    struct Case {
        const char* name;
        ScreenRect available;
        ScreenRect placed;
    };
    // On 1280x800 the right edge would be 330 + 997 = 1327, so x becomes 1280 - 997 = 283, and y
    // becomes 800 - 437 = 363. The screen on the left ends at x = 0, which gives 0 - 997 = -997.
    for (const Case& c : {
             Case{"fits: as designed", {0, 0, 1920, 1080}, kDesigned},
             Case{"fits exactly to the last pixel", {0, 0, 1327, 811}, kDesigned},
             Case{"1280x800 laptop: moved up and left", {0, 0, 1280, 800}, {283, 363, 997, 437}},
             Case{"only the bottom cut: moved up only", {0, 0, 1920, 800}, {330, 363, 997, 437}},
             Case{"a task bar on top and one on the left: moved into the free area",
                  {400, 400, 1520, 680},
                  {400, 400, 997, 437}},
             Case{"narrower than the window: shrunk in width only",
                  {0, 0, 800, 1080},
                  {0, 374, 800, 437}},
             Case{"800x600: shrunk in width, moved up", {0, 0, 800, 600}, {0, 163, 800, 437}},
             Case{"smaller both ways: the whole free area", {10, 20, 640, 400}, {10, 20, 640, 400}},
             Case{"a second screen to the right", {1920, 0, 1280, 800}, {1920, 363, 997, 437}},
             Case{"a screen left of the primary one: to its right edge",
                  {-1280, 0, 1280, 800},
                  {-997, 363, 997, 437}},
             Case{"no free area known: as designed", {0, 0, 0, 0}, kDesigned},
         }) {
        EXPECT_EQ(PlaceWindow(kDesigned, c.available), c.placed) << c.name;
    }
}

}  // namespace
}  // namespace zentavir
