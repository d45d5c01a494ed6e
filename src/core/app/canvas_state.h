#pragma once
// The document with its composed image; later parts of the program add their members
// (drawing context, undo history, selection, view and tool state) here.
#include <array>
#include <cstdint>

#include "app/settings.h"
#include "draw/brush_params.h"
#include "draw/draw_context.h"
#include "draw/stroke.h"
#include "image/grey_image.h"
#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"
#include "undo/undo_history.h"

namespace nibora {

class DocumentRecorder;
class EditObserver;
class MessageSink;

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

    // Drawing and undo.
    UndoHistory undo;
    TileImage undoCapture;          // tiles touched by the running edit, as they were before
    TileGeometry captureGeometry;   // the current layer's geometry when the edit began
    DrawContext drawContext;
    BrushParams brushParams;
    StrokeState stroke;
    Box opDirty;                    // union of the step boxes of the running operation
    DrawSettings tools;             // tool settings ([Draw] section)
    std::array<uint16_t, 4> headTail = {};  // taper presets HeadTail1..4
    GreyImage textureImage;         // the option window's texture; empty when none
    TileImage selectionImage;       // the selection mask; no tiles = no selection
    MessageSink* messages = nullptr;
    EditObserver* editObserver = nullptr;
};

}  // namespace nibora
