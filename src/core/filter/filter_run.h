#pragma once
// What a filter works with (FilterRun), where its values go (FilterOutput: the preview
// image as grey, or the target layer through the draw context's capturing write) and how
// it reads its source (rows of a TileImage, with the canvas-edge clipping of the
// neighbourhood filters).
#include <cstdint>

#include "draw/draw_context.h"
#include "filter/filter_dialog_spec.h"
#include "image/box.h"

namespace nibora {

class GreyImage;
class LayerList;
class Progress;
class Random;
class RgbImage;
class TileImage;

enum FilterFlags : int {
    kFilterHasPreview = 1,
    kFilterNoSource = 2,  // the preview needs the update button; the run takes no source copy
};

struct FilterRun {
    int previewWidth = 0, previewHeight = 0;
    int flags = 0;
    const LayerList* layers = nullptr;
    int currentIndex = 0;
    int dpi = 96;
    int canvasWidth = 0, canvasHeight = 0;
    const TileImage* source = nullptr;  // untouched copy, or the layer itself for in-place filters
    TileImage* target = nullptr;        // the current layer's image
    Box rect;                           // inclusive
    RgbImage* preview = nullptr;        // preview output (pixel (0, 0) is rect's top-left), or null
    Progress* progress = nullptr;
    DrawContext* dc = nullptr;          // layer output: target, draw type, gates, undo capture
    Random* random = nullptr;           // noise, crystal, dotted lines, random dither
    const GreyImage* texture = nullptr; // texture apply

    void Step() const;
    void SetRange(int rows) const;  // range 0..rows, position 0
};

// Returns false when it ran out of memory (the framework shows the message).
using FilterWorker = bool (*)(const FilterValues& values, FilterRun& run);

// Preview: blue, green and red of preview pixel (x - rect.x1, y - rect.y1) become 255 - v
// when it exists. Layer: v goes to the capturing write of the draw context.
void FilterOutput(FilterRun& run, int x, int y, int v);
// FilterOutput for values[0..n) at (x + i, y); a negative value skips its pixel.
void FilterOutputRow(FilterRun& run, int x, int y, const int16_t* values, int n);

// The value at (x, y): with clip on and (x, y) outside the canvas, the nearest canvas pixel's.
int SampleClipped(const TileImage& image, int x, int y, bool clip, int canvasW, int canvasH);
// n values of row y from x on: GetPixel, 0 where no tile is.
void ReadRow(const TileImage& image, int x, int y, int n, uint8_t* out);
// ReadRow through SampleClipped.
void ReadRowClipped(const TileImage& image, int x, int y, int n, bool clip, int canvasW, int canvasH,
                    uint8_t* out);

// rect clipped to the canvas when clip is on.
Box ClipToCanvas(const Box& rect, bool clip, int canvasW, int canvasH);

}  // namespace nibora
