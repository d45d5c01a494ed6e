#pragma once
// Operations on the document's layers: create, delete, reorder, merge, show and hide,
// flags and opacity. They leave undo records through state.recorder and never talk to
// the user: the caller redraws and shows messages (41005 for DocResult::NoMemory).
#include <cstdint>
#include <string_view>

#include "app/canvas_state.h"
#include "util/progress.h"

namespace nibora {

enum class DocResult {
    Unchanged,  // nothing to do
    Changed,
    NoMemory,   // a layer could not be created (also at the 400-layer limit)
};

inline constexpr int kMaxCanvasSide = 9999;

// Percent shown to the user for an opacity 0..128, and back.
int OpacityToPercent(int opacity);
int PercentToOpacity(int percent);

bool NewCanvas(CanvasState& s, int w, int h, int dpi, bool withLayer);
void SetCurrent(CanvasState& s, int index, bool refresh);

// Layer creation: the new layer lands directly above the current one and becomes current.
// With a geometry the image takes it and no thumbnail is built (undo restores it).
DocResult NewLayer(CanvasState& s, bool record, const TileGeometry* geometry = nullptr);
// rgb is placed at the canvas's top-left; the layer is at least canvas-sized. An empty
// name keeps the default "Layer%d".
DocResult NewLayerFromRgb(CanvasState& s, const RgbImage& rgb, bool useAlpha,
                          std::u16string_view name = {});
DocResult NewLayerFromCopy(CanvasState& s, const TileImage& copy);
DocResult DuplicateLayer(CanvasState& s);

bool DeleteLayer(CanvasState& s, bool record);
bool ClearLayer(CanvasState& s);
bool MergeMoveDown(CanvasState& s);
bool MergeDown(CanvasState& s);
bool CombineVisible(CanvasState& s, Progress& progress);
DocResult CombineVisibleToNew(CanvasState& s, Progress& progress);

bool MoveUp(CanvasState& s, bool record);
bool MoveDown(CanvasState& s, bool record);
bool MoveTo(CanvasState& s, int index, bool record);

void ShowAll(CanvasState& s);
void HideAll(CanvasState& s);
void ShowOnlyCurrent(CanvasState& s);
void ToggleVisible(CanvasState& s, int index);
void ToggleVisibleGroup(CanvasState& s);
void ToggleChecked(CanvasState& s);
void SetOpacity(CanvasState& s, int index, int value);
void StepOpacity(CanvasState& s, bool down);
bool SelectAdjacent(CanvasState& s, bool down);

bool FlipLayer(CanvasState& s);
bool FlipAllLayers(CanvasState& s);

// Flag toggles by layer index; an index out of range does nothing.
void ToggleFillReference(CanvasState& s, int index);
void ToggleHighlight(CanvasState& s, int index);
void ToggleCheckMark(CanvasState& s, int index);
void SetMaskMode(CanvasState& s, int index, int mode);
void SetGroupMode(CanvasState& s, int index, int mode);

}  // namespace nibora
