/*
 * Edits a rectangle of the current layer by flipping it or by scaling and rotating it, and trims
 * the canvas to one. The pixel edits go through WriteWithCapture between BeginEdit and
 * EndDrawWithStep, so each is a single undo step. Trimming is handed to ResizeCanvas, which
 * records its own.
 */
#include "session/rect_edit.h"

#include <utility>

#include "select/scale_rotate.h"
#include "session/draw_operation.h"
#include "session/selection_ops.h"

namespace nibora {

namespace {

// The draw context of the tool (overwrite, no gates) and an open undo step.
void BeginEdit(CanvasState& s) {
    SetupDrawContext(s, nullptr, kToolRectEdit, -1, false);
    BeginDraw(s);
}

}  // namespace

Box RectEditBox(const CanvasState& s, const Box& dragged) {
    return IntersectBox(dragged, Box{0, 0, s.doc.width - 1, s.doc.height - 1});
}

void FlipBox(CanvasState& s, const Box& box, bool vertical) {
    if (box.Empty() || !s.doc.currentLayer) return;
    const TileImage& layer = s.doc.currentLayer->image;
    BeginEdit(s);
    DrawContext& dc = s.drawContext;
    const auto swap = [&](int xa, int ya, int xb, int yb) {
        // Both pixels are read before either is written; otherwise the second write would copy the
        // first one back.
        const int a = layer.GetPixel(xa, ya), b = layer.GetPixel(xb, yb);
        WriteWithCapture(dc, xa, ya, b);
        WriteWithCapture(dc, xb, yb, a);
    };
    if (vertical) {
        // Pairs rows from the outside in. With a height of 5, i runs over 0 and 1 and the middle
        // row stays where it is.
        for (int i = 0; i < box.Height() / 2; ++i)
            for (int x = box.x1; x <= box.x2; ++x) swap(x, box.y1 + i, x, box.y2 - i);
    } else {
        for (int y = box.y1; y <= box.y2; ++y)
            for (int j = 0; j < box.Width() / 2; ++j) swap(box.x1 + j, y, box.x2 - j, y);
    }
    EndDrawWithStep(s);
}

bool ScaleRotateBox(CanvasState& s, const Box& box, double scale, double angle, Progress* progress) {
    if (box.Empty() || !s.doc.currentLayer || scale <= 0) return false;
    TileImage& layer = s.doc.currentLayer->image;
    // Target box and pixel copy are settled before BeginEdit, so a failure returns with no step
    // open.
    const std::optional<Box> target = ScaleRotateBounds(box, scale, angle, LayerReach(s));
    if (!target) return false;
    GreyImage block;
    if (!layer.CopyInto(block, Rect::FromBox(box), true)) return false;
    BeginEdit(s);
    DrawContext& dc = s.drawContext;
    // The old place is cleared first and the result written after it, so where the two boxes
    // overlap the result stays. The pixels come from the block, which the clearing does not touch.
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) WriteWithCapture(dc, x, y, 0);
    ScaleRotateInto(block.Data(), block.Width(), block.Height(), block.Width(), box, *target, scale, angle, true,
                    [&dc](int x, int y, int v) { WriteWithCapture(dc, x, y, v); }, progress);
    EndDrawWithStep(s);
    return true;
}

CanvasResult TrimToBox(CanvasState& s, const Box& box) {
    if (box.Empty()) return CanvasResult::Unchanged;
    // A box starting at (30, 20) moves the layers by (-30, -20), which brings its corner to (0,
    // 0). A box covering the whole canvas comes back as Unchanged.
    return ResizeCanvas(s, box.Width(), box.Height(), -box.x1, -box.y1);
}

}  // namespace nibora
