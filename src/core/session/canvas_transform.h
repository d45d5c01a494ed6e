#pragma once
// Changing the canvas: its size (the layers move by an offset, no pixel is cut), its scale
// (every layer resampled with a Lanczos kernel) and its resolution. Each size change is one
// undo step and drops the selection; a refused or failed one changes nothing.
#include "format/resample.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora {

enum class CanvasResult {
    Unchanged,   // the size is the same: nothing to do
    Changed,
    OutOfRange,  // a side outside 1..9999
    NoMemory,    // the new canvas image could not be made
};

// The canvas becomes w x h with every layer moved by (dx, dy).
CanvasResult ResizeCanvas(CanvasState& s, int w, int h, int dx, int dy);

// Every layer's canvas area resampled to w x h (what lies outside the canvas is left
// behind); dpi > 0 becomes the document's resolution. A layer that cannot be resampled
// keeps its pixels. Progress: one step per layer.
CanvasResult ScaleCanvas(CanvasState& s, int w, int h, LanczosKernel kernel, int dpi, Progress& progress);

// ScaleCanvas in three parts, so that the layers can be resampled on a worker thread
// while the window keeps showing the old composed image: Begin checks the size, makes
// every buffer and records the undo step (nothing is changed unless it gives Changed);
// ScaleLayers touches only the layers; Finish makes the document the new size.
struct CanvasScaleWork {
    int width = 0, height = 0;
    LanczosKernel kernel = LanczosKernel::Lanczos3;
    int dpi = 0;
    RgbImage canvas;
    GreyImage from, to;
};
CanvasResult BeginCanvasScale(CanvasState& s, CanvasScaleWork& work);
void ScaleLayers(CanvasState& s, CanvasScaleWork& work, Progress& progress);
void FinishCanvasScale(CanvasState& s, CanvasScaleWork& work);

// The scale dialog's linked fields: the other side and the percent from one side, and
// both sides from a percent or a new resolution (each rounded to the nearest).
struct ScaleFields {
    int width = 0;
    int height = 0;
    int percent = 100;
};
ScaleFields ScaleFromWidth(int oldW, int oldH, int width);
ScaleFields ScaleFromHeight(int oldW, int oldH, int height);
ScaleFields ScaleFromPercent(int oldW, int oldH, int percent);
ScaleFields ScaleFromDpi(int oldW, int oldH, int oldDpi, int dpi);

}  // namespace nibora
