#pragma once
// The canvas view: zoom, rotation about the window centre, left-right mirror and scroll,
// and the exact mapping between canvas-window pixels and canvas pixels in both directions.
// The document holds one ViewState; nothing here is ever stored in a document.
#include <cstdint>
#include <optional>

#include "image/box.h"
#include "image/rgb_image.h"
#include "view/view_flags.h"

namespace nibora {

struct ViewPoint {
    int32_t x = 0, y = 0;
    bool operator==(const ViewPoint&) const = default;
};

struct ViewPointF {
    double x = 0, y = 0;
};

inline constexpr int32_t kMinZoom = 5;
inline constexpr int32_t kMaxZoom = 800;
inline constexpr int32_t kMaxAngle = 18000;  // hundredths of a degree

// Cached trigonometry of the transform, recomputed after every zoom or angle change.
struct ViewTrig {
    double cosNeg = 1, sinNeg = 0;  // of -theta
    double invScale = 1, scale = 1;
    double cosPos = 1, sinPos = 0;  // of +theta
};

// Settings the view reads (config.ini); colours are 0xAARRGGBB, AA a weight out of 256.
struct ViewSettings {
    int32_t defScale = 100;
    int32_t scaleAddUp = 100;   // zoom step at and above 100 %
    int32_t scaleAddDown = 15;  // zoom step below 100 %
    int32_t rotateAdd = 45;     // whole degrees
    uint32_t canvasBkCol = 0xB4B4B4;
    int32_t gridW = 100, gridH = 100;
    uint32_t gridCol = 0x400040FF;
    int32_t gridCouX = 2, gridCouY = 2;
    uint32_t gridCouCol = 0x40FF00FF;
    bool showGrid = false;
    bool showSplit = false;
    bool showScrollBars = true;
};

// One scroll bar in the platform-neutral form: positions min..max, a page of `page`.
// A Qt scroll bar takes minimum = min, maximum = QtMaximum(), pageStep = page, value = pos.
struct ScrollBarState {
    int32_t min = 0;
    int32_t max = 0;
    int32_t page = 0;
    int32_t pos = 0;
    int32_t centre = 0;  // the position at which the scroll offset on this axis is 0
    int32_t QtMaximum() const { return max - page + 1 > min ? max - page + 1 : min; }
    bool operator==(const ScrollBarState&) const = default;
};

struct ViewState {
    RgbImage windowBuffer;  // back buffer; client size rounded up to multiples of 128
    int32_t clientW = 0, clientH = 0;
    ViewPoint viewOrigin;  // canvas point shown at the reference point
    ViewPoint viewScroll;  // window pixels; reference point = client centre - viewScroll
    int32_t zoom = 100;    // percent, kMinZoom..kMaxZoom
    int32_t angle = 0;     // hundredths of a degree, -18000..18000
    bool mirrored = false;
    ViewTrig trig;
    ViewSettings settings;
    ScrollBarState hBar, vBar;

    // Start values: zoom from settings.defScale, no rotation, no scroll.
    void Init();
    void RecomputeTrig();
    // Follows the grid, mirror, scroll-bar and split bits of ViewFlags (view/view_flags.h).
    void ApplyViewFlags(uint16_t viewFlags);

    int32_t RefX() const { return clientW / 2 - viewScroll.x; }
    int32_t RefY() const { return clientH / 2 - viewScroll.y; }
    Rect ClientRect() const { return Rect{0, 0, clientW, clientH}; }

    ViewPoint WindowToCanvas(double wx, double wy) const;
    ViewPointF WindowToCanvasF(double wx, double wy) const;
    ViewPoint CanvasToWindow(int32_t cx, int32_t cy) const;
    // A window displacement in canvas units (dragging).
    ViewPoint WindowVectorToCanvas(double dx, double dy) const;
    // The clipped window rectangle that covers canvas rect (x, y, w, h), or none when it
    // is not visible.
    std::optional<Rect> CanvasRectToWindowRect(int32_t x, int32_t y, int32_t w, int32_t h) const;

    // viewOrigin = the canvas point at the client centre, scroll 0, bars recomputed.
    void CentreOrigin(int32_t canvasW, int32_t canvasH);
    // viewOrigin = the canvas centre, scroll 0 (a new, opened, resized or scaled document).
    void ResetViewOrigin(int32_t canvasW, int32_t canvasH);
    // Recomputes both scroll bars from the canvas corners (only while they are shown).
    void UpdateScrollBars(int32_t canvasW, int32_t canvasH);
    // Grows windowBuffer to cover the client area (never shrinks it). False when the
    // buffer could not be made; rendering is then skipped until a later resize succeeds.
    bool EnsureWindowBuffer();
};

// The zoom one step up or down from `zoom` with the configured steps (before clamping).
int32_t StepZoomValue(int32_t zoom, bool up, int32_t scaleAddUp, int32_t scaleAddDown);
// Clamps a zoom to kMinZoom..kMaxZoom.
int32_t ClampZoom(int32_t zoom);
// Brings an angle into -18000..18000 by one turn at most.
int32_t WrapAngle(int32_t angle);
// Truncation toward zero into int32, saturating instead of overflowing.
int32_t TruncToInt32(double v);

}  // namespace nibora
