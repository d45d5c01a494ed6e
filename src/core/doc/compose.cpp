#include "doc/compose.h"

#include <algorithm>

#include "doc/document.h"
#include "image/rgb_image.h"
#include "util/progress.h"

namespace nibora {

namespace {

Rect CanvasRect(const Document& state) {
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

bool IsCanvasSized(const Document& state, const RgbImage& img) {
    return !img.Empty() && img.Width() == state.width && img.Height() == state.height;
}

}  // namespace

void ComposeLayers(const Document& doc, RgbImage& target, const Rect& rect, const TileImage* moving) {
    if (rect.Empty() || target.Empty()) return;
    ForEachBand(rect, [&](const Rect& band) {
        for (const Layer* layer = doc.layers.Bottom(); layer; layer = layer->above) {
            if (!layer->Visible()) continue;
            layer->image.BlendDisplay(target, band, layer->colour, layer->opacity);
            if (moving && layer == doc.currentLayer) moving->BlendDisplay(target, band, layer->colour, layer->opacity);
        }
    });
}

void ComposePaints(std::span<const LayerPaint> paints, RgbImage& target, const Rect& rect) {
    if (rect.Empty() || target.Empty()) return;
    ForEachBand(rect, [&](const Rect& band) {
        for (const LayerPaint& p : paints) p.image->BlendDisplay(target, band, p.colour, p.opacity);
    });
}

Rect FillPaper(const Document& doc, RgbImage& target, const Rect& rect) {
    const Box clipped = IntersectBox(rect.ToBox(), Box{0, 0, target.Width() - 1, target.Height() - 1});
    if (clipped.Empty()) return Rect{};
    const Rect r = Rect::FromBox(clipped);
    target.FillRect(r.x, r.y, r.w, r.h, doc.paperColour);
    return r;
}

void RecomposeRect(const Document& doc, RgbImage& target, const Rect& rect, const TileImage* moving) {
    const Rect r = FillPaper(doc, target, rect);
    if (!r.Empty()) ComposeLayers(doc, target, r, moving);
}

bool ComposeForExport(const Document& state, RgbImage& target, bool create) {
    if (create && !target.Create(state.width, state.height)) return false;
    if (!IsCanvasSized(state, target)) return false;
    target.Fill((state.paperColour & 0xFFFFFFu) | 0xFF000000u);
    ForEachBand(CanvasRect(state), [&](const Rect& band) {
        for (const Layer* layer = state.layers.Bottom(); layer; layer = layer->above)
            if (layer->Visible()) layer->image.BlendExport(target, band, layer->colour, layer->opacity);
    });
    return true;
}

bool ComposeWithAlpha(const Document& state, RgbImage& target, Progress& progress) {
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
