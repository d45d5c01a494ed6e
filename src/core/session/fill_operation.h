#pragma once
// The area tools as undo steps: the fill and the opaque-range erase at a canvas point,
// the closed-area fill of an outline, and the gradation along a line.
#include <cstdint>

#include "draw/gradient.h"
#include "image/box.h"
#include "session/canvas_state.h"

namespace nibora {

class BrushList;
class Progress;

enum class FillOutcome : int32_t { Done = 0, Nothing = 1, NoMemory = 2 };

// The density of the fill (tool 4) or closed-area fill (tool 6): the brush's with
// OptFlag bit 8 and a brush selected.
int FillDensity(const CanvasState& s, int tool, uint32_t optFlag, const BrushList& brushes);

// The fill (tool 4) or opaque-range erase (tool 5) seeded at canvas pixel (x, y); Alt at
// the press leaves the fill-reference layers out. Out of memory shows message 41005.
FillOutcome FillAt(CanvasState& s, int tool, int x, int y, bool altHeld, int density, Progress* progress);

// The closed-area fill of an outline image (canvas-sized work image, its dirty box d):
// paints what the outline encloses that lines of the reference close off.
FillOutcome ClosedAreaFill(CanvasState& s, const TileImage& outline, const Box& dirty, int density,
                           Progress* progress);

// The gradation from p0 to p1 (canvas pixels) over the selection's box, or else the
// canvas with the layer's table. Nothing when p0 equals p1.
FillOutcome GradationAt(CanvasState& s, const Gradation& g, GradPoint32 p0, GradPoint32 p1, Progress* progress);

}  // namespace nibora
