/*
 * Changes the canvas size, either by shifting the layers or by resampling them, and works out the
 * linked numbers of a scale dialog. Both paths check the sides, allocate the new composed image,
 * record the undo step while the document still has its old size, change the layers, and then set
 * the new size and end in FinishSizeChange. Because allocation comes before recording, a refusal
 * leaves document and history untouched. A caller that runs the three scale parts separately must
 * keep their order and pass the same work object through.
 */
#include "session/canvas_transform.h"

#include <cmath>
#include <utility>

#include "doc/document_ops.h"
#include "session/canvas_redraw.h"
#include "session/selection_ops.h"
#include "session/undo_ops.h"

namespace nibora {

namespace {

bool SideInRange(int v) { return v >= 1 && v <= kMaxCanvasSide; }

// The session after a size change: the new composed image, no selection, fresh
// thumbnails, everything recomposed.
void FinishSizeChange(CanvasState& s, RgbImage& canvas) {
    // The caller must have set doc.width and doc.height already: the draw context and the
    // thumbnails below take their sizes from them.
    s.canvasImage = std::move(canvas);
    s.drawContext.canvasWidth = s.doc.width;
    s.drawContext.canvasHeight = s.doc.height;
    DropSelection(s);
    for (Layer* l = s.doc.layers.Bottom(); l; l = l->above) BuildThumbnail(*l, s.doc.width, s.doc.height);
    RecomposeAll(s);
}

// Adds a half and truncates, so 2.5 gives 3. This is rounding to the nearest for values from zero
// up, which sizes and percents are.
int Round(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

CanvasResult ResizeCanvas(CanvasState& s, int w, int h, int dx, int dy) {
    if (!SideInRange(w) || !SideInRange(h)) return CanvasResult::OutOfRange;
    const int oldW = s.doc.width, oldH = s.doc.height;
    // The offset is not looked at here: with an unchanged size the layers stay put whatever dx and
    // dy say.
    if (w == oldW && h == oldH) return CanvasResult::Unchanged;
    RgbImage canvas;
    if (!canvas.Create(w, h)) return CanvasResult::NoMemory;
    RecordCanvasResize(s, dx, dy, oldW, oldH);
    s.doc.layers.MoveAll(dx, dy);
    s.doc.width = w;
    s.doc.height = h;
    FinishSizeChange(s, canvas);
    return CanvasResult::Changed;
}

CanvasResult BeginCanvasScale(CanvasState& s, CanvasScaleWork& work) {
    const int w = work.width, h = work.height;
    if (!SideInRange(w) || !SideInRange(h)) return CanvasResult::OutOfRange;
    if (w == s.doc.width && h == s.doc.height) return CanvasResult::Unchanged;
    if (!work.canvas.Create(w, h) || !work.from.Create(s.doc.width, s.doc.height) || !work.to.Create(w, h)) {
        return CanvasResult::NoMemory;
    }
    RecordCanvasScale(s);
    return CanvasResult::Changed;
}

void ScaleLayers(CanvasState& s, CanvasScaleWork& work, Progress& progress) {
    const int w = work.width, h = work.height;
    progress.SetRange(s.doc.layers.Count());
    progress.SetStep(1);
    for (Layer* l = s.doc.layers.Bottom(); l; l = l->above) {
        // The new pixels replace the old only once they are complete.
        TileImage scaled;
        // The chain stops at the first failure, leaving the layer's old pixels in place. It reads
        // the area of the old canvas, so the document's size must not change until
        // FinishCanvasScale.
        if (l->image.CopyInto(work.from, Rect{0, 0, s.doc.width, s.doc.height}, false) &&
            Resample(work.to, work.from, work.kernel) && scaled.Init(w, h) &&
            scaled.FromBytes(work.to.Data(), w, h, false)) {
            l->image = std::move(scaled);
        }
        progress.Step();
    }
}

void FinishCanvasScale(CanvasState& s, CanvasScaleWork& work) {
    s.doc.width = work.width;
    s.doc.height = work.height;
    if (work.dpi > 0) s.doc.dpi = work.dpi;
    // The scratch images go before the thumbnails and the recomposition, which keeps the peak
    // memory down.
    work.from.Free();
    work.to.Free();
    FinishSizeChange(s, work.canvas);
}

CanvasResult ScaleCanvas(CanvasState& s, int w, int h, LanczosKernel kernel, int dpi, Progress& progress) {
    CanvasScaleWork work{w, h, kernel, dpi, {}, {}, {}};
    const CanvasResult r = BeginCanvasScale(s, work);
    if (r != CanvasResult::Changed) return r;
    ScaleLayers(s, work, progress);
    FinishCanvasScale(s, work);
    return r;
}

ScaleFields ScaleFromWidth(int oldW, int oldH, int width) {
    // From 800 x 600, a width of 400 gives height 300 and 50 percent. oldW must not be zero. The
    // product is taken in double, so it cannot overflow an int.
    return ScaleFields{width, Round(static_cast<double>(oldH) * width / oldW), Round(width * 100.0 / oldW)};
}

ScaleFields ScaleFromHeight(int oldW, int oldH, int height) {
    return ScaleFields{Round(static_cast<double>(oldW) * height / oldH), height, Round(height * 100.0 / oldH)};
}

ScaleFields ScaleFromPercent(int oldW, int oldH, int percent) {
    return ScaleFields{Round(percent * oldW * 0.01), Round(percent * oldH * 0.01), percent};
}

ScaleFields ScaleFromDpi(int oldW, int oldH, int oldDpi, int dpi) {
    // An old resolution of zero or less gives no ratio, so the size is kept at 100 percent. From
    // 300 to 150 dpi, 1000 x 800 becomes 500 x 400 at 50 percent.
    const double r = oldDpi > 0 ? static_cast<double>(dpi) / oldDpi : 1.0;
    return ScaleFields{Round(oldW * r), Round(r * oldH), Round(r * 100)};
}

}  // namespace nibora
