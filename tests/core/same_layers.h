#pragma once
// The layers of two documents are the same: attributes, tile boxes and every tile's bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "doc/document.h"
#include "image/layer.h"
#include "image/layer_list.h"

namespace nibora {

inline void ExpectSameLayers(const Document& a, const Document& b) {
    ASSERT_EQ(a.layers.Count(), b.layers.Count());
    for (const Layer *la = a.layers.Bottom(), *lb = b.layers.Bottom(); la; la = la->above, lb = lb->above) {
        EXPECT_EQ(la->name, lb->name);
        EXPECT_EQ(la->colour, lb->colour);
        EXPECT_EQ(la->opacity, lb->opacity);
        EXPECT_EQ(la->flags, lb->flags);
        EXPECT_EQ(la->frameKind, lb->frameKind);
        EXPECT_EQ(la->frameTicks, lb->frameTicks);
        EXPECT_EQ(la->image.CountTiles(), lb->image.CountTiles());
        EXPECT_EQ(la->image.TilesBox(), lb->image.TilesBox());
        // Tile by tile (a far layer's box holds billions of pixels): with equal counts,
        // every tile of one at the same place and with the same bytes in the other.
        int diffs = 0;
        for (int ty = 0; ty < la->image.TilesY(); ++ty) {
            for (int tx = 0; tx < la->image.TilesX(); ++tx) {
                const uint8_t* tile = la->image.Tile(tx, ty);
                if (!tile) continue;
                int x = 0, y = 0;
                la->image.TileOrigin(tx, ty, x, y);
                const uint8_t* other = lb->image.PixelAddress(x, y);
                diffs += !other || std::memcmp(tile, other, 4096) != 0;
            }
        }
        EXPECT_EQ(diffs, 0) << "layer " << a.layers.IndexOf(la);
    }
}

}  // namespace nibora
