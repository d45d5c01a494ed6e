#pragma once
// One step of the undo history: its kind, the values its kind carries, and where its data
// lives (a memory block, a numbered temporary file, or nowhere).
#include <cstdint>
#include <variant>
#include <vector>

#include "image/box.h"

namespace nibora {

enum UndoKind : int16_t {
    kUndoLayerMove = 0,
    kUndoDeleteLayer = 1,
    kUndoNewLayer = 2,
    kUndoMoveDown = 3,
    kUndoMoveUp = 4,
    kUndoMerge = 5,
    kUndoUnmerge = 6,  // only as the reverse of kind 5
    kUndoMoveTo = 7,
    kUndoLayers = 8,
    kUndoEdit = 9,
    kUndoEditRedo = 10,  // only as the reverse of kind 9
    kUndoCanvasResize = 11,
    kUndoFlipLayer = 12,
    kUndoFlipAll = 13,
    kUndoCanvasScale = 14,
};

// --- the values of each kind (kinds 0 and 13 have none besides their data) ---

// Kinds 1 to 4 and 12: the index of the deleted layer, the new layer, the layer after
// its move down or up, the flipped layer.
struct UndoLayerStep {
    int16_t layer = 0;
};

// Kinds 5, 6 and 8: the number of layers stored in the data.
struct UndoLayerBlocks {
    int16_t count = 0;
};

// Kind 7: the layer's index after the move, and the index that MoveTo takes it back with
// (its old index, plus 1 when the move went up).
struct UndoMoveTo {
    int16_t layer = 0;
    int32_t target = 0;
};

// Kinds 9 and 10: the edited layer and the part of the canvas to redraw (x = -1 when none
// of the change lies inside the canvas).
struct UndoEdit {
    int16_t layer = 0;
    Rect redraw;
};

// Kind 11: the move of every layer that takes the step back, and the canvas size before it.
struct UndoCanvasResize {
    int32_t dx = 0, dy = 0;
    int32_t oldWidth = 0, oldHeight = 0;
};

// Kind 14: the number of layers stored (all of them), and the dpi and size before scaling.
struct UndoCanvasScale {
    int16_t layers = 0;
    int32_t oldDpi = 0;
    int32_t oldWidth = 0, oldHeight = 0;
};

using UndoFields = std::variant<std::monostate, UndoLayerStep, UndoLayerBlocks, UndoMoveTo, UndoEdit,
                                UndoCanvasResize, UndoCanvasScale>;

struct UndoRecord {
    int16_t kind = 0;
    int16_t fileNumber = -1;  // temporary file holding the data, or -1
    UndoFields fields;        // the values of the kind, set by whoever fills the record
    std::vector<uint8_t> block;  // the data when it is kept in memory
    uint32_t blockSize = 0;      // bytes of data (in the block or the file)
    bool hasData = false;        // false: no data was stored (or it could not be)
};

}  // namespace nibora
