#pragma once
// Ellipses that are axis-aligned in the window: outlined with the dot pen or the brush,
// or filled (with anti-aliased boundary pixels). The view's rotation and mirror make them
// rotated or mirrored ellipses on the canvas.
#include "draw/draw_context.h"

namespace nibora {

// The view's cached rotation (the cosine and sine of -angle and +angle) and its mirror.
struct EllipseFrame {
    double cosNeg = 1, sinNeg = 0;
    double cosPos = 1, sinPos = 0;
    bool mirrored = false;
};

// What the outline shapes draw with: a dot pen PlotKind (0..2), or the brush.
inline constexpr int kPenBrush = -1;

struct CanvasPointF {
    double x = 0, y = 0;
};

// The outline point at angle a (radians) of the ellipse centred on (cx, cy) with window
// half-axes rx, ry in canvas units.
CanvasPointF EllipsePoint(double cx, double cy, double rx, double ry, const EllipseFrame& f, double a);

// The outline in 30..400 segments: dot pen lines (density 255) or brush segments with the
// carry kept from one to the next.
void DrawEllipse(DrawContext& dc, double cx, double cy, double rx, double ry, const EllipseFrame& f, int pen);

// Fills the inside with density into dc.target; boundary pixels get 1/16 coverage steps
// with anti-aliasing. Nothing when a half-axis is not above 0 or the box misses the
// target's reach (the canvas and its tile table).
void FillEllipse(DrawContext& dc, double cx, double cy, double rx, double ry, const EllipseFrame& f, int density,
                 bool antialias);

}  // namespace nibora
