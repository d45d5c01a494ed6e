#pragma once
// Running a filter on the session's current layer: as one undo step through the filter
// draw context (overwrite, the mask layer's cap, the selection as gate), over the
// selection's box or the layer's reach; and the preview of a part of the layer.
#include "filter/filter_table.h"
#include "session/canvas_state.h"

namespace nibora {

class Progress;

// What a filter runs over: the selection's box when there is a selection, else the
// current layer's reach (its table box united with the canvas).
Box FilterRectangle(const CanvasState& s);

// ApplyFilter's results.
enum FilterJobResult : int {
    kFilterNothing = -2,  // no current layer: nothing to do
    kFilterNoCopy = -1,   // the source copy could not be made: nothing ran
    kFilterNoMemory = 0,  // the worker ran out of memory: the undo step is open
    kFilterDone = 1,
};

// The job: copies the source (unless the filter takes none), opens the undo step, sets the
// filter draw context and runs the worker. Touches only the document, so it may run on the
// job's thread; FinishFilter must follow on the session's thread with the result.
int ApplyFilter(CanvasState& s, const FilterCommand& f, const FilterValues& values, Progress& progress);
// Closes the undo step when one was opened (records, recomposes and shows the changed
// box); when memory ran out, 41005, and a partly written result is undone at once.
void FinishFilter(CanvasState& s, int result);
// Both on the calling thread; true when the filter ran.
bool RunFilter(CanvasState& s, const FilterCommand& f, const FilterValues& values, Progress& progress);

// The preview: preview becomes the preview box (min(canvas, box) each side), white, with
// the filter's result for the area at (x, y) (moved into the canvas) as grey. Nothing in
// the document changes. False when there is nothing to preview or memory ran out.
bool MakeFilterPreview(CanvasState& s, const FilterCommand& f, const FilterValues& values, int x, int y,
                       RgbImage& preview);

}  // namespace nibora
