/*
 * Keeps the undo history: the recording functions store what is needed to take an edit back, and
 * Undo and Redo play such records. Both first let BuildReverse write the opposite record from the
 * document as it stands, then move the history position, then let Apply change the document and
 * FollowDocument bring the draw context, canvas image and thumbnails into line. The reverse has to
 * come first because Apply overwrites the layers and tiles it is built from. Layer indices count
 * from the top, 0 being the topmost, but layer-move records count positions from the bottom.
 */
#include "session/undo_ops.h"

#include <memory>
#include <variant>
#include <vector>

#include "doc/document_ops.h"
#include "doc/document_recorder.h"
#include "session/canvas_redraw.h"
#include "undo/layer_block.h"
#include "undo/undo_storage.h"

namespace nibora {
namespace {

constexpr uint64_t kEditHeader = 24;  // geometry, tile count, marker count
constexpr uint64_t kMarkerEntry = 6;

UndoStorage& Store(CanvasState& s) { return s.undo.storage; }

Layer* LayerAt(CanvasState& s, int index) { return s.doc.layers.LayerAt(index); }

void Thumbnail(CanvasState& s, Layer& l) { BuildThumbnail(l, s.doc.width, s.doc.height); }

// Puts the block's properties and tiles into layer, whose image already has the block's
// geometry. The stored mask-layer flag never comes back (the layer keeps its own), so an
// undo cannot make a second mask layer.
void RestoreInto(CanvasState& s, UndoReader& in, const LayerBlockHeader& h, Layer& layer) {
    ReadLayerBlockTiles(in, h, &layer.image);
    SetLayerProperties(layer, h);
    Thumbnail(s, layer);
}

// Restores a block into the existing layer at the block's position (kinds 8 and 14).
void RestoreExisting(CanvasState& s, UndoReader& in, const LayerBlockHeader& h, Layer* layer) {
    // The tiles are read even with nowhere to put them, so that the reader reaches the next block,
    // from which ApplyLayers and ApplyMerge go on.
    if (!layer || !layer->image.SetGeometry(h.geometry)) {
        ReadLayerBlockTiles(in, h, nullptr);
        return;
    }
    RestoreInto(s, in, h, *layer);
}

// A layer created by undo (no record, the stored geometry) directly above the current one.
Layer* NewLayerFromBlock(CanvasState& s, const LayerBlockHeader& h) {
    if (NewLayer(s.doc, false, &h.geometry) != DocResult::Changed) return nullptr;
    return s.doc.currentLayer;
}

// The positions run parallel to the layers and are stored as given. They need not be present
// indices: a merge record keeps gaps there. The bounds are summed first because the writer is
// given its room at the start.
void WriteBlocks(CanvasState& s, UndoRecord& r, const std::vector<Layer*>& layers,
                 const std::vector<int>& positions) {
    uint64_t bound = 0;
    for (Layer* l : layers) bound += LayerBlockBound(*l);
    UndoWriter w(Store(s), r, bound);
    for (size_t k = 0; k < layers.size(); ++k)
        WriteLayerBlock(w, *layers[k], static_cast<uint16_t>(positions[k]));
    w.Finish();
}

// The layers at the given indices, skipping any that do not exist.
void LayersAt(CanvasState& s, const std::vector<int>& indices, std::vector<Layer*>& layers,
              std::vector<int>& positions) {
    for (int i : indices) {
        if (Layer* l = LayerAt(s, i)) {
            layers.push_back(l);
            positions.push_back(i);
        }
    }
}

std::vector<int> AllIndicesBottomFirst(const CanvasState& s) {
    std::vector<int> v;
    // With three layers this gives 2, 1, 0.
    for (int i = s.doc.layers.Count() - 1; i >= 0; --i) v.push_back(i);
    return v;
}

// Stores the layers at the given indices that exist; returns how many it stored.
int16_t StoreLayers(CanvasState& s, UndoRecord& r, const std::vector<int>& indices) {
    std::vector<Layer*> layers;
    std::vector<int> positions;
    LayersAt(s, indices, layers, positions);
    WriteBlocks(s, r, layers, positions);
    // The count must be the stored one, not indices.size(): readers loop by it and would look for
    // a block too many if a missing layer were counted.
    return static_cast<int16_t>(layers.size());
}

// Kind 14's values and data: the canvas as it is now, every layer stored.
void StoreCanvas(CanvasState& s, UndoRecord& r) {
    const int16_t layers = StoreLayers(s, r, AllIndicesBottomFirst(s));
    r.fields = UndoCanvasScale{layers, s.doc.dpi, s.doc.width, s.doc.height};
}

UndoLayerStep Step(int layer) { return UndoLayerStep{static_cast<int16_t>(layer)}; }

// Positions of the blocks of a record with n layer blocks.
std::vector<LayerBlockHeader> ReadHeaders(CanvasState& s, const UndoRecord& r, int n) {
    std::vector<LayerBlockHeader> headers;
    UndoReader in(Store(s), r);
    for (int k = 0; k < n && in.Ok(); ++k) {
        LayerBlockHeader h;
        if (!ReadLayerBlockHeader(in, h) || !ReadLayerBlockTiles(in, h, nullptr)) break;
        headers.push_back(std::move(h));
    }
    return headers;
}

// --- tile differences (kinds 9 and 10) ---

struct EditEntry {
    int tx = 0, ty = 0;
    // The low 15 bits are the packed byte count. In an undo record 0 marks a tile the edit
    // created, so that undoing frees it; in a redo record bit 0x8000 marks such a tile. A length
    // of 0x8123 thus means 0x123 bytes for a tile that was not there before the edit.
    uint16_t length = 0;
};

struct EditHeader {
    // The tile table the image has once the record is applied: the one from before the edit in
    // kind 9, the one from after it in kind 10.
    TileGeometry geometry;
    uint32_t tiles = 0, markers = 0;
};

bool ReadEditHeader(UndoReader& in, EditHeader& h) {
    uint8_t g[TileGeometry::kSize];
    in.Read(g, sizeof g);
    h.geometry = TileGeometry::Read(g);
    h.tiles = in.U32();
    h.markers = in.U32();
    return in.Ok();
}

void WriteEditHeader(UndoWriter& w, const TileGeometry& g, uint32_t tiles, uint32_t markers) {
    uint8_t b[TileGeometry::kSize];
    g.Write(b);
    w.Bytes(b, sizeof b);
    w.U32(tiles);
    w.U32(markers);
}

// Reads the entry's position and length word; data (length & 0x7FFF bytes) is read into
// packed when given, else skipped.
bool ReadEditEntry(UndoReader& in, EditEntry& e, uint8_t* packed) {
    e.tx = in.U16();
    e.ty = in.U16();
    e.length = in.U16();
    const size_t n = e.length & 0x7FFF;
    // A count above kTileBytes would overrun the caller's buffer, so the entry is refused before
    // its data is read.
    if (!in.Ok() || n > kTileBytes) return false;
    return packed ? in.Read(packed, n) : in.Skip(n);
}

void ApplyEditEntries(UndoReader& in, const EditHeader& h, TileImage& img) {
    uint8_t packed[kTileBytes];
    for (uint64_t i = 0; i < uint64_t{h.tiles} + h.markers; ++i) {
        EditEntry e;
        if (!ReadEditEntry(in, e, packed)) return;
        const size_t n = e.length & 0x7FFF;
        // Checked after the data has been read, so a tile outside the table is dropped without
        // losing the start of the next entry.
        if (e.tx >= img.TilesX() || e.ty >= img.TilesY()) continue;
        if (n > 0)
            img.SetTileFromPacked(e.tx, e.ty, packed, n);
        else
            img.FreeTile(e.tx, e.ty);
    }
}

void Retable(TileImage& img, const TileGeometry& g) {
    img.Retable(g.tileOffsetX, g.tileOffsetY, g.tilesX, g.tilesY);
}

// --- recording ---

// A new record of kind with its values; the caller writes the data.
UndoRecord* AddNew(CanvasState& s, int16_t kind, const UndoFields& fields = {}) {
    UndoRecord* r = s.undo.Add(kind, true);
    if (r) r->fields = fields;
    return r;
}

class HistoryRecorder final : public DocumentRecorder {
public:
    explicit HistoryRecorder(CanvasState& s) : session_(s) {}
    // Qualified because the member's own name hides the free function it forwards to.
    void RecordLayerMove(Document&, int dx, int dy) override { nibora::RecordLayerMove(session_, dx, dy); }
    // Stores the whole layer, so it has to be called while the layer is still at index.
    void RecordDeleteLayer(Document&, int index) override {
        CanvasState& s = session_;
        Layer* l = LayerAt(s, index);
        UndoRecord* r = l ? AddNew(s, kUndoDeleteLayer, Step(index)) : nullptr;
        if (r) WriteBlocks(s, *r, {l}, {index});
    }
    void RecordNewLayer(Document&, int index) override { AddNew(session_, kUndoNewLayer, Step(index)); }
    // The index is where the layer stands after the move: a layer moved up to index 2 is undone by
    // moving index 2 down.
    void RecordMoveStep(Document&, bool up, int index) override {
        AddNew(session_, up ? kUndoMoveUp : kUndoMoveDown, Step(index));
    }
    // The first position is the index the merged layer ends up at; a later one is the number of
    // unmerged layers lying between that layer and the merged one below it. Merging indices 4, 2
    // and 1 gives 2, 1, 0.
    void RecordMerge(Document&, std::span<Layer* const> layers, std::span<const int> positions) override {
        CanvasState& s = session_;
        UndoRecord* r = AddNew(s, kUndoMerge, UndoLayerBlocks{static_cast<int16_t>(layers.size())});
        if (!r) return;
        WriteBlocks(s, *r, std::vector<Layer*>(layers.begin(), layers.end()),
                    std::vector<int>(positions.begin(), positions.end()));
    }
    // The first value is where the layer is now, the second the place to insert it, counted with
    // the layer still in the list. A move from 5 to 2 stores layer 2 and target 6; a move from 2
    // to 5 stores layer 5 and target 2.
    void RecordMoveTo(Document&, int oldIndex, int newIndex) override {
        AddNew(session_, kUndoMoveTo,
               UndoMoveTo{static_cast<int16_t>(newIndex), oldIndex + (newIndex < oldIndex ? 1 : 0)});
    }
    void RecordLayers(Document&, std::span<const int> indices) override {
        CanvasState& s = session_;
        if (UndoRecord* r = AddNew(s, kUndoLayers))
            r->fields = UndoLayerBlocks{StoreLayers(s, *r, std::vector<int>(indices.begin(), indices.end()))};
    }
    void RecordFlipLayer(Document&, int index) override {
        AddNew(session_, kUndoFlipLayer, Step(index));
    }
    void RecordFlipAll(Document&) override { AddNew(session_, kUndoFlipAll); }

private:
    CanvasState& session_;
};

// --- building the reverse of R into S from the present document ---

void ReverseLayerMove(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    // The data is dx and dy in 32 bits each, then 16-bit positions counted from the bottom, ended
    // by 0xFFFF. The reverse keeps the positions and negates the offset, since the same layers
    // move back. A list that breaks off before its end mark gives a reverse without data.
    UndoReader in(Store(s), r);
    const int32_t dx = in.S32(), dy = in.S32();
    std::vector<uint16_t> positions;
    while (in.Ok()) {
        const uint16_t p = in.U16();
        if (!in.Ok() || p == 0xFFFF) break;
        positions.push_back(p);
    }
    if (!in.Ok()) {
        Store(s).Drop(out);
        return;
    }
    UndoWriter w(Store(s), out, 10 + 2 * positions.size());
    w.S32(-dx);
    w.S32(-dy);
    for (uint16_t p : positions) w.U16(p);
    w.U16(0xFFFF);
}

// Makes the record that merges again: the merged layer's pixels as they are now, then the gaps
// that say which layers to delete. With a first position of 2 and three layers, the block gets
// position 2 + 3 - 1 = 4, the index the lowest layer will have once the undo has put two layers
// back above it.
void ReverseMerge(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    const int n = std::get<UndoLayerBlocks>(r.fields).count;
    UndoReader in(Store(s), r);
    LayerBlockHeader first;
    std::vector<uint16_t> gaps;
    bool ok = ReadLayerBlockHeader(in, first) && ReadLayerBlockTiles(in, first, nullptr);
    for (int k = 1; ok && k < n; ++k) {
        LayerBlockHeader h;
        ok = ReadLayerBlockHeader(in, h) && ReadLayerBlockTiles(in, h, nullptr);
        gaps.push_back(h.position);
    }
    Layer* merged = ok ? LayerAt(s, first.position) : nullptr;
    if (!merged) {
        Store(s).Drop(out);
        return;
    }
    Layer props;  // the lowest layer's properties as they were before the merge
    SetLayerProperties(props, first);
    props.flags = first.flags;
    UndoWriter w(Store(s), out, LayerBlockBound(*merged) + 2 * static_cast<uint64_t>(n));
    WriteLayerBlock(w, *merged, static_cast<uint16_t>(first.position + n - 1), &props);
    for (uint16_t g : gaps) w.U16(g);
}

// Stores the separate layers as they are now, before they are merged again. The gaps are walked
// upward from the lowest layer: position 4 with gaps 1 and 0 gives indices 4, 2 and 1, stored with
// positions 2, 1 and 0, the same form that RecordMerge writes. One missing layer gives up the
// whole reverse.
void ReverseUnmerge(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    const int n = std::get<UndoLayerBlocks>(r.fields).count;
    UndoReader in(Store(s), r);
    LayerBlockHeader first;
    bool ok = ReadLayerBlockHeader(in, first) && ReadLayerBlockTiles(in, first, nullptr);
    std::vector<int> indices{first.position};
    std::vector<int> positions{first.position - n + 1};
    for (int k = 1; ok && k < n; ++k) {
        const int g = in.U16();
        ok = in.Ok();
        indices.push_back(indices.back() - g - 1);
        positions.push_back(g);
    }
    std::vector<Layer*> layers;
    for (int i : indices) {
        Layer* l = LayerAt(s, i);
        if (!l) ok = false;
        layers.push_back(l);
    }
    if (!ok) {
        Store(s).Drop(out);
        return;
    }
    WriteBlocks(s, out, layers, positions);
}

void ReverseLayers(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    std::vector<int> indices;
    for (const LayerBlockHeader& h : ReadHeaders(s, r, std::get<UndoLayerBlocks>(r.fields).count))
        indices.push_back(h.position);
    out.fields = UndoLayerBlocks{StoreLayers(s, out, indices)};
}

// Kind 9 into kind 10: the tiles as they are now (after the edit), flagged where the
// edit created them.
void ReverseEdit(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    Layer* layer = LayerAt(s, std::get<UndoEdit>(r.fields).layer);
    UndoReader in(Store(s), r);
    EditHeader h;
    if (!layer || !ReadEditHeader(in, h)) {
        Store(s).Drop(out);
        return;
    }
    const TileImage& img = layer->image;
    const uint64_t entries = uint64_t{h.tiles} + h.markers;
    // Room for a full tile is counted for markers too, because a tile the edit created has data
    // now.
    UndoWriter w(Store(s), out, kEditHeader + kPackedTileEntry * entries);
    WriteEditHeader(w, img.GetGeometry(), h.tiles, h.markers);
    for (uint64_t i = 0; i < entries; ++i) {
        EditEntry e;
        if (!ReadEditEntry(in, e, nullptr)) break;
        const uint8_t* tile = e.tx < img.TilesX() && e.ty < img.TilesY() ? img.Tile(e.tx, e.ty) : nullptr;
        // A length of 0 in the undo record means that the edit created the tile. The 0x8000
        // carries that over to ReverseEditRedo, which leaves such a tile out so that the next undo
        // frees it again.
        WritePackedTile(w, tile, e.tx, e.ty, e.length == 0 ? 0x8000 : 0);
    }
    if (!in.Ok()) Store(s).Drop(out);
}

// Kind 10 into kind 9: the tiles as they are now (before the edit), translated from the
// grown table of the record into the present one.
void ReverseEditRedo(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    Layer* layer = LayerAt(s, std::get<UndoEdit>(r.fields).layer);
    UndoReader in(Store(s), r);
    EditHeader h;
    if (!layer || !ReadEditHeader(in, h)) {
        Store(s).Drop(out);
        return;
    }
    const TileImage& img = layer->image;
    const TileGeometry now = img.GetGeometry();
    // Finds an entry's tile in the present table. With a tileOffsetX of -1 in the record and 0
    // now, the shift is -1: entry 3 is tile 2 here, and entry 0 falls outside, where there is no
    // tile yet.
    const int shiftX = h.geometry.tileOffsetX - now.tileOffsetX;
    const int shiftY = h.geometry.tileOffsetY - now.tileOffsetY;
    const uint64_t entries = uint64_t{h.tiles} + h.markers;
    UndoWriter w(Store(s), out, kEditHeader + kPackedTileEntry * h.tiles + kMarkerEntry * h.markers);
    WriteEditHeader(w, now, h.tiles, h.markers);
    for (uint64_t i = 0; i < entries; ++i) {
        EditEntry e;
        if (!ReadEditEntry(in, e, nullptr)) break;
        const uint8_t* tile = nullptr;
        if (!(e.length & 0x8000)) {
            const int x = e.tx + shiftX, y = e.ty + shiftY;
            if (x >= 0 && y >= 0 && x < img.TilesX() && y < img.TilesY()) tile = img.Tile(x, y);
        }
        // The position is written unshifted, because ApplyEdit puts the tiles back before it
        // returns to the older table.
        WritePackedTile(w, tile, e.tx, e.ty, 0);
    }
    if (!in.Ok()) Store(s).Drop(out);
}

void BuildReverse(CanvasState& s, const UndoRecord& r, UndoRecord& out) {
    out.kind = r.kind;
    out.fields = r.fields;
    // The slot may be one used before, so its data goes first. Where the kind needs no data, or
    // the source record has none, the reverse stays without.
    Store(s).Drop(out);
    switch (r.kind) {
        case kUndoLayerMove:
            if (r.hasData) ReverseLayerMove(s, r, out);
            break;
        case kUndoDeleteLayer: out.kind = kUndoNewLayer; break;
        case kUndoNewLayer: {
            out.kind = kUndoDeleteLayer;
            const int index = std::get<UndoLayerStep>(r.fields).layer;
            if (Layer* l = LayerAt(s, index)) WriteBlocks(s, out, {l}, {index});
            break;
        }
        case kUndoMoveDown:
            out.kind = kUndoMoveUp;
            // A layer moved down from 2 to 3 is recorded with index 3. The undo puts it back at 2,
            // so the redo has to start from 3 - 1 = 2.
            out.fields = Step(std::get<UndoLayerStep>(r.fields).layer - 1);
            break;
        case kUndoMoveUp:
            out.kind = kUndoMoveDown;
            out.fields = Step(std::get<UndoLayerStep>(r.fields).layer + 1);
            break;
        case kUndoMerge:
            out.kind = kUndoUnmerge;
            if (r.hasData) ReverseMerge(s, r, out);
            break;
        case kUndoUnmerge:
            out.kind = kUndoMerge;
            if (r.hasData) ReverseUnmerge(s, r, out);
            break;
        case kUndoMoveTo: {
            const UndoMoveTo& m = std::get<UndoMoveTo>(r.fields);
            // Layer 5 with target 2 becomes layer 2 with target 6. The other way, layer 2 with
            // target 6 becomes layer 5 with target 2: the undo leaves the layer at 5, not 6,
            // because taking it out moves the places behind it up by one.
            if (m.target < m.layer)
                out.fields = UndoMoveTo{static_cast<int16_t>(m.target), m.layer + 1};
            else
                out.fields = UndoMoveTo{static_cast<int16_t>(m.target - 1), m.layer};
            break;
        }
        case kUndoLayers:
            if (r.hasData) ReverseLayers(s, r, out);
            break;
        case kUndoEdit:
            out.kind = kUndoEditRedo;
            if (r.hasData) ReverseEdit(s, r, out);
            break;
        case kUndoEditRedo:
            out.kind = kUndoEdit;
            if (r.hasData) ReverseEditRedo(s, r, out);
            break;
        case kUndoCanvasResize: {
            const UndoCanvasResize& c = std::get<UndoCanvasResize>(r.fields);
            out.fields = UndoCanvasResize{-c.dx, -c.dy, s.doc.width, s.doc.height};
            break;
        }
        case kUndoCanvasScale: StoreCanvas(s, out); break;
        default: break;  // 12, 13: the same kind
    }
}

// --- applying a record ---

UndoResult Result(UndoResult::Action a) {
    UndoResult r;
    r.done = true;
    r.action = a;
    return r;
}

UndoResult ApplyLayerMove(CanvasState& s, const UndoRecord& r) {
    UndoReader in(Store(s), r);
    const int32_t dx = in.S32(), dy = in.S32();
    while (in.Ok()) {
        const uint16_t p = in.U16();
        if (!in.Ok() || p == 0xFFFF) break;
        if (Layer* l = s.doc.layers.LayerAtFromBottom(p)) {
            l->image.MoveOrigin(dx, dy, true);
            // The thumbnail is only marked here. FollowDocument rebuilds it for the current layer,
            // and the others keep the mark.
            l->thumbnailStale = 1;
        }
    }
    return Result(UndoResult::Recompose);
}

UndoResult ApplyDeleteLayer(CanvasState& s, const UndoRecord& r) {
    UndoReader in(Store(s), r);
    LayerBlockHeader h;
    if (!ReadLayerBlockHeader(in, h)) return Result(UndoResult::RecomposeLayers);
    const int index = std::get<UndoLayerStep>(r.fields).layer;
    Layer* created = nullptr;
    // A new layer goes in above the current one, so making the layer now at index current gives
    // the new one that index. If the deleted layer was the lowest, nothing is there: with index 2
    // and layers 0 and 1 left, the new layer is made above 1 and then moved down to 2.
    if (LayerAt(s, index)) {
        SetCurrent(s.doc, index, false);
        created = NewLayerFromBlock(s, h);
    } else if (LayerAt(s, index - 1)) {
        SetCurrent(s.doc, index - 1, false);
        created = NewLayerFromBlock(s, h);
        if (created) MoveDown(s.doc, false);
    }
    if (created) RestoreInto(s, in, h, *created);
    return Result(UndoResult::RecomposeLayers);
}

// Puts the layers back from the bottom up, the newly made one being the base for the next gap.
// With positions 2, 1 and 0, the merged layer at 2 gets its old content, the next layer is made
// above index 2 - 1 = 1 and takes index 1, and the last is made above 1 - 0 = 1, which pushes the
// other two to 2 and 4.
UndoResult ApplyMerge(CanvasState& s, const UndoRecord& r) {
    const int n = std::get<UndoLayerBlocks>(r.fields).count;
    UndoReader in(Store(s), r);
    for (int k = 0; k < n && in.Ok(); ++k) {
        LayerBlockHeader h;
        if (!ReadLayerBlockHeader(in, h)) break;
        if (k == 0) {
            Layer* l = LayerAt(s, h.position);
            if (!l) break;
            SetCurrent(s.doc, h.position, false);
            RestoreExisting(s, in, h, l);
            continue;
        }
        const int target = s.doc.currentIndex - h.position;
        if (!LayerAt(s, target)) break;
        SetCurrent(s.doc, target, false);
        Layer* created = NewLayerFromBlock(s, h);
        if (!created) break;
        RestoreInto(s, in, h, *created);
    }
    return Result(UndoResult::RecomposeLayers);
}

UndoResult ApplyUnmerge(CanvasState& s, const UndoRecord& r) {
    UndoReader in(Store(s), r);
    LayerBlockHeader h;
    if (!ReadLayerBlockHeader(in, h)) return Result(UndoResult::RecomposeLayers);
    Layer* l = LayerAt(s, h.position);
    if (!l) return Result(UndoResult::RecomposeLayers);
    SetCurrent(s.doc, h.position, false);
    RestoreExisting(s, in, h, l);
    const int n = std::get<UndoLayerBlocks>(r.fields).count;
    // The gaps rely on the current index staying the same after a deletion, when the layer below
    // moves into it: from 4, gap 1 deletes index 2, and from 2, gap 0 deletes index 1.
    for (int k = 1; k < n; ++k) {
        const int g = in.U16();
        if (!in.Ok()) break;
        const int target = s.doc.currentIndex - (g + 1);
        if (!LayerAt(s, target)) break;
        SetCurrent(s.doc, target, false);
        DeleteLayer(s.doc, false);
    }
    return Result(UndoResult::RecomposeLayers);
}

// Restores count layer blocks into the layers at their positions (kinds 8 and 14).
UndoResult ApplyLayers(CanvasState& s, const UndoRecord& r, int count) {
    UndoReader in(Store(s), r);
    for (int k = 0; k < count && in.Ok(); ++k) {
        LayerBlockHeader h;
        if (!ReadLayerBlockHeader(in, h)) break;
        RestoreExisting(s, in, h, LayerAt(s, h.position));
    }
    return Result(UndoResult::RecomposeLayers);
}

UndoResult ApplyEdit(CanvasState& s, const UndoRecord& r, bool redo) {
    const UndoEdit& e = std::get<UndoEdit>(r.fields);
    UndoResult res = Result(UndoResult::RedrawRect);
    res.rect = e.redraw;
    res.layerIndex = e.layer;
    if (e.redraw.x == -1) res.action = UndoResult::Recompose;
    Layer* layer = LayerAt(s, e.layer);
    UndoReader in(Store(s), r);
    EditHeader h;
    if (!layer || !ReadEditHeader(in, h)) return res;
    layer->thumbnailStale = 1;
    // Entry positions belong to the table from after the edit in both kinds. A redo therefore
    // changes the table before placing tiles, and an undo places them before changing it back; the
    // other order would put tiles in the wrong places or skip them as outside.
    if (redo) {
        Retable(layer->image, h.geometry);
        ApplyEditEntries(in, h, layer->image);
    } else {
        ApplyEditEntries(in, h, layer->image);
        Retable(layer->image, h.geometry);
    }
    return res;
}

UndoResult Apply(CanvasState& s, const UndoRecord& r) {
    const bool data = r.hasData;
    switch (r.kind) {
        case kUndoLayerMove: return data ? ApplyLayerMove(s, r) : Result(UndoResult::Recompose);
        case kUndoDeleteLayer: return data ? ApplyDeleteLayer(s, r) : Result(UndoResult::RecomposeLayers);
        case kUndoNewLayer: {
            const int index = std::get<UndoLayerStep>(r.fields).layer;
            if (LayerAt(s, index)) {
                SetCurrent(s.doc, index, false);
                DeleteLayer(s.doc, false);
            }
            return Result(UndoResult::RecomposeLayers);
        }
        case kUndoMoveDown:
        case kUndoMoveUp: {
            const int index = std::get<UndoLayerStep>(r.fields).layer;
            if (LayerAt(s, index)) {
                SetCurrent(s.doc, index, false);
                if (r.kind == kUndoMoveDown)
                    MoveUp(s.doc, false);
                else
                    MoveDown(s.doc, false);
            }
            return Result(UndoResult::RecomposeLayers);
        }
        case kUndoMerge: return data ? ApplyMerge(s, r) : Result(UndoResult::RecomposeLayers);
        case kUndoUnmerge: return data ? ApplyUnmerge(s, r) : Result(UndoResult::RecomposeLayers);
        case kUndoMoveTo: {
            const UndoMoveTo& m = std::get<UndoMoveTo>(r.fields);
            if (LayerAt(s, m.layer)) {
                SetCurrent(s.doc, m.layer, false);
                MoveTo(s.doc, m.target, false);
            }
            return Result(UndoResult::RecomposeLayers);
        }
        case kUndoLayers:
            return data ? ApplyLayers(s, r, std::get<UndoLayerBlocks>(r.fields).count)
                        : Result(UndoResult::RecomposeLayers);
        case kUndoEdit: return ApplyEdit(s, r, false);
        case kUndoEditRedo: return ApplyEdit(s, r, true);
        case kUndoCanvasResize: {
            const UndoCanvasResize& c = std::get<UndoCanvasResize>(r.fields);
            s.doc.layers.MoveAll(c.dx, c.dy);
            s.doc.width = c.oldWidth;
            s.doc.height = c.oldHeight;
            UndoResult res = Result(UndoResult::CanvasSize);
            res.width = c.oldWidth;
            res.height = c.oldHeight;
            return res;
        }
        case kUndoFlipLayer:
            if (Layer* l = LayerAt(s, std::get<UndoLayerStep>(r.fields).layer)) {
                l->image.FlipHorizontal(s.doc.width);
                l->thumbnailStale = 1;
            }
            return Result(UndoResult::Recompose);
        case kUndoFlipAll:
            for (Layer* l = s.doc.layers.Bottom(); l; l = l->above) {
                l->image.FlipHorizontal(s.doc.width);
                Thumbnail(s, *l);
            }
            return Result(UndoResult::RecomposeLayers);
        case kUndoCanvasScale: {
            const UndoCanvasScale& c = std::get<UndoCanvasScale>(r.fields);
            // The size goes in before the layers, because restoring them builds their thumbnails
            // from it.
            s.doc.width = c.oldWidth;
            s.doc.height = c.oldHeight;
            s.doc.dpi = c.oldDpi;
            if (data) ApplyLayers(s, r, c.layers);
            UndoResult res = Result(UndoResult::CanvasSizeDpi);
            res.width = c.oldWidth;
            res.height = c.oldHeight;
            return res;
        }
        default: return Result(UndoResult::Recompose);
    }
}

// The session follows the document: the drawing context takes the canvas size; after a
// canvas-size change the composed image is remade at the new size and recomposed, and
// every thumbnail rebuilt; otherwise the current layer's stale thumbnail is.
void FollowDocument(CanvasState& s, const UndoResult& res) {
    s.drawContext.canvasWidth = s.doc.width;
    s.drawContext.canvasHeight = s.doc.height;
    if (res.action == UndoResult::CanvasSize || res.action == UndoResult::CanvasSizeDpi) {
        if (FitCanvasImage(s)) RecomposeAll(s);
        for (Layer* l = s.doc.layers.Bottom(); l; l = l->above) Thumbnail(s, *l);
    } else if (s.doc.currentLayer && s.doc.currentLayer->thumbnailStale) {
        Thumbnail(s, *s.doc.currentLayer);
    }
}

}  // namespace

void AttachUndoRecorder(CanvasState& s) {
    // The session owns the recorder and the document borrows a pointer to it. The recorder keeps a
    // reference to s, so s must stay at its address while it is attached.
    s.undoRecorder = std::make_unique<HistoryRecorder>(s);
    s.doc.recorder = s.undoRecorder.get();
}

// Undoing the record at position 5 writes its reverse to 6 and makes 4 current. The next undo then
// overwrites 5, which has been played, with the reverse of 4. A slot is added only when there is
// none above the current record.
UndoResult Undo(CanvasState& s) {
    UndoHistory& h = s.undo;
    UndoRecord* r = h.Current();
    if (!r) return {};
    if (!h.At(h.CurrentPosition() + 1) && !h.Add(r->kind, false)) return {};
    UndoRecord* reverse = h.At(h.CurrentPosition() + 1);
    BuildReverse(s, *r, *reverse);
    h.StepBack();
    const UndoResult res = Apply(s, *r);
    FollowDocument(s, res);
    // The document differs from the saved one after any undo, also one that reuses an
    // existing record.
    h.modified = 1;
    return res;
}

// Works one place higher than Undo: with 4 current, the record at 6 is played, its reverse, an
// undo record again, goes into 5, and 5 becomes current. Without both slots there is nothing to
// redo.
UndoResult Redo(CanvasState& s) {
    UndoHistory& h = s.undo;
    if (h.Count() == 0) return {};
    UndoRecord* slot = h.At(h.CurrentPosition() + 1);
    UndoRecord* r = h.At(h.CurrentPosition() + 2);
    if (!slot || !r) return {};
    BuildReverse(s, *r, *slot);
    h.StepForward();
    const UndoResult res = Apply(s, *r);
    FollowDocument(s, res);
    h.modified = 1;
    return res;
}

// Goes by the layers' moved marks, so these must still be set. The offset is stored negated, ready
// to be added on undo: a move of (5, -3) is stored as (-5, 3).
void RecordLayerMove(CanvasState& s, int dx, int dy) {
    std::vector<uint16_t> positions;
    int p = 0;
    for (Layer* l = s.doc.layers.Bottom(); l; l = l->above, ++p)
        if (l->moved) positions.push_back(static_cast<uint16_t>(p));
    UndoRecord* r = AddNew(s, kUndoLayerMove);
    if (!r) return;
    UndoWriter w(Store(s), *r, 10 + 2 * positions.size());
    w.S32(-dx);
    w.S32(-dy);
    for (uint16_t q : positions) w.U16(q);
    w.U16(0xFFFF);
}

// Runs after the edit, when undoCapture holds the touched tiles as they were. The header gets
// s.captureGeometry and not the layer's present table, because undo has to return to the one from
// before the edit.
void RecordEdit(CanvasState& s, const Rect& rect) {
    Layer* layer = s.doc.currentLayer;
    if (!layer) return;
    const TileImage& cap = s.undoCapture;
    layer->image.DropEmptyTouchedTiles(cap);
    UndoRecord* r = AddNew(s, kUndoEdit, UndoEdit{static_cast<int16_t>(s.doc.currentIndex), rect});
    if (!r) return;
    const CaptureStats st = cap.CaptureSize();
    UndoWriter w(Store(s), *r, kEditHeader + static_cast<uint64_t>(st.bytes));
    // Readers loop over the sum of the two counts, so it has to match the number of entries
    // written below.
    WriteEditHeader(w, s.captureGeometry, static_cast<uint32_t>(st.tiles), static_cast<uint32_t>(st.markers));
    if (!cap.HasTable()) return;
    for (int ty = 0; ty < cap.TilesY(); ++ty) {
        for (int tx = 0; tx < cap.TilesX(); ++tx) {
            const uint8_t* slot = cap.TileSlot(tx, ty);
            if (!slot) continue;
            WritePackedTile(w, slot, tx, ty, 0);  // a marker is written with length 0
        }
    }
}

// The old size comes from the caller because undo restores it. Going from 100 by 80 to 120 by 80
// with dx 10 stores -10, 0, 100, 80.
void RecordCanvasResize(CanvasState& s, int dx, int dy, int oldW, int oldH) {
    AddNew(s, kUndoCanvasResize, UndoCanvasResize{-dx, -dy, oldW, oldH});
}

// Stores the canvas as it is at the call, so it has to run before the scaling.
void RecordCanvasScale(CanvasState& s) {
    if (UndoRecord* r = AddNew(s, kUndoCanvasScale)) StoreCanvas(s, *r);
}

}  // namespace nibora
