/*
 * Holds the preview's scale, offset and mouse rules on top of FloatingView. The stored scale
 * setting drives the view through Create when fixed, and follows the view through FitCanvas when
 * fitting. Caption and Render read the setting and the geometry reads view.scale, so both must
 * change together. Create has to run before a fixed scale takes effect.
 */
#include "view/preview_view.h"

#include <algorithm>

namespace nibora {

int32_t PreviewMenuScale(int k) { return k < 9 ? (k + 1) * 1000 : (k - 8) * 10000; }

void PreviewView::Create() { view.SetScale(prevScale_ * 0.0001); }

std::string PreviewView::Caption() const { return "prev [" + ScalePercentText(prevScale_) + "] "; }

void PreviewView::FitCanvas(int32_t canvasW, int32_t canvasH) {
    if (canvasW <= 0 || canvasH <= 0) return;
    double s = std::min(static_cast<double>(view.clientW) / canvasW, static_cast<double>(view.clientH) / canvasH);
    // The lower limit keeps the scale above zero for an empty client, since SetScale takes its
    // reciprocal.
    s = std::max(s, 0.01);
    view.SetScale(s);
    view.offset = {};
    // The setting loses the digits beyond a hundredth of a percent while view.scale keeps them:
    // 100 / 300 is stored as 3333.
    prevScale_ = std::max(TruncToInt32(s * 10000), 1);
}

bool PreviewView::Resize(int32_t clientW, int32_t clientH, int32_t canvasW, int32_t canvasH) {
    const bool ok = view.Resize(clientW, clientH);
    if (Fit()) FitCanvas(canvasW, canvasH);
    view.ClampOffset(canvasW, canvasH);
    return ok;
}

void PreviewView::Reset(int32_t canvasW, int32_t canvasH) {
    if (Fit()) FitCanvas(canvasW, canvasH);
    // Needed even after FitCanvas, which leaves the offset alone when not called or when the
    // canvas is empty.
    view.offset = {};
}

void PreviewView::Render(const RgbImage& canvas, uint32_t background, std::optional<Rect> rect) {
    view.Render(canvas, prevScale_ < 10000, background, rect);
}

std::optional<Rect> PreviewView::WindowRectOf(int32_t canvasW, int32_t canvasH, int32_t x, int32_t y, int32_t w,
                                              int32_t h) const {
    const double s = view.scale;
    const int32_t halfW = canvasW / 2, halfH = canvasH / 2;
    const int32_t cw = view.clientW, ch = view.clientH;
    // Widens the area by a canvas pixel at left and top and a window pixel on each side. At scale
    // 1 and offset 0, with canvas 100 and client 200 wide, x 10 and w 5 cover 58..66 around the
    // exact 60..64.
    const int32_t left = TruncToInt32(cw / 2 + (x - halfW - 1) * s - view.offset.x) - 1;
    const int32_t top = TruncToInt32((y - halfH - 1) * s + ch / 2 - view.offset.y) - 1;
    const int32_t right = TruncToInt32(cw / 2 + (x + w - halfW) * s - view.offset.x) + 1;
    const int32_t bottom = TruncToInt32((y + h - halfH) * s + ch / 2 - view.offset.y) + 1;
    // Right and bottom are inclusive here, so the outside test must come before clamping, which
    // would pull a distant rectangle to the border.
    if (right < 0 || bottom < 0 || left >= cw || top >= ch) return std::nullopt;
    const int32_t l = std::max(left, 0), t = std::max(top, 0);
    const int32_t r = std::min(right, cw - 1), b = std::min(bottom, ch - 1);
    if (r < l || b < t) return std::nullopt;
    return Rect{l, t, r - l + 1, b - t + 1};
}

PreviewCommand PreviewView::Command(int id, int32_t canvasW, int32_t canvasH) {
    if (id == kPreviewMenuFit) {
        // Switching fitting off leaves the fitted scale and offset in place.
        prevFlag_ ^= kPreviewFit;
        if (Fit()) FitCanvas(canvasW, canvasH);
        return PreviewCommand::Render;
    }
    if (id == kPreviewMenuSwap) {
        prevFlag_ ^= kPreviewSwapButtons;
        return PreviewCommand::Kept;
    }
    if (id >= kPreviewMenuScaleFirst && id < kPreviewMenuScaleFirst + kPreviewMenuScaleCount) {
        // With the bit still set, the next Resize or Reset would refit and overwrite the chosen
        // scale.
        prevFlag_ &= static_cast<uint16_t>(~kPreviewFit);
        prevScale_ = PreviewMenuScale(id - kPreviewMenuScaleFirst);
        Create();
        view.ClampOffset(canvasW, canvasH);
        return PreviewCommand::Render;
    }
    return PreviewCommand::Unknown;
}

bool PreviewView::Checked(int id) const {
    if (id == kPreviewMenuFit) return Fit();
    if (id == kPreviewMenuSwap) return (prevFlag_ & kPreviewSwapButtons) != 0;
    return false;
}

PreviewDrag PreviewView::PressMode(bool left, bool ctrl, bool shift) const {
    const bool swapped = (prevFlag_ & kPreviewSwapButtons) != 0;
    // The right button ignores Ctrl and Shift; for the left one Ctrl wins over Shift, and either
    // overrides the swap bit.
    if (!left) return swapped ? PreviewDrag::Jump : PreviewDrag::Scroll;
    if (ctrl) return PreviewDrag::Jump;
    if (shift) return PreviewDrag::Scroll;
    return swapped ? PreviewDrag::Scroll : PreviewDrag::Jump;
}

ViewPoint PreviewView::CanvasPointAt(int32_t px, int32_t py, int32_t canvasW, int32_t canvasH) const {
    // The result is not limited to the canvas: with client 200, canvas 100, scale 0.5 and offset
    // 0, px 120 gives 90 but px 50 gives -50.
    return ViewPoint{TruncToInt32((view.offset.x + px - view.clientW / 2) * view.invScale + canvasW / 2),
                     TruncToInt32((view.offset.y + py - view.clientH / 2) * view.invScale + canvasH / 2)};
}

bool PreviewView::ScrollMove(ViewPoint prev, ViewPoint cur, int32_t canvasW, int32_t canvasH) {
    if (Fit()) return false;
    const ViewPoint before = view.offset;
    view.offset.x += prev.x - cur.x;
    view.offset.y += prev.y - cur.y;
    view.ClampOffset(canvasW, canvasH);
    // False when clamping has undone the whole move.
    return !(view.offset == before);
}

}  // namespace nibora
