/*
 * Collects polygon points and turns the closed outline into covered pixels, one row at a time from
 * the top. Points go in through Add and then Close; both scanners then drive an EdgeWalker, which
 * sorts the edges, keeps the active ones and yields sorted crossings that WindingSpans pairs into
 * filled stretches. ScanPolygonRuns reports whole-pixel runs, which ScanPolygon writes as a
 * constant. ScanPolygonCoverage sums four sample lines per row into counters, which FillPolygon
 * scales by density. The walker only moves forward, so one instance serves one downward pass.
 */
#include "draw/polygon.h"

#include <algorithm>
#include <new>

#include "image/tile_image.h"
#include "util/try_alloc.h"

namespace nibora {

bool Polygon::Add(int32_t x, int32_t y) {
    // Sixteenths of a row leave room for integer sample lines between vertices; y times 16 has to
    // fit 32 bits.
    const PolygonVertex v{x, y * 16};
    if (!vertices_.empty() && vertices_.back().x == v.x && vertices_.back().y16 == v.y16) return true;
    try {
        // Growing happens before the append and inside the try, so a failed allocation leaves both
        // the list and the bounds as they were.
        if (vertices_.size() == vertices_.capacity()) vertices_.reserve(vertices_.size() + 50);
        vertices_.push_back(v);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The first point sets the bounds outright; taking min and max against the zeros left by Reset
    // would stretch them to the origin.
    if (vertices_.size() == 1) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
    } else {
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
    }
    return true;
}

bool Polygon::Close() {
    if (vertices_.empty()) return true;
    const PolygonVertex first = vertices_.front();
    try {
        vertices_.push_back(first);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The coverage scanner sizes its counters from this range, so the margin must be added before
    // scanning. A second Close would widen it again.
    minX_ -= 1;
    maxX_ += 1;
    return true;
}

void Polygon::Reset() {
    vertices_.clear();
    minX_ = maxX_ = minY_ = maxY_ = 0;
}

namespace {

// An edge with a its upper end (smaller y) and b its lower end.
struct Edge {
    // The x values are whole pixels, while ay and by are sixteenths of a row.
    int32_t ax, ay, bx, by;
    int32_t dir;  // +1 when the polygon runs downward along it, -1 upward
};

// The unit of x depends on who filled the list: whole pixels from PlainCrossings, 1/256 pixel from
// FineCrossings.
struct Crossing {
    int64_t x;
    int32_t dir;
};

// The edges of the closed vertex list sorted by their upper end, and the rows to scan.
// Vertices lie on whole rows, so a sample line between rows never meets an end point
// and horizontal edges are never crossed.
class EdgeWalker {
public:
    bool Init(const Polygon& polygon, const Box& reach) {
        const auto& v = polygon.Vertices();
        // A closed triangle already has four entries, so a shorter list encloses no area. Callers
        // tell this case from a failed allocation by testing Count() < 4.
        if (v.size() < 4) return false;
        try {
            // There are fewer edges than vertices, and an edge becomes active once and crosses a
            // line once, so later appends to these lists need no allocation outside the try.
            edges_.reserve(v.size());
            active_.reserve(v.size());
            crossings_.reserve(v.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const PolygonVertex p = v[i], q = v[i + 1];
            // Besides crossing nothing, a horizontal edge would make the divisor by - ay zero.
            if (p.y16 == q.y16) continue;
            if (p.y16 < q.y16) edges_.push_back(Edge{p.x, p.y16, q.x, q.y16, 1});
            else edges_.push_back(Edge{q.x, q.y16, p.x, p.y16, -1});
        }
        std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.ay < b.ay; });
        // Only rows are clipped here. Edges left of reach must stay, because their direction still
        // counts towards the winding number inside it.
        firstRow = std::max(polygon.MinY(), reach.y1);
        lastRow = std::min(polygon.MaxY(), reach.y2);
        return true;
    }
    // The edges that cross sample line s of row y; rows must come in increasing order.
    const std::vector<Edge>& ActiveAt(int64_t s) {
        while (next_ < edges_.size() && edges_[next_].ay <= s) active_.push_back(edges_[next_++]);
        // Edges that ended above s go, including those admitted just now because scanning starts
        // below the polygon's top.
        std::erase_if(active_, [s](const Edge& e) { return e.by < s; });
        return active_;
    }
    // Plain crossings on sample line s, sorted; false when their count is 0 or odd.
    bool PlainCrossings(int64_t s) {
        crossings_.clear();
        for (const Edge& e : ActiveAt(s)) {
            if (s < e.ay) continue;
            // Integer division drops the fraction: an edge from x 0, ay 0 to x 10, by 160 meets s
            // = 82 at 820 / 160 = 5. The product is formed in 64 bits because it can exceed 32.
            const int64_t x = e.ax + (int64_t{e.bx} - e.ax) * (s - e.ay) / (int64_t{e.by} - e.ay);
            crossings_.push_back(Crossing{x, e.dir});
        }
        return SortCrossings();
    }
    // Crossings of the given edges on sample line s in 1/256 pixel, sorted.
    bool FineCrossings(const std::vector<Edge>& edges, int64_t s) {
        crossings_.clear();
        for (const Edge& e : edges) {
            const double slope = static_cast<double>(int64_t{e.bx} - e.ax) / static_cast<double>(int64_t{e.by} - e.ay);
            // The same edge at s = 82 gives 0.0625 * 256 * 82 = 1312, which is 5 pixels and
            // 32/256.
            const int64_t x = static_cast<int64_t>(slope * 256.0 * static_cast<double>(s - e.ay)) + int64_t{e.ax} * 256;
            crossings_.push_back(Crossing{x, e.dir});
        }
        return SortCrossings();
    }
    const std::vector<Crossing>& Crossings() const { return crossings_; }

    int32_t firstRow = 0, lastRow = -1;

private:
    bool SortCrossings() {
        // A closed outline crosses a line an even number of times, so an odd count means the list
        // was not closed and the row is skipped.
        if (crossings_.empty() || (crossings_.size() & 1)) return false;
        std::sort(crossings_.begin(), crossings_.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        return true;
    }

    std::vector<Edge> edges_, active_;
    std::vector<Crossing> crossings_;
    size_t next_ = 0;
};

// Calls span(xa, xb) for every stretch between consecutive crossings where the winding
// number is not 0.
template <class Span>
void WindingSpans(const std::vector<Crossing>& c, Span&& span) {
    // With directions +1, +1, -1, -1 at x 2, 5, 8, 11 the sum runs 1, 2, 1, 0 and the spans are
    // 2..5, 5..8 and 8..11.
    int32_t w = 0;
    for (size_t j = 0; j + 1 < c.size(); ++j) {
        w += c[j].dir;
        if (w != 0) span(c[j].x, c[j + 1].x);
    }
}

}  // namespace

bool ScanPolygonRuns(const Polygon& polygon, const Box& reach, const PixelRunFn& run) {
    EdgeWalker walker;
    // Too few vertices count as success with nothing to paint; only a failed allocation returns
    // false.
    if (!walker.Init(polygon, reach)) return polygon.Count() < 4;
    for (int32_t y = walker.firstRow; y <= walker.lastRow; ++y) {
        if (!walker.PlainCrossings(int64_t{y} * 16 + 2)) continue;
        // Spans of nested windings touch or overlap at their ends: join them so that no
        // pixel is written twice.
        int64_t runA = 0, runB = -1;
        bool open = false;
        auto flush = [&] {
            if (!open) return;
            const int64_t a = std::max<int64_t>(runA, reach.x1), b = std::min<int64_t>(runB, reach.x2);
            if (a <= b) run(y, static_cast<int32_t>(a), static_cast<int32_t>(b));
            open = false;
        };
        WindingSpans(walker.Crossings(), [&](int64_t a, int64_t b) {
            // After a span 2..5, one starting at 5 or 6 extends the pending run, while one
            // starting at 7 flushes it.
            if (open && a <= runB + 1) {
                runB = std::max(runB, b);
                return;
            }
            flush();
            runA = a;
            runB = b;
            open = true;
        });
        // The last run of the row has no following span to flush it.
        flush();
    }
    return true;
}

bool ScanPolygonCoverage(const Polygon& polygon, const Box& reach, const CoverageRowFn& row) {
    EdgeWalker walker;
    if (!walker.Init(polygon, reach)) return polygon.Count() < 4;
    const int64_t base = polygon.MinX();
    // Bounds 9..21 give 14 counters, for pixels 9 to 22; the spare one takes the end pixel of a
    // span.
    const int64_t width = int64_t{polygon.MaxX()} - base + 2;
    std::vector<uint16_t> counters;
    if (width <= 0 || !TryAssign(counters, static_cast<size_t>(width), uint16_t{0})) return false;
    std::vector<Edge> rowEdges;
    for (int32_t y = walker.firstRow; y <= walker.lastRow; ++y) {
        const int64_t s0 = int64_t{y} * 16 + 2;
        rowEdges.clear();
        // End points are multiples of 16 and the lines are 16y + 2, 6, 10 and 14, so an edge that
        // crosses the first line crosses all four. One list therefore serves the whole row.
        for (const Edge& e : walker.ActiveAt(s0))
            if (e.ay <= s0) rowEdges.push_back(e);
        if (rowEdges.empty()) continue;
        int64_t lo = width, hi = -1;
        auto add = [&](int64_t px, int value) {
            const int64_t i = px - base;
            if (i < 0 || i >= width) return;
            counters[static_cast<size_t>(i)] = static_cast<uint16_t>(counters[static_cast<size_t>(i)] + value);
            lo = std::min(lo, i);
            hi = std::max(hi, i);
        };
        for (int k = 0; k < 4; ++k) {
            if (!walker.FineCrossings(rowEdges, s0 + 4 * k)) continue;
            WindingSpans(walker.Crossings(), [&](int64_t xa, int64_t xb) {
                // The shift and the mask split x into pixel and fraction, also for negative x.
                // From 1344 (5 + 64/256) to 1920 (7 + 128/256), pixel 5 gets 191, pixel 6 gets 255
                // and pixel 7 gets 128.
                const int64_t pa = xa >> 8, pb = xb >> 8;
                if (pa == pb) {
                    add(pa, static_cast<int>((xb & 255) - (xa & 255)));
                    return;
                }
                add(pa, static_cast<int>(255 - (xa & 255)));
                for (int64_t p = pa + 1; p < pb; ++p) add(p, 255);
                add(pb, static_cast<int>(xb & 255));
            });
        }
        if (hi < lo) continue;
        // A pixel gathers at most 255 per line, so four full lines make 1020 and the shift brings
        // that back to 255.
        for (int64_t i = lo; i <= hi; ++i) counters[static_cast<size_t>(i)] >>= 2;
        const int64_t a = std::max<int64_t>(base + lo, reach.x1), b = std::min<int64_t>(base + hi, reach.x2);
        if (a <= b) row(y, static_cast<int32_t>(a), &counters[static_cast<size_t>(a - base)], static_cast<int32_t>(b - a + 1));
        // The next row adds onto these counters, so the touched stretch must return to zero even
        // when clipping left nothing to report. The coverage pointer is thus good only during the
        // callback.
        std::fill(counters.begin() + lo, counters.begin() + hi + 1, uint16_t{0});
    }
    return true;
}

bool ScanPolygon(DrawContext& dc, TileImage& target, const Polygon& polygon, int v, PixelSink sink) {
    TileImage* const savedTarget = dc.target;
    const PixelSink savedSink = dc.pixelSink;
    dc.target = &target;
    dc.pixelSink = sink;
    std::vector<int16_t> values;
    const bool ok = ScanPolygonRuns(polygon, target.ReachBox(dc.canvasWidth, dc.canvasHeight),
                                    [&](int32_t y, int32_t x1, int32_t x2) {
                                        values.assign(static_cast<size_t>(x2 - x1 + 1), static_cast<int16_t>(v));
                                        WriteSpan(dc, x1, y, values.data(), x2 - x1 + 1);
                                    });
    dc.target = savedTarget;
    dc.pixelSink = savedSink;
    return ok;
}

bool FillPolygon(DrawContext& dc, const Polygon& polygon, int density, bool antialias) {
    if (!dc.target) return false;
    std::vector<int16_t> values;
    return ScanPolygonCoverage(polygon, dc.target->ReachBox(dc.canvasWidth, dc.canvasHeight),
                               [&](int32_t y, int32_t x0, const uint16_t* coverage, int32_t count) {
                                   values.resize(static_cast<size_t>(count));
                                   for (int32_t i = 0; i < count; ++i) {
                                       const int c = coverage[i];
                                       // Density 200 at coverage 128 gives 100; without
                                       // anti-aliasing the same pixel gets the full 200.
                                       int v = antialias ? density * c / 255 : (c ? density : 0);
                                       // A result of 0 is passed on as -1, also when it was
                                       // rounded down, as with density 100 at coverage 2.
                                       values[static_cast<size_t>(i)] = static_cast<int16_t>(v ? v : -1);
                                   }
                                   WriteSpan(dc, x0, y, values.data(), count);
                               });
}

}  // namespace nibora
