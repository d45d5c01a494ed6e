#pragma once
// Box helpers of the canvas view and the 45-degree constraint of the line tools.
// Boxes are inclusive (x1, y1, x2, y2); rects are (x, y, w, h).
#include <cstdint>
#include <optional>

#include "image/box.h"
#include "view/view_state.h"

namespace nibora {

// The part of a box on a canvas of w x h, or none when the box lies outside it.
std::optional<Rect> BoxToCanvasRect(const Box& box, int32_t canvasW, int32_t canvasH);
// Clips a box to the canvas in place; false (box unchanged) when it lies outside.
bool ClipBoxToCanvas(Box& box, int32_t canvasW, int32_t canvasH);
// The part of a window box inside the client area, or none.
std::optional<Rect> BoxToWindowRect(const Box& box, int32_t clientW, int32_t clientH);
// The box spanned by two points.
Box TwoPointBox(ViewPoint a, ViewPoint b);
// A box with a valid flag that grows to cover others.
struct MergeBox {
    Box box;
    bool valid = false;
    void Merge(const MergeBox& other);
    void Merge(const Box& other) { Merge(MergeBox{other, true}); }
};
Box OffsetBox(const Box& box, int32_t dx, int32_t dy);
// Snaps `point` onto the horizontal, vertical or diagonal through `anchor`.
ViewPoint Constrain45(ViewPoint point, ViewPoint anchor);

}  // namespace nibora
