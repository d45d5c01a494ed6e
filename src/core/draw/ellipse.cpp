/*
 * Places ellipses on the canvas by turning the view's rotation and mirror into canvas offsets.
 * EllipsePoint gives the outline its vertices and the fill its bounding box, while the fill tests
 * pixels through the inverse mapping. No state is kept between calls here; the outline only resets
 * values of the brush held by the draw context.
 */
#include "draw/ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "draw/dot_line.h"
#include "draw/stroke.h"
#include "draw/brush_params.h"
#include "image/tile_image.h"

namespace nibora {

CanvasPointF EllipsePoint(double cx, double cy, double rx, double ry, const EllipseFrame& f, double a) {
    const double m = f.mirrored ? -1.0 : 1.0;
    const double c = std::cos(a), s = std::sin(a);
    // The mirror is applied last and flips only the x offset, so the fill has to undo it first.
    // Without rotation or mirror, angle 0 gives (cx + rx, cy) and a quarter turn gives (cx, cy -
    // ry).
    return CanvasPointF{cx + m * (f.cosNeg * rx * c + f.sinNeg * ry * s), cy + (f.sinNeg * rx * c - f.cosNeg * ry * s)};
}

void DrawEllipse(DrawContext& dc, double cx, double cy, double rx, double ry, const EllipseFrame& f, int pen) {
    const double turn = 2 * std::numbers::pi;
    // About one segment for every four pixels of the larger radius's circumference: radius 100
    // gives 157, while radius 10 would give 15 and is raised to 30.
    const int count = std::clamp(static_cast<int>(std::max(rx, ry) * turn * 0.25), 30, 400);
    CanvasPointF from = EllipsePoint(cx, cy, rx, ry, f, 0);
    if (pen == kPenBrush && dc.brush) {
        dc.brush->carry = 0;
        dc.brush->startPressure = dc.brush->endPressure = 1.0f;
    }
    for (int i = 0; i < count; ++i) {
        const CanvasPointF to = EllipsePoint(cx, cy, rx, ry, f, (i + 1) * turn / count);
        if (pen == kPenBrush) {
            DrawSegment(dc, from.x, from.y, to.x, to.y);
        } else {
            WalkLine(dc, static_cast<int>(from.x + 0.5), static_cast<int>(from.y + 0.5), static_cast<int>(to.x + 0.5),
                     static_cast<int>(to.y + 0.5), 255, i > 0, static_cast<PlotKind>(pen));
        }
        from = to;
    }
}

void FillEllipse(DrawContext& dc, double cx, double cy, double rx, double ry, const EllipseFrame& f, int density,
                 bool antialias) {
    if (!dc.target || !(rx > 0) || !(ry > 0)) return;
    Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int deg = 0; deg < 360; deg += 10) {
        const CanvasPointF p = EllipsePoint(cx, cy, rx, ry, f, deg * std::numbers::pi / 180);
        // Clamped before the cast so that a huge coordinate, and the margin of 2 added below, stay
        // within int32_t.
        const int32_t x = static_cast<int32_t>(std::clamp(p.x, -1e9, 1e9));
        const int32_t y = static_cast<int32_t>(std::clamp(p.y, -1e9, 1e9));
        box = Box{std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    }
    box = Box{box.x1 - 2, box.y1 - 2, box.x2 + 2, box.y2 + 2};
    if (!dc.target->ClipBoxToReach(box, dc.canvasWidth, dc.canvasHeight)) return;

    const double m = f.mirrored ? -1.0 : 1.0;
    double k1 = 1, k2 = 1, r2;
    if (rx >= ry) {
        // The longer axis is scaled down to the shorter one, which makes the test one for a
        // circle: rx 20 and ry 10 give k1 0.5 and r2 100.
        k1 = ry / rx;
        r2 = ry * ry;
    } else {
        k2 = rx / ry;
        r2 = rx * rx;
    }
    // a^2 + b^2 of the offset (X, Y) from the centre.
    auto radius2 = [&](double X, double Y) {
        const double xm = m * X;
        const double a = k1 * (xm * f.cosPos - Y * f.sinPos);
        const double b = k2 * (xm * f.sinPos + Y * f.cosPos);
        return a * a + b * b;
    };
    std::vector<int16_t> values(static_cast<size_t>(box.Width()));
    for (int32_t j = box.y1; j <= box.y2; ++j) {
        const double Y = j - cy;
        bool any = false;
        for (int32_t i = box.x1; i <= box.x2; ++i) {
            const double X = i - cx;
            int v = -1;
            if (!antialias) {
                if (radius2(X, Y) < r2) v = density;
            } else {
                const int corners = (radius2(X, Y) <= r2) + (radius2(X + 1, Y) <= r2) + (radius2(X, Y + 1) <= r2) +
                                    (radius2(X + 1, Y + 1) <= r2);
                if (corners == 4) {
                    v = density;
                } else if (corners > 0) {
                    int n = 0;
                    for (int sy = 0; sy < 4; ++sy)
                        for (int sx = 0; sx < 4; ++sx) n += radius2(X + sx * 0.25, Y + sy * 0.25) < r2;
                    // The number of the 16 sample points inside scales the density: n 8 gives 127,
                    // so density 128 becomes 63. A result of 0 stays -1 and leaves the pixel
                    // unwritten.
                    const int w = density * ((255 * n) >> 4) / 255;
                    if (w) v = w;
                }
            }
            values[static_cast<size_t>(i - box.x1)] = static_cast<int16_t>(v);
            any |= v >= 0;
        }
        if (any) WriteSpan(dc, box.x1, j, values.data(), box.Width());
    }
}

}  // namespace nibora
