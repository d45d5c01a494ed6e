// Floating windows stay on a screen that exists, and the brush window's first place stays
// inside the screen without covering the layer window.
#include <gtest/gtest.h>

#include "app/window_placement.h"

namespace nibora {
namespace {

TEST(WindowPlacement, KeptOnAScreenThatExists) {
    const PlaceRect left{0, 0, 1280, 900};
    const PlaceRect right{1280, 0, 1920, 1080};
    const PlaceRect both[] = {left, right};
    struct Case {
        const char* what;
        PlaceRect r;
        bool resizable;
        std::span<const PlaceRect> screens;
        PlaceRect expected;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 300, 400}, true, both, {100, 100, 300, 400}},
        {"on the second screen stays", {2000, 500, 300, 400}, true, both, {2000, 500, 300, 400}},
        {"past the bottom moves up", {100, 700, 300, 400}, true, both, {100, 500, 300, 400}},
        {"taller than the screen shrinks", {100, 100, 300, 1200}, true, both, {100, 0, 300, 900}},
        {"taller, fixed size: caption on screen", {100, 100, 300, 1200}, false, both, {100, 0, 300, 1200}},
        {"screen removed: back on the first", {2000, 500, 300, 400}, true, std::span(&left, 1), {980, 500, 300, 400}},
        {"far away: onto the first", {-5000, -5000, 200, 200}, true, both, {0, 0, 200, 200}},
        {"across two: the one it covers most", {1200, 100, 300, 200}, true, both, {1280, 100, 300, 200}},
        {"empty size", {10, 10, 0, 0}, true, both, {10, 10, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(c.r, c.screens, c.resizable), c.expected) << c.what;
}

TEST(WindowPlacement, FirstBrushPlaceOnA900PixelScreen) {
    const PlaceRect work{0, 0, 1280, 870};
    // The layer window of a main window centred on the screen; a tall brush window.
    const PlaceRect layer{248, 145, 220, 320};
    const PlaceRect placed = FirstBrushPlace(layer, {0, 0, 260, 640}, work, 200);
    EXPECT_EQ(placed, (PlaceRect{248, 473, 260, 397}));
    EXPECT_LE(placed.Bottom(), work.Bottom());
    EXPECT_GE(placed.y, layer.Bottom());
    // No room below: beside the layer window.
    const PlaceRect low{248, 600, 220, 200};
    const PlaceRect beside = FirstBrushPlace(low, {0, 0, 260, 640}, work, 200);
    EXPECT_EQ(beside, (PlaceRect{476, 230, 260, 640}));
    EXPECT_GE(beside.x, low.Right());
}

}  // namespace
}  // namespace nibora
