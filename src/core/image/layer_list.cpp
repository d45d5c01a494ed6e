/*
 * Keeps the layers in a doubly linked stack and answers the questions that depend on their order:
 * masks, fill references, group moves and animation frames. New layers are fully built before they
 * are linked, so a failed creation leaves the stack as it was. Linking and unlinking keep both end
 * pointers, the neighbours' links and the count in step, and the searches rely on that by walking
 * until they meet null.
 */
#include "image/layer_list.h"

#include <cstring>
#include <new>
#include <string>

namespace nibora {

namespace {

std::u16string DefaultName(int number) {
    const std::string s = "Layer" + std::to_string(number);
    return std::u16string(s.begin(), s.end());
}

void MarkMoved(Layer* layer, int dx, int dy) {
    layer->image.MoveOrigin(dx, dy, true);
    layer->thumbnailStale = 1;
    layer->moved = 1;
}

}  // namespace

void LayerList::ClearList() {
    Layer* l = top_;
    while (l) {
        // Read before the delete, since the link lives inside the layer being freed.
        Layer* below = l->below;
        delete l;
        l = below;
    }
    top_ = bottom_ = nullptr;
    count_ = 0;
}

// The layer is not yet in the list: the caller must either link it or delete it.
Layer* LayerList::NewLayerOnTop() {
    if (count_ >= kMaxLayers) return nullptr;
    Layer* l = new (std::nothrow) Layer;
    if (!l) return nullptr;
    if (!l->thumbnail.Create(kThumbnailWidth, kThumbnailHeight)) {
        delete l;
        return nullptr;
    }
    // count_ does not include the new layer yet, so the first one is named Layer0.
    l->name = DefaultName(count_);
    return l;
}

void LayerList::LinkOnTop(Layer* layer) {
    layer->below = top_;
    layer->above = nullptr;
    if (top_) top_->above = layer;
    else bottom_ = layer;
    top_ = layer;
    ++count_;
}

// Takes the layer out without freeing it. A missing neighbour means the layer was at that end, so
// the end pointer moves instead.
void LayerList::Unlink(Layer* layer) {
    if (layer->below) layer->below->above = layer->above;
    else bottom_ = layer->above;
    if (layer->above) layer->above->below = layer->below;
    else top_ = layer->below;
    layer->below = layer->above = nullptr;
    --count_;
}

Layer* LayerList::CreateLayer(int w, int h, const TileGeometry* geometry) {
    Layer* l = NewLayerOnTop();
    if (!l) return nullptr;
    const bool ok = geometry ? l->image.SetGeometry(*geometry) : l->image.Init(w, h);
    if (!ok) {
        delete l;
        return nullptr;
    }
    LinkOnTop(l);
    return l;
}

Layer* LayerList::CreateCopy(const Layer& layer) {
    Layer* l = NewLayerOnTop();
    if (!l) return nullptr;
    if (!l->image.CopyFrom(layer.image)) {
        delete l;
        return nullptr;
    }
    // The sizes must match because the copy below takes the byte count from the new thumbnail; a
    // source without a thumbnail is skipped.
    if (layer.thumbnail.Width() == l->thumbnail.Width() && layer.thumbnail.Height() == l->thumbnail.Height()) {
        std::memcpy(l->thumbnail.Bits(), layer.thumbnail.Bits(),
                    static_cast<size_t>(l->thumbnail.Width()) * l->thumbnail.Height() * 4);
    }
    l->name = layer.name;
    l->frameTicks = layer.frameTicks;
    l->colour = layer.colour;
    l->opacity = layer.opacity;
    // The mask flag is dropped because the document may have at most one mask layer.
    l->flags = layer.flags & ~kLayerMaskLayer;
    l->frameKind = layer.frameKind;
    LinkOnTop(l);
    return l;
}

Layer* LayerList::CreateFromImage(const TileImage& image) {
    Layer* l = NewLayerOnTop();
    if (!l) return nullptr;
    if (!l->image.CopyFrom(image)) {
        delete l;
        return nullptr;
    }
    l->image.SetNext(nullptr);
    LinkOnTop(l);
    return l;
}

void LayerList::RemoveLayer(Layer* layer) {
    if (!layer) return;
    Unlink(layer);
    delete layer;
}

// With A, B, C from bottom to top, moving C under A gives C, A, B. Moving a layer under itself
// must return early, or it would be linked to itself.
void LayerList::MoveLayerUnder(Layer* layer, Layer* target) {
    if (!layer || layer == target) return;
    Unlink(layer);
    if (!target) {
        LinkOnTop(layer);
        return;
    }
    layer->above = target;
    // Read after Unlink, so it is right even when layer was directly below target.
    layer->below = target->below;
    if (target->below) target->below->above = layer;
    else bottom_ = layer;
    target->below = layer;
    ++count_;
}

Layer* LayerList::LayerAt(int index) const {
    if (index < 0) return nullptr;
    Layer* l = top_;
    for (; l && index > 0; --index) l = l->below;
    return l;
}

Layer* LayerList::LayerAtFromBottom(int position) const {
    if (position < 0) return nullptr;
    Layer* l = bottom_;
    for (; l && position > 0; --position) l = l->above;
    return l;
}

// Counts the layers above, so the top layer gives 0 and LayerAt reverses it. Membership in this
// list is not checked.
int LayerList::IndexOf(const Layer* layer) const {
    if (!layer) return -1;
    int index = 0;
    for (const Layer* l = layer->above; l; l = l->above) ++index;
    return index;
}

// A layer with the mask-by-lower flag looks down past others that have it: if B and C have the
// flag above a plain A, both get A's image. With no plain layer below, the result is null and the
// mask layer is not tried.
TileImage* LayerList::MaskFor(const Layer* layer) const {
    if (!layer) return nullptr;
    if (layer->Has(kLayerMaskByLower)) {
        for (Layer* l = layer->below; l; l = l->below) {
            if (!l->Has(kLayerMaskByLower)) return &l->image;
        }
        return nullptr;
    }
    for (Layer* l = bottom_; l; l = l->above) {
        if (l->Has(kLayerMaskLayer)) return &l->image;
    }
    return nullptr;
}

// The chain is threaded through the images themselves, bottom to top, so each call rewrites the
// links of the one before. Without a reference layer the given image stands alone.
TileImage* LayerList::FillReferenceChain(TileImage* image, bool useReferences) const {
    if (useReferences) {
        TileImage* first = nullptr;
        TileImage* last = nullptr;
        for (Layer* l = bottom_; l; l = l->above) {
            if (!l->Has(kLayerFillReference)) continue;
            if (last) last->SetNext(&l->image);
            else first = &l->image;
            last = &l->image;
        }
        if (first) {
            // Cuts any link left from an earlier chain in which this image was not the last.
            last->SetNext(nullptr);
            return first;
        }
    }
    if (image) image->SetNext(nullptr);
    return image;
}

void LayerList::MoveLayers(Layer* layer, int dx, int dy, MoveMode mode) {
    if (mode == MoveMode::All) {
        for (Layer* l = bottom_; l; l = l->above) MarkMoved(l, dx, dy);
        return;
    }
    if (!layer) return;
    if (mode == MoveMode::Single) {
        MarkMoved(layer, dx, dy);
    } else if (!layer->Has(kLayerGroupWithLower)) {
        MarkMoved(layer, dx, dy);
        for (Layer* l = bottom_; l; l = l->above) {
            // The layer itself may be linked too; skipping it here keeps it from moving twice.
            if (l != layer && l->Has(kLayerLinked)) MarkMoved(l, dx, dy);
        }
    } else {
        // Walks down through the group and includes the first layer without the flag, which is its
        // base. Layers above the starting one stay put.
        for (Layer* l = layer; l; l = l->below) {
            MarkMoved(l, dx, dy);
            if (!l->Has(kLayerGroupWithLower)) break;
        }
    }
}

// Unlike MoveLayers, leaves the moved and stale marks unchanged.
void LayerList::MoveAll(int dx, int dy) {
    for (Layer* l = bottom_; l; l = l->above) l->image.MoveOrigin(dx, dy, true);
}

void LayerList::ClearMoved() {
    for (Layer* l = bottom_; l; l = l->above) l->moved = 0;
}

int LayerList::CountMoved() const {
    int n = 0;
    for (const Layer* l = bottom_; l; l = l->above) n += l->moved ? 1 : 0;
    return n;
}

// The given layer itself counts if it is normal; null starts at the bottom.
Layer* LayerList::FirstNormalFrameFrom(Layer* layer) const {
    Layer* l = layer ? layer : bottom_;
    while (l && l->frameKind != kFrameNormal) l = l->above;
    return l;
}

Layer* LayerList::TopNormalFrame() const {
    Layer* l = top_;
    while (l && l->frameKind != kFrameNormal) l = l->below;
    return l;
}

// The starting layer's own ticks are not counted. If the normal layers above it have 1, 3 and 2
// ticks, asking for 3 upwards sums 1, then 4, and returns the second. Running out of layers gives
// null.
Layer* LayerList::StepFrames(Layer* layer, int ticks, bool upwards) const {
    Layer* l = FirstNormalFrameFrom(layer);
    if (!l || ticks <= 0) return l;
    int sum = 0;
    for (l = upwards ? l->above : l->below; l; l = upwards ? l->above : l->below) {
        if (l->frameKind != kFrameNormal) continue;
        sum += l->frameTicks;
        if (sum >= ticks) return l;
    }
    return nullptr;
}

}  // namespace nibora
