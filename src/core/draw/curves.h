#pragma once
// The Bezier and spline curves of the brush and the dot pen, drawn as short straight
// pieces: a cubic Bezier from its four control points with the head and tail taper of
// the brush, and a chord-length cubic spline through clicked points.
#include <cstdint>
#include <span>

#include "draw/draw_context.h"
#include "draw/ellipse.h"

namespace nibora {

// Draws B(t) from p0 to p3 with control points p1 and p2 in 30..400 pieces. pen is a
// PlotKind or kPenBrush; headTail (high byte head %, low byte tail %) tapers the brush.
void DrawBezier(DrawContext& dc, CanvasPointF p0, CanvasPointF p1, CanvasPointF p2, CanvasPointF p3, uint16_t headTail,
                int pen);

struct SplinePoint {
    double x = 0, y = 0;
    float pressure = 1.0f;  // 0 thins the brush line to its minimum size there
};

// Draws the spline through the points (at least two distinct ones), 20 pieces per span.
// Repeated points are passed over: a span of length 0 has no direction.
void DrawSpline(DrawContext& dc, std::span<const SplinePoint> points, int pen);

}  // namespace nibora
