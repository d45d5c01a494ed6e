/*
 * Rebuilds parts of canvasImage from the document and passes the result to the view or the edit
 * observer. The public functions differ in how they choose the rectangle and whom they tell; the
 * pixels come from one shared routine. Tints are blended into canvasImage itself, so they go on
 * after the layers are composed.
 */
#include "session/canvas_redraw.h"

#include "anim/onion_skin.h"
#include "doc/compose.h"
#include "session/edit_observer.h"
#include "view/view_commands.h"

namespace nibora {

namespace {

void Recompose(CanvasState& state, const Rect& rect, bool withOverlay) {
    if (!state.animationEdit) {
        // The work image joins the layers only while it is being moved; otherwise a null pointer
        // leaves it out.
        RecomposeRect(state.doc, state.canvasImage, rect, state.workImageMoving ? &state.workImage : nullptr);
    } else {
        // Animation editing takes paper and onion skin instead of the normal composition, limited
        // to the rectangle FillPaper returns.
        const Rect r = FillPaper(state.doc, state.canvasImage, rect);
        if (!r.Empty()) ComposeOnionSkin(state.doc, state.canvasImage, r, state.onionSkin);
    }
    const WorkTint& tint = state.workTint;
    if (tint.shown && state.workImage.HasTable())
        state.workImage.BlendDisplay(state.canvasImage, rect, tint.colour & 0xFFFFFF, tint.opacity);
    if (withOverlay && state.selectionValid && state.selectionImage.HasTable()) {
        const uint32_t colour = state.tools.toolSel;
        // The top byte of the colour is the overlay's opacity and the low 24 bits its colour:
        // 0x80FF0000 blends 0xFF0000 at 128.
        state.selectionImage.BlendDisplay(state.canvasImage, rect, colour & 0xFFFFFF, static_cast<int>(colour >> 24));
    }
}

}  // namespace

void RecomposeRect(CanvasState& state, const Rect& rect) { Recompose(state, rect, true); }

void RecomposeSelectionBox(CanvasState& state, bool withOverlay) {
    if (!state.selectionValid || !state.selectionImage.HasTable() || state.canvasImage.Empty()) return;
    // The selection may reach past the canvas, so its box is cut to the document first.
    const Box box = IntersectBox(state.selectionBox, Box{0, 0, state.doc.width - 1, state.doc.height - 1});
    if (!box.Empty()) Recompose(state, Rect::FromBox(box), withOverlay);
}

void ShowCanvasBox(CanvasState& state, Box box, bool show) {
    box = IntersectBox(box, Box{0, 0, state.doc.width - 1, state.doc.height - 1});
    if (box.Empty()) return;
    RecomposeRect(state, Rect::FromBox(box));
    // The observer is told after the pixels are rebuilt, and gets the clipped box; a box wholly
    // off the canvas is not reported.
    if (state.editObserver) state.editObserver->CanvasChanged(box, show);
}

std::optional<Rect> UpdateCanvasRect(CanvasState& state, ViewState& view, int32_t x, int32_t y, int32_t w,
                                     int32_t h) {
    // The view's overload is given the recomposition as a callback, which keeps it independent of
    // CanvasState.
    return UpdateCanvasRect(view, state.canvasImage, x, y, w, h,
                            [&state](const Rect& rect) { RecomposeRect(state, rect); });
}

std::optional<Rect> UpdateCanvasBox(CanvasState& state, ViewState& view, const Box& box) {
    if (box.Empty()) return std::nullopt;
    // The box is inclusive: x from 2 to 5 becomes a width of 4.
    const Rect r = Rect::FromBox(box);
    return UpdateCanvasRect(state, view, r.x, r.y, r.w, r.h);
}

void RecomposeAll(CanvasState& state) {
    if (state.canvasImage.Empty()) return;
    RecomposeRect(state, Rect{0, 0, state.canvasImage.Width(), state.canvasImage.Height()});
}

void RefreshAll(CanvasState& state, ViewState& view) {
    // Must come before the redraw, which renders from canvasImage.
    RecomposeAll(state);
    RedrawView(view, state.canvasImage, true);
}

}  // namespace nibora
