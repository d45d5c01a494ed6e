#pragma once
// Operations on the document's layers: create, delete, reorder, merge, show and hide,
// flags and opacity. They leave undo records through state.recorder and never talk to
// the user: the caller redraws and shows messages (41005 for DocResult::NoMemory).
#include <cstdint>
#include <string_view>

#include "doc/document.h"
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

// Empties the document and gives it the size (each side 1..9999) and dpi, with one
// canvas-sized layer when withLayer. False when a side is too large or the layer cannot
// be made.
bool NewCanvas(Document& s, int w, int h, int dpi, bool withLayer);
void SetCurrent(Document& s, int index, bool refresh);

// Layer creation: the new layer lands directly above the current one and becomes current.
// With a geometry the image takes it and no thumbnail is built (undo restores it).
DocResult NewLayer(Document& s, bool record, const TileGeometry* geometry = nullptr);
// rgb is placed at the canvas's top-left; the layer is at least canvas-sized. An empty
// name keeps the default "Layer%d".
DocResult NewLayerFromRgb(Document& s, const RgbImage& rgb, bool useAlpha,
                          std::u16string_view name = {});
DocResult NewLayerFromCopy(Document& s, const TileImage& copy);
DocResult DuplicateLayer(Document& s);

bool DeleteLayer(Document& s, bool record);
bool ClearLayer(Document& s);
bool MergeMoveDown(Document& s);
bool MergeDown(Document& s);
bool CombineVisible(Document& s, Progress& progress);
DocResult CombineVisibleToNew(Document& s, Progress& progress);

bool MoveUp(Document& s, bool record);
bool MoveDown(Document& s, bool record);
bool MoveTo(Document& s, int index, bool record);

void ShowAll(Document& s);
void HideAll(Document& s);
void ShowOnlyCurrent(Document& s);
void ToggleVisible(Document& s, int index);
void ToggleVisibleGroup(Document& s);
void ToggleChecked(Document& s);
void SetOpacity(Document& s, int index, int value);
void StepOpacity(Document& s, bool down);
bool SelectAdjacent(Document& s, bool down);

bool FlipLayer(Document& s);
bool FlipAllLayers(Document& s);

// Flag toggles by layer index; an index out of range does nothing.
void ToggleFillReference(Document& s, int index);
void ToggleHighlight(Document& s, int index);
void ToggleCheckMark(Document& s, int index);
void SetMaskMode(Document& s, int index, int mode);
void SetGroupMode(Document& s, int index, int mode);

}  // namespace nibora
