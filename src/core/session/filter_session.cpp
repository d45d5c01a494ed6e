/*
 * Runs a filter's worker on the current layer, either for real or into a small preview image.
 * BaseRun fills in what both uses share; ApplyFilter adds the source, target and draw context, and
 * MakeFilterPreview adds the preview image instead. ApplyFilter leaves its undo step open after
 * the worker has run, and its result code tells FinishFilter whether there is a step to close, so
 * the two must be called as a pair with that code handed on. RunFilter does this on one thread.
 */
#include "session/filter_session.h"

#include <algorithm>

#include "session/canvas_redraw.h"
#include "session/draw_operation.h"
#include "session/edit_observer.h"
#include "session/undo_ops.h"
#include "util/message_sink.h"
#include "util/progress.h"

namespace nibora {
namespace {

// The box of the selection's set pixels; empty when nothing is selected.
Box SelectionContentBox(const TileImage& sel) {
    // Starts empty and grows by one-pixel boxes; missing tiles count as unselected. In a tile with
    // origin (64, 0), a set pixel at u = 3, v = 5 adds the point (67, 5).
    Box box;
    for (int ty = 0; ty < sel.TilesY(); ++ty)
        for (int tx = 0; tx < sel.TilesX(); ++tx) {
            const uint8_t* tile = sel.Tile(tx, ty);
            if (!tile) continue;
            int ox = 0, oy = 0;
            sel.TileOrigin(tx, ty, ox, oy);
            for (int v = 0; v < kTileSide; ++v)
                for (int u = 0; u < kTileSide; ++u)
                    if (tile[v * kTileSide + u]) box = UnionBox(box, Box{ox + u, oy + v, ox + u, oy + v});
        }
    return box;
}

// Counts tiles, not pixels: a mask whose tiles hold nothing but zeros still passes as a selection
// here.
bool HasSelection(const CanvasState& s) { return s.selectionImage.CountTiles() > 0; }

FilterRun BaseRun(CanvasState& s, const FilterCommand& f) {
    // Source and rectangle, and the target or preview image, are left for the caller to set.
    FilterRun run;
    run.flags = f.flags;
    run.layers = &s.doc.layers;
    run.currentIndex = s.doc.currentIndex;
    run.dpi = s.doc.dpi;
    run.canvasWidth = s.doc.width;
    run.canvasHeight = s.doc.height;
    run.previewWidth = PreviewSide(f, s.doc.width);
    run.previewHeight = PreviewSide(f, s.doc.height);
    run.random = &s.drawContext.random;
    run.texture = s.textureImage.Empty() ? nullptr : &s.textureImage;
    return run;
}

}  // namespace

Box FilterRectangle(const CanvasState& s) {
    if (HasSelection(s)) {
        const Box box = SelectionContentBox(s.selectionImage);
        // A selection with tiles but no set pixel yields an empty box, and the layer's reach is
        // used instead.
        if (!box.Empty()) return box;
    }
    return s.doc.currentLayer ? s.doc.currentLayer->image.ReachBox(s.doc.width, s.doc.height) : Box{};
}

int ApplyFilter(CanvasState& s, const FilterCommand& f, const FilterValues& values, Progress& progress) {
    Layer* layer = s.doc.currentLayer;
    if (!layer || !f.worker) return kFilterNothing;
    TileImage copy;
    const TileImage* source = &layer->image;
    // A dialog filter reads from a copy, so that the pixels it writes do not feed back into its
    // own input. Other kinds read the layer itself. With kFilterNoSource the copy stays empty,
    // saving the memory.
    if (f.kind == FilterKind::Dialog) {
        source = &copy;
        if (!(f.flags & kFilterNoSource) && !copy.CopyFrom(layer->image)) return kFilterNoCopy;
    }
    // The returns above come before this call, so their two codes mean that no step is open. The
    // context is set by hand below because SetupDrawContext is not used for filters.
    BeginDraw(s);
    DrawContext& dc = s.drawContext;
    dc.pixelSink = PixelSink::WriteWithCapture;
    dc.drawType = DrawType::Overwrite;
    dc.texture = nullptr;
    dc.target = &layer->image;
    dc.limitImage = s.doc.layers.MaskFor(layer);
    dc.selectionImage = HasSelection(s) ? &s.selectionImage : nullptr;
    FilterRun run = BaseRun(s, f);
    run.source = source;
    run.target = &layer->image;
    run.dc = &dc;
    run.progress = &progress;
    run.rect = FilterRectangle(s);
    // The progress counts rows of the rectangle: a box from y = 10 to 19 makes 10.
    run.SetRange(run.rect.Height());
    const bool ok = f.worker(values, run);
    // The worker had the context in its hands and may have switched the draw type, so it is put
    // back.
    dc.drawType = DrawType::Overwrite;
    return ok ? kFilterDone : kFilterNoMemory;
}

void FinishFilter(CanvasState& s, int result) {
    if (result == kFilterNothing) return;
    // kFilterNoCopy came back before BeginDraw: there is no step to close, and what remains is the
    // message.
    if (result != kFilterNoCopy) EndDrawWithStep(s);
    if (result == kFilterDone) return;
    // A worker that ran out of memory may have written part of its result: the step it
    // left is undone at once, so the layer is as it was (the partial result stays redoable).
    if (result == kFilterNoMemory) {
        const UndoResult undone = Undo(s);
        if (undone.done && undone.rect.w > 0) RecomposeRect(s, undone.rect);
        if (undone.done && s.editObserver) {
            s.editObserver->CanvasChanged(Box{0, 0, s.doc.width - 1, s.doc.height - 1}, true);
            s.editObserver->EditFinished(s.doc.currentIndex);
        }
    }
    if (s.messages) s.messages->ShowMessage(41005);
}

bool RunFilter(CanvasState& s, const FilterCommand& f, const FilterValues& values, Progress& progress) {
    const int result = ApplyFilter(s, f, values, progress);
    FinishFilter(s, result);
    return result == kFilterDone;
}

bool MakeFilterPreview(CanvasState& s, const FilterCommand& f, const FilterValues& values, int x, int y,
                       RgbImage& preview) {
    Layer* layer = s.doc.currentLayer;
    if (!layer || !f.worker || f.previewBox <= 0) return false;
    FilterRun run = BaseRun(s, f);
    if (run.previewWidth <= 0 || run.previewHeight <= 0) return false;
    // The image is kept when its size already fits, so repeated previews need no new allocation.
    if (preview.Width() != run.previewWidth || preview.Height() != run.previewHeight) {
        if (!preview.Create(run.previewWidth, run.previewHeight)) return false;
    }
    preview.Fill(0xFFFFFF);
    // Moves the area inside the canvas without shrinking it: with a canvas 1000 wide and a preview
    // of 200, x = 950 becomes 800 and the area covers 800 to 999. A preview side must not exceed
    // the canvas side, or the upper limit would fall below zero.
    x = std::clamp(x, 0, s.doc.width - run.previewWidth);
    y = std::clamp(y, 0, s.doc.height - run.previewHeight);
    // No copy is needed here, since the result goes to the preview image and the layer is merely
    // read. Target and draw context stay unset.
    run.source = &layer->image;
    run.rect = Box{x, y, x + run.previewWidth - 1, y + run.previewHeight - 1};
    run.preview = &preview;
    return f.worker(values, run);
}

}  // namespace nibora
