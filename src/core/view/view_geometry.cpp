/*
 * Clips, merges and shifts inclusive boxes, and snaps a point to one of eight directions. Canvas
 * and window clipping share one routine and differ only in the area size passed in. Absence of
 * overlap is reported as an empty optional or false, not as an empty rectangle.
 */
#include "view/view_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace nibora {

namespace {

int32_t Sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Corners are inclusive, so the last column is w - 1: x from -5 to 10 on a width of 8 becomes 0 to
// 7, a rect 8 wide.
std::optional<Rect> ClipToArea(const Box& box, int32_t w, int32_t h) {
    if (box.Empty() || box.x1 >= w || box.y1 >= h || box.x2 < 0 || box.y2 < 0) return std::nullopt;
    return Rect::FromBox(Box{std::max(box.x1, 0), std::max(box.y1, 0), std::min(box.x2, w - 1), std::min(box.y2, h - 1)});
}

}  // namespace

std::optional<Rect> BoxToCanvasRect(const Box& box, int32_t canvasW, int32_t canvasH) {
    return ClipToArea(box, canvasW, canvasH);
}

bool ClipBoxToCanvas(Box& box, int32_t canvasW, int32_t canvasH) {
    const std::optional<Rect> r = ClipToArea(box, canvasW, canvasH);
    if (!r) return false;
    box = r->ToBox();
    return true;
}

std::optional<Rect> BoxToWindowRect(const Box& box, int32_t clientW, int32_t clientH) {
    return ClipToArea(box, clientW, clientH);
}

Box TwoPointBox(ViewPoint a, ViewPoint b) {
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// An invalid box counts as nothing: it is replaced by the other one, or leaves this one unchanged.
void MergeBox::Merge(const MergeBox& other) {
    if (!valid) {
        *this = other;
        return;
    }
    if (!other.valid) return;
    box = Box{std::min(box.x1, other.box.x1), std::min(box.y1, other.box.y1), std::max(box.x2, other.box.x2),
              std::max(box.y2, other.box.y2)};
}

Box OffsetBox(const Box& box, int32_t dx, int32_t dy) {
    return Box{box.x1 + dx, box.y1 + dy, box.x2 + dx, box.y2 + dy};
}

ViewPoint Constrain45(ViewPoint point, ViewPoint anchor) {
    const int32_t dx = point.x - anchor.x, dy = point.y - anchor.y;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    const int32_t half = std::max(ax, ay) / 2;
    // The diagonal wins when the two distances differ by less than half the larger, and it takes
    // the shorter one. Offset (10, 7) differs by 3, below 5, and becomes (7, 7); (10, 3) differs
    // by 7 and becomes (10, 0).
    if (std::abs(ax - ay) < half) {
        if (ax < ay) {
            point.y = anchor.y + Sign(dy) * ax;
        } else {
            point.x = anchor.x + Sign(dx) * ay;
        }
    } else if (ay < ax) {
        point.y = anchor.y;
    } else {
        point.x = anchor.x;
    }
    return point;
}

}  // namespace nibora
