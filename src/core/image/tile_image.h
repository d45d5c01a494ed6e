#pragma once
// Sparse 8-bit image cut into 64 x 64 tiles that exist only once something was written
// into them. It stores every layer's coverage and every mask-like image (selection, tool
// work image, internal copy, undo capture).
#include <cstddef>
#include <cstdint>

#include "image/box.h"

namespace nibora {

class RgbImage;
class GreyImage;
struct WriteContext;

inline constexpr int kTileSide = 64;
inline constexpr int kTileShift = 6;
inline constexpr int kTileBytes = 4096;
// Largest packed size: anything longer is stored raw with length kTileBytes.
inline constexpr int kPackedMax = 4095;
// A table holds at most this many slots (the layer may reach far beyond the canvas, but
// not without bound); growing further fails like running out of memory.
inline constexpr int64_t kMaxTableSlots = int64_t{1} << 22;

// The 16-byte geometry record kept by undo records and document readers.
struct TileGeometry {
    static constexpr size_t kSize = 16;
    uint16_t tilesX = 0;
    uint16_t tilesY = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int16_t tileOffsetX = 0;
    int16_t tileOffsetY = 0;

    void Write(uint8_t* out) const;          // 16 bytes, little-endian
    static TileGeometry Read(const uint8_t* in);  // 16 bytes, little-endian
    bool operator==(const TileGeometry&) const = default;
};

// Table column and row of a pixel, and the byte of the pixel within that tile.
struct TilePos {
    int32_t tx = 0;
    int32_t ty = 0;
    int32_t offset = 0;  // v * 64 + u
    bool inside = false;
};

// Whole-tile bounds in pixels; right and bottom are one past the last pixel.
struct PixelBounds {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PixelBounds&) const = default;
};

// Byte counts of an undo capture image.
struct CaptureStats {
    int64_t bytes = 0;  // tiles * 4102 + markers * 6
    int32_t tiles = 0;
    int32_t markers = 0;
};

class TileImage {
public:
    // Slot value in an undo capture: the tile did not exist before the running edit.
    static inline uint8_t* const kMarker = reinterpret_cast<uint8_t*>(uintptr_t{1});
    static bool IsTile(const uint8_t* slot) { return reinterpret_cast<uintptr_t>(slot) > 1; }

    TileImage() = default;
    TileImage(const TileImage& other);             // deep copy (a failed tile copy is left out)
    TileImage& operator=(const TileImage& other);  // deep copy
    TileImage(TileImage&& other) noexcept;
    TileImage& operator=(TileImage&& other) noexcept;
    ~TileImage();

    // --- geometry and table ---
    void Clear();  // forget the table without freeing (fresh construction only)
    bool Init(int w, int h);
    bool InitFromBox(const Box& box);
    bool InitCovering(const TileImage& other, int canvasW, int canvasH);
    void Free();
    void FreeTiles();
    bool CopyFrom(const TileImage& other);
    bool CopyGeometry(const TileImage& other);
    TileGeometry GetGeometry() const;
    bool SetGeometry(const TileGeometry& g);
    bool Retable(int offX, int offY, int nx, int ny);
    bool GrowToCover(const TileImage& other);
    bool GrowToCanvas(int canvasW, int canvasH);
    void MoveOrigin(int dx, int dy, bool relative);
    void FlipHorizontal(int canvasW);
    bool FreeEmptyTiles();  // true when no non-empty tile remains
    int CountTiles() const;
    PixelBounds TilesBox() const;
    Box TableBox() const;
    Box ReachBox(int canvasW, int canvasH) const;
    bool ClipBoxToReach(Box& box, int canvasW, int canvasH) const;
    static void ClampBoxToCanvas(Box& box, int canvasW, int canvasH);
    bool TileRange(const Rect& rect, Box& tiles) const;  // tiles: table columns/rows, inclusive

    // --- members ---
    int TilesX() const { return tilesX_; }
    int TilesY() const { return tilesY_; }
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }
    int TileOffsetX() const { return tileOffsetX_; }
    int TileOffsetY() const { return tileOffsetY_; }
    bool HasTable() const { return table_ != nullptr; }
    TileImage* Next() const { return next_; }
    void SetNext(TileImage* next) { next_ = next; }

    // Direct slot access for undo, file formats and benchmarks. (tx, ty) must lie inside
    // the table. A slot holds null, a tile, or kMarker in a capture image.
    uint8_t*& TileSlot(int tx, int ty) { return table_[static_cast<size_t>(ty) * tilesX_ + tx]; }
    uint8_t* TileSlot(int tx, int ty) const { return table_[static_cast<size_t>(ty) * tilesX_ + tx]; }
    // The tile at (tx, ty), or null when absent, a marker, or outside the table.
    uint8_t* Tile(int tx, int ty) const;
    // Allocates the tile at (tx, ty) when absent; null outside the table or out of memory.
    uint8_t* AllocTile(int tx, int ty);
    static uint8_t* NewTile();             // 4096 zero bytes, or null
    static void DeleteTile(uint8_t* tile);  // ignores null and the marker
    static bool TileIsEmpty(const uint8_t* tile);

    // --- pixels ---
    TilePos TileOf(int x, int y) const {
        const int dx = x - originX_;
        const int dy = y - originY_;
        TilePos p;
        p.tx = (dx >> kTileShift) - tileOffsetX_;
        p.ty = (dy >> kTileShift) - tileOffsetY_;
        p.offset = ((dy & 63) << kTileShift) | (dx & 63);
        p.inside = static_cast<unsigned>(p.tx) < static_cast<unsigned>(tilesX_) &&
                   static_cast<unsigned>(p.ty) < static_cast<unsigned>(tilesY_);
        return p;
    }
    void TileOrigin(int tx, int ty, int& x, int& y) const {
        x = originX_ + (tx + tileOffsetX_) * kTileSide;
        y = originY_ + (ty + tileOffsetY_) * kTileSide;
    }
    int GetPixel(int x, int y) const {
        const uint8_t* p = PixelAddress(x, y);
        return p ? *p : 0;
    }
    uint8_t* PixelAddress(int x, int y) const {
        const TilePos p = TileOf(x, y);
        if (!p.inside) return nullptr;
        uint8_t* tile = TileSlot(p.tx, p.ty);
        return IsTile(tile) ? tile + p.offset : nullptr;
    }
    uint8_t* PixelAddressAlloc(int x, int y);
    void SetPixelRaw(int x, int y, int v);
    void ErasePixel(int x, int y);
    void SetPixelTracked(WriteContext& ctx, int x, int y, int v);
    void CombinePixelTracked(WriteContext& ctx, int x, int y, int v);
    void CombinePixelGrow(int x, int y, int v, int canvasW, int canvasH);
    // The capturing write of every drawing tool. Returns the value written, or -1.
    int SetPixelCapture(WriteContext& ctx, int x, int y, int v);

    // --- tiles and undo support ---
    bool SetTileFromPacked(int tx, int ty, const uint8_t* data, size_t length);
    void FreeTile(int tx, int ty);
    CaptureStats CaptureSize() const;
    void DropEmptyTouchedTiles(const TileImage& capture);
    // out must hold kTileBytes bytes; returns 1..4095, or 4096 for a raw copy.
    static int PackTile(const uint8_t* tile, uint8_t* out);
    // Fills all 4096 bytes of tile (bytes the data does not reach become 0); never reads
    // past length. Returns the number of bytes the data produced.
    static int UnpackTile(const uint8_t* data, size_t length, uint8_t* tile);

    // --- building and merging ---
    bool FromRgbImage(const RgbImage& img, bool useAlpha);
    bool FromBytes(const uint8_t* buffer, int w, int h, bool rowsAligned);
    bool MergeFrom(const TileImage& src, int opacity);

    // --- rendering into other images (targets in canvas coordinates unless noted) ---
    void BlendDisplay(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity) const;
    void BlendExport(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity) const;
    void BlendAlpha(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity) const;
    void CombineInto(GreyImage& bytes, const Rect& rect) const;
    // Target of rect's size, positioned at rect's top-left.
    bool CopyInto(GreyImage& bytes, const Rect& rect, bool resize) const;
    void ColourWithAlpha(RgbImage& rgb, const Rect& rect, uint32_t colour) const;
    void GreyOnWhite(RgbImage& rgb, const Rect& rect) const;
    void ToRgb(RgbImage& rgb, uint32_t colour, bool withAlpha) const;
    void WhitenUnset(RgbImage& rgb, const Rect& rect) const;
    // n values of row y from column x (0 where no tile is), for the row-wise file formats.
    void ReadRow(int x, int y, int n, uint8_t* out) const;
    // Stores n values into row y from column x, allocating a tile only where a value is
    // not 0; pixels outside the table are dropped. False when a tile cannot be allocated.
    bool WriteRow(int x, int y, int n, const uint8_t* values);
    // rgb and mask are rect-sized (pixel (i, j) is canvas pixel (rect.x + i, rect.y + j));
    // without rgb only the marks are set; without mask every pixel is taken.
    void WriteFromRgb(WriteContext& ctx, const RgbImage* rgb, const Rect& rect,
                      const GreyImage* mask, TileImage& marks, bool useAlpha);

private:
    // Calls fn(tile, x0, y0) for every present tile touched by rect, row by row.
    template <typename Fn>
    void ForEachTile(const Rect& rect, Fn&& fn) const;
    // Sets every pixel of every present tile to fn(value, old pixel), the tile placed
    // relative to rect's top-left and clipped to rgb.
    template <typename Fn>
    void PaintRelative(RgbImage& rgb, const Rect& rect, Fn&& fn) const;
    using BlendRowFn = void (*)(uint32_t*, const uint8_t*, int, uint32_t, int);
    void BlendTiles(RgbImage& rgb, const Rect& rect, uint32_t colour, int opacity,
                    BlendRowFn kernel) const;
    void ResetTable(uint8_t** table, int nx, int ny);

    int32_t tilesX_ = 0;
    int32_t tilesY_ = 0;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    int16_t tileOffsetX_ = 0;
    int16_t tileOffsetY_ = 0;
    uint8_t** table_ = nullptr;
    TileImage* next_ = nullptr;
};

}  // namespace nibora
