#pragma once
// The editing session: the document with its composed image, the drawing context, the
// undo history and the selection, and the observers that hear of edits.
#include <array>
#include <cstdint>
#include <memory>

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

struct CanvasState {
    CanvasState() = default;
    // The undo recorder points back at its session: a session stays where it was made.
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

    Document doc;
    RgbImage canvasImage;             // the composed document, doc.width x doc.height
    TileImage workImage;              // tool work image (moved selection, previews)
    bool workImageMoving = false;     // a selection is being moved: blend workImage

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
    std::unique_ptr<DocumentRecorder> undoRecorder;  // see AttachUndoRecorder
};

// The document's NewCanvas, and the composed image made canvas-sized (left unfilled).
bool NewCanvas(CanvasState& s, int w, int h, int dpi, bool withLayer);
// Makes canvasImage the document's size when it is not; false when it cannot be made.
bool FitCanvasImage(CanvasState& s);

}  // namespace nibora
