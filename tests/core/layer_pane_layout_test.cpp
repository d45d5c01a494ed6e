#include "view/layer_pane_layout.h"

#include <gtest/gtest.h>

namespace nibora {
namespace {

using C = LayerControl;

// Points of the list (scrolled to 1, 4 layers) and what they hit: the corners of every
// control and the pixels just outside them, entries below the last layer.
TEST(LayerPaneLayout, PointsHitTheirControl) {
    struct Case {
        int x, y;
        C control;
        int index;
    };
    const int e = kLayerEntryHeight;
    const Case cases[] = {
        {10, 5, C::Body, 1},           {33, 3, C::Visible, 1},        {45, 15, C::Visible, 1},
        {46, 15, C::Body, 1},          {45, 16, C::Body, 1},          {33, 2, C::Body, 1},
        {33, e + 19, C::Mask, 2},      {45, e + 31, C::Mask, 2},      {33, e + 32, C::Body, 2},
        {48, 19, C::FillReference, 1}, {60, 31, C::FillReference, 1}, {47, 19, C::Body, 1},
        {63, 19, C::Group, 1},         {75, 31, C::Group, 1},         {76, 25, C::Body, 1},
        {78, 22, C::Check, 1},         {86, 30, C::Check, 1},         {78, 21, C::Body, 1},
        {87, 30, C::Body, 1},          {90, 23, C::Opacity, 1},       {157, 30, C::Opacity, 1},
        {158, 30, C::Body, 1},         {90, 22, C::Body, 1},          {90, 31, C::Body, 1},
        {100, 2 * e + 34, C::Body, 3}, {100, 3 * e, C::None, -1},     {40, 3 * e + 5, C::None, -1},
    };
    for (const Case& c : cases) {
        const LayerHit hit = HitTestLayerList(c.x, c.y, 1, 4);
        EXPECT_EQ(hit.control, c.control) << c.x << "," << c.y;
        EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
    }
}

TEST(LayerPaneLayout, OpacityBarEndsAreZeroAndFull) {
    EXPECT_EQ(HitTestLayerList(90, 25, 0, 1).value, 0);
    EXPECT_EQ(HitTestLayerList(157, 25, 0, 1).value, 128);
    EXPECT_EQ(HitTestLayerList(124, 25, 0, 1).value, 65);  // 34 * 128 / 67 = 64.96
    EXPECT_LT(OpacityAtX(60), 0);                          // left of the bar: clamped by SetOpacity
    EXPECT_GT(OpacityAtX(200), 128);
    EXPECT_EQ(OpacityBarLength(0), 0);
    EXPECT_EQ(OpacityBarLength(1), 1);  // 0.52 rounds up
    EXPECT_EQ(OpacityBarLength(64), 34);
    EXPECT_EQ(OpacityBarLength(128), 67);
}

TEST(LayerPaneLayout, ScrollStopsWithOneEmptyRowBelowTheLastLayer) {
    EXPECT_EQ(ScrollLimit(3, 8), 0);  // nothing to scroll: the bar is disabled
    EXPECT_EQ(ScrollLimit(8, 8), 1);
    EXPECT_EQ(ScrollLimit(10, 8), 3);
    EXPECT_EQ(ScrollLimit(0, 1), 0);
    // Rows cover the height: a partly shown row counts.
    EXPECT_EQ(VisibleRowsFor(280 + 4, 2), 8);
    EXPECT_EQ(VisibleRowsFor(281 + 4, 2), 9);
    EXPECT_EQ(VisibleRowsFor(0, 2), 1);
}

// Layers A, B, C, D with B (1) current: the gap a drag points at for rows of each entry.
TEST(LayerPaneLayout, DragPicksTheNearerBoundary) {
    struct Case {
        int y;
        int gap;
    };
    const int e = kLayerEntryHeight;
    const Case cases[] = {
        {0, 0},           {17, 0},          {18, 1},  // over A: its top, or B's place
        {e, 1},           {e + 34, 1},                // over B itself: no move
        {2 * e, 1},       {2 * e + 16, 1},            // upper half of C: no move
        {2 * e + 17, 3},  {2 * e + 34, 3},            // lower half of C: between C and D
        {3 * e, 3},       {3 * e + 17, 4},            // over D: above it, or below it
        {5 * e, 4},       {-40, 0},                   // past the ends: limited
    };
    for (const Case& c : cases) EXPECT_EQ(DragGap(c.y, 0, 1, 4), c.gap) << c.y;
    // Scrolled by 2: rows are entries 2 and on.
    EXPECT_EQ(DragGap(17, 2, 1, 4), 3);
}

}  // namespace
}  // namespace nibora
