#pragma once
// The dot pen's pixel lines: the Bresenham walk that stamps plot patterns, the 16.16 DDA
// walk of the thin-line mode, and the free line the dot pen draws while it is dragged.
#include <cstdint>

#include "draw/draw_context.h"

namespace nibora {

// Bresenham from (x0, y0) to (x1, y1), both ends plotted (the first one skipped with
// skipFirst); every point stamps `kind` with density v through WriteWithCapture.
void WalkLine(DrawContext& dc, int x0, int y0, int x1, int y1, int v, bool skipFirst, PlotKind kind);
// Fixed-point walk from (x0, y0) towards (x1, y1); the end point is never plotted, so
// consecutive segments meet without a doubled pixel.
void WalkLineDDA(DrawContext& dc, int x0, int y0, int x1, int y1, int v, PlotKind kind);

// The free line of the dot pen between the press and the release. The draw context is
// set up (draw type, plot kind, thin-line switch) and the edit begun by the caller.
struct DotLine {
    int32_t lastX = 0, lastY = 0;  // the point the next segment starts from
    int32_t prevX = 0, prevY = 0;  // the start of the segment before
    int32_t v = 255;
    PlotKind kind = PlotKind::Plot1;
    bool thin = false;
};

// Plots the press point (canvas pixel) and makes it the start of the line.
void StartDotLine(DotLine& line, DrawContext& dc, int x, int y, PlotKind kind, bool thin, int v = 255);
// Extends the line to canvas pixel (x, y). In thin-line mode an L-shaped step becomes a
// diagonal one (the corner is never drawn) and the end of each segment waits for the
// next one, so the pixel under the release stays unplotted.
void DotLineTo(DotLine& line, DrawContext& dc, int x, int y);

}  // namespace nibora
