#pragma once
// A free-hand brush stroke on the document, press to release, through the same calls the
// pointer input makes; and a headless entry that draws a recorded list of samples as one
// undo step (tests, benchmarks, the command line).
#include <span>
#include <string_view>
#include <vector>

#include "session/canvas_state.h"
#include "draw/stroke.h"

namespace nibora {

class BrushList;

struct StrokeBrush {
    int brushIndex = -1;       // -1: the working copy of the current brush; 0..4 registered
    bool keepPressure = true;
    bool eraserInUse = false;  // the pen's eraser end
};

// Press: configure the brush, begin the edit, begin the stroke at p.
void PressStroke(CanvasState& s, BrushList& brushes, const StrokePoint& p, const StrokeBrush& brush = {});
// One pointer move: the sample joins the ring (merged when it repeats the position), the
// stroke advances and the step ends.
void MoveStroke(CanvasState& s, const StrokePoint& p);
// Release at p: the smoothing is flushed, the last step shown and the edit ended.
void FinishStroke(CanvasState& s, const StrokePoint& p);

// Draws samples (at least one) as one stroke; false when there is nothing to draw on.
bool DrawStrokeSamples(CanvasState& s, BrushList& brushes, std::span<const StrokePoint> samples,
                       const StrokeBrush& brush = {});

// Recorded samples: one "x y pressure" per line; blank lines and lines starting with "#"
// are skipped, as is any line that does not hold three finite numbers.
std::vector<StrokePoint> ParseStrokeSamples(std::string_view text);

}  // namespace nibora
