#pragma once
// The scan-line flood fill shared by the fill, the opaque-range erase and the
// closed-area fill. The region is found in a reference image (the current layer, or the
// fill-reference layers combined), read tile by tile into a cache on first touch; the
// pixels to paint are collected in a mask and then written into the target through the
// draw context, or (opaque-range erase) erased at once. Work memory follows the explored
// area, not the canvas.
#include <cstdint>
#include <vector>

#include "draw/draw_context.h"
#include "image/box.h"
#include "image/tile_image.h"

namespace nibora {

class Progress;

enum class FillMode : int32_t {
    AntiAlias = 0,       // the seed's value, grown into the rising anti-aliased edge of lines
    BelowThreshold = 1,  // values below the threshold
    OpaqueErase = 10,    // the non-zero region, erased
    ClosedArea = 11,     // what cannot be reached from outside a prepared outline
};

enum class FillStart : int32_t { Ready = 0, NoMemory = 1, Nothing = 2 };

struct FillSpan {
    int32_t from = 0, to = 0;  // inclusive, along the scan direction
    int32_t row = 0, parent = 0;
};

struct FillJob {
    TileImage* target = nullptr;
    const TileImage* reference = nullptr;  // first image of the chain (TileImage::Next)
    int32_t seedX = 0, seedY = 0;
    int32_t density = 255, threshold = 0;
    FillMode mode = FillMode::AntiAlias;
    int32_t seedValue = 0;
    Box area, layerArea;
    TileImage cache;  // reference values over area, loaded per tile; holds the visit marks
    TileImage mask;   // 255 where the fill paints (not used by the opaque-range erase)
    std::vector<FillSpan> queue;  // ring of pending spans; grows instead of losing spans
    size_t queueHead = 0, queueCount = 0;
};

// The reference value of pixel (x, y): the chain's images combined from the first with
// r = ((r + c) * 16 - r * c * 16 / 255 + 8) >> 4.
int ReferenceValue(const TileImage& reference, int x, int y);

// Prepares job. The area the fill may explore: the canvas (modes 0 and 1), the canvas with
// the reference images' tile tables (mode 10, marks over the canvas and the target's
// table), or the reference's own table (mode 11). Nothing to do when the seed lies
// outside it or the mode rejects the seed's value.
FillStart StartFill(FillJob& job, TileImage& target, const TileImage& reference, int canvasW, int canvasH,
                    int seedX, int seedY, int density, int threshold, FillMode mode);

// Runs the prepared fill, writing through dc (whose target must be job.target), one
// progress step per written tile row; then frees the work data. False when work memory
// ran out during the scan: nothing is painted then (the opaque-range erase may have
// erased a part already).
bool RunFill(FillJob& job, DrawContext& dc, Progress* progress);

// The reference of the closed-area fill: over the outline's dirty box grown by one pixel
// (whole tiles), the reference value wherever the outline is set and 0 elsewhere, the
// one-pixel frame around the box kept 0. False when it cannot be allocated.
bool PrepareClosedArea(const TileImage& outline, const Box& dirty, const TileImage& reference, TileImage& out);

}  // namespace nibora
