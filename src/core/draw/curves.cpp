/*
 * Breaks cubic curves into short straight pieces and sends each to DrawSegment for the brush or to
 * WalkLine for the dot pens. For the brush, every piece runs from startPressure to endPressure,
 * and the end value is then copied to the start so the width stays continuous. The carried
 * distance is reset once per curve, not per piece, which lets dab spacing run on across the
 * joints.
 */
#include "draw/curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/brush_params.h"
#include "draw/dot_line.h"
#include "draw/stroke.h"

namespace nibora {
namespace {

CanvasPointF BezierAt(CanvasPointF p0, CanvasPointF p1, CanvasPointF p2, CanvasPointF p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
    return CanvasPointF{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

double Distance(CanvasPointF a, CanvasPointF b) { return std::hypot(b.x - a.x, b.y - a.y); }

void DotPiece(DrawContext& dc, CanvasPointF a, CanvasPointF b, bool skipFirst, int pen) {
    WalkLine(dc, static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y), 255,
             skipFirst, static_cast<PlotKind>(pen));
}

}  // namespace

void DrawBezier(DrawContext& dc, CanvasPointF p0, CanvasPointF p1, CanvasPointF p2, CanvasPointF p3, uint16_t headTail,
                int pen) {
    const CanvasPointF q1 = BezierAt(p0, p1, p2, p3, 0.25), q2 = BezierAt(p0, p1, p2, p3, 0.5),
                       q3 = BezierAt(p0, p1, p2, p3, 0.75);
    const double estimate = Distance(p0, q1) + Distance(q1, q2) + Distance(q2, q3);
    // Written as a negation so that a NaN length returns here as well as a zero one.
    if (!(estimate > 0)) return;
    // About one piece per four pixels of the estimate: 200 gives 50, while anything under 120
    // gives 30. The inner min bounds the value before the cast, since converting an oversized
    // double to int is undefined.
    const int count = std::clamp(static_cast<int>(std::min(estimate * 0.25, 1e6)), 30, 400);
    BrushParams* bp = pen == kPenBrush ? dc.brush : nullptr;
    if (pen == kPenBrush) {
        if (!bp) return;
        bp->carry = 0;
        // With a head taper the line starts at pressure 0; otherwise it starts at full pressure.
        bp->startPressure = (headTail >> 8) != 0 ? 0.0f : 1.0f;
    }
    CanvasPointF from = p0;
    for (int k = 1; k <= count; ++k) {
        const double t = static_cast<double>(k) / count;
        const CanvasPointF to = BezierAt(p0, p1, p2, p3, t);
        if (bp) {
            bp->endPressure = static_cast<float>(TaperFactor(t, headTail));
            DrawSegment(dc, from.x, from.y, to.x, to.y);
            bp->startPressure = bp->endPressure;
        } else {
            // Later pieces skip their first pixel, which the piece before has already plotted as
            // its last.
            DotPiece(dc, from, to, k > 1, pen);
        }
        from = to;
    }
}

void DrawSpline(DrawContext& dc, std::span<const SplinePoint> input, int pen) {
    std::vector<SplinePoint> p;
    // Only consecutive repeats are dropped, keeping the pressure of the first; a curve may still
    // return to an earlier point. Every length below is thus a non-zero divisor.
    for (const SplinePoint& q : input)
        if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
    const size_t n = p.size();
    if (n < 2) return;
    BrushParams* bp = pen == kPenBrush ? dc.brush : nullptr;
    if (pen == kPenBrush && !bp) return;

    std::vector<double> len(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) len[i] = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    // The tangents from the tridiagonal system: sub[i] D[i-1] + diag[i] D[i] + sup[i] D[i+1] = rhs[i].
    std::vector<double> sub(n, 0), diag(n, 0), sup(n, 0), rx(n, 0), ry(n, 0);
    // The end rows, 2 D0 + D1 = 3 (p1 - p0) / L and its mirror image, make the second derivative
    // zero at both ends.
    diag[0] = 2;
    sup[0] = 1;
    rx[0] = 3 * (p[1].x - p[0].x) / len[0];
    ry[0] = 3 * (p[1].y - p[0].y) / len[0];
    // Each inner row makes the second derivative agree on both sides of point i. With unit spacing
    // it reads D[i-1] + 4 D[i] + D[i+1] = 3 (p[i+1] - p[i-1]).
    for (size_t i = 1; i + 1 < n; ++i) {
        const double l0 = len[i - 1], l1 = len[i];
        sub[i] = l1;
        diag[i] = 2 * (l0 + l1);
        sup[i] = l0;
        rx[i] = 3 * (l1 * l1 * (p[i].x - p[i - 1].x) + l0 * l0 * (p[i + 1].x - p[i].x)) / (l0 * l1);
        ry[i] = 3 * (l1 * l1 * (p[i].y - p[i - 1].y) + l0 * l0 * (p[i + 1].y - p[i].y)) / (l0 * l1);
    }
    sub[n - 1] = 1;
    diag[n - 1] = 2;
    rx[n - 1] = 3 * (p[n - 1].x - p[n - 2].x) / len[n - 2];
    ry[n - 1] = 3 * (p[n - 1].y - p[n - 2].y) / len[n - 2];
    // Forward elimination in place. The diagonal outweighs its neighbours in every row, so no
    // pivoting is needed.
    for (size_t i = 1; i < n; ++i) {
        const double w = sub[i] / diag[i - 1];
        diag[i] -= w * sup[i - 1];
        rx[i] -= w * rx[i - 1];
        ry[i] -= w * ry[i - 1];
    }
    std::vector<double> dx(n), dy(n);
    dx[n - 1] = rx[n - 1] / diag[n - 1];
    dy[n - 1] = ry[n - 1] / diag[n - 1];
    // Back substitution from n - 2 down to 0; the decrement inside the test lets the unsigned
    // index stop after 0.
    for (size_t i = n - 1; i-- > 0;) {
        dx[i] = (rx[i] - sup[i] * dx[i + 1]) / diag[i];
        dy[i] = (ry[i] - sup[i] * dy[i + 1]) / diag[i];
    }

    if (bp) bp->carry = 0;
    CanvasPointF from{p[0].x, p[0].y};
    for (size_t i = 0; i + 1 < n; ++i) {
        const double L = len[i];
        const double ex = p[i + 1].x - p[i].x, ey = p[i + 1].y - p[i].y;
        // Coefficients of p + D s + b s^2 + a s^3, with s running from 0 to L, chosen so the piece
        // reaches the next point with that point's tangent.
        const double ax = (dx[i] + dx[i + 1]) / (L * L) - 2 * ex / (L * L * L);
        const double ay = (dy[i] + dy[i + 1]) / (L * L) - 2 * ey / (L * L * L);
        const double bx = 3 * ex / (L * L) - (2 * dx[i] + dx[i + 1]) / L;
        const double by = 3 * ey / (L * L) - (2 * dy[i] + dy[i + 1]) / L;
        if (bp) bp->startPressure = p[i].pressure;
        for (int k = 1; k <= 20; ++k) {
            const double s = k * L / 20;
            const CanvasPointF to{p[i].x + dx[i] * s + bx * s * s + ax * s * s * s,
                                  p[i].y + dy[i] * s + by * s * s + ay * s * s * s};
            if (bp) {
                // Pressure is linear in k: from 1 to 0 it is 0.5 at k = 10.
                bp->endPressure = static_cast<float>(p[i].pressure + 0.05 * k * (p[i + 1].pressure - p[i].pressure));
                DrawSegment(dc, from.x, from.y, to.x, to.y);
                bp->startPressure = bp->endPressure;
            } else {
                DotPiece(dc, from, to, false, pen);
            }
            from = to;
        }
    }
}

}  // namespace nibora
