// The document's redraw paths: an edit of a layer reaches the window buffer through the
// recomposed canvas image, inside the window rectangle handed back for repainting.
#include <gtest/gtest.h>

#include "session/canvas_redraw.h"
#include "doc/document_ops.h"
#include "view/view_commands.h"

namespace nibora {
namespace {

TEST(CanvasRedraw, LayerEditReachesTheWindowInsideTheRepaintedRect) {
    CanvasState state;
    ASSERT_TRUE(NewCanvas(state, 200, 150, 96, true));
    ASSERT_NE(state.doc.currentLayer, nullptr);
    state.doc.currentLayer->colour = 0x000000;
    state.doc.currentLayer->opacity = 128;
    ViewState view;
    view.Init();
    view.ResetViewOrigin(200, 150);
    view.zoom = 300;
    view.angle = 3000;
    view.RecomputeTrig();
    ASSERT_TRUE(ResizeView(view, state.canvasImage, 320, 240, false, ViewPoint{100, 75}));
    RefreshAll(state, view);
    const ViewPoint at = view.CanvasToWindow(100, 75);
    const ViewPoint inside{at.x + 1, at.y + 1};  // strictly inside the 3 x 3 window pixels of (100, 75)
    const uint32_t before = view.windowBuffer.Row(inside.y)[inside.x];
    EXPECT_EQ(before & 0xFFFFFF, 0xFFFFFFu);  // white paper

    for (int y = 74; y <= 76; ++y)
        for (int x = 99; x <= 101; ++x) state.doc.currentLayer->image.SetPixelRaw(x, y, 255);
    const std::optional<Rect> painted = UpdateCanvasBox(state, view, Box{99, 74, 101, 76});
    ASSERT_TRUE(painted);
    EXPECT_EQ(state.canvasImage.Row(75)[100] & 0xFFFFFF, 0u);
    EXPECT_EQ(view.windowBuffer.Row(inside.y)[inside.x] & 0xFFFFFF, 0u);
    EXPECT_TRUE(inside.x >= painted->x && inside.x < painted->x + painted->w && inside.y >= painted->y &&
                inside.y < painted->y + painted->h);
    EXPECT_LT(painted->w * painted->h, 320 * 240 / 4);  // a local repaint, not the window
    EXPECT_FALSE(UpdateCanvasBox(state, view, Box{}));
}

}  // namespace
}  // namespace nibora
