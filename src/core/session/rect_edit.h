#pragma once
// The rectangle-edit tool's operations on the current layer within a canvas box: flips,
// scale and rotate, and trimming the canvas to the box. Each is one undo step.
#include "image/box.h"
#include "session/canvas_state.h"
#include "session/canvas_transform.h"
#include "util/progress.h"

namespace nibora {

enum class RectEditMode : int { FlipHorizontal = 0, FlipVertical = 1, ScaleRotate = 2, Trim = 3 };

// The dragged box clipped to the canvas; empty when it lies outside.
Box RectEditBox(const CanvasState& s, const Box& dragged);

// Mirrors the box's pixels left to right or top to bottom.
void FlipBox(CanvasState& s, const Box& box, bool vertical);

// The box's pixels scaled by scale (1 = 100 %) and turned by angle (radians, clockwise on
// screen) about the box's centre, smoothed. False when the block could not be made or the
// result would miss the layer (nothing changes then).
bool ScaleRotateBox(CanvasState& s, const Box& box, double scale, double angle, Progress* progress = nullptr);

// The canvas becomes the box (the layers keep every pixel).
CanvasResult TrimToBox(CanvasState& s, const Box& box);

}  // namespace nibora
