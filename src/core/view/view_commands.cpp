/*
 * Changes zoom, angle, mirror, size and scroll of a ViewState and renders the result into its back
 * buffer. A change that must hold a canvas point in place reads that point under the old
 * transform, alters the state, then installs the point as viewOrigin with scroll 0. Local edits
 * take a shorter path: clip to the canvas, recompose, then render just the window rectangle that
 * covers the edit.
 */
#include "view/view_commands.h"

#include <algorithm>

#include "view/renderer.h"
#include "view/view_geometry.h"

namespace nibora {

namespace {

int32_t CanvasW(const RgbImage& canvas) { return canvas.Empty() ? 0 : canvas.Width(); }
int32_t CanvasH(const RgbImage& canvas) { return canvas.Empty() ? 0 : canvas.Height(); }

}  // namespace

void RedrawView(ViewState& view, const RgbImage& canvas, bool smooth) {
    RenderView(view, canvas, view.ClientRect(), smooth);
}

void SetZoom(ViewState& view, const RgbImage& canvas, int32_t zoom, bool smooth, bool recentre) {
    // Must be read before RecomputeTrig: the conversion uses the cached scale, which still matches
    // the picture on screen.
    const ViewPoint centre = view.WindowToCanvas(view.clientW / 2, view.clientH / 2);
    view.zoom = ClampZoom(zoom);
    if (recentre) view.CentreOrigin(CanvasW(canvas), CanvasH(canvas));
    view.RecomputeTrig();
    // Passing centre matters, because ResizeView would otherwise derive it from the new scale and
    // a scroll offset measured under the old one. Its own redraw is off so that the view is
    // rendered once, with the caller's smooth.
    ResizeView(view, canvas, view.clientW, view.clientH, false, centre);
    RedrawView(view, canvas, smooth);
}

void StepZoom(ViewState& view, const RgbImage& canvas, bool up, bool smooth, bool recentre) {
    SetZoom(view, canvas, StepZoomValue(view.zoom, up, view.settings.scaleAddUp, view.settings.scaleAddDown), smooth,
            recentre);
}

void ResetZoom(ViewState& view, const RgbImage& canvas) { SetZoom(view, canvas, 100, true, true); }

// With recentre the picture turns about the window centre. Without it, viewOrigin and viewScroll
// stay, so it turns about the reference point, which lies off centre by the scroll offset.
void SetAngle(ViewState& view, const RgbImage& canvas, int32_t angle, bool smooth, bool recentre) {
    angle = WrapAngle(angle);
    if (recentre) view.CentreOrigin(CanvasW(canvas), CanvasH(canvas));  // under the old angle
    view.angle = angle;
    view.RecomputeTrig();
    RedrawView(view, canvas, smooth);
}

void StepAngle(ViewState& view, const RgbImage& canvas, bool up, bool smooth, bool recentre) {
    // 64-bit, since a large configured rotateAdd times 100 can exceed int32; 45 degrees gives
    // 4500.
    const int64_t step = int64_t{view.settings.rotateAdd} * 100;
    const int64_t a = view.angle + (up ? step : -step);
    SetAngle(view, canvas, static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX)), smooth, recentre);
}

// Mirroring a rotated picture reverses its sense of rotation, hence the negated angle. The centre
// point is read before the flip and becomes the origin, so SetAngle need not recentre.
void ToggleMirror(ViewState& view, const RgbImage& canvas, bool smooth) {
    const ViewPoint centre = view.WindowToCanvas(view.clientW / 2, view.clientH / 2);
    view.mirrored = !view.mirrored;
    view.viewOrigin = centre;
    view.viewScroll = {};
    view.UpdateScrollBars(CanvasW(canvas), CanvasH(canvas));
    SetAngle(view, canvas, -view.angle, smooth, false);
}

bool ResizeView(ViewState& view, const RgbImage& canvas, int32_t clientW, int32_t clientH, bool redraw,
                std::optional<ViewPoint> keepPoint) {
    // Taken before clientW and clientH change, as the conversion measures from the old client
    // centre.
    const ViewPoint centre = keepPoint ? *keepPoint : view.WindowToCanvas(view.clientW / 2, view.clientH / 2);
    view.clientW = std::max(clientW, 0);
    view.clientH = std::max(clientH, 0);
    const bool ok = view.EnsureWindowBuffer();
    view.viewOrigin = centre;
    view.viewScroll = {};
    view.UpdateScrollBars(CanvasW(canvas), CanvasH(canvas));
    if (redraw) RedrawView(view, canvas, true);
    return ok;
}

void SetViewOrigin(ViewState& view, const RgbImage& canvas, ViewPoint p) {
    view.viewOrigin = p;
    view.viewScroll = {};
    view.UpdateScrollBars(CanvasW(canvas), CanvasH(canvas));
    RedrawView(view, canvas, true);
}

// The bar ranges stay as they are and only the positions follow: centre 500 and scroll -20 give
// pos 480. ScrollBarMoved does the reverse.
void ScrollBy(ViewState& view, const RgbImage& canvas, int32_t dx, int32_t dy) {
    view.viewScroll.x += dx;
    view.viewScroll.y += dy;
    RedrawView(view, canvas, false);
    view.hBar.pos = view.hBar.centre + view.viewScroll.x;
    view.vBar.pos = view.vBar.centre + view.viewScroll.y;
}

void ScrollBarMoved(ViewState& view, const RgbImage& canvas, bool horizontal, int32_t pos) {
    ScrollBarState& bar = horizontal ? view.hBar : view.vBar;
    bar.pos = pos;
    (horizontal ? view.viewScroll.x : view.viewScroll.y) = pos - bar.centre;
    RedrawView(view, canvas, true);
}

std::optional<Rect> RenderCanvasRect(ViewState& view, const RgbImage& canvas, int32_t x, int32_t y, int32_t w,
                                     int32_t h) {
    const std::optional<Rect> rect = view.CanvasRectToWindowRect(x, y, w, h);
    if (rect) RenderView(view, canvas, *rect, true);
    return rect;
}

std::optional<Rect> UpdateCanvasRect(ViewState& view, const RgbImage& canvas, int32_t x, int32_t y, int32_t w,
                                     int32_t h, const RecomposeFn& recompose) {
    if (w <= 0 || h <= 0) return std::nullopt;
    // Clipping comes first, so recompose receives canvas coordinates only. It runs before the
    // rendering, which reads the pixels it rebuilds; an empty function skips that step.
    const std::optional<Rect> r = BoxToCanvasRect(Rect{x, y, w, h}.ToBox(), CanvasW(canvas), CanvasH(canvas));
    if (!r) return std::nullopt;
    if (recompose) recompose(*r);
    return RenderCanvasRect(view, canvas, r->x, r->y, r->w, r->h);
}

}  // namespace nibora
