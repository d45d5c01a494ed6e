#pragma once
// View changes and redraw paths. `canvas` is always the composed document (canvasImage):
// its size is the canvas size. Every function that "redraws" renders the whole client
// area into view.windowBuffer; the canvas widget then repaints itself completely. The
// rect-based paths return the window rectangle to repaint.
#include <cstdint>
#include <functional>
#include <optional>

#include "image/box.h"
#include "image/rgb_image.h"
#include "view/view_state.h"

namespace nibora {

// Renders the whole client area (smooth or nearest).
void RedrawView(ViewState& view, const RgbImage& canvas, bool smooth);

// Zoom in percent, clamped to 5..800; the canvas point at the window centre stays put and
// the scroll offset returns to 0. Afterwards show ZoomStatusText(view.zoom).
void SetZoom(ViewState& view, const RgbImage& canvas, int32_t zoom, bool smooth, bool recentre);
void StepZoom(ViewState& view, const RgbImage& canvas, bool up, bool smooth, bool recentre);
// The reset-zoom command: 100 %, smooth, recentred.
void ResetZoom(ViewState& view, const RgbImage& canvas);

// Angle in hundredths of a degree, wrapped into -18000..18000.
void SetAngle(ViewState& view, const RgbImage& canvas, int32_t angle, bool smooth, bool recentre);
// One rotation step of settings.rotateAdd degrees (clockwise when up).
void StepAngle(ViewState& view, const RgbImage& canvas, bool up, bool smooth, bool recentre);
// Flips the mirror (the caller keeps its view-flags bit equal to view.mirrored): the new
// picture is the mirror image of the old one about the window's vertical centre line.
void ToggleMirror(ViewState& view, const RgbImage& canvas, bool smooth);

// The canvas window got a new client size (or its scroll bars were shown or hidden).
// keepPoint: the canvas point to show at the new centre; by default the one at the old
// centre. False when the back buffer could not be grown (nothing is rendered then).
bool ResizeView(ViewState& view, const RgbImage& canvas, int32_t clientW, int32_t clientH, bool redraw,
                std::optional<ViewPoint> keepPoint = std::nullopt);

// Shows canvas point p at the window centre: viewOrigin = p, scroll 0, scroll bars, the
// whole client redrawn (the preview window's click).
void SetViewOrigin(ViewState& view, const RgbImage& canvas, ViewPoint p);

// Hand tool: scrolls by the pointer's backward movement and redraws with nearest sampling.
void ScrollBy(ViewState& view, const RgbImage& canvas, int32_t dx, int32_t dy);
// The user moved a scroll bar to `pos`.
void ScrollBarMoved(ViewState& view, const RgbImage& canvas, bool horizontal, int32_t pos);

// Renders the window rectangle over canvas rect (x, y, w, h), already recomposed, and
// returns it, or none when that canvas rect is not visible.
std::optional<Rect> RenderCanvasRect(ViewState& view, const RgbImage& canvas, int32_t x, int32_t y, int32_t w,
                                     int32_t h);

// The path of every local edit: clips (x, y, w, h) to the canvas, lets `recompose` rebuild
// that canvas rect of `canvas`, then renders the window rectangle over it. Returns the
// window rectangle to repaint, or none.
using RecomposeFn = std::function<void(const Rect& canvasRect)>;
std::optional<Rect> UpdateCanvasRect(ViewState& view, const RgbImage& canvas, int32_t x, int32_t y, int32_t w,
                                     int32_t h, const RecomposeFn& recompose);

}  // namespace nibora
