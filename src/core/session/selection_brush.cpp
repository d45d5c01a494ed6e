#include "session/selection_brush.h"

#include "session/canvas_redraw.h"
#include "session/draw_operation.h"
#include "session/selection_ops.h"
#include "util/message_sink.h"

namespace nibora {

namespace {

Box DirtyBox(const DrawContext& dc) {
    return dc.dirtyValid ? Box{dc.dirtyX1, dc.dirtyY1, dc.dirtyX2, dc.dirtyY2} : Box{};
}

// Runs one stroke step and shows the pixels it changed; the draw context's dirty box
// keeps covering the whole stroke for the release.
template <class Step>
void ShowStep(CanvasState& s, Step&& step) {
    DrawContext& dc = s.drawContext;
    const Box before = DirtyBox(dc);
    dc.ClearDirty();
    step();
    const Box changed = DirtyBox(dc);
    ShowCanvasBox(s, changed, true);
    const Box all = UnionBox(before, changed);
    if (!all.Empty()) {
        dc.ClearDirty();
        dc.AddDirty(all.x1, all.y1);
        dc.AddDirty(all.x2, all.y2);
    }
}

}  // namespace

void DirectToSelectionSink(CanvasState& s, TileImage& target, DrawType type) {
    DrawContext& dc = s.drawContext;
    dc.canvasWidth = s.doc.width;
    dc.canvasHeight = s.doc.height;
    dc.target = &target;
    dc.pixelSink = PixelSink::SelectionWrite;
    dc.drawType = type;
    dc.captureImage = nullptr;
    dc.texture = nullptr;
    dc.limitImage = dc.selectionImage = nullptr;
    dc.errorFlags = 0;
    dc.ClearDirty();
}

bool BeginSelectionBrush(CanvasState& s, BrushList& brushes, const StrokePoint& p, bool subtract) {
    if (subtract && !HasSelection(s)) return false;
    if (!EnsureSelectionImage(s)) {
        if (s.messages) s.messages->ShowMessage(41005);
        return false;
    }
    ConfigureBrush(s, brushes, -1, true);
    s.brushParams.density = 255;
    DirectToSelectionSink(s, s.selectionImage, subtract ? DrawType::Compare : DrawType::Overlay);
    ShowStep(s, [&] { BeginStroke(s.stroke, s.drawContext, p); });
    return true;
}

void MoveSelectionBrush(CanvasState& s, const StrokePoint& p) {
    PushPoint(s.stroke.ring, p.x, p.y, p.pressure, true);
    ShowStep(s, [&] { AdvanceStroke(s.stroke, s.drawContext); });
}

void FinishSelectionBrush(CanvasState& s, const StrokePoint& p, bool subtract) {
    ShowStep(s, [&] { FlushStroke(s.stroke, s.drawContext, p); });
    const Box painted = DirtyBox(s.drawContext);
    if (!subtract && !painted.Empty()) {
        s.selectionBox = s.selectionValid ? UnionBox(s.selectionBox, painted) : painted;
        s.selectionValid = true;
    }
    // Nothing added leaves a fresh table empty; a removal may have taken the last pixel.
    ReleaseEmptySelection(s);
}

}  // namespace nibora
