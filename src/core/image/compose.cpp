#include "image/compose.h"

#include <algorithm>

#include "app/canvas_state.h"
#include "util/progress.h"

namespace nibora {

namespace {

Rect CanvasRect(const CanvasState& state) {
    return Rect{0, 0, state.width, state.height};
}

// Layers are blended band by band rather than layer by layer: a band of the target stays
// in the cache while every layer goes over it, and walking a band's rows of each tile keeps
// the target's memory streams few enough for the hardware prefetcher to follow. Each pixel
// still sees the layers bottom to top, so the result is the same.
constexpr int kBandRows = 32;

// Bands start at multiples of kBandRows, so that none straddles a tile row of a layer whose
// grid starts at a multiple of 64; the tiles of a moved layer are clipped to each band.
template <class Fn>
void ForEachBand(const Rect& rect, Fn&& fn) {
    const int bottom = rect.y + rect.h;
    for (int y = rect.y; y < bottom;) {
        const int next = std::min(bottom, (y & ~(kBandRows - 1)) + kBandRows);
        fn(Rect{rect.x, y, rect.w, next - y});
        y = next;
    }
}

bool IsCanvasSized(const CanvasState& state, const RgbImage& img) {
    return !img.Empty() && img.Width() == state.width && img.Height() == state.height;
}

}  // namespace

void ComposeLayers(CanvasState& state, const Rect& rect) {
    if (rect.Empty() || state.canvasImage.Empty()) return;
    ForEachBand(rect, [&](const Rect& band) {
        for (const Layer* layer = state.layers.Bottom(); layer; layer = layer->above) {
            if (!layer->Visible()) continue;
            layer->image.BlendDisplay(state.canvasImage, band, layer->colour, layer->opacity);
            if (state.workImageMoving && layer == state.currentLayer)
                state.workImage.BlendDisplay(state.canvasImage, band, layer->colour, layer->opacity);
        }
    });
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
    ForEachBand(CanvasRect(state), [&](const Rect& band) {
        for (const Layer* layer = state.layers.Bottom(); layer; layer = layer->above)
            if (layer->Visible()) layer->image.BlendExport(target, band, layer->colour, layer->opacity);
    });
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
