/*
 * Draws temporary outlines by flipping the colour bits of buffer pixels, so repeating a call with
 * the same arguments restores the picture. A shape is first collected in a PixelSet, which clips
 * it and removes duplicates, then flipped in one go; the result is the rectangle touched, or
 * nothing if no pixel was inside. InvertUnderMask flips directly, since a mask visits each pixel
 * once.
 */
#include "view/rubber_band.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/line_walk.h"

namespace nibora {

namespace {

// Collects the pixels of a shape once each, then inverts them: overlapping strokes of one
// shape (polyline joints, the four quadrants of a thin ellipse) must not cancel out.
class PixelSet {
public:
    explicit PixelSet(const RgbImage& buffer) : width_(buffer.Width()), height_(buffer.Height()) {}

    void Add(int64_t x, int64_t y) {
        // Clipping happens per pixel, so shapes may reach outside the buffer, and the non-negative
        // coordinates can be packed into one key.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        // The row is in the upper half, so sorted keys run row by row through the buffer.
        keys_.push_back((static_cast<uint64_t>(y) << 32) | static_cast<uint64_t>(x));
    }

    // The same walk as the 1-bit mask lines (16 fraction bits), both ends included.
    void AddLine(ViewPoint a, ViewPoint b) {
        WalkLine<16>(a.x, a.y, b.x, b.y, [this](int x, int y) { Add(x, y); });
    }

    // Ellipse outline inscribed in the inclusive box (x0, y0)..(x1, y1), integer error
    // stepping over one quadrant mirrored into the other three; works for even and odd
    // sizes and degenerates to a line for boxes one pixel thin.
    void AddEllipse(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        // a and b are the width and height minus one; b1 is 1 when the height is even.
        int64_t a = std::llabs(x1 - x0), b = std::llabs(y1 - y0), b1 = b & 1;
        int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
        int64_t err = dx + dy + b1 * a * a;
        if (x0 > x1) {
            x0 = x1;
            x1 += a;
        }
        if (y0 > y1) y0 = y1;
        const int64_t top = y0, bottom = y0 + b;
        // Starts at the left and right extremes, in the middle. Rows 0..4 give y0 = y1 = 2, one
        // shared middle row; rows 0..5 give 3 and 2, so each half has its own.
        y0 += (b + 1) / 2;
        y1 = y0 - b1;
        // From here a and b1 hold the constant increments of dy and dx; b keeps the height for the
        // tips.
        a *= 8 * a;
        b1 = 8 * b * b;
        do {
            Add(x1, y0);
            Add(x0, y0);
            Add(x0, y1);
            Add(x1, y1);
            const int64_t e2 = 2 * err;
            if (e2 <= dy) {
                ++y0;
                --y1;
                // Updates dy first and then adds the new value to err.
                err += dy += a;
            }
            if (e2 >= dx || 2 * err > dy) {
                ++x0;
                --x1;
                err += dx += b1;
            }
        } while (x0 <= x1);
        // Flat ellipses stop too early: finish their tips.
        while (y0 - y1 <= b && y0 <= bottom && y1 >= top) {
            // x0 and x1 have already stepped past each other, so one step back gives the last
            // columns. In a box one pixel wide the loop above stops after the middle, and this
            // extends the line to both ends.
            Add(x0 - 1, y0);
            Add(x1 + 1, y0++);
            Add(x0 - 1, y1);
            Add(x1 + 1, y1--);
        }
    }

    std::optional<Rect> Invert(RgbImage& buffer) {
        if (keys_.empty()) return std::nullopt;
        // Sorting puts equal keys side by side for unique; a pixel left in twice would be flipped
        // back.
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
        // Starts inside out so that the first pixel sets all four edges.
        Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const uint64_t k : keys_) {
            const int32_t x = static_cast<int32_t>(k & 0xFFFFFFFFu), y = static_cast<int32_t>(k >> 32);
            // Flips the three colour bytes only; the fourth byte keeps its value.
            buffer.Row(y)[x] ^= 0xFFFFFFu;
            box = Box{std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
        }
        return Rect::FromBox(box);
    }

private:
    int64_t width_, height_;
    std::vector<uint64_t> keys_;
};

}  // namespace

std::optional<Rect> InvertLine(RgbImage& buffer, ViewPoint a, ViewPoint b) {
    PixelSet set(buffer);
    set.AddLine(a, b);
    return set.Invert(buffer);
}

std::optional<Rect> InvertPolyline(RgbImage& buffer, std::span<const ViewPoint> points) {
    PixelSet set(buffer);
    // A single point has no segment, so it is added by itself; an empty list yields no rectangle.
    if (points.size() == 1) set.Add(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) set.AddLine(points[i - 1], points[i]);
    return set.Invert(buffer);
}

std::optional<Rect> InvertBox(RgbImage& buffer, ViewPoint a, ViewPoint b) {
    const ViewPoint outline[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
    return InvertPolyline(buffer, outline);
}

std::optional<Rect> InvertEllipse(RgbImage& buffer, const Box& box) {
    if (box.Empty()) return std::nullopt;
    PixelSet set(buffer);
    set.AddEllipse(box.x1, box.y1, box.x2, box.y2);
    return set.Invert(buffer);
}

// The arms are 15 + 1 + 15 = 31 pixels long and share the centre, which the set flips only once.
std::optional<Rect> InvertCross(RgbImage& buffer, ViewPoint centre) {
    PixelSet set(buffer);
    set.AddLine({centre.x - 15, centre.y}, {centre.x + 15, centre.y});
    set.AddLine({centre.x, centre.y - 15}, {centre.x, centre.y + 15});
    return set.Invert(buffer);
}

// Diameter 5 at 10 covers 8..12; diameter 4 covers 8..11, so even sizes extend one pixel further
// to the left and top.
Box BrushCircleBox(ViewPoint centre, int32_t diameter) {
    const int32_t left = centre.x - diameter / 2, top = centre.y - diameter / 2;
    return Box{left, top, left + diameter - 1, top + diameter - 1};
}

std::optional<Rect> InvertBrushCircle(RgbImage& buffer, ViewPoint centre, int32_t diameter) {
    if (diameter < 1) return std::nullopt;
    return InvertEllipse(buffer, BrushCircleBox(centre, diameter));
}

// Mask and buffer share the same origin, and the area is cut to both before any access.
void InvertUnderMask(RgbImage& buffer, const BitImage& mask, Rect rect) {
    const Box area = IntersectBox(IntersectBox(rect.ToBox(), Box{0, 0, buffer.Width() - 1, buffer.Height() - 1}),
                                  Box{0, 0, mask.Width() - 1, mask.Height() - 1});
    if (area.Empty()) return;
    const uint8_t* bits = mask.Data();
    for (int32_t y = area.y1; y <= area.y2; ++y) {
        const uint8_t* m = bits + static_cast<size_t>(y) * mask.Stride();
        uint32_t* d = buffer.Row(y);
        for (int32_t x = area.x1; x <= area.x2; ++x) {
            // The leftmost pixel is the highest bit of its byte: x = 10 tests 0x20 in byte 1.
            if (m[x >> 3] & (0x80 >> (x & 7))) d[x] ^= 0xFFFFFFu;
        }
    }
}

}  // namespace nibora
