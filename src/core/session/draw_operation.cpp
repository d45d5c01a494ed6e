/*
 * Brackets a drawing operation so that it becomes one undo step. SetupDrawContext points the
 * shared draw context at the current layer and its gates, and BeginDraw then clears the error
 * flags and dirty box and starts a fresh capture of old tiles. A tool that draws in several steps
 * calls EndStep after each one, which grows opDirty, and finally EndDraw; a tool that draws in one
 * go calls EndDrawWithStep instead. EndDraw decides from opDirty and the error flags whether to
 * record the edit, so both must stay intact until then.
 */
#include "session/draw_operation.h"

#include "session/edit_observer.h"
#include "util/message_sink.h"
#include "session/undo_ops.h"
#include "draw/brush_setup.h"
#include "doc/compose.h"
#include "session/canvas_redraw.h"
#include "draw/brush_list.h"

namespace nibora {
namespace {

DrawType DrawTypeFromBits(uint32_t bits) {
    // The callers pass three bits, 0 to 7, but the values above 4 are not used as draw types and
    // fall back to Overlay.
    return bits <= 4 ? static_cast<DrawType>(bits) : DrawType::Overlay;
}

void ShowMessage(CanvasState& s, int id) {
    if (s.messages) s.messages->ShowMessage(id);
}

}  // namespace

void ConfigureBrush(CanvasState& s, BrushList& brushes, int brushIndex, bool keepPressure, bool eraserInUse) {
    const BrushEntry& e = brushes.EntryFor(brushIndex, keepPressure, eraserInUse);
    // An empty texture image is passed as null, meaning that the option window supplies none.
    const GreyImage* option = s.textureImage.Empty() ? nullptr : &s.textureImage;
    ApplyBrushRecord(e.record, e.images, option, brushes.Images().DefaultTip(), keepPressure,
                     s.brushParams, s.drawContext);
}

void SetupDrawContext(CanvasState& s, BrushList* brushes, int tool, int brushIndex, bool keepPressure,
                      bool eraserInUse) {
    DrawContext& dc = s.drawContext;
    dc.canvasWidth = s.doc.width;
    dc.canvasHeight = s.doc.height;
    dc.pixelSink = PixelSink::WriteWithCapture;
    dc.target = s.doc.currentLayer ? &s.doc.currentLayer->image : nullptr;
    dc.brush = &s.brushParams;
    dc.texture = s.textureImage.Empty() ? nullptr : &s.textureImage;
    dc.limitImage = s.doc.currentLayer ? s.doc.layers.MaskFor(s.doc.currentLayer) : nullptr;
    // The selection gates drawing when it has tiles; a null pointer leaves the whole layer open.
    dc.selectionImage = s.selectionImage.CountTiles() > 0 ? &s.selectionImage : nullptr;
    dc.thinLine = false;
    const DrawSettings& t = s.tools;
    switch (tool) {
        case kToolBrush:
            // With no brush list the brush fields keep what an earlier setup put there.
            if (brushes) ConfigureBrush(s, *brushes, brushIndex, keepPressure, eraserInUse);
            break;
        case kToolDot: {
            dc.drawType = DrawType::Overwrite;
            dc.texture = nullptr;
            // The low byte is the plot kind and bit 8 the thin line: 0x102 gives kind 2 with a
            // thin line, while a kind above 2 falls back to Plot1.
            const int kind = t.toolDot & 0xFF;
            dc.plotKind = kind <= 2 ? static_cast<PlotKind>(kind) : PlotKind::Plot1;
            dc.thinLine = (t.toolDot & 0x100) != 0;
            break;
        }
        // The draw type sits in bits 8 to 10, so 0x300 gives 3. The other fill tools keep it at
        // different shifts in their own words.
        case kToolShapeFill: dc.drawType = DrawTypeFromBits((t.toolPolyPaint >> 8) & 7); break;
        case kToolShapeErase: dc.drawType = DrawType::Erase; break;
        case kToolFill: dc.drawType = DrawTypeFromBits((t.toolPaint >> 3) & 7); break;
        case kToolOpaqueErase:
            dc.drawType = DrawType::Erase;
            dc.texture = nullptr;
            break;
        case kToolClosedFill: dc.drawType = DrawTypeFromBits((t.toolPaintClose >> 1) & 7); break;
        case kToolGradation: dc.drawType = DrawTypeFromBits((t.toolGrad >> 8) & 7); break;
        case kToolText: dc.drawType = DrawType::Overlay; break;
        // These tools move pixels about as they are, so texture, mask layer and selection are all
        // taken out of the way.
        case kToolRectEdit:
        case kToolSelection:
            dc.drawType = DrawType::Overwrite;
            dc.texture = nullptr;
            dc.limitImage = nullptr;
            dc.selectionImage = nullptr;
            break;
        default: break;
    }
}

void BeginDraw(CanvasState& s) {
    DrawContext& dc = s.drawContext;
    dc.errorFlags = 0;
    dc.dirtyValid = 0;
    dc.canvasWidth = s.doc.width;
    dc.canvasHeight = s.doc.height;
    dc.dabCache.ForgetTip();
    s.opDirty = Box{};
    s.undoCapture.FreeTiles();
    dc.captureImage = &s.undoCapture;
    if (s.doc.currentLayer) {
        // Without a table the edit could not be undone consistently: treat it as a
        // capture that ran out of memory.
        if (!s.undoCapture.CopyGeometry(s.doc.currentLayer->image)) dc.errorFlags |= kErrorCaptureTile;
        // Kept from before the edit, because drawing may extend the layer's tile table and the
        // undo record needs the layout it started from.
        s.captureGeometry = s.doc.currentLayer->image.GetGeometry();
    }
}

bool EndStep(CanvasState& s, bool show) {
    DrawContext& dc = s.drawContext;
    // No valid dirty box means that the step wrote nothing, so there is nothing to recompose or
    // add to the operation.
    if (!dc.dirtyValid) return false;
    const Box box{dc.dirtyX1, dc.dirtyY1, dc.dirtyX2, dc.dirtyY2};
    s.opDirty = UnionBox(s.opDirty, box);
    ShowCanvasBox(s, box, show);
    return true;
}

void EndDraw(CanvasState& s) {
    DrawContext& dc = s.drawContext;
    const bool changed = !s.opDirty.Empty();
    // Failures are reported even when nothing could be drawn at all.
    if (dc.errorFlags & kErrorLayerTile) ShowMessage(s, 41006);
    if (dc.errorFlags & kErrorCaptureTile) {
        // With old tiles missing from the capture this edit cannot be taken back, and earlier
        // records would no longer fit the layer, so the whole history goes.
        s.undo.Clear();
        ShowMessage(s, 41007);
    }
    if (changed && dc.errorFlags == 0) {
        // A layer may reach beyond the canvas, so the box is clipped for display. An edit wholly
        // outside is still recorded, with the rectangle {-1, 0, 0, 0} standing for no visible
        // area.
        Box box = IntersectBox(s.opDirty, Box{0, 0, s.doc.width - 1, s.doc.height - 1});
        const Rect rect = box.Empty() ? Rect{-1, 0, 0, 0} : Rect::FromBox(box);
        RecordEdit(s, rect);
    }
    // Must follow RecordEdit, which works from the captured tiles.
    s.undoCapture.FreeTiles();
    if (changed && s.doc.currentLayer) {
        s.doc.currentLayer->thumbnailStale = 1;
        if (s.editObserver) s.editObserver->EditFinished(s.doc.currentIndex);
    }
}

void EndDrawWithStep(CanvasState& s) {
    DrawContext& dc = s.drawContext;
    // Assigned, not united: the context's dirty box already covers the whole operation, so this is
    // not meant to be mixed with EndStep.
    s.opDirty = DirtyBox(dc);
    const Box box = s.opDirty;
    EndDraw(s);
    // Shown after EndDraw, so the observer hears EditFinished before this box is recomposed.
    if (!box.Empty()) ShowCanvasBox(s, box, true);
}

}  // namespace nibora
