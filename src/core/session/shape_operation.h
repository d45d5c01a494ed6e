#pragma once
// The shapes of the brush and the dot pen (straight line, box, ellipse, polyline and
// concentrated-line segments, Bezier and spline curves) and of the shape fill and shape
// erase (box, ellipse, polygon, free-hand outline), each drawn as one undo step. Shapes
// are given in window points and converted to the canvas point by point, so a rotated or
// mirrored view gives a rotated or mirrored shape.
#include <cstdint>
#include <span>

#include "draw/curves.h"
#include "draw/ellipse.h"
#include "draw/polygon.h"
#include "session/canvas_state.h"
#include "view/view_state.h"

namespace nibora {

class BrushList;

// Which pen the brush and dot shapes use.
struct ShapePen {
    bool dot = false;            // the dot pen (else the brush)
    BrushList* brushes = nullptr;  // for the brush
};

// The view's rotation and mirror for the ellipses.
EllipseFrame FrameOf(const ViewState& view);

// Sets up the draw context for the pen (the brush keeps pressure for the curves only)
// and begins the undo bracket. The caller ends it with EndDraw or EndDrawWithStep.
void BeginShape(CanvasState& s, const ShapePen& pen, bool keepPressure);

// One straight segment between canvas points: dot pen Bresenham, or the brush tapered
// with headTail (carry reset). Used by the straight line, polyline and concentrated lines.
void DrawShapeLine(CanvasState& s, const ShapePen& pen, ViewPointF a, ViewPointF b, uint16_t headTail);

// Whole shapes, each one undo step (nothing recorded when nothing changed).
void DrawStraightLineShape(CanvasState& s, const ShapePen& pen, const ViewState& view, ViewPoint a, ViewPoint b,
                           uint16_t headTail);
void DrawBoxShape(CanvasState& s, const ShapePen& pen, const ViewState& view, ViewPoint anchor, ViewPoint current);
void DrawEllipseShape(CanvasState& s, const ShapePen& pen, const ViewState& view, ViewPoint centre, ViewPoint corner);
void DrawBezierShape(CanvasState& s, const ShapePen& pen, const ViewState& view, const ViewPoint (&points)[4],
                     uint16_t headTail);
struct WindowSplinePoint {
    ViewPoint at;
    bool fullPressure = true;
};
void DrawSplineShape(CanvasState& s, const ShapePen& pen, const ViewState& view,
                     std::span<const WindowSplinePoint> points);

// The shape fill (tool 2) and shape erase (tool 3): their density (the brush's with
// OptFlag bit 8 and a brush selected) and anti-aliasing switch.
struct ShapeFillStyle {
    int density = 255;
    bool antialias = true;
};
ShapeFillStyle ShapeFillStyleFor(const CanvasState& s, int tool, uint32_t optFlag, const BrushList& brushes);
// Fills the closed polygon (vertices in canvas pixels); nothing for fewer than three
// distinct vertices.
void FillPolygonShape(CanvasState& s, int tool, const ShapeFillStyle& style, Polygon& polygon);
// The window box's corners converted to the canvas, as a polygon.
Polygon WindowBoxPolygon(const ViewState& view, ViewPoint anchor, ViewPoint current);
void FillEllipseShape(CanvasState& s, int tool, const ShapeFillStyle& style, const ViewState& view, ViewPoint centre,
                      ViewPoint corner);

}  // namespace nibora
