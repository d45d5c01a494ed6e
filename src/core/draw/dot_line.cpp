#include "draw/dot_line.h"

#include <cstdlib>

#include "image/line_walk.h"

namespace nibora {

namespace {

// Bresenham along the longer axis a (the other being b) from (a0, b0) to the a-coordinate
// a1, the end excluded: da and db are the lengths along the axes, sa and sb the steps.
template <class Plot>
void BresenhamSteps(int a0, int b0, int a1, int da, int db, int sa, int sb, bool skipFirst, Plot&& plot) {
    int a = a0, b = b0, e = 2 * db - da;
    auto step = [&] {
        a += sa;
        if (e >= 0) {
            b += sb;
            e += 2 * db - 2 * da;
        } else {
            e += 2 * db;
        }
    };
    if (skipFirst) step();
    while (a != a1) {
        plot(a, b);
        step();
    }
}

}  // namespace

void WalkLine(DrawContext& dc, int x0, int y0, int x1, int y1, int v, bool skipFirst, PlotKind kind) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    if (dx == 0 && dy == 0) {
        if (!skipFirst) PlotPoint(dc, x0, y0, v, kind);
        return;
    }
    if (dx >= dy)
        BresenhamSteps(x0, y0, x1, dx, dy, sx, sy, skipFirst, [&](int x, int y) { PlotPoint(dc, x, y, v, kind); });
    else
        BresenhamSteps(y0, x0, y1, dy, dx, sy, sx, skipFirst, [&](int y, int x) { PlotPoint(dc, x, y, v, kind); });
    PlotPoint(dc, x1, y1, v, kind);
}

void WalkLineDDA(DrawContext& dc, int x0, int y0, int x1, int y1, int v, PlotKind kind) {
    // The 16.16 walk of the image lines without their end point: (acc + 0.5) >> 16 from
    // acc = y0 * 65536 is the same as starting half a pixel in. On |dx| = |dy| both axes
    // step by whole pixels, so which one leads does not matter.
    WalkLineSteps<16>(x0, y0, x1, y1, [&](int x, int y) { PlotPoint(dc, x, y, v, kind); });
}

void StartDotLine(DotLine& line, DrawContext& dc, int x, int y, PlotKind kind, bool thin, int v) {
    line.lastX = line.prevX = x;
    line.lastY = line.prevY = y;
    line.kind = kind;
    line.thin = thin;
    line.v = v;
    PlotPoint(dc, x, y, v, kind);
}

void DotLineTo(DotLine& line, DrawContext& dc, int x, int y) {
    if (x == line.lastX && y == line.lastY) return;
    if (line.thin) {
        // A one-pixel diagonal step from prev that shares a row or a column with last
        // makes last a corner of an L: leave it out and let the line go straight across.
        if (std::abs(x - line.prevX) == 1 && std::abs(y - line.prevY) == 1 &&
            (x == line.lastX || y == line.lastY)) {
            line.lastX = x;
            line.lastY = y;
            return;
        }
        WalkLineDDA(dc, line.lastX, line.lastY, x, y, line.v, line.kind);
    } else {
        WalkLine(dc, line.lastX, line.lastY, x, y, line.v, true, line.kind);
    }
    line.prevX = line.lastX;
    line.prevY = line.lastY;
    line.lastX = x;
    line.lastY = y;
}

}  // namespace nibora
