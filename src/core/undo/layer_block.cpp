/*
 * Turns a layer into a flat run of bytes inside an undo record, and back again. Writing puts down
 * the properties, geometry and tile count, then the packed tiles. Reading takes two steps on one
 * reader: the header first, then the tiles with that header, because the second step needs both
 * the tile count and the stream position left by the first.
 */
#include "undo/layer_block.h"

#include "image/layer.h"
#include "undo/undo_storage.h"

namespace nibora {

// Every tile counts at its largest, so three tiles give 81 + 3 * 4102 = 12387 bytes.
uint64_t LayerBlockBound(const Layer& layer) {
    return kLayerBlockHeader + kPackedTileEntry * static_cast<uint64_t>(layer.image.CountTiles());
}

void WritePackedTile(UndoWriter& out, const uint8_t* tile, int tx, int ty, uint16_t flags) {
    out.U16(static_cast<uint16_t>(tx));
    out.U16(static_cast<uint16_t>(ty));
    if (!TileImage::IsTile(tile)) {
        out.U16(flags);
        return;
    }
    uint8_t packed[kTileBytes];
    const int n = TileImage::PackTile(tile, packed);
    // Flags share this word with the length, so they must use bits that no length needs. Layer
    // blocks pass 0, because their reader takes the whole word as the length.
    out.U16(static_cast<uint16_t>(n | flags));
    out.Bytes(packed, static_cast<size_t>(n));
}

void WriteLayerBlock(UndoWriter& out, const Layer& layer, uint16_t position, const Layer* props) {
    const Layer& p = props ? *props : layer;
    out.U16(position);
    for (size_t i = 0; i < 25; ++i) out.U16(i < p.name.size() ? p.name[i] : 0);
    out.U16(p.frameTicks);
    out.U32(p.colour);
    out.U8(p.opacity);
    out.U8(p.flags);
    out.U8(p.frameKind);
    uint8_t g[TileGeometry::kSize];
    layer.image.GetGeometry().Write(g);
    out.Bytes(g, sizeof g);
    const TileImage& img = layer.image;
    out.U32(static_cast<uint32_t>(img.CountTiles()));
    for (int ty = 0; ty < img.TilesY(); ++ty)
        for (int tx = 0; tx < img.TilesX(); ++tx)
            if (const uint8_t* t = img.Tile(tx, ty)) WritePackedTile(out, t, tx, ty, 0);
}

bool ReadLayerBlockHeader(UndoReader& in, LayerBlockHeader& h) {
    h.position = in.U16();
    h.name.clear();
    bool ended = false;
    for (int i = 0; i < 25; ++i) {
        const char16_t u = static_cast<char16_t>(in.U16());
        if (u == 0) ended = true;
        // All 25 units are consumed even after the terminator, which keeps the following fields
        // aligned, but at most 24 are kept.
        if (!ended && i < 24) h.name.push_back(u);
    }
    h.frameTicks = in.U16();
    h.colour = in.U32();
    h.opacity = in.U8();
    h.flags = in.U8();
    h.frameKind = in.U8();
    uint8_t g[TileGeometry::kSize];
    in.Read(g, sizeof g);
    h.geometry = TileGeometry::Read(g);
    h.tileCount = in.U32();
    return in.Ok();
}

bool ReadLayerBlockTiles(UndoReader& in, const LayerBlockHeader& h, TileImage* image) {
    uint8_t packed[kTileBytes];
    for (uint32_t i = 0; i < h.tileCount; ++i) {
        const int tx = in.U16();
        const int ty = in.U16();
        const int length = in.U16();
        // Checked before the read because packed has room for kTileBytes only.
        if (!in.Ok() || length < 1 || length > kTileBytes) return false;
        if (!image) {
            in.Skip(static_cast<size_t>(length));
            continue;
        }
        if (!in.Read(packed, static_cast<size_t>(length))) return false;
        // A tile outside the table is dropped; its bytes are already consumed, so the next entry
        // still starts in the right place.
        if (tx < image->TilesX() && ty < image->TilesY())
            image->SetTileFromPacked(tx, ty, packed, static_cast<size_t>(length));
    }
    return in.Ok();
}

void SetLayerProperties(Layer& layer, const LayerBlockHeader& h) {
    layer.SetName(h.name);
    layer.frameTicks = h.frameTicks;
    layer.colour = h.colour;
    layer.opacity = h.opacity;
    layer.flags = static_cast<uint8_t>((h.flags & ~kLayerMaskLayer) | (layer.flags & kLayerMaskLayer));
    layer.frameKind = h.frameKind;
}

}  // namespace nibora
