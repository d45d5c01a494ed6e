#pragma once
// Display renderers: resample the composed canvas into the canvas window's back buffer
// through the view transform. Positions are fixed point with 14 fraction bits; every
// renderer writes only the window rectangle it is given (clipped to the buffer).
// Window pixels get 0xFF in their fourth byte so the buffer is a valid opaque RGB32 image.
#include <cstdint>

#include "image/box.h"
#include "image/rgb_image.h"
#include "view/view_state.h"

namespace nibora {

inline constexpr int kViewFracBits = 14;
inline constexpr int64_t kViewOne = int64_t{1} << kViewFracBits;
inline constexpr uint32_t kOpaque = 0xFF000000u;

// What a renderer needs of the view: the reference point, the canvas point shown there,
// the transform and the colour outside the canvas.
struct RenderParams {
    int32_t refX = 0, refY = 0;        // window position of the reference point
    int32_t originX = 0, originY = 0;  // canvas point at the reference point
    ViewTrig trig;
    bool mirrored = false;
    uint32_t bkColour = 0xB4B4B4;  // low 24 bits used
};

// Line overlay of the rotated renderers: lines are whole canvas pixels (canvas columns and
// rows that are multiples of the period, column and row 0 excepted).
struct GridOverlay {
    int32_t gridW = 100, gridH = 100;
    int32_t splitW = 2, splitH = 2;
    uint32_t gridColour = 0;   // blue, green, red bytes and the weight (out of 256) on top
    uint32_t splitColour = 0;  // same layout
    uint32_t flags = 0;        // bit 0 grid, bit 1 split lines
};

RenderParams MakeRenderParams(const ViewState& view);
// The overlay for the current settings and canvas size; flags empty when nothing is shown.
GridOverlay MakeGridOverlay(const ViewSettings& settings, int32_t canvasW, int32_t canvasH);

// Unrotated renderers.
void RenderNearest(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect);
void RenderSmooth(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect);
// Rotated renderers (also correct at angle 0, with their own rounding).
void RenderRotatedNearest(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect);
void RenderRotatedSmooth(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect);
void RenderRotatedNearestGrid(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect,
                              const GridOverlay& grid);
void RenderRotatedSmoothGrid(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect,
                             const GridOverlay& grid);
// Lines one window pixel wide over an unrotated view: canvas columns periodX, 2 periodX,
// ... and rows periodY, ... tinted with colour (weight in the top byte).
void DrawGridLines(RgbImage& dst, int32_t canvasW, int32_t canvasH, const RenderParams& p, Rect rect,
                   int32_t periodX, int32_t periodY, uint32_t colour);

// Tints one pixel towards colour: each of blue, green, red c += floor((L - c) * A / 256).
uint32_t TintPixel(uint32_t pixel, uint32_t colour);

// Chooses the renderer for the view and renders `rect` (clipped to the client area and
// the buffer) of windowBuffer. Nothing happens while the buffer does not exist.
void RenderView(ViewState& view, const RgbImage& canvas, Rect rect, bool smooth);

}  // namespace nibora
