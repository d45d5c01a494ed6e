#pragma once
// Whole-area work on selection-like tile images: filling or inverting a box, visiting the
// selected pixels, copying the selected pixels of a layer. Only tiles that exist are
// walked where the result depends on the selection alone.
#include <cstdint>

#include "image/box.h"
#include "image/tile_image.h"

namespace nibora {

// Sets every pixel of box that lies in image's table to value; with value 0 no tile is
// made. False when a tile could not be allocated.
bool FillBox(TileImage& image, const Box& box, uint8_t value);
// 255 - v for every pixel of box that lies in image's table. False when a tile could not
// be allocated.
bool InvertBox(TileImage& image, const Box& box);

// Calls fn(x, y, value) for every pixel of image that is not 0, tile by tile.
template <class Fn>
void ForEachSetPixel(const TileImage& image, Fn&& fn) {
    for (int ty = 0; ty < image.TilesY(); ++ty) {
        for (int tx = 0; tx < image.TilesX(); ++tx) {
            const uint8_t* tile = image.Tile(tx, ty);
            if (!tile) continue;
            int x0, y0;
            image.TileOrigin(tx, ty, x0, y0);
            for (int v = 0; v < kTileSide; ++v) {
                const uint8_t* row = tile + v * kTileSide;
                for (int u = 0; u < kTileSide; ++u) {
                    if (row[u]) fn(x0 + u, y0 + v, row[u]);
                }
            }
        }
    }
}

// out becomes a table over box holding the layer's value wherever the selection is not 0
// and the layer's value is not 0 (the selection value does not scale it). False when out
// could not be made or a tile could not be allocated.
bool CopySelected(const TileImage& layer, const TileImage& selection, const Box& box, TileImage& out);

// The smallest box holding every pixel of image that is not 0; empty when there is none.
Box SetPixelsBox(const TileImage& image);

}  // namespace nibora
