#pragma once
// The selection brush: a stroke of the current brush (its tip, size and pressure rules,
// at full density) painted into the selection instead of a layer, adding to it or, with
// subtract, removing from it. The selection is not part of the undo history.
#include "draw/stroke.h"
#include "session/canvas_state.h"

namespace nibora {

class BrushList;

// Points the draw context at a canvas-sized selection-like image: plain selection writes
// (add, or remove with DrawType::Compare), no capture, texture, mask layer or gate.
void DirectToSelectionSink(CanvasState& s, TileImage& target, DrawType type);

// Press at p: false when there is nothing to paint on (no canvas, or nothing to remove).
bool BeginSelectionBrush(CanvasState& s, BrushList& brushes, const StrokePoint& p, bool subtract);
// One pointer move: the new dabs are shown at once.
void MoveSelectionBrush(CanvasState& s, const StrokePoint& p);
// Release at p: the selection box takes in what was painted; a removal that leaves
// nothing ends the selection.
void FinishSelectionBrush(CanvasState& s, const StrokePoint& p, bool subtract);

}  // namespace nibora
