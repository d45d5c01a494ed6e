/*
 * Turns pen samples into a row of dabs. BeginStroke resets the point ring and the brush's running
 * values; each AdvanceStroke averages the newest points and draws to the result through
 * DrawSegment, as one line or as 20 short spline pieces. The last position, pressure and leftover
 * spacing stay in the brush between calls, so the calls of one stroke must run in order, with
 * FlushStroke last to catch up with the pen. DrawTaperedLine works without ring or leftover
 * spacing.
 */
#include "draw/stroke.h"

#include <algorithm>
#include <cmath>

#include "draw/brush_params.h"
#include "draw/dab.h"
#include "draw/draw_context.h"
#include "draw/sin360.h"

namespace nibora {

const std::array<SplineRow, 20>& SplineWeights() {
    static const std::array<SplineRow, 20> table = [] {
        std::array<SplineRow, 20> w{};
        for (int k = 1; k <= 20; ++k) {
            // Uniform cubic B-spline weights at t = 0.05 to 1; each row sums to 1. The value at t
            // = 0 is left out because the previous step ended there.
            const double t = 0.05 * k, t2 = t * t, t3 = t2 * t;
            w[k - 1] = {(1 - t) * (1 - t) * (1 - t) / 6, (3 * t3 - 6 * t2 + 4) / 6,
                        (-3 * t3 + 3 * t2 + 3 * t + 1) / 6, t3 / 6};
        }
        return w;
    }();
    return table;
}

void PushPoint(PointRing& ring, double x, double y, float pressure, bool merge) {
    if (merge && ring.count > 0) {
        // A pen resting in place only updates its pressure; extra copies would weigh on the
        // smoothing average.
        StrokePoint& last = ring.Newest();
        if (last.x == x && last.y == y) {
            last.pressure = pressure;
            return;
        }
    }
    // The count keeps rising past kSize, and its remainder picks the slot, so the oldest point is
    // overwritten.
    ring.points[ring.count % PointRing::kSize] = StrokePoint{x, y, pressure};
    ++ring.count;
}

void RepeatLast(PointRing& ring, int n) {
    if (ring.count == 0 || n <= 0) return;
    const StrokePoint p = ring.Newest();
    for (int i = 0; i < n; ++i) {
        ring.points[ring.count % PointRing::kSize] = p;
        ++ring.count;
    }
}

namespace {

// Size, scatter and rotation of one dab, in the order the random draws are taken; then
// the dab. sf and df are the size and density factors before randomness.
double PlaceDab(DrawContext& dc, BrushParams& bp, double sf, double df, double x, double y, int angle) {
    // With a minimum of 0.5 and sf 0.8 the factor falls in 0.5..0.9. A random number is drawn only
    // when the flag is set, so changing flags shifts the later draws.
    if (bp.randomFlags & 1) sf = bp.randomSizeMin + dc.random.Rand01() * (1 - bp.randomSizeMin) * sf;
    const double r = sf * bp.size;
    if (bp.randomFlags & 2) {
        const double m = r * bp.scatter;
        if (bp.randomFlags & 4) {
            x += (dc.random.Rand01() - 0.5) * 2 * m;
            y += (dc.random.Rand01() - 0.5) * 2 * m;
        } else {
            // The distance is uniform along the radius, so dabs gather towards the centre; the
            // sine at deg + 90 serves as the cosine.
            const double dist = dc.random.Rand01() * m;
            const int deg = dc.random.RandInt(0, 359);
            x += dist * Sin360(deg + 90);
            y += dist * Sin360(deg);
        }
    }
    bp.dabAngle = angle;
    if (bp.rotationFlags & 2) bp.dabAngle += dc.random.RandInt(-bp.randomAngle, bp.randomAngle);
    // Adding 0.5 rounds to nearest: factor 0.5 at density 255 gives 128.
    const double opacity = df * bp.density + 0.5;
    Dab(dc, x, y, r, static_cast<int>(std::clamp(opacity, 0.0, 255.0)));
    // Callers space the next dab by this radius, after randomness, so small dabs sit closer
    // together.
    return r;
}

int SegmentAngle(const BrushParams& bp, double dx, double dy) {
    int a = bp.angle;
    if (bp.rotationFlags & 1) a += static_cast<int>(std::atan2(dy, dx) * 57.29577951308232);
    return a;
}

// A straight piece of a stroke: its direction, length and the spacing as a fraction of it.
struct Segment {
    double dx, dy, len, stepRatio;
    int angle;
};

// False for a piece of no (or no finite) length: nothing is drawn.
bool MakeSegment(const BrushParams& bp, double x0, double y0, double x1, double y1, Segment& sg) {
    sg.dx = x1 - x0;
    sg.dy = y1 - y0;
    sg.len = std::sqrt(sg.dx * sg.dx + sg.dy * sg.dy);
    // Both the spacing ratio and the carry are divided by the length, so a zero must stop here.
    if (sg.len == 0 || !std::isfinite(sg.len)) return false;
    sg.stepRatio = bp.spacing / sg.len;
    sg.angle = SegmentAngle(bp, sg.dx, sg.dy);
    return true;
}

// A dab whose size and density factors (0..1) are raised to the brush's minimums.
double PlaceScaledDab(DrawContext& dc, BrushParams& bp, double sizeF, double densityF, double x, double y,
                      int angle) {
    // With a minimum of 0.2 a factor of 0.5 becomes 0.6, and 0 becomes 0.2.
    const double sf = sizeF * (1 - bp.minSizeRatio) + bp.minSizeRatio;
    const double df = densityF * (1 - bp.minDensityRatio) + bp.minDensityRatio;
    return PlaceDab(dc, bp, sf, df, x, y, angle);
}

}  // namespace

void DrawSegment(DrawContext& dc, double x0, double y0, double x1, double y1) {
    if (!dc.brush) return;
    BrushParams& bp = *dc.brush;
    Segment sg;
    if (!MakeSegment(bp, x0, y0, x1, y1, sg)) return;
    // The carry is the distance in pixels still to go before the next dab, here turned into a
    // fraction of this segment.
    double t = bp.carry / sg.len;
    while (t < 1) {
        const double p = bp.startPressure + t * (bp.endPressure - bp.startPressure);
        const double ps = (bp.gammaFlags & 1) ? std::pow(p, bp.sizeGamma) : p;
        const double pd = (bp.gammaFlags & 2) ? std::pow(p, bp.densityGamma) : p;
        const double r = PlaceScaledDab(dc, bp, ps, pd, x0 + t * sg.dx, y0 + t * sg.dy, sg.angle);
        // Radius 10, spacing 0.5 and length 100 step by 0.05, or 5 pixels. The lower bound keeps
        // the loop moving when the radius is 0.
        t += std::max(r * sg.stepRatio, 0.0001);
    }
    // Reaching t = 1.03 on 100 pixels leaves 3 for the next segment. A segment shorter than the
    // carry draws nothing and just uses some up: carry 5 over length 2 leaves 3.
    bp.carry = (t - 1) * sg.len;
}

double TaperFactor(double t, uint16_t headTail) {
    const int head = headTail >> 8, tail = headTail & 255;
    // For 0x1E14 the head is 30 and the tail 20 percent, so t = 0.15 and t = 0.9 both give 0.5. A
    // head or tail of 0 fails its test, which also avoids dividing by 0.
    const int g = static_cast<int>(t * 100);
    if (g < head) return t / (head * 0.01);
    if (g > 100 - tail) return (1 - t) / (tail * 0.01);
    return 1.0;
}

void DrawTaperedLine(DrawContext& dc, double x0, double y0, double x1, double y1, uint16_t headTail) {
    if (!dc.brush) return;
    BrushParams& bp = *dc.brush;
    Segment sg;
    if (!MakeSegment(bp, x0, y0, x1, y1, sg)) return;
    for (double t = 0; t <= 1;) {
        const double f = TaperFactor(t, headTail);
        const double r = PlaceScaledDab(dc, bp, f, f, x0 + t * sg.dx, y0 + t * sg.dy, sg.angle);
        t += std::max(r * sg.stepRatio, 0.00001);
    }
}

void BeginStroke(StrokeState& st, DrawContext& dc, const StrokePoint& p) {
    st.ring.count = 0;
    PushPoint(st.ring, p.x, p.y, p.pressure, false);
    if (!dc.brush) return;
    BrushParams& bp = *dc.brush;
    // Copies of the press fill the smoothing window, so the first averages start from the press
    // point.
    RepeatLast(st.ring, bp.smoothingN);
    bp.lastX = p.x;
    bp.lastY = p.y;
    bp.carry = 0;
    bp.lastPressure = p.pressure;
    // The spline needs three earlier points; using the press for all of them makes the curve begin
    // there.
    if (bp.curve) st.curve.h[0] = st.curve.h[1] = st.curve.h[2] = p;
}

namespace {

StrokePoint Smoothed(const PointRing& ring, const BrushParams& bp) {
    // The ring holds kSize points, so a longer window would read slots already overwritten.
    const uint32_t n = std::min<uint32_t>(bp.smoothingN, PointRing::kSize - 1);
    if (bp.smoothingMode == 0 || ring.count <= 1) return ring.Older(0);
    const uint32_t points = std::min(n + 1, ring.count);
    double sx = 0, sy = 0, sp = 0, sw = 0;
    const double sigma = (n + 1) / 3.0;
    for (uint32_t j = 0; j < points; ++j) {
        double w;
        // For n = 2, mode 2 weighs the newest three points 3, 2, 1. The other modes weigh them
        // equally (1) or by a bell curve whose width grows with n.
        switch (bp.smoothingMode) {
            case 1: w = 1; break;
            case 2: w = static_cast<double>(n + 1 - j); break;
            default: w = std::exp(-static_cast<double>(j * j) / (2 * sigma * sigma)); break;
        }
        const StrokePoint& q = ring.Older(j);
        sx += w * q.x;
        sy += w * q.y;
        sp += w * q.pressure;
        sw += w;
    }
    return StrokePoint{sx / sw, sy / sw, static_cast<float>(sp / sw)};
}

}  // namespace

void AdvanceStroke(StrokeState& st, DrawContext& dc) {
    if (!dc.brush || st.ring.count == 0) return;
    BrushParams& bp = *dc.brush;
    bp.startPressure = bp.lastPressure;
    const StrokePoint q = Smoothed(st.ring, bp);
    bp.endPressure = q.pressure;
    if (!bp.curve) {
        DrawSegment(dc, bp.lastX, bp.lastY, q.x, q.y);
        bp.lastX = q.x;
        bp.lastY = q.y;
        bp.lastPressure = bp.endPressure;
        return;
    }
    auto& h = st.curve.h;
    h[3] = q;
    for (const SplineRow& w : SplineWeights()) {
        const double cx = w[0] * h[0].x + w[1] * h[1].x + w[2] * h[2].x + w[3] * h[3].x;
        const double cy = w[0] * h[0].y + w[1] * h[1].y + w[2] * h[2].y + w[3] * h[3].y;
        // DrawSegment blends from startPressure to endPressure, so each piece sets its end first
        // and hands it on as the next start.
        bp.endPressure = static_cast<float>(w[0] * h[0].pressure + w[1] * h[1].pressure +
                                            w[2] * h[2].pressure + w[3] * h[3].pressure);
        DrawSegment(dc, bp.lastX, bp.lastY, cx, cy);
        bp.lastX = cx;
        bp.lastY = cy;
        bp.startPressure = bp.endPressure;
    }
    bp.lastPressure = bp.endPressure;
    // The window slides by one point; the next call fills h[3] again.
    h[0] = h[1];
    h[1] = h[2];
    h[2] = h[3];
}

void FlushStroke(StrokeState& st, DrawContext& dc, const StrokePoint& p) {
    PushPoint(st.ring, p.x, p.y, p.pressure, true);
    const int n = dc.brush ? dc.brush->smoothingN : 0;
    // Each pass adds one more copy of the release point, so by pass n the window of n + 1 points
    // holds nothing else and the average arrives at the release.
    for (int i = 0; i <= n; ++i) {
        AdvanceStroke(st, dc);
        RepeatLast(st.ring, 1);
    }
}

}  // namespace nibora
