#include "image/compose.h"

#include "app/canvas_state.h"
#include "util/progress.h"

namespace nibora {

namespace {

Rect CanvasRect(const CanvasState& state) {
    return Rect{0, 0, state.width, state.height};
}

bool IsCanvasSized(const CanvasState& state, const RgbImage& img) {
    return !img.Empty() && img.Width() == state.width && img.Height() == state.height;
}

}  // namespace

void ComposeLayers(CanvasState& state, const Rect& rect) {
    if (rect.Empty() || state.canvasImage.Empty()) return;
    for (const Layer* layer = state.layers.Bottom(); layer; layer = layer->above) {
        if (!layer->Visible()) continue;
        layer->image.BlendDisplay(state.canvasImage, rect, layer->colour, layer->opacity);
        if (state.workImageMoving && layer == state.currentLayer)
            state.workImage.BlendDisplay(state.canvasImage, rect, layer->colour, layer->opacity);
    }
}

void RecomposeRect(CanvasState& state, const Rect& rect) {
    const Box clipped = IntersectBox(rect.ToBox(), Box{0, 0, state.canvasImage.Width() - 1,
                                                       state.canvasImage.Height() - 1});
    if (clipped.Empty()) return;
    const Rect r = Rect::FromBox(clipped);
    state.canvasImage.FillRect(r.x, r.y, r.w, r.h, state.paperColour);
    ComposeLayers(state, r);
}

bool ComposeForExport(const CanvasState& state, RgbImage& target, bool create) {
    if (create && !target.Create(state.width, state.height)) return false;
    if (!IsCanvasSized(state, target)) return false;
    target.Fill((state.paperColour & 0xFFFFFFu) | 0xFF000000u);
    const Rect all = CanvasRect(state);
    for (const Layer* layer = state.layers.Bottom(); layer; layer = layer->above)
        if (layer->Visible()) layer->image.BlendExport(target, all, layer->colour, layer->opacity);
    return true;
}

bool ComposeWithAlpha(const CanvasState& state, RgbImage& target, Progress& progress) {
    if (!IsCanvasSized(state, target)) return false;
    target.Fill(0);
    const Rect all = CanvasRect(state);
    for (const Layer* layer = state.layers.Bottom(); layer; layer = layer->above) {
        if (layer->Visible()) layer->image.BlendAlpha(target, all, layer->colour, layer->opacity);
        progress.Step();
    }
    return true;
}

}  // namespace nibora
