#pragma once
// The selection of a session: select none, all and invert, copy, cut and paste, fill and
// erase through it, moving it with its pixels, and setting it from a mask (imports).
// Every operation recomposes what it changed and tells the edit observer.
#include "doc/document_ops.h"
#include "draw/polygon.h"
#include "image/box.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "session/canvas_state.h"
#include "view/view_state.h"

namespace nibora {

// A selection exists: the valid flag and a tile table.
bool HasSelection(const CanvasState& s);
// The current layer's table box united with the canvas (the canvas alone without a layer).
Box LayerReach(const CanvasState& s);

// Gives selectionImage a table over the current layer's reach when it has none.
bool EnsureSelectionImage(CanvasState& s);
// Forgets the selection without redrawing (new document, canvas resize or scale).
void DropSelection(CanvasState& s);
void SelectNone(CanvasState& s);
void SelectAll(CanvasState& s);
void InvertSelection(CanvasState& s);
// Frees the all-zero tiles; no tile left ends the selection.
void ReleaseEmptySelection(CanvasState& s);

// Adds the polygon (canvas vertices, closed here) to the selection, or removes it with
// subtract; nothing for fewer than three vertices.
void AddSelectionPolygon(CanvasState& s, Polygon polygon, bool subtract);

// The selected pixels of the current layer into copyImage. False without a selection.
bool CopySelection(CanvasState& s);
// Copy, then clear the selected pixels of the current layer as one undo step.
bool CutSelection(CanvasState& s);
// A new layer above the current one from copyImage; Unchanged when it holds nothing
// (NoMemory: the caller shows 41005).
DocResult PasteToNewLayer(CanvasState& s);
// Fills (Overlay with 255) or erases the selection's box of the current layer, or the whole
// layer without a selection, through the gates of every tool (texture, mask layer,
// selection); one undo step.
void FillSelection(CanvasState& s, bool erase);

// The selected pixels are lifted into workImage (cleared in the layer; the undo step stays
// open until the drop). False without a selection or current layer.
bool BeginSelectionMove(CanvasState& s, bool overwrite);
// The pointer went from window point q to p: the selection and its pixels follow by the
// whole canvas pixels of the total displacement.
void MoveSelectionBy(CanvasState& s, const ViewState& view, ViewPoint p, ViewPoint q);
// Puts the lifted pixels down where the selection now is and closes the undo step.
void DropSelectionMove(CanvasState& s);

// The layer-move tool moved the layers by (dx, dy) canvas pixels: the selection follows.
void MoveSelectionWithLayers(CanvasState& s, int dx, int dy);

// Sets the selection to rect (canvas): with image (rect-sized) its pixels are written into
// the current layer first, as one undo step, taking the value from alpha with useAlpha,
// else from the darkness; mask (rect-sized) marks the selected pixels with its non-zero
// bytes, all of rect without it. A mask alone keeps its values in the selection.
void SetSelectionFromMask(CanvasState& s, const RgbImage* image, const GreyImage* mask, const Rect& rect,
                          bool useAlpha);

}  // namespace nibora
