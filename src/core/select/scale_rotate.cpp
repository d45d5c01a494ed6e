/*
 * Resamples a block of 8-bit values through a scale and a turn. A caller gets the target box from
 * ScaleRotateBounds and passes it to ScaleRotateInto, which walks it row by row while a matching
 * source position moves along by constant increments. Results other than 0 go out through the
 * write callback, and nothing is kept between calls.
 */
#include "select/scale_rotate.h"

#include <algorithm>
#include <cmath>

namespace nibora {

namespace {

// 4-point Lagrange weights at distance t from a tap.
double Lagrange(double t) {
    // The four weights add up to 1: midway between two values the near taps (t = 0.5) get 0.5625
    // each and the far ones (t = 1.5) get -0.0625 each.
    if (t < 1) return (t - 2) * (t - 1) * (t + 1) / 2;
    return -(t - 1) * (t - 2) * (t - 3) / 6;
}

int Clamp(int v, int hi) { return std::clamp(v, 0, hi - 1); }

}  // namespace

std::optional<Box> ScaleRotateBounds(const Box& box, double s, double angle, const Box& reach) {
    const int cx = box.x1 + (box.x2 - box.x1) / 2;
    const int cy = box.y1 + (box.y2 - box.y1) / 2;
    const double c = std::cos(angle), n = std::sin(angle);
    // Right and bottom edges are taken one past the inclusive box, so the full area of the last
    // pixels is turned. A 10 x 10 box at 0 with s = 2 and no turn has its centre at 4 and edges at
    // -4 and 16; the widening below makes them -5 and 17.
    const int xs[4] = {box.x1, box.x2 + 1, box.x2 + 1, box.x1};
    const int ys[4] = {box.y1, box.y1, box.y2 + 1, box.y2 + 1};
    Box t{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 4; ++i) {
        const double dx = s * (xs[i] - cx), dy = s * (ys[i] - cy);
        const int x = cx + static_cast<int>(std::trunc(c * dx - n * dy));
        const int y = cy + static_cast<int>(std::trunc(n * dx + c * dy));
        t = Box{std::min(t.x1, x), std::min(t.y1, y), std::max(t.x2, x), std::max(t.y2, y)};
    }
    t = Box{t.x1 - 1, t.y1 - 1, t.x2 + 1, t.y2 + 1};
    // reach only decides whether there is a result; the returned box is not clipped to it.
    if (IntersectBox(t, reach).Empty()) return std::nullopt;
    return t;
}

void ScaleRotateInto(const uint8_t* block, int w, int h, int stride, const Box& box, const Box& target, double s,
                     double angle, bool smooth, const ScaleRotateWrite& write, Progress* progress) {
    if (!block || w <= 0 || h <= 0 || s <= 0 || target.Empty()) return;
    const double u = 1 / s;
    // The negated angle and the factor 1 / s undo the transform, so each target pixel looks up its
    // own source position and enlarging leaves no holes.
    const double c = std::cos(-angle), n = std::sin(-angle);
    const int g = target.x1 - box.x1 - w / 2;
    const int e = target.y1 - box.y1 - h / 2;
    double rowX = u * (c * g - n * e) + w / 2;
    double rowY = u * (c * e + n * g) + h / 2;
    const double stepX = u * c, stepY = u * n;
    // Sample spacing for shrinking is a fifth of a target pixel: with s = 0.5 a pixel spans 2
    // source values and its samples lie 0.4 apart.
    const double fifthC = 0.2 * u * c, fifthN = 0.2 * u * n;
    const auto at = [&](int ix, int iy) { return static_cast<int>(block[static_cast<size_t>(iy) * stride + ix]); };
    if (progress) {
        progress->SetRange(target.Height());
        progress->SetStep(1);
    }
    for (int y = target.y1; y <= target.y2; ++y) {
        double X = rowX, Y = rowY;
        for (int x = target.x1; x <= target.x2; ++x, X += stepX, Y += stepY) {
            const int ix = static_cast<int>(std::trunc(X)), iy = static_cast<int>(std::trunc(Y));
            if (ix < 0 || ix >= w || iy < 0 || iy >= h) continue;
            int f;
            if (!smooth) {
                f = at(ix, iy);
            } else if (s <= 0.9) {
                int sum = 0;
                for (int a = 0; a < 5; ++a) {
                    for (int b = 0; b < 5; ++b) {
                        const double sx = X + a * fifthC - b * fifthN, sy = Y + a * fifthN + b * fifthC;
                        sum += at(Clamp(static_cast<int>(std::trunc(sx)), w), Clamp(static_cast<int>(std::trunc(sy)), h));
                    }
                }
                f = sum / 25;
            } else {
                double sum = 0;
                for (int row = iy - 1; row <= iy + 2; ++row) {
                    // Taps outside the block count as 0 and the other weights are not rescaled, so
                    // values fade towards the block's edge.
                    if (row < 0 || row >= h) continue;
                    const double wy = Lagrange(std::fabs(Y - row));
                    for (int col = ix - 1; col <= ix + 2; ++col) {
                        if (col < 0 || col >= w) continue;
                        sum += Lagrange(std::fabs(X - col)) * wy * at(col, row);
                    }
                }
                const double v = std::trunc(sum + 0.5);
                // The negative weights can push the sum out of 0..255: below 0 it is dropped like
                // a 0, above 255 it is capped.
                if (v < 0) continue;
                f = static_cast<int>(std::min(v, 255.0));
            }
            if (f != 0) write(x, y, f);
        }
        rowX -= u * n;
        rowY += u * c;
        if (progress) progress->Step();
    }
}

}  // namespace nibora
