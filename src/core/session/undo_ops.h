#pragma once
// Undo and redo of the document, and the recording operations that the commands call
// (the layer operations reach them through the DocumentRecorder hook).
#include <span>

#include "session/canvas_state.h"

namespace nibora {

class DocumentRecorder;

// What the view has to do after an undo or redo (the session has already followed the
// document: see Undo).
struct UndoResult {
    enum Action : int {
        RedrawRect = -1,       // recompose and redraw rect; layerIndex's thumbnail is stale
        Recompose = 0,
        RecomposeLayers = 1,   // and refresh the layer window
        CanvasSize = 2,        // the canvas is now width x height: recentre the view, title
        CanvasSizeDpi = 3,     // the same, and show the new dpi
    };
    bool done = false;
    Action action = Recompose;
    Rect rect;
    int layerIndex = -1;
    int width = 0, height = 0;
};

// Undo and redo leave the session following the document: the drawing context has the
// canvas size and the current layer's thumbnail is up to date; after a canvas-size change
// canvasImage has the new size, recomposed, and every thumbnail is rebuilt. Otherwise the
// caller recomposes what the result names.
UndoResult Undo(CanvasState& s);
UndoResult Redo(CanvasState& s);

// Makes the operations on s.doc leave their records in s.undo.
void AttachUndoRecorder(CanvasState& s);

// Kind 0: the move tool moved the layers marked moved by (dx, dy).
void RecordLayerMove(CanvasState& s, int dx, int dy);
// Kind 9: the end of an edit of the current layer; rect is the changed part of the canvas
// (x = -1 when none of it lies inside the canvas). Uses s.undoCapture and
// s.captureGeometry, and frees the touched tiles that became empty.
void RecordEdit(CanvasState& s, const Rect& rect);
// Kind 11: the canvas is about to change size from (oldW, oldH) with every layer moved by
// (dx, dy).
void RecordCanvasResize(CanvasState& s, int dx, int dy, int oldW, int oldH);
// Kind 14: every layer, the size and the dpi, before the canvas is scaled.
void RecordCanvasScale(CanvasState& s);

}  // namespace nibora
