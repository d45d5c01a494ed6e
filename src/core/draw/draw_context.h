#pragma once
// How every drawing write behaves: the draw type formulas, the selection, mask-layer and
// texture gates, the pixel sinks the dab and the fills write through, and the plot
// patterns of the pixel pens. One DrawContext lives in CanvasState; the tool code fills
// it before an operation (SetupDrawContext) and every drawing routine takes it.
#include <cstdint>

#include "draw/dab_cache.h"
#include "draw/random.h"
#include "image/write_context.h"

namespace nibora {

class GreyImage;
class TileImage;
struct BrushParams;

enum class DrawType : int32_t { Overlay = 0, Compare = 1, Overwrite = 2, Erase = 3, Blur = 4 };

enum class PlotKind : int32_t { Plot1 = 0, Plot2 = 1, Plot3 = 2 };

// Where the dab and the fills send their pixels.
enum class PixelSink : int32_t {
    WriteWithCapture = 0,  // draw type, gates, undo capture (all painting tools)
    StorePlain = 1,        // store v as it is (temporary masks)
    OverlayPlain = 2,      // Overlay without gates or capture (text composition)
    ClearIfPresent = 3,    // set to 0 where a tile exists (rectangle edit)
    SelectionWrite = 4,    // the selection image: add, remove or invert by drawType
};

struct DrawContext : WriteContext {
    PlotKind plotKind = PlotKind::Plot1;
    DrawType drawType = DrawType::Overlay;
    PixelSink pixelSink = PixelSink::WriteWithCapture;
    BrushParams* brush = nullptr;             // the BrushParams of CanvasState
    const GreyImage* texture = nullptr;       // modulates v; null = none
    const GreyImage* brushShape = nullptr;    // square tip image of the dab
    const TileImage* limitImage = nullptr;    // per-pixel upper bound and gate (mask layer)
    const TileImage* selectionImage = nullptr;
    TileImage* target = nullptr;  // the image the sinks write to (normally the current layer's)
    Random random;                // random size, scatter and rotation (seeded at start-up)
    bool thinLine = false;        // dot pen thin-line switch
    DabCache dabCache;            // coverage of recent dab shapes, reused while they repeat

    int ComputeValue(const TileImage& image, int x, int y, int v, int cur) const override;

    // True when writes through WriteWithCapture need only the draw type: no gates.
    bool Ungated() const { return !selectionImage && !limitImage && !texture; }
};

// The 3 x 3 mean around (x, y) of image as it is now: (trunc(16 * sum / 9) + 8) >> 4.
int Blur3x3(const TileImage& image, int x, int y);

// The new value of a pixel holding cur when v is written with draw type t (no gates; Blur
// is not handled here). -1 when the value stays.
inline int ApplyDrawType(DrawType t, int cur, int v) {
    int n;
    switch (t) {
        case DrawType::Overlay: {
            const int h = cur * v * 32 / 255;
            n = (((cur + v) * 32 - h + 16) >> 5) & 255;
            break;
        }
        case DrawType::Compare: n = cur > v ? cur : v; break;
        case DrawType::Overwrite: n = v; break;
        case DrawType::Erase: n = cur > v ? cur - v : 0; break;
        default: n = cur; break;
    }
    return n == cur ? -1 : n;
}

// Sends one pixel to the context's pixel sink (target = dc.target).
void WritePixel(DrawContext& dc, int x, int y, int v);
// The individual sinks.
void WriteWithCapture(DrawContext& dc, int x, int y, int v);
void StorePlain(DrawContext& dc, int x, int y, int v);
void OverlayPlain(DrawContext& dc, int x, int y, int v);
void ClearIfPresent(DrawContext& dc, int x, int y, int v);
void SelectionWrite(DrawContext& dc, int x, int y, int v);

// Writes a run of pixels (x + i, y) for i in 0..count-1 through the pixel sink; a value
// below 0 skips its pixel. Same result as WritePixel for each in order, faster for the
// ungated capturing write.
void WriteSpan(DrawContext& dc, int x, int y, const int16_t* values, int count);
// The same, for a caller whose values[count .. count + kSpanPadding) may be read (their
// contents do not matter): short spans then go eight pixels at a time too.
constexpr int kSpanPadding = 8;
void WriteSpanPadded(DrawContext& dc, int x, int y, const int16_t* values, int count);

// Stamps the plot pattern of kind at (x, y) through WriteWithCapture.
void PlotPoint(DrawContext& dc, int x, int y, int v, PlotKind kind);

}  // namespace nibora
