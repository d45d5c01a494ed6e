#pragma once
// What the pointer and tablet code needs from the window it serves: the cursor, the keys
// held down, the clock, the mouse capture, and the ways to show what changed. The canvas
// widget implements it; tests implement it with a fake. Drawing steps reach the window
// through the document's EditObserver (app/edit_observer.h), whose CanvasChanged must
// render the back buffer over the box before it returns: the rubber bands are inverted
// into that buffer around each step.
#include <cstdint>
#include <string>

#include "image/box.h"
#include "view/view_state.h"

namespace nibora {

class Progress;
class ScaleRotatePreview;

// Cursor shapes the drags ask for.
enum class PointerCursor : int { Normal = 0, Scroll = 1, Rotate = 2, Wait = 3 };

class PointerHost {
public:
    virtual ~PointerHost() = default;

    // The pointer in canvas-window client coordinates (whole pixels).
    virtual ViewPoint CursorPos() const = 0;
    // Whether the key with that virtual-key code (input/virtual_key.h) is down now.
    virtual bool KeyHeld(int virtualKey) const = 0;
    // Milliseconds of a monotonic clock (wraps at 2^32).
    virtual uint32_t TickMs() const = 0;

    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // A press is ignored while a modal dialog of the program is open, while another
    // window holds the mouse capture, or when the pointer is not over the canvas.
    virtual bool ModalDialogOpen() const { return false; }
    virtual bool OtherWindowHasCapture() const { return false; }
    virtual bool PointerOverCanvas() const { return true; }

    // The back buffer was re-rendered in the window rectangle (a rubber band drawn or
    // erased, or a whole-view render): repaint it.
    virtual void RepaintWindow(const Rect& windowRect) = 0;
    // Zoom, angle or scroll changed and the back buffer holds the new picture: repaint all
    // and update the scroll bars, the zoom and angle sliders and the zoom status text.
    virtual void ViewChanged() = 0;
    // The layers moved, or the current layer changed: refresh the thumbnails, the layer
    // window and the preview window.
    virtual void LayersChanged() {}

    // Status bar part 3: the hint text of that string-table number (0: none),
    // or a free text (length and angle).
    virtual void ShowHint(int textId) = 0;
    virtual void ShowStatusText(const std::string& text) = 0;
    virtual void SetCursorShape(PointerCursor cursor) { (void)cursor; }

    // The Undo command of the main window (undo, recompose, redraw, layer window).
    virtual void Undo() = 0;
    // The current brush or its size or density changed: update the brush window.
    virtual void BrushChanged() {}
    // The text tool's first press began placing a text: open the text dialog.
    virtual void TextPlacingStarted() {}
    // The status bar's progress bar for fills and gradations (shown while the returned
    // object lives in use, hidden after ProgressDone); null when there is none.
    virtual Progress* StatusProgress() { return nullptr; }
    virtual void ProgressDone() {}

    // The rectangle-edit tool: the scale-and-rotate dialog over the lifted box, showing its
    // choices through preview (whose options it may change and the window keeps); the scale
    // (1 = 100 %) and the angle (radians, clockwise), false when cancelled.
    virtual bool AskScaleRotate(ScaleRotatePreview& preview, double& scale, double& angle) {
        return (void)preview, (void)scale, (void)angle, false;
    }
    // The canvas changed size (trim).
    virtual void CanvasResized() {}
};

}  // namespace nibora
