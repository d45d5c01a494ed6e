/*
 * Runs a brush stroke whose dabs land in selectionImage. Begin prepares the brush and aims the
 * shared draw context at the selection, each move pushes one point and advances the stroke, and
 * finish flushes the rest and updates the selection box. The calls must come in that order, since
 * the stroke and context in the canvas state carry everything between them.
 */
#include "session/selection_brush.h"

#include "session/canvas_redraw.h"
#include "session/draw_operation.h"
#include "session/selection_ops.h"
#include "util/message_sink.h"

namespace nibora {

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
    // Tested before EnsureSelectionImage, so a refused removal creates no table.
    if (subtract && !HasSelection(s)) return false;
    if (!EnsureSelectionImage(s)) {
        if (s.messages) s.messages->ShowMessage(41005);
        return false;
    }
    ConfigureBrush(s, brushes, -1, true);
    s.brushParams.density = 255;
    DirectToSelectionSink(s, s.selectionImage, subtract ? DrawType::Compare : DrawType::Overlay);
    ShowStrokeStep(s, [&] { BeginStroke(s.stroke, s.drawContext, p); });
    return true;
}

void MoveSelectionBrush(CanvasState& s, const StrokePoint& p) {
    PushPoint(s.stroke.ring, p.x, p.y, p.pressure, true);
    ShowStrokeStep(s, [&] { AdvanceStroke(s.stroke, s.drawContext); });
}

void FinishSelectionBrush(CanvasState& s, const StrokePoint& p, bool subtract) {
    ShowStrokeStep(s, [&] { FlushStroke(s.stroke, s.drawContext, p); });
    const Box painted = DirtyBox(s.drawContext);
    // A removal leaves selectionBox as it was, so the box may be wider than what remains selected.
    if (!subtract && !painted.Empty()) {
        s.selectionBox = s.selectionValid ? UnionBox(s.selectionBox, painted) : painted;
        s.selectionValid = true;
    }
    // Nothing added leaves a fresh table empty; a removal may have taken the last pixel.
    ReleaseEmptySelection(s);
}

}  // namespace nibora
