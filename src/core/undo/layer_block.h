#pragma once
// Layer blocks of undo records: an 81-byte header (position, name, frame ticks, colour,
// opacity, flags, frame kind, tile geometry, tile count) followed by the layer's present
// tiles, each as table column, table row, packed length and packed bytes.
#include <cstdint>
#include <string>

#include "image/tile_image.h"

namespace nibora {

struct Layer;
class UndoReader;
class UndoWriter;

inline constexpr uint64_t kLayerBlockHeader = 81;
inline constexpr uint64_t kPackedTileEntry = 4102;  // 6 bytes of position and length + 4096

struct LayerBlockHeader {
    uint16_t position = 0;
    std::u16string name;
    uint16_t frameTicks = 1;
    uint32_t colour = 0;
    uint8_t opacity = 128;
    uint8_t flags = 0;
    uint8_t frameKind = 0;
    TileGeometry geometry;
    uint32_t tileCount = 0;
};

uint64_t LayerBlockBound(const Layer& layer);
// Properties from props (the layer itself when null), geometry and tiles from layer.
void WriteLayerBlock(UndoWriter& out, const Layer& layer, uint16_t position, const Layer* props = nullptr);
bool ReadLayerBlockHeader(UndoReader& in, LayerBlockHeader& h);
// Puts the block's tiles into image (whose table must have the block's geometry), or
// skips them when image is null. False when the data is damaged.
bool ReadLayerBlockTiles(UndoReader& in, const LayerBlockHeader& h, TileImage* image);
// Name, frame ticks, colour, opacity, flags and frame kind from the header; the layer
// keeps its own mask-layer flag.
void SetLayerProperties(Layer& layer, const LayerBlockHeader& h);

// Writes the tile at (tx, ty) of image packed: column, row, length word (| flags), data;
// an absent tile gets length 0.
void WritePackedTile(UndoWriter& out, const uint8_t* tile, int tx, int ty, uint16_t flags);

}  // namespace nibora
