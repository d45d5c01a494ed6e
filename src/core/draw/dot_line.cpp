#include "draw/dot_line.h"

#include <cstdlib>

namespace nibora {

void WalkLine(DrawContext& dc, int x0, int y0, int x1, int y1, int v, bool skipFirst, PlotKind kind) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    if (dx == 0 && dy == 0) {
        if (!skipFirst) PlotPoint(dc, x0, y0, v, kind);
        return;
    }
    int x = x0, y = y0;
    if (dx >= dy) {
        int e = 2 * dy - dx;
        auto step = [&] {
            x += sx;
            if (e >= 0) {
                y += sy;
                e += 2 * dy - 2 * dx;
            } else {
                e += 2 * dy;
            }
        };
        if (skipFirst) step();
        while (x != x1) {
            PlotPoint(dc, x, y, v, kind);
            step();
        }
    } else {
        int e = 2 * dx - dy;
        auto step = [&] {
            y += sy;
            if (e >= 0) {
                x += sx;
                e += 2 * dx - 2 * dy;
            } else {
                e += 2 * dx;
            }
        };
        if (skipFirst) step();
        while (y != y1) {
            PlotPoint(dc, x, y, v, kind);
            step();
        }
    }
    PlotPoint(dc, x1, y1, v, kind);
}

void WalkLineDDA(DrawContext& dc, int x0, int y0, int x1, int y1, int v, PlotKind kind) {
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    if (dx == 0 && dy == 0) return;
    if (std::llabs(dx) > std::llabs(dy)) {
        const int64_t slope = dy * 65536 / dx;
        const int step = dx < 0 ? -1 : 1;
        const int64_t inc = step < 0 ? -slope : slope;
        int64_t acc = int64_t{y0} * 65536;
        for (int x = x0; x != x1; x += step, acc += inc)
            PlotPoint(dc, x, static_cast<int>((acc + 32768) >> 16), v, kind);
    } else {
        const int64_t slope = dx * 65536 / dy;
        const int step = dy < 0 ? -1 : 1;
        const int64_t inc = step < 0 ? -slope : slope;
        int64_t acc = int64_t{x0} * 65536;
        for (int y = y0; y != y1; y += step, acc += inc)
            PlotPoint(dc, static_cast<int>((acc + 32768) >> 16), y, v, kind);
    }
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
