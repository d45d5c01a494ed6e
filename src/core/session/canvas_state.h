#pragma once
// The editing session: the document with its composed image, the drawing context, the
// undo history and the selection, and the observers that hear of edits.
#include <array>
#include <cstdint>
#include <memory>

#include "anim/onion_skin.h"
#include "session/settings.h"
#include "draw/brush_params.h"
#include "draw/draw_context.h"
#include "draw/stroke.h"
#include "doc/document.h"
#include "doc/document_recorder.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"
#include "undo/undo_history.h"

namespace nibora {

class EditObserver;
class MessageSink;

// A selection being moved with its pixels (workImage holds them meanwhile).
struct SelectionMoveState {
    Box oldBox;                 // the selection box when the move began
    bool overwrite = false;     // the drop overwrites (zeros included) instead of overlaying
    double windowDx = 0, windowDy = 0;  // pointer displacement so far, window pixels
    int canvasDx = 0, canvasDy = 0;     // what the selection has moved, canvas pixels
};

// workImage shown over the composed layers in one colour (a tool's preview).
struct WorkTint {
    bool shown = false;
    uint32_t colour = 0;  // 0xRRGGBB
    int opacity = 128;    // on the layer scale (128 = full)
};

struct CanvasState {
    CanvasState() = default;
    // The undo recorder points back at its session: a session stays where it was made.
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

    Document doc;
    RgbImage canvasImage;             // the composed document, doc.width x doc.height
    TileImage workImage;              // tool work image (moved selection, previews)
    bool workImageMoving = false;     // a selection is being moved: blend workImage
    WorkTint workTint;                // or blend it tinted over all the layers
    bool animationEdit = false;       // compose the onion skin instead of the layers
    OnionSkinOptions onionSkin;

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
    Box selectionBox;               // holds every selected pixel (canvas, inclusive)
    bool selectionValid = false;    // a selection exists (with selectionImage's table)
    TileImage copyImage;            // what Copy and Cut took; pasted as a new layer
    SelectionMoveState selectionMove;
    MessageSink* messages = nullptr;
    EditObserver* editObserver = nullptr;
    std::unique_ptr<DocumentRecorder> undoRecorder;  // see AttachUndoRecorder
};

// The document's NewCanvas, and the composed image made canvas-sized (left unfilled).
bool NewCanvas(CanvasState& s, int w, int h, int dpi, bool withLayer);
// Animation edit mode, the joined ends and the onion-skin colours from the settings
// (ViewFlags bits 2 and 8, section [Anim]).
void ApplyAnimationSettings(CanvasState& s, const Settings& settings);
// Makes canvasImage the document's size when it is not; false when it cannot be made.
bool FitCanvasImage(CanvasState& s);

}  // namespace nibora
