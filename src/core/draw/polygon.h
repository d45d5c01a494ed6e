#pragma once
// The work record of the polygon fillers and the two scan converters: the plain one
// (non-zero winding, one sample line per row) that stores a value into masks and work
// images, and the anti-aliased one (four sample lines per row, crossings in 1/256 pixel)
// that the shape fill and shape erase paint with.
#include <cstdint>
#include <functional>
#include <vector>

#include "draw/draw_context.h"
#include "image/box.h"

namespace nibora {

class TileImage;

struct PolygonVertex {
    int32_t x = 0;    // canvas pixel
    int32_t y16 = 0;  // canvas pixel row times 16
};

class Polygon {
public:
    // Appends the canvas point (x, y); a point equal to the last one is left out. False
    // when the list cannot grow.
    bool Add(int32_t x, int32_t y);
    // Appends the first vertex again and widens the x range by one on each side.
    bool Close();
    void Reset();

    const std::vector<PolygonVertex>& Vertices() const { return vertices_; }
    int Count() const { return static_cast<int>(vertices_.size()); }
    // Bounds in whole pixels (rows for y); meaningless while Count() is 0.
    int32_t MinX() const { return minX_; }
    int32_t MaxX() const { return maxX_; }
    int32_t MinY() const { return minY_; }
    int32_t MaxY() const { return maxY_; }

private:
    std::vector<PolygonVertex> vertices_;
    int32_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// Calls run(y, x1, x2) for every covered run of pixels (x1 <= x2, inclusive) of the
// rows inside reach, row by row from the top; runs are clipped to reach. False when the
// work lists could not be allocated (nothing is reported then).
using PixelRunFn = std::function<void(int32_t y, int32_t x1, int32_t x2)>;
bool ScanPolygonRuns(const Polygon& polygon, const Box& reach, const PixelRunFn& run);

// Calls row(y, x0, coverage, count) for every row inside reach that has coverage: the
// 0..255 coverage of pixels x0 .. x0 + count - 1 (clipped to reach; zeros included).
using CoverageRowFn = std::function<void(int32_t y, int32_t x0, const uint16_t* coverage, int32_t count)>;
bool ScanPolygonCoverage(const Polygon& polygon, const Box& reach, const CoverageRowFn& row);

// Writes v to every covered pixel of target's reach (the canvas and its tile table)
// through the given sink (dc.target is set to target meanwhile).
bool ScanPolygon(DrawContext& dc, TileImage& target, const Polygon& polygon, int v, PixelSink sink);

// The anti-aliased fill of the shape tools into dc.target through WriteWithCapture: the
// coverage scaled by density, or density wherever any coverage is without anti-aliasing.
bool FillPolygon(DrawContext& dc, const Polygon& polygon, int density, bool antialias);

}  // namespace nibora
