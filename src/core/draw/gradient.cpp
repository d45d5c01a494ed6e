/*
 * Turns a ramp into a 1024-entry lookup table and fills a box with it. Each shape only computes,
 * for a row of pixels, a parameter that is 0 at p0 and 1023 at p1; Index makes it a table index,
 * and the shared row loop looks up the values, writes the span and steps the progress. The table
 * must be built before a fill. Equal points return before the loop, so the progress is not touched
 * either.
 */
#include "draw/gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/progress.h"

namespace nibora {
namespace {

int Index(double t, bool repeat) {
    // Converting a double beyond int's range is undefined, so the value is limited first.
    const double c = std::clamp(t, -1e9, 1e9);
    const int i = static_cast<int>(c);
    // The mask also wraps negatives: 1024 becomes 0 and -1 becomes 1023. Without repeat they
    // become 1023 and 0.
    return repeat ? (i & 1023) : std::clamp(i, 0, 1023);
}

// Calls value(x, y) -> table index for every pixel of box, writing a row at a time.
template <class IndexFn>
void FillBox(DrawContext& dc, const Box& box, const GradTable& table, Progress* progress, IndexFn&& index) {
    if (box.Empty()) return;
    std::vector<int16_t> row(static_cast<size_t>(box.Width()));
    if (progress) {
        progress->SetRange(box.Height());
        progress->SetStep(1);
        progress->SetPosition(0);
    }
    for (int32_t y = box.y1; y <= box.y2; ++y) {
        // The callback runs once per row, from top to bottom, which LinearGradient relies on. It
        // leaves indices in the row, and the next loop replaces them in place with table values.
        index(y, row.data());
        for (int16_t& v : row) v = table[static_cast<size_t>(v)];
        WriteSpan(dc, box.x1, y, row.data(), box.Width());
        if (progress) progress->Step();
    }
}

}  // namespace

void MakeGradTable(const Gradation& g, int density, bool reverse, GradTable& table) {
    const int count = std::clamp(g.count, 1, Gradation::kMaxPoints);
    for (int i = 0; i < 1024; ++i) {
        // Stretches 0..1023 over 0..1024 so that the last entry reaches the final point exactly.
        const int b = 1024 * i / 1023;
        int k = 1;
        while (k < count - 1 && g.points[k].position < b) ++k;
        // With a count of 1 both p and q are the first point, which gives a constant table.
        const GradPoint p = g.points[k - 1 < 0 ? 0 : k - 1], q = g.points[std::min(k, count - 1)];
        int v = p.value;
        if (q.position > p.position)
            v = p.value + (q.value - p.value) * (b - p.position) / (q.position - p.position);
        // Density 255 keeps the value; density 128 turns 255 into 128 and 127 into 63.
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(std::clamp(density * v / 255, 0, 255));
    }
    if (reverse) std::reverse(table.begin(), table.end());
}

void LinearGradient(DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box, const GradTable& table,
                    bool repeat, Progress* progress) {
    const double dx = static_cast<double>(p1.x) - p0.x, dy = static_cast<double>(p1.y) - p0.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return;
    // The parameter is the pixel's projection on the line from p0 to p1, so it grows by a constant
    // per pixel and per row. From (0, 0) to (100, 0) stepX is 10.23 and stepY 0, and x = 50 gets
    // index 511.
    const double stepX = dx * 1023 / len2, stepY = dy * 1023 / len2;
    double rowT = ((static_cast<double>(box.x1) - p0.x) * dx + (static_cast<double>(box.y1) - p0.y) * dy) * 1023 / len2;
    FillBox(dc, box, table, progress, [&](int32_t, int16_t* out) {
        double t = rowT;
        for (int32_t i = 0; i < box.Width(); ++i, t += stepX) out[i] = static_cast<int16_t>(Index(t, repeat));
        // State carried between rows: a skipped or repeated callback would shift the rest of the
        // fill.
        rowT += stepY;
    });
}

void CircularGradient(DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box, const GradTable& table,
                      bool repeat, Progress* progress) {
    const double len = std::hypot(static_cast<double>(p1.x) - p0.x, static_cast<double>(p1.y) - p0.y);
    if (len == 0) return;
    FillBox(dc, box, table, progress, [&](int32_t y, int16_t* out) {
        const double ry = static_cast<double>(y) - p0.y;
        for (int32_t i = 0; i < box.Width(); ++i) {
            // The distance from p0 in units of the radius: with p1 100 pixels away, a pixel 50
            // away gets 511.
            const double t = std::hypot(static_cast<double>(box.x1) + i - p0.x, ry) * 1023 / len;
            out[i] = static_cast<int16_t>(repeat ? Index(t, true) : std::min(Index(t, false), 1023));
        }
    });
}

void BoxGradient(DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box, const GradTable& table,
                 bool repeat, Progress* progress) {
    const int64_t bx = std::llabs(int64_t{p1.x} - p0.x), by = std::llabs(int64_t{p1.y} - p0.y);
    if (bx == 0 && by == 0) return;
    const double diag = std::sqrt(static_cast<double>(bx * bx + by * by));
    FillBox(dc, box, table, progress, [&](int32_t y, int16_t* out) {
        for (int32_t i = 0; i < box.Width(); ++i) {
            int64_t ax = std::llabs(int64_t{box.x1} + i - p0.x), ay = std::llabs(int64_t{y} - p0.y);
            // Grows the offset to the corner of the smallest box around p0 with the drag box's
            // proportions that holds the pixel. With bx 100 and by 50, offset (20, 30) becomes
            // (60, 30), 0.6 of the diagonal, so index 613. The tests avoid dividing by a zero
            // side.
            if (by != 0) ax = std::max(ax, bx * ay / by);
            if (bx != 0) ay = std::max(ay, by * ax / bx);
            else ax = 0;
            const double t = std::sqrt(static_cast<double>(ax * ax + ay * ay)) / diag * 1023;
            out[i] = static_cast<int16_t>(Index(t, repeat));
        }
    });
}

void DrawGradient(GradShape shape, DrawContext& dc, GradPoint32 p0, GradPoint32 p1, const Box& box,
                  const GradTable& table, bool repeat, Progress* progress) {
    // A value outside the three shapes draws nothing.
    switch (shape) {
        case GradShape::Linear: LinearGradient(dc, p0, p1, box, table, repeat, progress); break;
        case GradShape::Circular: CircularGradient(dc, p0, p1, box, table, repeat, progress); break;
        case GradShape::Box: BoxGradient(dc, p0, p1, box, table, repeat, progress); break;
    }
}

}  // namespace nibora
