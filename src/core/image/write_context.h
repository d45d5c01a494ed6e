#pragma once
// The part of the drawing context that the capturing write of TileImage uses:
// canvas size, undo capture image, error flags, dirty box, and the write-mode hook.
#include <cstdint>

namespace nibora {

class TileImage;

enum WriteErrorFlags : uint16_t {
    kErrorLayerTile = 1,    // allocating a tile of the layer failed: the edit is incomplete
    kErrorCaptureTile = 2,  // allocating an undo capture tile or table failed
};

struct WriteContext {
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    uint16_t errorFlags = 0;
    TileImage* captureImage = nullptr;  // undo capture of the running edit, or null
    int32_t dirtyX1 = 0, dirtyY1 = 0, dirtyX2 = 0, dirtyY2 = 0;
    int16_t dirtyValid = 0;

    virtual ~WriteContext() = default;

    // New value for pixel (x, y) of target when density v is written there, or -1 when
    // nothing is to be written (masked out, limited, or equal to the current value).
    // cur is target's current value at (x, y). The plain form stores v.
    virtual int ComputeValue(const TileImage& target, int x, int y, int v, int cur) const {
        (void)target; (void)x; (void)y;
        return v == cur ? -1 : v;
    }

    void AddDirty(int x, int y) {
        if (!dirtyValid) {
            dirtyX1 = dirtyX2 = x;
            dirtyY1 = dirtyY2 = y;
            dirtyValid = 1;
            return;
        }
        if (x < dirtyX1) dirtyX1 = x;
        if (x > dirtyX2) dirtyX2 = x;
        if (y < dirtyY1) dirtyY1 = y;
        if (y > dirtyY2) dirtyY2 = y;
    }
    void ClearDirty() { dirtyValid = 0; }
};

}  // namespace nibora
