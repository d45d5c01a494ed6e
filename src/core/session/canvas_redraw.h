#pragma once
// The redraw paths of the document: every edit ends in one of these. They recompose
// canvasImage from the layers and render the canvas window's back buffer; the canvas
// widget then repaints the returned window rectangle (or everything).
#include <cstdint>
#include <optional>

#include "session/canvas_state.h"
#include "image/box.h"
#include "view/view_state.h"

namespace nibora {

// Recomposes canvas rect (x, y, w, h) (clipped to the canvas) and renders the window
// rectangle over it: the rectangle to repaint, or none when nothing visible changed.
std::optional<Rect> UpdateCanvasRect(CanvasState& state, ViewState& view, int32_t x, int32_t y, int32_t w,
                                     int32_t h);
// The same for an inclusive dirty box.
std::optional<Rect> UpdateCanvasBox(CanvasState& state, ViewState& view, const Box& box);
// Recomposes the rect of canvasImage from the document, with the pixels of a selection
// being moved over the current layer and the selection's tinted overlay.
void RecomposeRect(CanvasState& state, const Rect& rect);
// Recomposes the selection's box (clipped to the canvas) with the tinted overlay or
// without it: the document writers take their thumbnail from canvasImage, where the
// overlay has no place.
void RecomposeSelectionBox(CanvasState& state, bool withOverlay);
// Recomposes box (clipped to the canvas) and tells the edit observer, which shows it at
// once with show.
void ShowCanvasBox(CanvasState& state, Box box, bool show);

// The box a draw context wrote to since its dirty box was last cleared (empty when none).
inline Box DirtyBox(const DrawContext& dc) {
    return dc.dirtyValid ? Box{dc.dirtyX1, dc.dirtyY1, dc.dirtyX2, dc.dirtyY2} : Box{};
}

// Runs one step of a stroke (step()) and shows the canvas box it changed at once; the draw
// context's dirty box keeps covering the whole stroke for the release.
template <class Step>
void ShowStrokeStep(CanvasState& state, Step&& step) {
    DrawContext& dc = state.drawContext;
    const Box before = DirtyBox(dc);
    dc.ClearDirty();
    step();
    const Box changed = DirtyBox(dc);
    ShowCanvasBox(state, changed, true);
    const Box all = UnionBox(before, changed);
    if (!all.Empty()) {
        dc.ClearDirty();
        dc.AddDirty(all.x1, all.y1);
        dc.AddDirty(all.x2, all.y2);
    }
}
// Recomposes the whole canvas.
void RecomposeAll(CanvasState& state);
// Recomposes everything and renders the whole client area smoothly; repaint everything
// (and let the preview window refresh itself).
void RefreshAll(CanvasState& state, ViewState& view);

}  // namespace nibora
