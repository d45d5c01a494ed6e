/*
 * Takes a box out of the current layer while a scale and an angle are tried on it. Lift copies the
 * box into block_ and zeroes it in the layer; Show draws from that untouched block into workImage
 * each time, so repeated changes lose no quality. Finish writes the block back before the real
 * edit runs, and lifted_ keeps these calls in order.
 */
#include "session/scale_rotate_preview.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "select/scale_rotate.h"
#include "session/canvas_redraw.h"
#include "session/rect_edit.h"
#include "session/selection_ops.h"

namespace nibora {

// The cut drops part tenths: 33.37 becomes 333 tenths and the factor 0.333. Zero and negative
// input end at 0.001, input above 1000 at 10.
double ScaleRotateFactor(double percent) {
    // Within the int range before the cut; NaN counts as the smallest scale.
    const double tenths = std::isnan(percent) ? 0.0 : std::clamp(percent * 10, -1.0, 20000.0);
    return std::clamp(static_cast<int>(tenths), 1, 10000) * 0.001;
}

double ScaleRotateAngle(double degrees) { return degrees * 0.017453292519943295; }

ScaleRotatePreview::~ScaleRotatePreview() {
    if (lifted_) Finish(false, 1.0, 0.0);
}

bool ScaleRotatePreview::Lift(const Box& box) {
    if (lifted_ || box.Empty() || !s_.doc.currentLayer) return false;
    TileImage& layer = s_.doc.currentLayer->image;
    if (!layer.CopyInto(block_, Rect::FromBox(box), true)) return false;
    s_.workImage.Free();
    // Runs before the layer is zeroed, so a failed allocation leaves the pixels in place and only
    // the block to give up.
    if (!s_.workImage.Init(s_.doc.width, s_.doc.height)) {
        block_ = GreyImage();
        return false;
    }
    // Existing tiles are only cleared: putting the values back needs no memory.
    const std::vector<uint8_t> zeros(static_cast<size_t>(box.Width()), 0);
    for (int y = box.y1; y <= box.y2; ++y) layer.WriteRow(box.x1, y, box.Width(), zeros.data());
    box_ = box;
    previewBox_ = box;
    lifted_ = true;
    Show(options_, 1.0, 0.0);
    return true;
}

void ScaleRotatePreview::Show(uint32_t options, double scale, double angle) {
    options_ = options;
    if (!lifted_) return;
    WorkTint& tint = s_.workTint;
    tint.shown = (options & kScaleRotPreview) != 0;
    tint.colour = options & kScaleRotColourMask;
    tint.opacity = kScaleRotPreviewOpacity;
    s_.workImage.FreeTiles();
    if (tint.shown && scale > 0) {
        const std::optional<Box> target = ScaleRotateBounds(box_, scale, angle, LayerReach(s_));
        if (target) {
            Box written;
            TileImage& work = s_.workImage;
            ScaleRotateInto(block_.Data(), block_.Width(), block_.Height(), block_.Width(), box_, *target, scale,
                            angle, (options & kScaleRotSmoothPreview) != 0, [&](int x, int y, int v) {
                                // The target box is bounded by the layer's reach, which can extend
                                // past the canvas, while workImage was made at canvas size.
                                if (x < 0 || y < 0 || x >= s_.doc.width || y >= s_.doc.height) return;
                                work.SetPixelRaw(x, y, v);
                                written = UnionBox(written, Box{x, y, x, y});
                            });
            if (!written.Empty()) previewBox_ = UnionBox(previewBox_, written);
        }
    }
    // previewBox_ only grows while lifted, so pixels covered by an earlier, larger result are
    // recomposed too.
    ShowCanvasBox(s_, previewBox_, true);
}

void ScaleRotatePreview::Restore() {
    TileImage& layer = s_.doc.currentLayer->image;
    for (int y = box_.y1; y <= box_.y2; ++y)
        layer.WriteRow(box_.x1, y, box_.Width(), block_.Row(y - box_.y1));
    block_ = GreyImage();
}

bool ScaleRotatePreview::Finish(bool apply, double scale, double angle, Progress* progress) {
    if (!lifted_) return false;
    lifted_ = false;
    s_.workImage.Free();
    s_.workTint.shown = false;
    // ScaleRotateBox works on the layer's own pixels, so the box must be back before it runs.
    Restore();
    const bool changed = apply && ScaleRotateBox(s_, box_, scale, angle, progress);
    ShowCanvasBox(s_, previewBox_, true);
    return changed;
}

}  // namespace nibora
