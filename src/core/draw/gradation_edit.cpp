/*
 * Converts between bar pixels and ramp positions, and edits a ramp's points in place, with no
 * state of its own. The pixel-to-position mapping does not clamp, while inserting and moving limit
 * the position themselves. The edits expect a ramp that already passes IsValid and keep its
 * positions strictly increasing, with the end points left where they are.
 */
#include "draw/gradation_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nibora {

int GradPointX(int position, int barWidth) {
    // The ends get a pixel of their own: on a 268-pixel bar position 0 is at x 5, 1 at 6, 1023 at
    // 261 and 1024 at 262.
    if (position <= 0) return 5;
    if (position >= 1024) return barWidth - 6;
    return ((position * (barWidth - 12)) >> 10) + 6;
}

int GradPositionFromX(int x, int barWidth) {
    // On a 269-pixel bar x 6 gives 0, 7 gives 4 and 262 gives 1024; an x outside these gives a
    // position outside 0..1024.
    const int span = std::max(barWidth - 13, 1);
    return ((x - 6) << 10) / span;
}

int HitGradPoint(const Gradation& g, int current, int x, int y, int barWidth, int barHeight) {
    if (y < barHeight - 11 || y >= barHeight) return -1;
    const auto hit = [&](int i) { return i >= 0 && i < g.count && std::abs(GradPointX(g.points[i].position, barWidth) - x) <= 5; };
    // Where markers overlap the current point wins, then the lowest index.
    if (hit(current)) return current;
    for (int i = 0; i < g.count; ++i) {
        if (hit(i)) return i;
    }
    return -1;
}

bool GradInsertAllowed(int x, int barWidth) { return x > 5 && x < barWidth - 6; }

GradInsert InsertGradPoint(Gradation& g, int position, int& index) {
    // Staying off 0 and 1024 puts the new point strictly between the end points.
    position = std::clamp(position, 1, 1023);
    if (g.count >= Gradation::kMaxPoints) return GradInsert::Full;
    int i = 1;
    while (i < g.count - 1 && g.points[i].position < position) ++i;
    if (g.points[i].position == position || g.points[i - 1].position == position) return GradInsert::Taken;
    const GradPoint lo = g.points[i - 1], hi = g.points[i];
    // Truncates towards lo's value: 512 between values 0 and 255 at the ends gets 127, but 128
    // between 255 and 0.
    const int v = lo.value + (hi.value - lo.value) * (position - lo.position) / (hi.position - lo.position);
    std::copy_backward(g.points.begin() + i, g.points.begin() + g.count, g.points.begin() + g.count + 1);
    g.points[i] = GradPoint{static_cast<uint16_t>(position), static_cast<uint8_t>(v)};
    ++g.count;
    index = i;
    return GradInsert::Inserted;
}

bool DeleteGradPoint(Gradation& g, int index) {
    if (index <= 0 || index >= g.count - 1) return false;
    std::copy(g.points.begin() + index + 1, g.points.begin() + g.count, g.points.begin() + index);
    --g.count;
    return true;
}

bool MoveGradPoint(Gradation& g, int index, int position) {
    if (index <= 0 || index >= g.count - 1) return false;
    const int lo = g.points[index - 1].position + 1, hi = g.points[index + 1].position - 1;
    // std::clamp needs its bounds in order, hence the max.
    g.points[index].position = static_cast<uint16_t>(std::clamp(position, lo, std::max(lo, hi)));
    return true;
}

void SpaceGradPoints(Gradation& g, int a, int b) {
    if (a < 0 || b < 0 || a >= g.count || b >= g.count) return;
    const int lo = std::min(a, b), hi = std::max(a, b);
    const int n = hi - lo;
    if (n < 2) return;
    const int p0 = g.points[lo].position, p1 = g.points[hi].position;
    // Computed from p0 each time so that truncation does not add up: 0 to 1000 in three intervals
    // gives 333 and 666.
    for (int k = 1; k < n; ++k) g.points[lo + k].position = static_cast<uint16_t>(p0 + k * (p1 - p0) / n);
}

int GradationDensityAt(const Gradation& g, int position) {
    for (int i = 1; i < g.count; ++i) {
        const GradPoint a = g.points[i - 1], b = g.points[i];
        if (position <= b.position) {
            return a.value + (b.value - a.value) * (position - a.position) / std::max(1, b.position - a.position);
        }
    }
    return g.points[g.count - 1].value;
}

std::string GradPositionText(int position) {
    const int v = static_cast<int>(position * 0.9765625 + 0.5);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%03d", v / 1000, v % 1000);
    return text;
}

}  // namespace nibora
