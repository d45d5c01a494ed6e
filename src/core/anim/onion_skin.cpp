/*
 * Builds an ordered list of layer paints around the current layer and blends it over the target.
 * The order is the stacking: common layers, the current frame, the previous frames, the next
 * frames, and last the current layer. The paints point at the layers' own images, so the document
 * must stay unchanged until they have been composed.
 */
#include "anim/onion_skin.h"

#include "doc/document.h"
#include "image/rgb_image.h"

namespace nibora {

namespace {

// The search starts below l, so l itself is never returned; null is accepted and gives null.
const Layer* NormalBelow(const Layer* l) {
    for (l = l ? l->below : nullptr; l; l = l->below) {
        if (l->frameKind == kFrameNormal) return l;
    }
    return nullptr;
}

const Layer* NormalAbove(const Layer* l) {
    for (l = l ? l->above : nullptr; l; l = l->above) {
        if (l->frameKind == kFrameNormal) return l;
    }
    return nullptr;
}

// The topmost normal layer strictly above `from`, or the bottommost strictly below it.
const Layer* TopNormalAbove(const LayerList& layers, const Layer* from) {
    const Layer* top = layers.TopNormalFrame();
    // The walk confirms that the top frame really lies above `from`. When `from` is that frame or
    // lies over it, the result is null and nothing wraps around.
    for (const Layer* l = from->above; l; l = l->above) {
        if (l == top) return top;
    }
    return nullptr;
}

const Layer* BottomNormalBelow(const LayerList& layers, const Layer* from) {
    const Layer* bottom = layers.FirstNormalFrameFrom(nullptr);
    for (const Layer* l = from->below; l; l = l->below) {
        if (l == bottom) return bottom;
    }
    return nullptr;
}

// Collects paints bottom first. The current layer is held back from whichever group it belongs to,
// so it is painted once, in its own colour, on top.
class PaintList {
public:
    PaintList(const OnionSkinOptions& options, const Layer* current) : options_(options), current_(current) {}

    void Add(const Layer* layer, int colourIndex) {
        if (layer == current_) return;  // left for the last step
        const uint32_t c = options_.colours[colourIndex];
        // The colour word is split: 0x400000FF gives colour 0x0000FF at opacity 64, half of the
        // full 128.
        paints_.push_back(LayerPaint{&layer->image, c & 0xFFFFFF, static_cast<int>(c >> 24)});
    }
    // A frame: its sub layers walking down from the normal layer, then the normal layer.
    void AddFrame(const Layer* normal, int subColour, int normalColour) {
        for (const Layer* s = normal->below; s && s->frameKind == kFrameSub; s = s->below) Add(s, subColour);
        Add(normal, normalColour);
    }
    void AddCurrent() {
        const uint32_t c = options_.colours[kOnionCurrentLayer];
        paints_.push_back(LayerPaint{&current_->image, c & 0xFFFFFF, static_cast<int>(c >> 24)});
    }
    // Moves the list out, so it is the last call on the object.
    std::vector<LayerPaint> Take() { return std::move(paints_); }

private:
    const OnionSkinOptions& options_;
    const Layer* current_;
    std::vector<LayerPaint> paints_;
};

}  // namespace

std::vector<LayerPaint> OnionSkinPaints(const Document& doc, const OnionSkinOptions& options) {
    const Layer* current = doc.currentLayer;
    if (!current) return {};
    const LayerList& layers = doc.layers;
    const bool join = options.joinEnds;
    PaintList paints(options, current);

    // cur may be null when no frame is found for the current layer; the common search then starts
    // at the current layer itself and the frame group is left out.
    const Layer* cur = layers.FirstNormalFrameFrom(const_cast<Layer*>(current));

    // The common run nearest below the frame (or the current layer).
    const Layer* c = cur ? cur : current;
    while (c && c->frameKind != kFrameCommon) c = c->below;
    for (; c && c->frameKind == kFrameCommon; c = c->below) paints.Add(c, kOnionCommon);

    if (cur) paints.AddFrame(cur, kOnionFrameSub, kOnionFrameNormal);

    // Searching from the current layer works for a normal layer and for one of its sub layers
    // alike, as the next normal layer down belongs to the previous frame.
    const Layer* p1 = NormalBelow(current);
    if (!p1 && join) p1 = TopNormalAbove(layers, current);
    if (p1) {
        const Layer* p2 = NormalBelow(p1);
        // With ends joined, a short stack can give one frame two roles: with three frames and the
        // middle one current, the third is both second previous and next, and is added for each.
        if (!p2 && join) p2 = TopNormalAbove(layers, current);
        // The farther frame goes in first, so the nearer one covers it.
        if (p2) paints.AddFrame(p2, kOnionPrevious2, kOnionPrevious2);
        paints.AddFrame(p1, kOnionPrevious1, kOnionPrevious1);
    }

    // Starts at cur rather than at the current layer, because the first normal layer above a sub
    // layer is its own frame, not the next one.
    const Layer* n1 = NormalAbove(cur);
    if (!n1 && join) n1 = BottomNormalBelow(layers, current);
    if (n1) {
        const Layer* n2 = NormalAbove(n1);
        if (!n2 && join) n2 = BottomNormalBelow(layers, current);
        if (n2) paints.AddFrame(n2, kOnionNext2, kOnionNext2);
        paints.AddFrame(n1, kOnionNext1, kOnionNext1);
    }

    paints.AddCurrent();
    return paints.Take();
}

void ComposeOnionSkin(const Document& doc, RgbImage& target, const Rect& rect, const OnionSkinOptions& options) {
    const std::vector<LayerPaint> paints = OnionSkinPaints(doc, options);
    ComposePaints(paints, target, rect);
}

}  // namespace nibora
