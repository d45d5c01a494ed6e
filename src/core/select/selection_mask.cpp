/*
 * Fills, inverts, copies and measures areas of tile images. Filling and inverting share one walker
 * that cuts a box into row runs within single tiles, while copying and measuring visit the nonzero
 * pixels of existing tiles. A failed tile allocation does not stop the work: the remaining tiles
 * are still processed and the result is false.
 */
#include "select/selection_mask.h"

#include <algorithm>
#include <cstring>

namespace nibora {

namespace {

// Calls fn(tile row pointer, first column, count) for every row part of box inside the
// table; allocates the tiles when alloc is set (false when one could not be had).
template <class Fn>
bool ForEachBoxRun(TileImage& image, const Box& box, bool alloc, Fn&& fn) {
    // An empty box or one off the table leaves nothing to do, which counts as success.
    if (box.Empty() || !image.HasTable()) return true;
    Box tiles;
    if (!image.TileRange(Rect::FromBox(box), tiles)) return true;
    bool ok = true;
    for (int ty = tiles.y1; ty <= tiles.y2; ++ty) {
        for (int tx = tiles.x1; tx <= tiles.x2; ++tx) {
            int x0, y0;
            image.TileOrigin(tx, ty, x0, y0);
            // Both ends are inclusive and relative to the tile: a box that starts 3 pixels right
            // of the tile's origin gives u1 = 3.
            const int u1 = std::max(box.x1, x0) - x0, u2 = std::min(box.x2, x0 + kTileSide - 1) - x0;
            const int v1 = std::max(box.y1, y0) - y0, v2 = std::min(box.y2, y0 + kTileSide - 1) - y0;
            if (u1 > u2 || v1 > v2) continue;
            uint8_t* tile = alloc ? image.AllocTile(tx, ty) : image.Tile(tx, ty);
            if (!tile) {
                // A missing tile is a failure only when it was to be allocated; otherwise it is
                // skipped.
                ok = ok && !alloc;
                continue;
            }
            for (int v = v1; v <= v2; ++v) fn(tile + v * kTileSide + u1, u2 - u1 + 1);
        }
    }
    return ok;
}

}  // namespace

bool FillBox(TileImage& image, const Box& box, uint8_t value) {
    return ForEachBoxRun(image, box, value != 0, [value](uint8_t* p, int n) { std::memset(p, value, n); });
}

bool InvertBox(TileImage& image, const Box& box) {
    // Missing tiles stand for zeros, which must become 255, so they are allocated here, unlike in
    // a fill with 0.
    return ForEachBoxRun(image, box, true, [](uint8_t* p, int n) {
        for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
    });
}

bool CopySelected(const TileImage& layer, const TileImage& selection, const Box& box, TileImage& out) {
    if (!out.InitFromBox(box)) return false;
    bool ok = true;
    ForEachSetPixel(selection, [&](int x, int y, uint8_t) {
        // The walk covers the whole selection, so pixels outside box are dropped before out is
        // addressed.
        if (x < box.x1 || x > box.x2 || y < box.y1 || y > box.y2) return;
        const int v = layer.GetPixel(x, y);
        if (v == 0) return;
        uint8_t* p = out.PixelAddressAlloc(x, y);
        if (p) {
            *p = static_cast<uint8_t>(v);
        } else {
            ok = false;
        }
    });
    return ok;
}

Box SetPixelsBox(const TileImage& image) {
    Box b;
    // b starts empty and grows by one-pixel boxes, whose inclusive corners coincide.
    ForEachSetPixel(image, [&b](int x, int y, uint8_t) { b = UnionBox(b, Box{x, y, x, y}); });
    return b;
}

}  // namespace nibora
