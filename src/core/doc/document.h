#pragma once
// The document: what the files store and composition reads. Its size, resolution and
// paper colour, the layers and which of them is current. The editing session around it
// (composed image, view, drawing, undo, selection) lives in session/canvas_state.h.
#include <cstdint>

#include "image/layer_list.h"

namespace nibora {

class DocumentRecorder;

struct Document {
    LayerList layers;
    int32_t width = 0;     // canvas size, 1..9999
    int32_t height = 0;
    int32_t dpi = 96;
    int32_t currentIndex = 0;      // 0 is the top layer
    Layer* currentLayer = nullptr;
    uint32_t paperColour = 0xFFFFFF;  // chosen paper colour (0x00RRGGBB)
    // Leaves the undo records of the edit operations; null: none. The session's undo
    // history implements it.
    DocumentRecorder* recorder = nullptr;
};

}  // namespace nibora
