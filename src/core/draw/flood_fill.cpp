/*
 * Finds a connected region from a seed pixel and paints it, erases it, or paints everything it did
 * not reach. StartFill must return Ready before RunFill is called; between them the FillJob
 * carries the areas, the seed's value, the cache, the mask and the ring of pending spans. A scan
 * pops a span, widens it, marks it in the cache and queues the runs beside it until the ring is
 * empty. The marks double as the visited test, so a cache tile must not be dropped during a pass.
 * PrepareClosedArea builds the reference image for the closed-area mode.
 */
#include "draw/flood_fill.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>

#include "util/progress.h"
#include "util/try_alloc.h"

namespace nibora {
namespace {

constexpr size_t kQueueStart = 8192;  // 64 KiB of pending spans before the ring grows

// Overlays two values as r + c - r * c / 255, computed in sixteenths and rounded: 128 with 128
// gives 192, 0 leaves the other value as it is, and 255 with anything stays 255.
int Combine(int r, int c) { return ((r + c) * 16 - r * c * 16 / 255 + 8) >> 4; }

// n values of row y from x on of one image (0 where it has no tile).
void ReadRow(const TileImage& img, int x, int y, int n, uint8_t* out) {
    while (n > 0) {
        const TilePos p = img.TileOf(x, y);
        // Cut at the tile edge, since only the bytes of one tile row are contiguous. The offset's
        // low bits are the column within the tile, which needs kTileSide to be a power of two.
        const int count = std::min(n, kTileSide - (p.offset & (kTileSide - 1)));
        const uint8_t* tile = p.inside ? img.Tile(p.tx, p.ty) : nullptr;
        if (tile) std::memcpy(out, tile + p.offset, static_cast<size_t>(count));
        else std::memset(out, 0, static_cast<size_t>(count));
        x += count;
        n -= count;
        out += count;
    }
}

// The combined reference values of n pixels of row y from x on.
void ReadReferenceRow(const TileImage& reference, int x, int y, int n, uint8_t* out) {
    // Folds the chain in the same order and with the same rounding as ReferenceValue. The fill
    // compares cached values with the seed's value for equality, so the two must agree exactly.
    ReadRow(reference, x, y, n, out);
    uint8_t more[kTileSide];
    for (const TileImage* img = reference.Next(); img; img = img->Next()) {
        for (int done = 0; done < n; done += kTileSide) {
            const int count = std::min(kTileSide, n - done);
            ReadRow(*img, x + done, y, count, more);
            for (int i = 0; i < count; ++i) out[done + i] = static_cast<uint8_t>(Combine(out[done + i], more[i]));
        }
    }
}

Box UnionWithTable(const Box& box, const TileImage& img) {
    return img.HasTable() ? UnionBox(box, img.TableBox()) : box;
}

// Pixels of the cache, with the tile of the last access kept at hand; a tile is read from
// the reference on first touch.
class CacheCursor {
public:
    explicit CacheCursor(FillJob& job) : job_(job) {}

    // The cached value of (x, y), which must lie inside the job's area; null when the tile
    // cannot be made.
    uint8_t* At(int x, int y) {
        const TilePos p = job_.cache.TileOf(x, y);
        if (p.tx != tx_ || p.ty != ty_) {
            tx_ = p.tx;
            ty_ = p.ty;
            tile_ = Load(p);
        }
        return tile_ ? tile_ + p.offset : nullptr;
    }
    void Forget() { tx_ = INT_MIN; }

private:
    uint8_t* Load(const TilePos& p) {
        if (!p.inside) return nullptr;
        // An existing tile is returned as it is, because reading it again from the reference would
        // wipe the marks of the current pass.
        if (uint8_t* t = job_.cache.Tile(p.tx, p.ty)) return t;
        uint8_t* t = job_.cache.AllocTile(p.tx, p.ty);
        if (!t) return nullptr;
        int x0, y0;
        job_.cache.TileOrigin(p.tx, p.ty, x0, y0);
        for (int j = 0; j < kTileSide; ++j) ReadReferenceRow(*job_.reference, x0, y0 + j, kTileSide, t + j * kTileSide);
        return t;
    }

    FillJob& job_;
    int tx_ = INT_MIN, ty_ = INT_MIN;
    uint8_t* tile_ = nullptr;
};

// Appends to the ring, growing it when full. The pending spans are copied oldest first to index 0:
// a full ring of 8192 with its head at 5000 copies 5000..8191, then 0..4999, into one of at least
// 16384. On failure the old ring is left untouched.
bool Push(FillJob& job, const FillSpan& s) {
    if (job.queueCount == job.queue.size()) {
        // Keep every pending span: unroll the ring into a larger one.
        std::vector<FillSpan> grown;
        try {
            grown.reserve(std::max(kQueueStart, job.queue.size() * 2));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (size_t i = 0; i < job.queueCount; ++i) grown.push_back(job.queue[(job.queueHead + i) % job.queue.size()]);
        // The size becomes the whole reserved capacity, because all index arithmetic is modulo
        // queue.size(); staying within the capacity means no second allocation.
        grown.resize(grown.capacity());
        job.queue.swap(grown);
        job.queueHead = 0;
    }
    job.queue[(job.queueHead + job.queueCount) % job.queue.size()] = s;
    ++job.queueCount;
    return true;
}

bool Pop(FillJob& job, FillSpan& s) {
    if (job.queueCount == 0) return false;
    s = job.queue[job.queueHead];
    job.queueHead = (job.queueHead + 1) % job.queue.size();
    --job.queueCount;
    return true;
}

// One span-scan pass. Transposed exchanges the roles of x and y: spans run down the
// columns and the neighbouring "rows" are the columns beside them.
template <bool Transposed>
class SpanScan {
public:
    SpanScan(FillJob& job, DrawContext& dc) : job_(job), dc_(dc), cache_(job) {
        const Box& a = job.area;
        uMin_ = Transposed ? a.y1 : a.x1;
        uMax_ = Transposed ? a.y2 : a.x2;
        wMin_ = Transposed ? a.x1 : a.y1;
        wMax_ = Transposed ? a.x2 : a.y2;
        antiAlias_ = job.mode == FillMode::AntiAlias || job.mode == FillMode::ClosedArea;
        // The mark must be a value that neither spreads nor extends a span, or the scan would
        // visit pixels again. 255 does this as long as density and threshold are at most 255; the
        // erase follows non-zero values and so marks with 0.
        mark_ = job.mode == FillMode::OpaqueErase ? 0 : 255;
        uOrigin_ = Transposed ? job.cache.OriginY() : job.cache.OriginX();
        for (int v = 0; v < 256; ++v) {
            switch (job.mode) {
                case FillMode::BelowThreshold: propagates_[static_cast<size_t>(v)] = v < job.threshold; break;
                case FillMode::OpaqueErase: propagates_[static_cast<size_t>(v)] = v != 0; break;
                default: propagates_[static_cast<size_t>(v)] = v == job.seedValue; break;
            }
        }
    }

    // False when work memory ran out.
    bool Run() {
        job_.queueHead = job_.queueCount = 0;
        const int su = Transposed ? job_.seedY : job_.seedX, sw = Transposed ? job_.seedX : job_.seedY;
        // The seed span names its own row as parent, so neither neighbour counts as the parent row
        // and both are searched over the full width.
        if (!Push(job_, FillSpan{su, su, sw, sw})) return false;
        FillSpan s;
        while (Pop(job_, s))
            if (!Take(s)) return false;
        return true;
    }

private:
    uint8_t* At(int u, int w) { return Transposed ? cache_.At(w, u) : cache_.At(u, w); }

    bool Propagates(int v) const { return propagates_[static_cast<size_t>(v)]; }

    // Pixels from u to the edge of its tile in the direction step, and at most limit.
    int InTile(int u, int step, int limit) const {
        // Counts the current pixel in both directions: at position 5 of a tile there are kTileSide
        // - 5 pixels going forward and 6 going back.
        const int pos = (u - uOrigin_) & (kTileSide - 1);
        return std::min(step > 0 ? kTileSide - pos : pos + 1, limit);
    }

    // Extends from u0 (exclusive) by step while the pixels are inside; returns the last
    // accepted position and, in seedEnd, how far the seed ends reach. The cursor walks
    // inside one tile and looks the next one up only at its edge.
    bool Extend(int u0, int w, int step, int& end, int& seedEnd) {
        end = seedEnd = u0;
        int prev = job_.seedValue;
        bool seedRun = true;
        int u = u0 + step;
        while (u >= uMin_ && u <= uMax_) {
            const uint8_t* p = At(u, w);
            if (!p) return false;
            for (int n = InTile(u, step, step > 0 ? uMax_ - u + 1 : u - uMin_ + 1); n > 0;
                 --n, u += step, p += step * kStride) {
                const int v = *p;
                if (antiAlias_) {
                    // Values may only hold or rise, and must stay below the density. With seed 0
                    // and density 255, pixels 0, 0, 80, 200, 255 end on the 200 with seedEnd on
                    // the second 0; a drop from 80 to 40 would stop at the 80.
                    if (v >= job_.density || v < prev) return true;
                    seedRun = seedRun && v == job_.seedValue;
                    if (seedRun) seedEnd = u;
                    prev = v;
                } else {
                    if (!Propagates(v)) return true;
                    seedEnd = u;
                }
                end = u;
            }
        }
        return true;
    }

    // Marks u1..u2 of row w visited and records them (mask or erase).
    bool Mark(int u1, int u2, int w) {
        for (int u = u1; u <= u2;) {
            uint8_t* p = At(u, w);
            if (!p) return false;
            const int n = InTile(u, 1, u2 - u + 1);
            for (int k = 0; k < n; ++k) p[k * kStride] = static_cast<uint8_t>(mark_);
            if (job_.mode == FillMode::OpaqueErase) {
                // The erased pixels lie in a cache tile that At has already loaded, so erasing a
                // layer that is also the reference does not disturb the values still to be read.
                for (int k = 0; k < n; ++k) Erase(u + k, w);
            } else {
                // The mask covers the same area on the same tile grid as the cache.
                const int x = Transposed ? w : u, y = Transposed ? u : w;
                uint8_t* m = job_.mask.PixelAddressAlloc(x, y);
                if (!m) return false;
                for (int k = 0; k < n; ++k) m[k * kStride] = 255;
            }
            u += n;
        }
        return true;
    }

    void Erase(int u, int w) {
        const int x = Transposed ? w : u, y = Transposed ? u : w;
        const Box& la = job_.layerArea;
        if (x >= la.x1 && x <= la.x2 && y >= la.y1 && y <= la.y2) WriteWithCapture(dc_, x, y, 255);
    }

    // Queues every run of propagating pixels of a..b on row w.
    bool Queue(int a, int b, int w, int parent) {
        int start = 0;
        bool inRun = false;
        for (int u = a; u <= b;) {
            const uint8_t* p = At(u, w);
            if (!p) return false;
            for (int n = InTile(u, 1, b - u + 1); n > 0; --n, ++u, p += kStride) {
                if (Propagates(*p)) {
                    if (!inRun) start = u;
                    inRun = true;
                } else if (inRun) {
                    if (!Push(job_, FillSpan{start, u - 1, w, parent})) return false;
                    inRun = false;
                }
            }
        }
        return !inRun || Push(job_, FillSpan{start, b, w, parent});
    }

    // Handles one span. A run is marked whole, so its first pixel is enough to tell that another
    // span got here earlier.
    bool Take(const FillSpan& s) {
        const uint8_t* first = At(s.from, s.row);
        if (!first) return false;
        if (!Propagates(*first)) return true;
        int right, rightSeed, left, leftSeed;
        if (!Extend(s.to, s.row, 1, right, rightSeed) || !Extend(s.from, s.row, -1, left, leftSeed)) return false;
        if (!Mark(left, right, s.row)) return false;
        for (int w : {s.row - 1, s.row + 1}) {
            if (w < wMin_ || w > wMax_) continue;
            // The parent row is already marked opposite s.from..s.to, so only the parts beyond
            // that are searched. A span 10..20 that grew to 5..30 searches 5..9 and 21..30 there,
            // and 5..30 on the other side. The seed ends are used, not left and right, so the
            // anti-aliased edge does not spread to other rows.
            if (w == s.parent) {
                if (!Queue(leftSeed, s.from - 1, w, s.row) || !Queue(s.to + 1, rightSeed, w, s.row)) return false;
            } else if (!Queue(leftSeed, rightSeed, w, s.row)) {
                return false;
            }
        }
        return true;
    }

    static constexpr int kStride = Transposed ? kTileSide : 1;  // bytes between neighbours along u

    FillJob& job_;
    DrawContext& dc_;
    CacheCursor cache_;
    int uMin_, uMax_, wMin_, wMax_;
    int uOrigin_;
    std::array<bool, 256> propagates_{};  // which values may seed new spans (and, outside the
                                          // anti-aliased rule, which are inside)
    bool antiAlias_;
    int mark_;
};

// Writes density where the mask is set (or, with inverted, where it is not, over the
// whole mask table), one progress step per tile row that writes.
void WriteMask(FillJob& job, DrawContext& dc, Progress* progress, bool inverted) {
    TileImage& m = job.mask;
    const int16_t on = static_cast<int16_t>(job.density);
    int16_t values[kTileSide];
    if (progress) {
        progress->SetRange(m.TilesY());
        progress->SetStep(1);
        progress->SetPosition(0);
    }
    for (int ty = 0; ty < m.TilesY(); ++ty) {
        bool wrote = false;
        for (int tx = 0; tx < m.TilesX(); ++tx) {
            const uint8_t* tile = m.Tile(tx, ty);
            if (!tile && !inverted) continue;
            int x0, y0;
            m.TileOrigin(tx, ty, x0, y0);
            const int iStart = std::max(0, job.layerArea.x1 - x0), iEnd = std::min(kTileSide - 1, job.layerArea.x2 - x0);
            if (iStart > iEnd) continue;
            for (int j = 0; j < kTileSide; ++j) {
                const int y = y0 + j;
                if (y < job.layerArea.y1 || y > job.layerArea.y2) continue;
                const uint8_t* row = tile ? tile + j * kTileSide : nullptr;
                if (row && !inverted) {
                    // Tests the row eight bytes at a time and skips it when no byte is set. With
                    // inverted an empty row is painted in full, so the shortcut does not apply
                    // there.
                    uint64_t words[kTileSide / 8];
                    std::memcpy(words, row, sizeof words);
                    uint64_t any = 0;
                    for (uint64_t w : words) any |= w;
                    if (!any) continue;
                }
                int first = kTileSide, last = -1;
                for (int i = iStart; i <= iEnd; ++i) {
                    // Gaps inside the written stretch keep -1: mask bytes 0, 255, 0, 255, 0 give
                    // first 1, last 3 and the values density, -1, density.
                    const bool paint = (row && row[i] != 0) != inverted;
                    values[i] = paint ? on : int16_t{-1};
                    if (paint) {
                        first = std::min(first, i);
                        last = i;
                    }
                }
                if (last >= 0) {
                    WriteSpan(dc, x0 + first, y, values + first, last - first + 1);
                    wrote = true;
                }
            }
        }
        if (wrote && progress) progress->Step();
    }
}

void FreeWork(FillJob& job) {
    job.cache.Free();
    job.mask.Free();
    std::vector<FillSpan>().swap(job.queue);
    job.queueHead = job.queueCount = 0;
}

}  // namespace

int ReferenceValue(const TileImage& reference, int x, int y) {
    int r = reference.GetPixel(x, y);
    for (const TileImage* img = reference.Next(); img; img = img->Next()) r = Combine(r, img->GetPixel(x, y));
    return r;
}

FillStart StartFill(FillJob& job, TileImage& target, const TileImage& reference, int canvasW, int canvasH,
                    int seedX, int seedY, int density, int threshold, FillMode mode) {
    // Drops work data left from an earlier job, so every result but Ready leaves the job without
    // work memory. The reference is kept as a pointer and read during RunFill, so its image chain
    // must live until then.
    FreeWork(job);
    job.target = &target;
    job.reference = &reference;
    job.seedX = seedX;
    job.seedY = seedY;
    job.density = density;
    job.threshold = threshold;
    job.mode = mode;
    const Box canvas{0, 0, canvasW - 1, canvasH - 1};
    switch (mode) {
        case FillMode::OpaqueErase: {
            Box a = canvas;
            for (const TileImage* img = &reference; img; img = img->Next()) a = UnionWithTable(a, *img);
            job.area = a;
            job.layerArea = UnionWithTable(canvas, target);
            break;
        }
        case FillMode::ClosedArea:
            job.area = job.layerArea = reference.HasTable() ? reference.TableBox() : Box{};
            break;
        default: job.area = job.layerArea = canvas; break;
    }
    const Box& a = job.area;
    if (a.Empty() || seedX < a.x1 || seedX > a.x2 || seedY < a.y1 || seedY > a.y2) return FillStart::Nothing;
    job.seedValue = ReferenceValue(reference, seedX, seedY);
    switch (mode) {
        case FillMode::AntiAlias:
        case FillMode::ClosedArea:
            if (job.seedValue >= density) return FillStart::Nothing;
            break;
        case FillMode::BelowThreshold:
            if (job.seedValue >= threshold) return FillStart::Nothing;
            break;
        case FillMode::OpaqueErase:
            if (job.seedValue == 0) return FillStart::Nothing;
            break;
    }
    if (!TryAssign(job.queue, kQueueStart, FillSpan{}) || !job.cache.InitFromBox(a) ||
        (mode != FillMode::OpaqueErase && !job.mask.InitFromBox(job.layerArea))) {
        FreeWork(job);
        return FillStart::NoMemory;
    }
    return FillStart::Ready;
}

bool RunFill(FillJob& job, DrawContext& dc, Progress* progress) {
    bool ok = SpanScan<false>(job, dc).Run();
    if (ok && (job.mode == FillMode::AntiAlias || job.mode == FillMode::ClosedArea)) {
        // The second pass needs the reference values without the first pass's marks, so the tiles
        // are dropped and read again. It runs down the columns and catches anti-aliased edges
        // above and below the region, which the row pass cannot climb; the mask keeps the pixels
        // of both. The new SpanScan brings a new cursor, so no pointer into the freed tiles
        // remains in use.
        job.cache.FreeTiles();
        ok = SpanScan<true>(job, dc).Run();
    }
    if (ok && job.mode != FillMode::OpaqueErase) {
        job.cache.Free();
        // The closed-area mode scans from outside the outline, so the pixels to paint are the ones
        // the mask lacks.
        WriteMask(job, dc, progress, job.mode == FillMode::ClosedArea);
    }
    FreeWork(job);
    return ok;
}

bool PrepareClosedArea(const TileImage& outline, const Box& dirty, const TileImage& reference, TileImage& out) {
    out.Free();
    if (dirty.Empty()) return false;
    // The frame leaves a connected ring of zeros around the outline, through which a fill seeded
    // there can get round it.
    const Box framed{dirty.x1 - 1, dirty.y1 - 1, dirty.x2 + 1, dirty.y2 + 1};
    if (!out.InitFromBox(framed)) return false;
    uint8_t line[kTileSide], ref[kTileSide];
    for (int ty = 0; ty < out.TilesY(); ++ty) {
        for (int tx = 0; tx < out.TilesX(); ++tx) {
            int x0, y0;
            out.TileOrigin(tx, ty, x0, y0);
            uint8_t* tile = nullptr;
            for (int j = 0; j < kTileSide; ++j) {
                const int y = y0 + j;
                if (y < dirty.y1 || y > dirty.y2) continue;
                ReadRow(outline, x0, y, kTileSide, line);
                bool any = false;
                for (int i = 0; i < kTileSide; ++i) {
                    const int x = x0 + i;
                    // Whole tiles are read, so outline pixels beyond the dirty box have to be
                    // dropped here or they would break the frame.
                    if (x < dirty.x1 || x > dirty.x2) line[i] = 0;
                    any |= line[i] != 0;
                }
                if (!any) continue;
                ReadReferenceRow(reference, x0, y, kTileSide, ref);
                // Allocated at the first row with outline pixels. Skipped rows are not written, so
                // this counts on AllocTile giving a zeroed tile.
                if (!tile && !(tile = out.AllocTile(tx, ty))) {
                    out.Free();
                    return false;
                }
                for (int i = 0; i < kTileSide; ++i) tile[j * kTileSide + i] = line[i] ? ref[i] : 0;
            }
        }
    }
    return true;
}

}  // namespace nibora
