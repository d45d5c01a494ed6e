/*
 * Keeps the selection in three fields that must agree: selectionImage holds the values,
 * selectionBox bounds them and selectionValid says that they count. Operations that change it make
 * sure of a table, write, update the box and let ReleaseEmptySelection drop a selection with no
 * pixels left. Layer edits run inside a BeginDraw bracket so that they form an undo step. A move
 * spreads that bracket over several calls: BeginSelectionMove opens it, MoveSelectionBy shifts
 * both images and DropSelectionMove closes it.
 */
#include "session/selection_ops.h"

#include <cmath>

#include "select/selection_mask.h"
#include "session/canvas_redraw.h"
#include "session/draw_operation.h"
#include "util/message_sink.h"

namespace nibora {

namespace {

// Box corners are inclusive, hence the minus one: a 400 x 300 canvas gives (0, 0) to (399, 299).
Box CanvasBox(const CanvasState& s) { return Box{0, 0, s.doc.width - 1, s.doc.height - 1}; }

void Show(CanvasState& s, const Box& box) { ShowCanvasBox(s, box, false); }

// The selection's pixels cleared in the current layer through the capturing write; the
// undo bracket is left open for the caller.
void BeginClearSelected(CanvasState& s) {
    SetupDrawContext(s, nullptr, kToolSelection, -1, false);
    BeginDraw(s);
    DrawContext& dc = s.drawContext;
    ForEachSetPixel(s.selectionImage, [&dc](int x, int y, uint8_t) { WriteWithCapture(dc, x, y, 0); });
}

// The box CopySelection and the move take: the layer's table within the selection box.
Box SelectedLayerBox(const CanvasState& s) {
    return IntersectBox(s.doc.currentLayer->image.TableBox(), s.selectionBox);
}

}  // namespace

// The table alone is not enough, because EnsureSelectionImage makes one before anything is
// selected.
bool HasSelection(const CanvasState& s) { return s.selectionValid && s.selectionImage.HasTable(); }

Box LayerReach(const CanvasState& s) {
    return s.doc.currentLayer ? s.doc.currentLayer->image.ReachBox(s.doc.width, s.doc.height) : CanvasBox(s);
}

bool EnsureSelectionImage(CanvasState& s) {
    if (s.selectionImage.HasTable()) return true;
    return s.selectionImage.InitFromBox(LayerReach(s));
}

void DropSelection(CanvasState& s) {
    s.selectionImage.Free();
    s.selectionValid = false;
    s.selectionBox = Box{};
}

void SelectNone(CanvasState& s) {
    // Box and flag are read first because DropSelection resets them, and the redraw needs the old
    // area.
    const Box old = s.selectionBox;
    const bool had = s.selectionValid;
    DropSelection(s);
    if (had) Show(s, old);
}

void SelectAll(CanvasState& s) {
    // Freeing the old table makes EnsureSelectionImage build one over the layer's present reach
    // instead of keeping what is there.
    s.selectionImage.Free();
    const Box reach = LayerReach(s);
    if (!EnsureSelectionImage(s) || !FillBox(s.selectionImage, reach, 255)) {
        DropSelection(s);
        if (s.messages) s.messages->ShowMessage(41005);
        return;
    }
    s.selectionBox = reach;
    s.selectionValid = true;
    Show(s, reach);
}

void InvertSelection(CanvasState& s) {
    const Box reach = LayerReach(s);
    if (!EnsureSelectionImage(s)) return;
    const Box old = s.selectionValid ? s.selectionBox : Box{};
    // Every pixel of the reach changes, so the new box is the reach.
    const bool ok = InvertBox(s.selectionImage, reach);
    s.selectionBox = reach;
    s.selectionValid = true;
    // Inverting a full selection leaves only zeros, and this then takes back the flag and box set
    // just above.
    ReleaseEmptySelection(s);
    if (!ok && s.messages) s.messages->ShowMessage(41005);
    Show(s, UnionBox(old, reach));
}

void ReleaseEmptySelection(CanvasState& s) {
    // Also serves callers that made a table and then wrote nothing into it, so that an empty one
    // does not linger.
    if (!s.selectionImage.HasTable() || s.selectionImage.FreeEmptyTiles()) DropSelection(s);
}

void AddSelectionPolygon(CanvasState& s, Polygon polygon, bool subtract) {
    if (polygon.Count() < 3 || !polygon.Close()) return;
    if (!EnsureSelectionImage(s)) {
        if (s.messages) s.messages->ShowMessage(41005);
        return;
    }
    DrawContext& dc = s.drawContext;
    dc.canvasWidth = s.doc.width;
    dc.canvasHeight = s.doc.height;
    dc.drawType = subtract ? DrawType::Compare : DrawType::Overlay;  // SelectionWrite: remove or add
    dc.ClearDirty();
    ScanPolygon(dc, s.selectionImage, polygon, subtract ? 0 : 255, PixelSink::SelectionWrite);
    const Box changed = DirtyBox(dc);
    if (!changed.Empty()) {
        // The box is only ever widened here, also when subtracting, so it is an outer bound and
        // not a tight fit.
        s.selectionBox = UnionBox(s.selectionValid ? s.selectionBox : Box{}, changed);
        s.selectionValid = s.selectionValid || !subtract;
    }
    // Subtracting can clear the last pixel, and without a valid selection the table may have been
    // made for nothing. Adding to a valid selection cannot empty it, so the tile scan is skipped
    // then.
    if (subtract || !s.selectionValid) ReleaseEmptySelection(s);
    Show(s, changed);
}

bool CopySelection(CanvasState& s) {
    if (!HasSelection(s) || !s.doc.currentLayer) return false;
    if (!CopySelected(s.doc.currentLayer->image, s.selectionImage, SelectedLayerBox(s), s.copyImage)) {
        if (s.messages) s.messages->ShowMessage(41005);
    }
    return true;
}

bool CutSelection(CanvasState& s) {
    if (!CopySelection(s)) return false;
    BeginClearSelected(s);
    EndDrawWithStep(s);
    return true;
}

DocResult PasteToNewLayer(CanvasState& s) {
    if (s.copyImage.CountTiles() == 0) return DocResult::Unchanged;
    return NewLayerFromCopy(s.doc, s.copyImage);
}

void FillSelection(CanvasState& s, bool erase) {
    if (!s.doc.currentLayer) return;
    // The gates every tool has (texture, mask layer, selection), none of a tool's own.
    SetupDrawContext(s, nullptr, -1, -1, false);
    DrawContext& dc = s.drawContext;
    dc.drawType = erase ? DrawType::Erase : DrawType::Overlay;
    BeginDraw(s);
    // The loop visits the whole box; the selection gate in the draw context keeps unselected
    // pixels inside it unchanged.
    const Box box = HasSelection(s) ? s.selectionBox : s.doc.currentLayer->image.TableBox();
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) WriteWithCapture(dc, x, y, 255);
    EndDrawWithStep(s);
}

bool BeginSelectionMove(CanvasState& s, bool overwrite) {
    if (!HasSelection(s) || !s.doc.currentLayer) return false;
    // The pixels are copied before BeginClearSelected wipes them, and a failed copy returns with
    // the layer still whole.
    if (!CopySelected(s.doc.currentLayer->image, s.selectionImage, SelectedLayerBox(s), s.workImage)) {
        s.workImage.Free();
        if (s.messages) s.messages->ShowMessage(41005);
        return false;
    }
    SelectionMoveState& m = s.selectionMove;
    m = SelectionMoveState{};
    m.oldBox = s.selectionBox;
    m.overwrite = overwrite;
    BeginClearSelected(s);
    // This flag is what MoveSelectionBy and DropSelectionMove test, so both do nothing unless a
    // lift succeeded.
    s.workImageMoving = true;
    EndStep(s, true);
    return true;
}

void MoveSelectionBy(CanvasState& s, const ViewState& view, ViewPoint p, ViewPoint q) {
    if (!s.workImageMoving) return;
    SelectionMoveState& m = s.selectionMove;
    // Window movement is summed and the total converted, since single steps can be less than a
    // canvas pixel. At 400 % zoom without rotation, four moves of 1 window pixel add up to 1
    // canvas pixel, while each quarter pixel converted alone could be lost.
    m.windowDx += p.x - q.x;
    m.windowDy += p.y - q.y;
    const ViewPoint total = view.WindowVectorToCanvas(m.windowDx, m.windowDy);
    // Only the part not yet applied is moved: a total of 5 with canvasDx at 3 shifts by 2.
    const int dx = total.x - m.canvasDx, dy = total.y - m.canvasDy;
    if (dx == 0 && dy == 0) return;
    m.canvasDx = total.x;
    m.canvasDy = total.y;
    s.workImage.MoveOrigin(dx, dy, true);
    // Both images shift by the same amount, because the drop reads workImage at the coordinates of
    // selectionImage.
    s.selectionImage.MoveOrigin(dx, dy, true);
    const Box old = s.selectionBox;
    s.selectionBox = Box{old.x1 + dx, old.y1 + dy, old.x2 + dx, old.y2 + dy};
    ShowCanvasBox(s, UnionBox(old, s.selectionBox), true);
}

void DropSelectionMove(CanvasState& s) {
    if (!s.workImageMoving) return;
    SelectionMoveState& m = s.selectionMove;
    DrawContext& dc = s.drawContext;
    dc.texture = nullptr;
    // The lifted pixels were already limited to the selection, so only the current layer's mask
    // still gates the drop.
    dc.selectionImage = nullptr;
    dc.limitImage = s.doc.currentLayer ? s.doc.layers.MaskFor(s.doc.currentLayer) : nullptr;
    dc.drawType = m.overwrite ? DrawType::Overwrite : DrawType::Overlay;
    dc.ClearDirty();
    // Overwriting walks the selection, so lifted zeros are put down too; otherwise only non-zero
    // lifted pixels are visited. Over a layer value of 200, a selected pixel of value 0 writes 0
    // in the first case and leaves 200 in the second.
    if (m.overwrite) {
        ForEachSetPixel(s.selectionImage, [&](int x, int y, uint8_t) {
            WriteWithCapture(dc, x, y, s.workImage.GetPixel(x, y));
        });
    } else {
        ForEachSetPixel(s.workImage, [&dc](int x, int y, uint8_t v) { WriteWithCapture(dc, x, y, v); });
    }
    // Added by hand because this path goes straight to EndDraw without calling EndStep.
    if (dc.dirtyValid) s.opDirty = UnionBox(s.opDirty, Box{dc.dirtyX1, dc.dirtyY1, dc.dirtyX2, dc.dirtyY2});
    s.workImage.Free();
    s.workImageMoving = false;
    EndDraw(s);
    // Covers the place the pixels were lifted from as well as the one where they landed.
    ShowCanvasBox(s, UnionBox(m.oldBox, s.selectionBox), true);
}

void MoveSelectionWithLayers(CanvasState& s, int dx, int dy) {
    if (!HasSelection(s) || (dx == 0 && dy == 0)) return;
    s.selectionImage.MoveOrigin(dx, dy, true);
    const Box b = s.selectionBox;
    s.selectionBox = Box{b.x1 + dx, b.y1 + dy, b.x2 + dx, b.y2 + dy};
}

void SetSelectionFromMask(CanvasState& s, const RgbImage* image, const GreyImage* mask, const Rect& rect,
                          bool useAlpha) {
    // Clearing first means no old values mix with the new ones; with an empty rect the call ends
    // here, with nothing selected.
    SelectNone(s);
    if (rect.Empty() || !EnsureSelectionImage(s)) return;
    if (image && s.doc.currentLayer) {
        SetupDrawContext(s, nullptr, kToolSelection, -1, false);
        BeginDraw(s);
        s.doc.currentLayer->image.WriteFromRgb(s.drawContext, image, rect, mask, s.selectionImage, useAlpha);
        EndStep(s, false);
        EndDraw(s);
    }
    if (mask) {
        // A saved selection comes back with the values it was saved with.
        for (int j = 0; j < rect.h && j < mask->Height(); ++j) {
            const uint8_t* row = mask->Row(j);
            for (int i = 0; i < rect.w && i < mask->Width(); ++i) {
                // Zero bytes need no write, as the selection was emptied at the start.
                if (row[i]) s.selectionImage.SetPixelRaw(rect.x + i, rect.y + j, row[i]);
            }
        }
    } else if (!FillBox(s.selectionImage, rect.ToBox(), 255) && s.messages) {
        s.messages->ShowMessage(41005);
    }
    s.selectionBox = rect.ToBox();
    s.selectionValid = true;
    // A mask of zeros only has selected nothing, so the flag set above is withdrawn here.
    ReleaseEmptySelection(s);
    Show(s, rect.ToBox());
}

}  // namespace nibora
