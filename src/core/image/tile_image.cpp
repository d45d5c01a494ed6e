/*
 * Stores one byte of coverage per pixel in 64 x 64 tiles, reached through a table of pointers in
 * which a null slot means all zero. Origin and tile offset place the table on the canvas, and
 * growing it moves tile pointers, never pixels. Writers turn a position into a slot and create the
 * tile on demand; readers and blenders visit only existing tiles and treat the rest as zero. For
 * undo, SetPixelCapture saves a tile into a second image of the same table shape before its first
 * change, or leaves a marker there if the tile was new. Each image owns its tiles and table, while
 * the marker is shared and must never be freed or read as a tile.
 */
#include "image/tile_image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "image/blend.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "image/write_context.h"

namespace nibora {

namespace {

constexpr uint32_t kWhiteClear = 0x00FFFFFF;

// Slots start out null. Null is returned both for an empty size and when memory runs out, so
// callers look at nx and ny to tell the two apart.
uint8_t** NewTable(int nx, int ny) {
    if (nx <= 0 || ny <= 0) return nullptr;
    return static_cast<uint8_t**>(std::calloc(static_cast<size_t>(nx) * ny, sizeof(uint8_t*)));
}

// Counts must fit the unsigned and offsets the signed 16-bit fields of TileGeometry. The count
// limits are tested before nx * ny, which keeps the product small.
bool TableSizeAllowed(int64_t offX, int64_t offY, int64_t nx, int64_t ny) {
    constexpr int64_t lo = std::numeric_limits<int16_t>::min();
    constexpr int64_t hi = std::numeric_limits<int16_t>::max();
    return nx >= 0 && ny >= 0 && nx <= 0xFFFF && ny <= 0xFFFF && nx * ny <= kMaxTableSlots &&
           offX >= lo && offX <= hi && offY >= lo && offY <= hi;
}

// The union of two coverages, ((c + v) * 32 - c * v * 32 / 255 + 16) >> 5.
inline int Union32(int c, int v) { return ((c + v) * 32 - c * v * 32 / 255 + 16) >> 5; }

// The merge of a layer into the one below at the given opacity.
inline int MergeValue(int g, int h) { return ((g + h) * 256 - g * h * 256 / 255 + 128) / 256; }

// Darkness rather than brightness: the factors add up to 256, so white gives 0 and black 255. Pure
// red gives 255 - 76 = 179.
inline int Luminance(uint32_t px) {
    const int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
    return 255 - ((77 * r + 150 * g + 29 * b) >> 8);
}

inline int32_t SaturateOrigin(int64_t v) {
    // Keeps pixel-to-tile arithmetic free of overflow however far an image is moved.
    constexpr int64_t limit = int64_t{1} << 30;
    return static_cast<int32_t>(std::clamp(v, -limit, limit));
}

// Intersection of [a1, a2) and [b1, b2); false when empty.
inline bool Span(int a1, int a2, int b1, int b2, int& s1, int& s2) {
    s1 = std::max(a1, b1);
    s2 = std::min(a2, b2);
    return s1 < s2;
}

// Box ends are inclusive and Rect uses a width, hence the - 1.
Rect ClipToImage(const Rect& r, int w, int h) {
    const Box b = IntersectBox(r.ToBox(), Box{0, 0, w - 1, h - 1});
    return b.Empty() ? Rect{} : Rect::FromBox(b);
}

}  // namespace

// ---------------------------------------------------------------- TileGeometry

void TileGeometry::Write(uint8_t* out) const {
    // Values are split by shifts, so the 16 bytes are little-endian whatever the machine's own
    // order is. Read must keep the same positions.
    auto put16 = [&](int at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put16(0, tilesX);
    put16(2, tilesY);
    put32(4, static_cast<uint32_t>(originX));
    put32(8, static_cast<uint32_t>(originY));
    put16(12, static_cast<uint16_t>(tileOffsetX));
    put16(14, static_cast<uint16_t>(tileOffsetY));
}

// The signed casts bring negative values back: the bytes FF FF become the offset -1. Nothing is
// range-checked here; SetGeometry does that before it builds a table.
TileGeometry TileGeometry::Read(const uint8_t* in) {
    auto get16 = [&](int at) { return static_cast<uint16_t>(in[at] | (in[at + 1] << 8)); };
    auto get32 = [&](int at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
        return v;
    };
    TileGeometry g;
    g.tilesX = get16(0);
    g.tilesY = get16(2);
    g.originX = static_cast<int32_t>(get32(4));
    g.originY = static_cast<int32_t>(get32(8));
    g.tileOffsetX = static_cast<int16_t>(get16(12));
    g.tileOffsetY = static_cast<int16_t>(get16(14));
    return g;
}

// ---------------------------------------------------------------- lifetime

TileImage::TileImage(const TileImage& other) { CopyFrom(other); }

// Copying leaves next_ of the target as it is, whereas a move takes it over.
TileImage& TileImage::operator=(const TileImage& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

TileImage::TileImage(TileImage&& other) noexcept
    : tilesX_(other.tilesX_), tilesY_(other.tilesY_), originX_(other.originX_),
      originY_(other.originY_), tileOffsetX_(other.tileOffsetX_),
      tileOffsetY_(other.tileOffsetY_), table_(other.table_), next_(other.next_) {
    // Clear only forgets the table, now owned by this image; calling Free here would destroy the
    // tiles just taken.
    other.Clear();
    other.next_ = nullptr;
}

TileImage& TileImage::operator=(TileImage&& other) noexcept {
    // Needed because Free below would delete the very tiles that are to be moved.
    if (this == &other) return *this;
    Free();
    tilesX_ = other.tilesX_;
    tilesY_ = other.tilesY_;
    originX_ = other.originX_;
    originY_ = other.originY_;
    tileOffsetX_ = other.tileOffsetX_;
    tileOffsetY_ = other.tileOffsetY_;
    table_ = other.table_;
    next_ = other.next_;
    other.Clear();
    other.next_ = nullptr;
    return *this;
}

TileImage::~TileImage() { Free(); }

uint8_t* TileImage::NewTile() { return static_cast<uint8_t*>(std::calloc(1, kTileBytes)); }

// Null and the capture marker are skipped, so any slot value may be passed. The slot itself is not
// reset; a caller that keeps the table must do that.
void TileImage::DeleteTile(uint8_t* tile) {
    if (IsTile(tile)) std::free(tile);
}

// ORs the tile together eight bytes at a time; memcpy makes this valid for a buffer of any
// alignment.
bool TileImage::TileIsEmpty(const uint8_t* tile) {
    uint64_t acc = 0;
    for (int i = 0; i < kTileBytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, tile + i, 8);
        acc |= w;
    }
    return acc == 0;
}

// ---------------------------------------------------------------- geometry and table

void TileImage::Clear() {
    // Frees nothing: the caller has released the table or handed it on. Origin, offsets and next_
    // stay.
    table_ = nullptr;
    tilesX_ = tilesY_ = 0;
}

// A null table forces both counts to 0, so loops over the slots never run without a table. The
// previous table is not freed here.
void TileImage::ResetTable(uint8_t** table, int nx, int ny) {
    table_ = table;
    tilesX_ = table ? nx : 0;
    tilesY_ = table ? ny : 0;
}

bool TileImage::Init(int w, int h) {
    Free();
    originX_ = originY_ = 0;
    tileOffsetX_ = tileOffsetY_ = 0;
    // Rounds up to whole tiles: a width of 65 needs 2.
    const int nx = std::max(0, (w + 63) / 64);
    const int ny = std::max(0, (h + 63) / 64);
    if (!TableSizeAllowed(0, 0, nx, ny)) return false;
    uint8_t** t = NewTable(nx, ny);
    ResetTable(t, nx, ny);
    // No table counts as success only if none was asked for.
    return t != nullptr || nx == 0 || ny == 0;
}

// The table starts exactly at the box corner, which need not be a multiple of 64. Box ends are
// inclusive, so 0..63 needs one column and 0..64 two.
bool TileImage::InitFromBox(const Box& box) {
    Free();
    originX_ = SaturateOrigin(box.x1);
    originY_ = SaturateOrigin(box.y1);
    tileOffsetX_ = tileOffsetY_ = 0;
    const int64_t nx = std::max<int64_t>(0, (int64_t{box.x2} - box.x1 + 64) / 64);
    const int64_t ny = std::max<int64_t>(0, (int64_t{box.y2} - box.y1 + 64) / 64);
    if (!TableSizeAllowed(0, 0, nx, ny)) return false;
    uint8_t** t = NewTable(static_cast<int>(nx), static_cast<int>(ny));
    ResetTable(t, static_cast<int>(nx), static_cast<int>(ny));
    return t != nullptr || nx == 0 || ny == 0;
}

bool TileImage::InitCovering(const TileImage& other, int canvasW, int canvasH) {
    return InitFromBox(other.ReachBox(canvasW, canvasH));
}

// Tiles go before the table, which holds the only pointers to them. The origin and offsets
// survive.
void TileImage::Free() {
    FreeTiles();
    std::free(table_);
    Clear();
}

void TileImage::FreeTiles() {
    if (!table_) return;
    const size_t n = static_cast<size_t>(tilesX_) * tilesY_;
    for (size_t i = 0; i < n; ++i) {
        DeleteTile(table_[i]);
        table_[i] = nullptr;
    }
}

// Makes a deep copy. If memory runs out midway, the slots not yet reached are still null, so the
// partial image can be freed as usual.
bool TileImage::CopyFrom(const TileImage& other) {
    if (this == &other) return true;
    Free();
    originX_ = other.originX_;
    originY_ = other.originY_;
    tileOffsetX_ = other.tileOffsetX_;
    tileOffsetY_ = other.tileOffsetY_;
    if (!other.table_) return true;
    uint8_t** t = NewTable(other.tilesX_, other.tilesY_);
    if (!t) return false;
    ResetTable(t, other.tilesX_, other.tilesY_);
    const size_t n = static_cast<size_t>(tilesX_) * tilesY_;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* src = other.table_[i];
        if (!IsTile(src)) {
            table_[i] = const_cast<uint8_t*>(src);  // null or the capture marker
            continue;
        }
        uint8_t* tile = static_cast<uint8_t*>(std::malloc(kTileBytes));
        if (!tile) return false;
        std::memcpy(tile, src, kTileBytes);
        table_[i] = tile;
    }
    return true;
}

// With an equal tile count the table and its tiles are kept and merely take the other's position;
// otherwise the content is dropped and an empty table is made.
bool TileImage::CopyGeometry(const TileImage& other) {
    originX_ = other.originX_;
    originY_ = other.originY_;
    tileOffsetX_ = other.tileOffsetX_;
    tileOffsetY_ = other.tileOffsetY_;
    if (table_ && tilesX_ == other.tilesX_ && tilesY_ == other.tilesY_) return true;
    Free();
    uint8_t** t = NewTable(other.tilesX_, other.tilesY_);
    ResetTable(t, other.tilesX_, other.tilesY_);
    return t != nullptr || other.tilesX_ == 0 || other.tilesY_ == 0;
}

TileGeometry TileImage::GetGeometry() const {
    TileGeometry g;
    g.tilesX = static_cast<uint16_t>(tilesX_);
    g.tilesY = static_cast<uint16_t>(tilesY_);
    g.originX = originX_;
    g.originY = originY_;
    g.tileOffsetX = tileOffsetX_;
    g.tileOffsetY = tileOffsetY_;
    return g;
}

// The old content is gone even when the new geometry is refused; the image then has no table.
bool TileImage::SetGeometry(const TileGeometry& g) {
    Free();
    originX_ = SaturateOrigin(g.originX);
    originY_ = SaturateOrigin(g.originY);
    tileOffsetX_ = g.tileOffsetX;
    tileOffsetY_ = g.tileOffsetY;
    if (!TableSizeAllowed(g.tileOffsetX, g.tileOffsetY, g.tilesX, g.tilesY)) return false;
    uint8_t** t = NewTable(g.tilesX, g.tilesY);
    ResetTable(t, g.tilesX, g.tilesY);
    return t != nullptr || g.tilesX == 0 || g.tilesY == 0;
}

// Changes which part of the tile grid the table covers, without moving the picture. Slot tx stands
// for grid column tx + tileOffsetX_, so that sum must stay the same for every tile.
bool TileImage::Retable(int offX, int offY, int nx, int ny) {
    if (offX == tileOffsetX_ && offY == tileOffsetY_ && nx == tilesX_ && ny == tilesY_) return true;
    if (!TableSizeAllowed(offX, offY, nx, ny)) return false;
    uint8_t** t = nullptr;
    if (nx > 0 && ny > 0) {
        t = NewTable(nx, ny);
        // Nothing has been changed up to here, so a failure leaves the image as it was.
        if (!t) return false;
    }
    for (int ty = 0; ty < tilesY_; ++ty) {
        for (int tx = 0; tx < tilesX_; ++tx) {
            uint8_t* tile = TileSlot(tx, ty);
            if (!tile) continue;
            // Going from offset 0 to -1 moves the tile in slot 0 to slot 1. Markers are carried
            // along like tiles.
            const int j = tx + tileOffsetX_ - offX;
            const int i = ty + tileOffsetY_ - offY;
            if (t && j >= 0 && j < nx && i >= 0 && i < ny) {
                t[static_cast<size_t>(i) * nx + j] = tile;
            } else {
                // Only empty slots should fall outside; free anything else rather than
                // lose track of it.
                DeleteTile(tile);
            }
        }
    }
    // Only the pointer array is released; the tiles now belong to the new table.
    std::free(table_);
    ResetTable(t, nx, ny);
    tileOffsetX_ = static_cast<int16_t>(offX);
    tileOffsetY_ = static_cast<int16_t>(offY);
    return true;
}

bool TileImage::GrowToCover(const TileImage& other) {
    const Box u = UnionBox(TableBox(), other.TableBox());
    if (u.Empty()) return true;
    const TilePos a = TileOf(u.x1, u.y1);
    const TilePos b = TileOf(u.x2, u.y2);
    // TileOf counts from the present table and may be negative, so the old offset is added to get
    // grid columns. With offset 0, corners at tx = -2 and 3 give offset -2 and 6 columns.
    return Retable(a.tx + tileOffsetX_, a.ty + tileOffsetY_, b.tx - a.tx + 1, b.ty - a.ty + 1);
}

// ReachBox includes the present table, so the new one covers all existing tiles and none is
// dropped.
bool TileImage::GrowToCanvas(int canvasW, int canvasH) {
    const Box r = ReachBox(canvasW, canvasH);
    if (r.Empty()) return true;
    const TilePos a = TileOf(r.x1, r.y1);
    const TilePos b = TileOf(r.x2, r.y2);
    return Retable(a.tx + tileOffsetX_, a.ty + tileOffsetY_, b.tx - a.tx + 1, b.ty - a.ty + 1);
}

// Moves the whole picture by changing two numbers; no tile is touched. Without relative, dx and dy
// are the new origin itself.
void TileImage::MoveOrigin(int dx, int dy, bool relative) {
    if (relative) {
        originX_ = SaturateOrigin(int64_t{originX_} + dx);
        originY_ = SaturateOrigin(int64_t{originY_} + dy);
    } else {
        originX_ = SaturateOrigin(dx);
        originY_ = SaturateOrigin(dy);
    }
}

// Mirrors in three steps that belong together: slots within each row, bytes within each tile row,
// then the origin.
void TileImage::FlipHorizontal(int canvasW) {
    for (int ty = 0; ty < tilesY_; ++ty) {
        uint8_t** row = table_ + static_cast<size_t>(ty) * tilesX_;
        std::reverse(row, row + tilesX_);
        for (int tx = 0; tx < tilesX_; ++tx) {
            uint8_t* tile = row[tx];
            if (!IsTile(tile)) continue;
            for (int v = 0; v < kTileSide; ++v) std::reverse(tile + v * kTileSide, tile + (v + 1) * kTileSide);
        }
    }
    // The table's old right edge becomes its new left edge. The offset counts twice because it was
    // part of the old edge and is added again to the new origin. For a 100-pixel canvas, 2
    // columns, origin 0 and offset 0 the origin becomes -28, so old column 0 lands on 99.
    originX_ = SaturateOrigin(int64_t{canvasW} - originX_ - int64_t{64} * (tilesX_ + 2 * tileOffsetX_));
}

// Returns true when no tile with content is left, which includes an image without a table. Markers
// are neither freed nor counted as content.
bool TileImage::FreeEmptyTiles() {
    bool none = true;
    const size_t n = static_cast<size_t>(tilesX_) * tilesY_;
    for (size_t i = 0; i < n; ++i) {
        uint8_t*& slot = table_[i];
        if (!IsTile(slot)) continue;
        if (TileIsEmpty(slot)) {
            DeleteTile(slot);
            slot = nullptr;
        } else {
            none = false;
        }
    }
    return none;
}

int TileImage::CountTiles() const {
    int count = 0;
    const size_t n = static_cast<size_t>(tilesX_) * tilesY_;
    for (size_t i = 0; i < n; ++i) count += IsTile(table_[i]) ? 1 : 0;
    return count;
}

// The result is in whole tiles, not trimmed to set pixels. right and bottom are exclusive, unlike
// the ends of a Box.
PixelBounds TileImage::TilesBox() const {
    int minX = tilesX_, minY = tilesY_, maxX = -1, maxY = -1;
    for (int ty = 0; ty < tilesY_; ++ty) {
        for (int tx = 0; tx < tilesX_; ++tx) {
            if (!IsTile(TileSlot(tx, ty))) continue;
            minX = std::min(minX, tx);
            maxX = std::max(maxX, tx);
            minY = std::min(minY, ty);
            maxY = std::max(maxY, ty);
        }
    }
    if (maxX < 0) return PixelBounds{};
    PixelBounds b;
    TileOrigin(minX, minY, b.left, b.top);
    TileOrigin(maxX + 1, maxY + 1, b.right, b.bottom);
    return b;
}

// Without tiles both corners coincide, and the - 1 turns the result into an empty box.
Box TileImage::TableBox() const {
    Box b;
    TileOrigin(0, 0, b.x1, b.y1);
    TileOrigin(tilesX_, tilesY_, b.x2, b.y2);
    b.x2 -= 1;
    b.y2 -= 1;
    return b;
}

// Covers what the table holds now together with the canvas that GrowToCanvas may add.
Box TileImage::ReachBox(int canvasW, int canvasH) const {
    return UnionBox(TableBox(), Box{0, 0, canvasW - 1, canvasH - 1});
}

// The box is overwritten even when the result is false.
bool TileImage::ClipBoxToReach(Box& box, int canvasW, int canvasH) const {
    box = IntersectBox(box, ReachBox(canvasW, canvasH));
    return !box.Empty();
}

// A box outside the canvas is pulled onto its edge, not emptied: -20..-5 becomes 0..0. The max
// keeps the upper limit from falling below 0, which std::clamp does not allow.
void TileImage::ClampBoxToCanvas(Box& box, int canvasW, int canvasH) {
    box.x1 = std::clamp(box.x1, 0, std::max(0, canvasW - 1));
    box.x2 = std::clamp(box.x2, 0, std::max(0, canvasW - 1));
    box.y1 = std::clamp(box.y1, 0, std::max(0, canvasH - 1));
    box.y2 = std::clamp(box.y2, 0, std::max(0, canvasH - 1));
}

// Gives an inclusive range of slots, cut to the table so that TileSlot can be used without checks.
bool TileImage::TileRange(const Rect& rect, Box& tiles) const {
    if (rect.Empty() || !table_) return false;
    const TilePos a = TileOf(rect.x, rect.y);
    const TilePos b = TileOf(rect.x + rect.w - 1, rect.y + rect.h - 1);
    // If both corners lie beyond the same side, the rect misses the table, and clamping would
    // otherwise give a reversed range.
    if ((a.tx < 0 && b.tx < 0) || (a.ty < 0 && b.ty < 0) || (a.tx >= tilesX_ && b.tx >= tilesX_) ||
        (a.ty >= tilesY_ && b.ty >= tilesY_))
        return false;
    tiles.x1 = std::max(a.tx, 0);
    tiles.y1 = std::max(a.ty, 0);
    tiles.x2 = std::min(b.tx, tilesX_ - 1);
    tiles.y2 = std::min(b.ty, tilesY_ - 1);
    return true;
}

// Null means no readable tile, whether the position is outside, empty or a marker.
uint8_t* TileImage::Tile(int tx, int ty) const {
    if (tx < 0 || ty < 0 || tx >= tilesX_ || ty >= tilesY_) return nullptr;
    uint8_t* tile = TileSlot(tx, ty);
    return IsTile(tile) ? tile : nullptr;
}

// An existing tile is returned with its content; a null slot or a marker is replaced by a zeroed
// tile. If memory runs out the slot keeps its old value.
uint8_t* TileImage::AllocTile(int tx, int ty) {
    if (tx < 0 || ty < 0 || tx >= tilesX_ || ty >= tilesY_) return nullptr;
    uint8_t*& slot = TileSlot(tx, ty);
    if (!IsTile(slot)) {
        uint8_t* tile = NewTile();
        if (!tile) return nullptr;
        slot = tile;
    }
    return slot;
}

// Calls fn with each existing tile that touches the rect and the pixel position of its top-left
// corner. Tiles are passed whole, so fn has to cut them to the area it wants.
template <typename Fn>
void TileImage::ForEachTile(const Rect& rect, Fn&& fn) const {
    Box tiles;
    if (!TileRange(rect, tiles)) return;
    for (int ty = tiles.y1; ty <= tiles.y2; ++ty) {
        for (int tx = tiles.x1; tx <= tiles.x2; ++tx) {
            const uint8_t* tile = TileSlot(tx, ty);
            if (!IsTile(tile)) continue;
            int x0, y0;
            TileOrigin(tx, ty, x0, y0);
            fn(tile, x0, y0);
        }
    }
}

// ---------------------------------------------------------------- pixels

uint8_t* TileImage::PixelAddressAlloc(int x, int y) {
    const TilePos p = TileOf(x, y);
    // Callers get null both for a position outside the table and when memory runs out. Inside the
    // table a tile is created whatever value is then written, even 0.
    if (!p.inside) return nullptr;
    uint8_t*& slot = TileSlot(p.tx, p.ty);
    if (!IsTile(slot)) {
        uint8_t* tile = NewTile();
        if (!tile) return nullptr;
        slot = tile;
    }
    return slot + p.offset;
}

void TileImage::SetPixelRaw(int x, int y, int v) {
    if (uint8_t* p = PixelAddressAlloc(x, y)) *p = static_cast<uint8_t>(v);
}

void TileImage::ErasePixel(int x, int y) {
    if (uint8_t* p = PixelAddress(x, y)) *p = 0;
}

void TileImage::SetPixelTracked(WriteContext& ctx, int x, int y, int v) {
    uint8_t* p = PixelAddressAlloc(x, y);
    // Writing the value already there does not enlarge the dirty area.
    if (!p || *p == v) return;
    *p = static_cast<uint8_t>(v);
    ctx.AddDirty(x, y);
}

void TileImage::CombinePixelTracked(WriteContext& ctx, int x, int y, int v) {
    // A union with 0 changes nothing, so return before a tile is allocated for it.
    if (v == 0) return;
    uint8_t* p = PixelAddressAlloc(x, y);
    if (!p) return;
    const int c = *p;
    // Two half coverages of 128 give 192, and 255 with anything stays 255.
    const int n = Union32(c, v);
    *p = static_cast<uint8_t>(n);
    if (n != c) ctx.AddDirty(x, y);
}

void TileImage::CombinePixelGrow(int x, int y, int v, int canvasW, int canvasH) {
    // Growing is tried only for canvas pixels the table misses. If it fails, the address below is
    // null and the pixel is dropped.
    if (x >= 0 && y >= 0 && x < canvasW && y < canvasH && !TileOf(x, y).inside) {
        GrowToCanvas(canvasW, canvasH);
    }
    if (uint8_t* p = PixelAddressAlloc(x, y)) *p = static_cast<uint8_t>(Union32(*p, v));
}

// Returns the value stored, or -1 if nothing was written. The order matters: compute the value,
// grow the table, make the tile, save its old state, and only then change the pixel.
int TileImage::SetPixelCapture(WriteContext& ctx, int x, int y, int v) {
    TilePos p = TileOf(x, y);
    const uint8_t* before = p.inside ? TileSlot(p.tx, p.ty) : nullptr;
    const int cur = IsTile(before) ? before[p.offset] : 0;
    // Runs before any allocation, so a pixel refused with a negative value creates neither table
    // nor tile.
    const int n = ctx.ComputeValue(*this, x, y, v, cur);
    if (n < 0) return -1;

    TileImage* capture = ctx.captureImage == this ? nullptr : ctx.captureImage;
    if (!p.inside) {
        if (x < 0 || y < 0 || x >= ctx.canvasWidth || y >= ctx.canvasHeight) return -1;
        // Must be worked out before GrowToCanvas changes this image's own table shape.
        const bool captureFollows = capture && capture->tilesX_ == tilesX_ &&
                                    capture->tilesY_ == tilesY_ &&
                                    capture->tileOffsetX_ == tileOffsetX_ &&
                                    capture->tileOffsetY_ == tileOffsetY_;
        if (!GrowToCanvas(ctx.canvasWidth, ctx.canvasHeight)) {
            ctx.errorFlags |= kErrorLayerTile;  // the write is lost: report it like a tile
            return -1;
        }
        // Growing may shift the slots, so the earlier indices no longer hold.
        p = TileOf(x, y);
        if (!p.inside) return -1;
        // The capture follows the new table only while it still matches the old one: a
        // capture given up after a failure stays given up for the rest of the edit.
        if (capture && captureFollows &&
            !capture->Retable(tileOffsetX_, tileOffsetY_, tilesX_, tilesY_)) {
            ctx.errorFlags |= kErrorCaptureTile;
            capture->Free();
        }
    }

    uint8_t*& slot = TileSlot(p.tx, p.ty);
    bool isNew = false;
    if (!IsTile(slot)) {
        uint8_t* tile = NewTile();
        if (!tile) {
            ctx.errorFlags |= kErrorLayerTile;
            return -1;
        }
        slot = tile;
        isNew = true;
    }

    if (capture && capture->table_) {
        if (capture->tilesX_ != tilesX_ || capture->tilesY_ != tilesY_) {
            // A capture of another shape cannot say where this tile was.
            ctx.errorFlags |= kErrorCaptureTile;
        } else {
            uint8_t*& saved = capture->TileSlot(p.tx, p.ty);
            // Only the first write to a tile saves it. A filled slot already holds the state from
            // before the edit, which a later copy would overwrite with half-edited pixels.
            if (!saved) {
                if (isNew) {
                    // There was no tile before, so undo has to remove it; the marker records that
                    // without 4096 bytes of zeros.
                    saved = kMarker;
                } else if (uint8_t* copy = static_cast<uint8_t*>(std::malloc(kTileBytes))) {
                    std::memcpy(copy, slot, kTileBytes);
                    saved = copy;
                } else {
                    ctx.errorFlags |= kErrorCaptureTile;
                }
            }
        }
    }

    ctx.AddDirty(x, y);
    // Comes after the capture so that the saved copy holds the old value. A failed capture sets
    // its flag, but the pixel is still written.
    slot[p.offset] = static_cast<uint8_t>(n);
    return n;
}

// ---------------------------------------------------------------- tiles and undo support

bool TileImage::SetTileFromPacked(int tx, int ty, const uint8_t* data, size_t length) {
    uint8_t* tile = AllocTile(tx, ty);
    if (!tile) return false;
    // Fills the whole tile, so nothing of its former content remains.
    UnpackTile(data, length, tile);
    return true;
}

// Clears the slot whatever it holds, a marker included; positions outside the table are ignored.
void TileImage::FreeTile(int tx, int ty) {
    if (tx < 0 || ty < 0 || tx >= tilesX_ || ty >= tilesY_) return;
    uint8_t*& slot = TileSlot(tx, ty);
    DeleteTile(slot);
    slot = nullptr;
}

CaptureStats TileImage::CaptureSize() const {
    CaptureStats s;
    const size_t n = static_cast<size_t>(tilesX_) * tilesY_;
    for (size_t i = 0; i < n; ++i) {
        if (table_[i] == kMarker) ++s.markers;
        else if (table_[i]) ++s.tiles;
    }
    // Counts tiles at their unpacked size of 4096 plus the same 6 bytes charged for a marker. Two
    // tiles and three markers give 8222.
    s.bytes = int64_t{s.tiles} * 4102 + int64_t{s.markers} * 6;
    return s;
}

// Any filled capture slot, tile or marker, means the edit touched that tile. Slots are paired by
// index alone, so both tables must have the same offsets.
void TileImage::DropEmptyTouchedTiles(const TileImage& capture) {
    const int nx = std::min(tilesX_, capture.tilesX_);
    const int ny = std::min(tilesY_, capture.tilesY_);
    for (int ty = 0; ty < ny; ++ty) {
        for (int tx = 0; tx < nx; ++tx) {
            if (!capture.TileSlot(tx, ty)) continue;
            uint8_t*& slot = TileSlot(tx, ty);
            if (IsTile(slot) && TileIsEmpty(slot)) {
                DeleteTile(slot);
                slot = nullptr;
            }
        }
    }
}

// Packs a tile into runs and literal stretches, each behind one signed header byte. If the result
// would exceed kPackedMax, the tile is stored raw and kTileBytes is returned, which is how
// UnpackTile recognises it. out must have room for a raw tile.
int TileImage::PackTile(const uint8_t* tile, uint8_t* out) {
    int pos = 0;
    bool raw = false;
    auto emitRun = [&](int k, uint8_t b) {
        if (raw) return;
        if (pos + 2 > kPackedMax) {
            raw = true;
            return;
        }
        // Headers from 0 down to -127 stand for runs of 1 to 128 bytes; a run of 5 has header -4,
        // byte 0xFC.
        out[pos++] = static_cast<uint8_t>(1 - k);
        out[pos++] = b;
    };
    auto emitLiterals = [&](const uint8_t* bytes, int k) {
        if (raw) return;
        if (pos + 1 + k > kPackedMax) {
            raw = true;
            return;
        }
        // Headers from 1 to 127 stand for 2 to 128 literal bytes. A single literal gets header 0,
        // which reads back as a run of one and means the same.
        out[pos++] = static_cast<uint8_t>(k - 1);
        std::memcpy(out + pos, bytes, k);
        pos += k;
    };

    // group holds the n bytes read but not yet written; while repeat is true they are all equal.
    // Its size is the longest stretch a header can express.
    uint8_t group[128];
    int n = 1;
    bool repeat = true;
    group[0] = tile[0];
    for (int i = 1; i < kTileBytes && !raw; ++i) {
        const uint8_t b = tile[i];
        const uint8_t p = group[n - 1];
        if (repeat) {
            if (b == p) {
                if (n < 128) {
                    group[n++] = b;
                } else {
                    emitRun(n, p);
                    group[0] = b;
                    n = 1;
                }
            } else if (n == 1) {
                // One byte followed by a different one is no run, so the group turns into
                // literals.
                repeat = false;
                group[n++] = b;
            } else {
                emitRun(n, p);
                group[0] = b;
                n = 1;
            }
        } else if (b == p) {
            // The last literal equals the new byte and belongs to the run that starts here. For a
            // b c c, the literals a b are written and the group becomes c c. With n = 1, after a
            // full group was flushed, there is nothing to write.
            if (n >= 2) emitLiterals(group, n - 1);
            group[0] = p;
            group[1] = b;
            n = 2;
            repeat = true;
        } else if (n < 128) {
            group[n++] = b;
        } else {
            emitLiterals(group, n);
            group[0] = b;
            n = 1;
        }
    }
    // The last group is still pending when the loop ends.
    if (repeat) emitRun(n, group[n - 1]);
    else emitLiterals(group, n);

    if (raw) {
        // Overwrites whatever was packed before the limit was hit.
        std::memcpy(out, tile, kTileBytes);
        return kTileBytes;
    }
    return pos;
}

// Always fills the whole tile, with zeros where the data ends early. Returns how many bytes the
// data itself supplied.
int TileImage::UnpackTile(const uint8_t* data, size_t length, uint8_t* tile) {
    if (length >= static_cast<size_t>(kTileBytes)) {
        // 4096 means raw; a longer length is never written, so take its first 4096 bytes.
        std::memcpy(tile, data, kTileBytes);
        return kTileBytes;
    }
    size_t in = 0;
    int out = 0;
    while (in < length && out < kTileBytes) {
        const int c = static_cast<int8_t>(data[in++]);
        if (c >= 1) {
            // Limited by the header, the input left and the room left, so damaged data can neither
            // be read past its end nor overrun the tile.
            const int k = static_cast<int>(std::min<size_t>({static_cast<size_t>(c) + 1,
                                                             length - in,
                                                             static_cast<size_t>(kTileBytes - out)}));
            std::memcpy(tile + out, data + in, k);
            in += static_cast<size_t>(c) + 1;  // a short packet ends the input
            out += k;
        } else {
            if (in >= length) break;
            // Header 0xFC is -4 and repeats the next byte 5 times.
            const int k = std::min(1 - c, kTileBytes - out);
            std::memset(tile + out, data[in++], k);
            out += k;
        }
    }
    if (out < kTileBytes) std::memset(tile + out, 0, kTileBytes - out);
    return out;
}

// ---------------------------------------------------------------- building and merging

namespace {

// Fills the image's table tile by tile from a w x h source placed at the first tile;
// rowFn(x, y, n, out) writes the n values of row y from column x. Tiles that come out
// empty are not stored.
template <typename RowFn>
bool BuildFromRows(TileImage& img, int w, int h, RowFn&& rowFn) {
    // Each tile is built here first, so an all-zero one never needs an allocation.
    alignas(8) uint8_t buf[kTileBytes];
    // The table must already exist: source parts beyond it are ignored, and slots beyond the
    // source keep their tiles.
    const int nx = std::min(img.TilesX(), (w + 63) / 64);
    const int ny = std::min(img.TilesY(), (h + 63) / 64);
    for (int ty = 0; ty < ny; ++ty) {
        for (int tx = 0; tx < nx; ++tx) {
            const int x0 = tx * kTileSide, y0 = ty * kTileSide;
            // Edge tiles are filled only in part: for w = 100 the second column takes 36 pixels
            // and the rest stays 0.
            const int cw = std::min(kTileSide, w - x0), ch = std::min(kTileSide, h - y0);
            std::memset(buf, 0, sizeof buf);
            for (int v = 0; v < ch; ++v) rowFn(x0, y0 + v, cw, buf + v * kTileSide);
            if (TileImage::TileIsEmpty(buf)) {
                // Removes older content, which would otherwise show where the source is empty.
                img.FreeTile(tx, ty);
                continue;
            }
            uint8_t* tile = img.AllocTile(tx, ty);
            if (!tile) return false;
            std::memcpy(tile, buf, kTileBytes);
        }
    }
    return true;
}

}  // namespace

bool TileImage::FromRgbImage(const RgbImage& img, bool useAlpha) {
    return BuildFromRows(*this, img.Width(), img.Height(), [&](int x, int y, int n, uint8_t* out) {
        const uint32_t* row = img.Row(y) + x;
        if (useAlpha) {
            for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] >> 24);
        } else {
            for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(Luminance(row[i]));
        }
    });
}

bool TileImage::FromBytes(const uint8_t* buffer, int w, int h, bool rowsAligned) {
    if (!buffer || w <= 0 || h <= 0) return true;
    // Aligned rows are rounded up to a multiple of 4 bytes, so w = 10 has a stride of 12.
    const size_t stride = rowsAligned ? ((static_cast<size_t>(w) + 3) & ~size_t{3}) : static_cast<size_t>(w);
    return BuildFromRows(*this, w, h, [&](int x, int y, int n, uint8_t* out) {
        std::memcpy(out, buffer + static_cast<size_t>(y) * stride + x, n);
    });
}

// Opacity runs from 0 to 128, where 128 is full strength. If growing or an allocation fails, the
// pixels that do fit are still merged and the result is false.
bool TileImage::MergeFrom(const TileImage& src, int opacity) {
    opacity = std::clamp(opacity, 0, 128);
    bool ok = GrowToCover(src);
    if (opacity == 0) return ok;  // every h is 0: nothing changes
    // Tile offsets are multiples of 64 pixels, so comparing the origins is enough. When they
    // agree, each source tile falls exactly on one tile here.
    const bool aligned = ((src.originX_ - originX_) & 63) == 0 && ((src.originY_ - originY_) & 63) == 0;
    for (int sty = 0; sty < src.tilesY_; ++sty) {
        for (int stx = 0; stx < src.tilesX_; ++stx) {
            const uint8_t* s = src.TileSlot(stx, sty);
            if (!IsTile(s)) continue;
            int x0, y0;
            src.TileOrigin(stx, sty, x0, y0);
            if (aligned) {
                const TilePos p = TileOf(x0, y0);
                uint8_t* d = nullptr;
                for (int i = 0; i < kTileBytes; ++i) {
                    const int h = (opacity * s[i]) >> 7;
                    if (h == 0) continue;
                    // The target tile is created at the first pixel that contributes, so a source
                    // tile too faint to matter allocates nothing.
                    if (!d && !(d = AllocTile(p.tx, p.ty))) {
                        ok = false;
                        break;
                    }
                    // Merging 100 onto 100 gives 161; the sum less the overlap never exceeds 255.
                    d[i] = static_cast<uint8_t>(MergeValue(d[i], h));
                }
                continue;
            }
            // An unaligned source tile can spread over four tiles here, so every pixel looks up
            // its own address.
            for (int v = 0; v < kTileSide; ++v) {
                for (int u = 0; u < kTileSide; ++u) {
                    const int h = (opacity * s[v * kTileSide + u]) >> 7;
                    if (h == 0) continue;
                    uint8_t* d = PixelAddressAlloc(x0 + u, y0 + v);
                    if (!d) {
                        ok = false;
                        continue;
                    }
                    *d = static_cast<uint8_t>(MergeValue(*d, h));
                }
            }
        }
    }
    return ok;
}

// ---------------------------------------------------------------- rendering

void TileImage::BlendTiles(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity,
                           BlendRowFn kernel) const {
    // Cut to the target first, so the row addresses below are valid. Tiles stick out of the rect,
    // and Span cuts each to the shared part.
    const Rect r = ClipToImage(rect, rgb.Width(), rgb.Height());
    ForEachTile(r, [&](const uint8_t* tile, int x0, int y0) {
        int xa, xb, ya, yb;
        if (!Span(x0, x0 + kTileSide, r.x, r.x + r.w, xa, xb)) return;
        if (!Span(y0, y0 + kTileSide, r.y, r.y + r.h, ya, yb)) return;
        BlendRows(kernel, rgb.Row(ya) + xa, rgb.Width(), tile + (ya - y0) * kTileSide + (xa - x0),
                  kTileSide, xb - xa, yb - ya, colour, opacity);
    });
}

// The three public blends share clipping and tile walk and differ only in the row kernel they
// pass.
void TileImage::BlendDisplay(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity) const {
    BlendTiles(rgb, rect, colour, opacity, BlendDisplayRow);
}

void TileImage::BlendExport(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity) const {
    BlendTiles(rgb, rect, colour, opacity, BlendExportRow);
}

void TileImage::BlendAlpha(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity) const {
    BlendTiles(rgb, rect, colour, opacity, BlendAlphaRow);
}

// Pixel (x, y) goes to (x, y) of bytes, while CopyInto puts the rect's corner at (0, 0). Zero
// coverage is skipped, as it would not change the target.
void TileImage::CombineInto(GreyImage& bytes, const Rect& rect) const {
    const Rect r = ClipToImage(rect, bytes.Width(), bytes.Height());
    ForEachTile(r, [&](const uint8_t* tile, int x0, int y0) {
        int xa, xb, ya, yb;
        if (!Span(x0, x0 + kTileSide, r.x, r.x + r.w, xa, xb)) return;
        if (!Span(y0, y0 + kTileSide, r.y, r.y + r.h, ya, yb)) return;
        for (int y = ya; y < yb; ++y) {
            uint8_t* d = bytes.Row(y);
            const uint8_t* s = tile + (y - y0) * kTileSide;
            for (int x = xa; x < xb; ++x) {
                if (const int v = s[x - x0]) d[x] = static_cast<uint8_t>(Union32(d[x], v));
            }
        }
    });
}

bool TileImage::CopyInto(GreyImage& bytes, const Rect& rect, bool resize) const {
    if (resize && !bytes.Create(rect.w, rect.h)) return false;
    // Missing tiles are never visited, so their area must be zeroed beforehand.
    bytes.Clear();
    const int w = bytes.Width(), h = bytes.Height();
    ForEachTile(rect, [&](const uint8_t* tile, int x0, int y0) {
        const int tx0 = x0 - rect.x, ty0 = y0 - rect.y;  // tile origin in the target
        int xa, xb, ya, yb;
        if (!Span(tx0, tx0 + kTileSide, 0, w, xa, xb)) return;
        if (!Span(ty0, ty0 + kTileSide, 0, h, ya, yb)) return;
        for (int y = ya; y < yb; ++y) {
            std::memcpy(bytes.Row(y) + xa, tile + (y - ty0) * kTileSide + (xa - tx0), xb - xa);
        }
    });
    return true;
}

// Places the rect's corner at (0, 0) of rgb and replaces each pixel under an existing tile with
// fn(coverage, old pixel). Other pixels stay, so callers fill the background first.
template <typename Fn>
void TileImage::PaintRelative(RgbImage& rgb, const Rect& rect, Fn&& fn) const {
    const int w = rgb.Width(), h = rgb.Height();
    ForEachTile(rect, [&](const uint8_t* tile, int x0, int y0) {
        x0 -= rect.x;
        y0 -= rect.y;
        int xa, xb, ya, yb;
        if (!Span(x0, x0 + kTileSide, 0, w, xa, xb)) return;
        if (!Span(y0, y0 + kTileSide, 0, h, ya, yb)) return;
        for (int y = ya; y < yb; ++y) {
            uint32_t* d = rgb.Row(y);
            const uint8_t* s = tile + (y - y0) * kTileSide;
            for (int x = xa; x < xb; ++x) d[x] = fn(s[x - x0], d[x]);
        }
    });
}

namespace {

// The values of row y from column x for n pixels (0 where no tile is).
void ReadRow(const TileImage& img, int x, int y, int n, uint8_t* out) {
    while (n > 0) {
        const TilePos p = img.TileOf(x, y);
        // Takes the row up to the next tile border. Starting at tile column 50, 100 pixels are
        // read as 14, 64 and 22.
        const int k = std::min(n, kTileSide - (p.offset & 63));
        const uint8_t* tile = p.inside ? img.Tile(p.tx, p.ty) : nullptr;
        if (tile) std::memcpy(out, tile + p.offset, k);
        else std::memset(out, 0, k);
        out += k;
        x += k;
        n -= k;
    }
}

}  // namespace

void TileImage::ReadRow(int x, int y, int n, uint8_t* out) const { nibora::ReadRow(*this, x, y, n, out); }

// Values outside the table are skipped and still count as success; false means memory ran out,
// with the earlier part of the row already written.
bool TileImage::WriteRow(int x, int y, int n, const uint8_t* values) {
    while (n > 0) {
        const TilePos p = TileOf(x, y);
        const int k = std::min(n, kTileSide - (p.offset & 63));
        if (p.inside) {
            uint8_t* tile = Tile(p.tx, p.ty);
            // Zeros over a missing tile need no tile. Over an existing one they are copied,
            // because they have to erase what is there.
            if (!tile && std::any_of(values, values + k, [](uint8_t v) { return v != 0; })) {
                tile = AllocTile(p.tx, p.ty);
                if (!tile) return false;
            }
            if (tile) std::memcpy(tile + p.offset, values, k);
        }
        values += k;
        x += k;
        n -= k;
    }
    return true;
}

void TileImage::ColourWithAlpha(RgbImage& rgb, const Rect& rect, uint32_t colour) const {
    if (rgb.Empty()) return;
    // Gives pixels without a tile white with a fourth byte of 0; those under a tile take the
    // colour, with coverage as the fourth byte.
    rgb.Fill(kWhiteClear);
    const uint32_t c = colour & 0xFFFFFF;
    PaintRelative(rgb, rect, [c](uint8_t v, uint32_t) { return c | (uint32_t{v} << 24); });
}

void TileImage::GreyOnWhite(RgbImage& rgb, const Rect& rect) const {
    if (rgb.Empty()) return;
    rgb.Fill(kWhiteClear);
    PaintRelative(rgb, rect, [](uint8_t v, uint32_t) {
        return uint32_t{255u - v} * 0x010101u;
    });
}

// Starts at image position (0, 0) and sets every pixel of rgb, so no background fill is needed.
void TileImage::ToRgb(RgbImage& rgb, uint32_t colour, bool withAlpha) const {
    const int w = rgb.Width(), h = rgb.Height();
    if (w <= 0 || h <= 0) return;
    const int cb = colour & 255, cg = (colour >> 8) & 255, cr = (colour >> 16) & 255;
    std::vector<uint8_t> values(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        nibora::ReadRow(*this, 0, y, w, values.data());
        uint32_t* d = rgb.Row(y);
        for (int x = 0; x < w; ++x) {
            const int v = values[x];
            if (withAlpha) {
                d[x] = (colour & 0xFFFFFF) | (uint32_t(v) << 24);
            } else {
                // Mixes from white to the colour: v = 0 gives 255 and v = 255 gives cb. With cb =
                // 55 and v = 128 the result is 155. The difference is negative or 0, so the sum is
                // formed as a signed int.
                const uint32_t b = 255 + v * (cb - 255) / 255;
                const uint32_t g = 255 + v * (cg - 255) / 255;
                const uint32_t r = 255 + v * (cr - 255) / 255;
                d[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
}

// The corner of rect matches pixel (0, 0) of rgb. Pixels with any coverage keep their colour.
void TileImage::WhitenUnset(RgbImage& rgb, const Rect& rect) const {
    const int w = std::min(rgb.Width(), rect.w), h = std::min(rgb.Height(), rect.h);
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> values(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        nibora::ReadRow(*this, rect.x, rect.y + y, w, values.data());
        uint32_t* d = rgb.Row(y);
        for (int x = 0; x < w; ++x) {
            if (!values[x]) d[x] = kWhiteClear;
        }
    }
}

// Writes the masked part of rgb through SetPixelCapture, so undo and the dirty area are kept up as
// for single pixels. rgb, mask and rect share their top-left corner.
void TileImage::WriteFromRgb(WriteContext& ctx, const RgbImage* rgb, const Rect& rect,
                             const GreyImage* mask, TileImage& marks, bool useAlpha) {
    for (int j = 0; j < rect.h; ++j) {
        for (int i = 0; i < rect.w; ++i) {
            // Pixels beyond the mask's size count as not selected; without a mask all are.
            if (mask && (i >= mask->Width() || j >= mask->Height() || !mask->Row(j)[i])) continue;
            const int x = rect.x + i, y = rect.y + j;
            if (rgb && i < rgb->Width() && j < rgb->Height()) {
                const uint32_t px = rgb->Row(j)[i];
                SetPixelCapture(ctx, x, y, useAlpha ? static_cast<int>(px >> 24) : Luminance(px));
            }
            // Marks every selected pixel, even if rgb is null or too small or the write was
            // refused. marks does not grow, so its table must already cover the rect.
            marks.SetPixelRaw(x, y, 255);
        }
    }
}

}  // namespace nibora
