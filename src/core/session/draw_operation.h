#pragma once
// The bracket that turns one drawing operation (a stroke, a shape, a fill) into one undo
// step: set up the draw context for the tool, begin (undo capture), end each step (the
// changed box is recomposed and shown), end the operation (messages, undo record).
#include "session/canvas_state.h"

namespace nibora {

class BrushList;

enum ToolId : int {
    kToolBrush = 0,
    kToolDot = 1,
    kToolShapeFill = 2,
    kToolShapeErase = 3,
    kToolFill = 4,
    kToolOpaqueErase = 5,
    kToolClosedFill = 6,
    kToolGradation = 7,
    kToolText = 8,
    kToolMeasure = 9,
    kToolMove = 10,
    kToolCanvasRotate = 11,
    kToolRectEdit = 12,
    kToolSelection = 13,
    kToolEyedropper = 14,
};

// Chooses the brush record (brush index -1: the working copy; 0..4: registered slots)
// and fills the brush parameters and the brush fields of the draw context.
void ConfigureBrush(CanvasState& s, BrushList& brushes, int brushIndex, bool keepPressure,
                    bool eraserInUse = false);

// Fills the draw context for a tool. brushes is needed for the brush tool only.
void SetupDrawContext(CanvasState& s, BrushList* brushes, int tool, int brushIndex, bool keepPressure,
                      bool eraserInUse = false);

void BeginDraw(CanvasState& s);
// Adds the step's dirty box to the operation box, recomposes it and tells the window.
// False when the step changed nothing.
bool EndStep(CanvasState& s, bool show);
// Ends the operation: reports allocation failures, frees touched tiles that became empty
// and records the undo step.
void EndDraw(CanvasState& s);
// EndDraw for tools that draw everything in one step: the step box is the operation box,
// and it is recomposed and shown afterwards.
void EndDrawWithStep(CanvasState& s);

}  // namespace nibora
