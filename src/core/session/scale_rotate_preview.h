#pragma once
// The scale-and-rotate dialog's work on the canvas: while it is open the box's values are
// held in a block and emptied from the current layer, and the result of the dialog's scale
// and angle is previewed in workImage, shown in one colour over the layers. Closing puts
// the values back; OK then writes the scaled and turned box as one undo step.
#include <cstdint>

#include "image/box.h"
#include "image/grey_image.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora {

// ScaleRotOpt: bits 0-23 the preview colour (0xRRGGBB), bit 24 a smooth preview, bit 25
// the preview shown.
inline constexpr uint32_t kScaleRotColourMask = 0xFFFFFFu;
inline constexpr uint32_t kScaleRotSmoothPreview = 1u << 24;
inline constexpr uint32_t kScaleRotPreview = 1u << 25;
// The opacity of the preview colour (layer scale).
inline constexpr int kScaleRotPreviewOpacity = 128;

// The factor of a scale typed in percent: whole tenths of a percent, 0.1 % to 1000 %.
double ScaleRotateFactor(double percent);
// Degrees to the angle in radians (clockwise on screen).
double ScaleRotateAngle(double degrees);

class ScaleRotatePreview {
public:
    ScaleRotatePreview(CanvasState& s, uint32_t options) : s_(s), options_(options) {}
    ~ScaleRotatePreview();  // puts the values back when still lifted
    ScaleRotatePreview(const ScaleRotatePreview&) = delete;
    ScaleRotatePreview& operator=(const ScaleRotatePreview&) = delete;

    // Takes the box (inside the canvas) out of the current layer, without undo, and shows
    // the preview at 100 % and 0 degrees when it is on. False when there is no layer or
    // memory runs out: nothing changed then.
    bool Lift(const Box& box);
    bool Lifted() const { return lifted_; }
    const Box& LiftedBox() const { return box_; }

    // The preview switch, smoothing and colour, then the preview made again for scale (a
    // factor) and angle (radians): drawn when the switch is on, cleared when it is off.
    void Show(uint32_t options, double scale, double angle);
    uint32_t Options() const { return options_; }
    // Everything the preview has covered since the lift, the lifted box included.
    const Box& PreviewBox() const { return previewBox_; }

    // Ends the preview and puts the values back; with apply, the box is then scaled and
    // turned (smoothed) into the layer as one undo step. Returns whether the layer changed.
    bool Finish(bool apply, double scale, double angle, Progress* progress = nullptr);

private:
    void Restore();

    CanvasState& s_;
    uint32_t options_;
    GreyImage block_;
    Box box_, previewBox_;
    bool lifted_ = false;
};

}  // namespace nibora
