/*
 * Converts between inclusive boxes and sized rects, and forms unions and intersections of boxes. A
 * default Box runs from 0 to -1 and so is empty, which makes it a neutral start for gathering a
 * union.
 */
#pragma once
// Boxes are inclusive rectangles (x1, y1, x2, y2); rects are (x, y, width, height).
#include <algorithm>
#include <cstdint>

namespace nibora {

struct Box {
    int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool Empty() const { return x2 < x1 || y2 < y1; }
    int32_t Width() const { return x2 - x1 + 1; }
    int32_t Height() const { return y2 - y1 + 1; }
    bool operator==(const Box&) const = default;
};

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    Box ToBox() const { return Box{x, y, x + w - 1, y + h - 1}; }
    static Rect FromBox(const Box& b) { return Rect{b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1}; }
    bool operator==(const Rect&) const = default;
};

inline Box UnionBox(const Box& a, const Box& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return Box{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Boxes that do not meet give an inverted result: x ranges 0..3 and 5..9 yield x1 = 5, x2 = 3.
// Test Empty() before using Width(), here -1.
inline Box IntersectBox(const Box& a, const Box& b) {
    return Box{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

}  // namespace nibora
