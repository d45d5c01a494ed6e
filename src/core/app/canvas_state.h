#pragma once
// The document with its composed image; later parts of the program add their members
// (drawing context, undo history, selection, view and tool state) here.
#include <cstdint>

#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"

namespace nibora {

class DocumentRecorder;

struct CanvasState {
    LayerList layers;
    int32_t width = 0;     // canvas size, 1..9999
    int32_t height = 0;
    int32_t dpi = 96;
    int32_t currentIndex = 0;      // 0 is the top layer
    Layer* currentLayer = nullptr;
    uint32_t paperColour = 0xFFFFFF;  // chosen paper colour (0x00RRGGBB)
    RgbImage canvasImage;             // the composed document, width x height
    TileImage workImage;              // tool work image (moved selection, previews)
    bool workImageMoving = false;     // a selection is being moved: blend workImage
    DocumentRecorder* recorder = nullptr;  // leaves undo records of layer operations; null: none
};

}  // namespace nibora
