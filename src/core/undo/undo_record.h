#pragma once
// One step of the undo history: its kind, the small values that go with it, and where
// its data lives (a memory block, a numbered temporary file, or nowhere).
#include <cstdint>
#include <vector>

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

struct UndoRecord {
    int16_t kind = 0;
    int16_t fileNumber = -1;  // temporary file holding the data, or -1
    int16_t index = 0;        // a layer index or a count, by kind
    int32_t a = 0, b = 0, c = 0, d = 0;
    std::vector<uint8_t> block;  // the data when it is kept in memory
    uint32_t blockSize = 0;      // bytes of data (in the block or the file)
    bool hasData = false;        // false: no data was stored (or it could not be)
};

}  // namespace nibora
