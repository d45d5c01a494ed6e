/*
 * Converts window points to canvas points and draws the shape through the session's shared draw
 * context. A whole-shape function rejects a missing layer or unusable shape first, then sets up
 * the context, opens the undo bracket, draws, and closes it with EndDrawWithStep, so a rejected
 * shape leaves no bracket open. Outlines go through BeginShape, which chooses between dot pen and
 * brush, while fills set up the context themselves with the caller's tool. DrawShapeLine is the
 * exception: it draws one segment inside a bracket its caller has opened.
 */
#include "session/shape_operation.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "draw/brush_list.h"
#include "draw/dot_line.h"
#include "draw/stroke.h"
#include "session/draw_operation.h"
#include "session/option_flags.h"

namespace nibora {
namespace {

// Call it after BeginShape: the dot pen's kind is read from the draw context, which until then is
// still set up for an earlier operation.
int PenOf(const CanvasState& s, const ShapePen& pen) {
    return pen.dot ? static_cast<int>(s.drawContext.plotKind) : kPenBrush;
}

ViewPointF ToCanvas(const ViewState& view, ViewPoint p) { return view.WindowToCanvasF(p.x, p.y); }

CanvasPointF ToCanvasPoint(const ViewState& view, ViewPoint p) {
    const ViewPointF c = ToCanvas(view, p);
    return CanvasPointF{c.x, c.y};
}

}  // namespace

EllipseFrame FrameOf(const ViewState& view) {
    return EllipseFrame{view.trig.cosNeg, view.trig.sinNeg, view.trig.cosPos, view.trig.sinPos, view.mirrored};
}

void BeginShape(CanvasState& s, const ShapePen& pen, bool keepPressure) {
    if (pen.dot) SetupDrawContext(s, nullptr, kToolDot, -1, false);
    else SetupDrawContext(s, pen.brushes, kToolBrush, -1, keepPressure);
    BeginDraw(s);
}

void DrawShapeLine(CanvasState& s, const ShapePen& pen, ViewPointF a, ViewPointF b, uint16_t headTail) {
    DrawContext& dc = s.drawContext;
    if (pen.dot) {
        WalkLine(dc, TruncToInt32(a.x), TruncToInt32(a.y), TruncToInt32(b.x), TruncToInt32(b.y), 255, false,
                 dc.plotKind);
        return;
    }
    // Clears what an earlier segment left in carry, so that this line starts the same way whatever
    // was drawn before it.
    if (dc.brush) dc.brush->carry = 0;
    DrawTaperedLine(dc, a.x, a.y, b.x, b.y, headTail);
}

void DrawStraightLineShape(CanvasState& s, const ShapePen& pen, const ViewState& view, ViewPoint a, ViewPoint b,
                           uint16_t headTail) {
    if (!s.doc.currentLayer) return;
    BeginShape(s, pen, false);
    DrawShapeLine(s, pen, ToCanvas(view, a), ToCanvas(view, b), headTail);
    EndDrawWithStep(s);
}

void DrawBoxShape(CanvasState& s, const ShapePen& pen, const ViewState& view, ViewPoint anchor, ViewPoint current) {
    if (!s.doc.currentLayer) return;
    const ViewPointF c[4] = {ToCanvas(view, anchor), ToCanvas(view, {current.x, anchor.y}), ToCanvas(view, current),
                             ToCanvas(view, {anchor.x, current.y})};
    BeginShape(s, pen, false);
    DrawContext& dc = s.drawContext;
    for (int i = 0; i < 4; ++i) {
        const ViewPointF a = c[i], b = c[(i + 1) % 4];
        if (pen.dot) {
            // The flag is false for the first side and true for the three after it, whose starting
            // corner was already the end of the side before.
            WalkLine(dc, TruncToInt32(a.x), TruncToInt32(a.y), TruncToInt32(b.x), TruncToInt32(b.y), 255, i > 0,
                     dc.plotKind);
        } else if (dc.brush) {
            // No taper here: a side starts without carry and has full pressure at both ends, so
            // all four begin alike.
            dc.brush->carry = 0;
            dc.brush->startPressure = dc.brush->endPressure = 1.0f;
            DrawSegment(dc, a.x, a.y, b.x, b.y);
        }
    }
    EndDrawWithStep(s);
}

void DrawEllipseShape(CanvasState& s, const ShapePen& pen, const ViewState& view, ViewPoint centre, ViewPoint corner) {
    if (!s.doc.currentLayer) return;
    const ViewPointF c = ToCanvas(view, centre);
    // The radii are measured along the window's axes and only scaled here; rotation and mirror
    // come from FrameOf. A corner 40 window pixels from the centre at invScale 0.5 gives a radius
    // of 20. The absolute value lets the drag go either way.
    const double rx = std::abs(static_cast<double>(corner.x) - centre.x) * view.trig.invScale;
    const double ry = std::abs(static_cast<double>(corner.y) - centre.y) * view.trig.invScale;
    if (rx == 0 && ry == 0) return;  // a click without a drag
    BeginShape(s, pen, false);
    DrawEllipse(s.drawContext, c.x, c.y, rx, ry, FrameOf(view), PenOf(s, pen));
    EndDrawWithStep(s);
}

void DrawBezierShape(CanvasState& s, const ShapePen& pen, const ViewState& view, const ViewPoint (&points)[4],
                     uint16_t headTail) {
    if (!s.doc.currentLayer) return;
    BeginShape(s, pen, true);
    DrawBezier(s.drawContext, ToCanvasPoint(view, points[0]), ToCanvasPoint(view, points[1]),
               ToCanvasPoint(view, points[2]), ToCanvasPoint(view, points[3]), headTail, PenOf(s, pen));
    EndDrawWithStep(s);
}

void DrawSplineShape(CanvasState& s, const ShapePen& pen, const ViewState& view,
                     std::span<const WindowSplinePoint> points) {
    if (!s.doc.currentLayer || points.size() < 2) return;
    std::vector<SplinePoint> canvasPoints;
    canvasPoints.reserve(points.size());
    for (const WindowSplinePoint& p : points) {
        const ViewPointF c = ToCanvas(view, p.at);
        canvasPoints.push_back(SplinePoint{c.x, c.y, p.fullPressure ? 1.0f : 0.0f});
    }
    BeginShape(s, pen, true);
    DrawSpline(s.drawContext, canvasPoints, PenOf(s, pen));
    EndDrawWithStep(s);
}

// The tool's setting packs two values in one word: the low byte is the density, bit 0x800 the
// anti-aliasing. So 0x8C0 gives density 192 with anti-aliasing on. Taking the brush's density
// leaves the anti-aliasing as the word has it.
ShapeFillStyle ShapeFillStyleFor(const CanvasState& s, int tool, uint32_t optFlag, const BrushList& brushes) {
    const uint16_t word = tool == kToolShapeErase ? s.tools.toolPolyErase : s.tools.toolPolyPaint;
    ShapeFillStyle style;
    style.density = word & 0xFF;
    style.antialias = (word & 0x800) != 0;
    if ((optFlag & kOptFillsUseBrushDensity) && brushes.Current()) style.density = brushes.Working().record.density;
    return style;
}

// The polygon is closed in place, so the caller's object changes. Both refusals come before
// SetupDrawContext and leave the draw context untouched.
void FillPolygonShape(CanvasState& s, int tool, const ShapeFillStyle& style, Polygon& polygon) {
    if (!s.doc.currentLayer || polygon.Count() < 3) return;
    if (!polygon.Close()) return;
    SetupDrawContext(s, nullptr, tool, -1, false);
    BeginDraw(s);
    FillPolygon(s.drawContext, polygon, style.density, style.antialias);
    EndDrawWithStep(s);
}

Polygon WindowBoxPolygon(const ViewState& view, ViewPoint anchor, ViewPoint current) {
    Polygon p;
    const ViewPoint corners[4] = {anchor, {current.x, anchor.y}, current, {anchor.x, current.y}};
    for (const ViewPoint& w : corners) {
        const ViewPoint c = view.WindowToCanvas(w.x, w.y);
        p.Add(c.x, c.y);
    }
    return p;
}

void FillEllipseShape(CanvasState& s, int tool, const ShapeFillStyle& style, const ViewState& view, ViewPoint centre,
                      ViewPoint corner) {
    if (!s.doc.currentLayer) return;
    const ViewPointF c = ToCanvas(view, centre);
    const double rx = std::abs(static_cast<double>(corner.x) - centre.x) * view.trig.invScale;
    const double ry = std::abs(static_cast<double>(corner.y) - centre.y) * view.trig.invScale;
    // A flat ellipse has no area, so one zero radius stops the fill, where the outline stops only
    // for two. Written as !(rx > 0), the test also stops a radius that is not a number.
    if (!(rx > 0) || !(ry > 0)) return;
    SetupDrawContext(s, nullptr, tool, -1, false);
    BeginDraw(s);
    FillEllipse(s.drawContext, c.x, c.y, rx, ry, FrameOf(view), style.density, style.antialias);
    EndDrawWithStep(s);
}

}  // namespace nibora
