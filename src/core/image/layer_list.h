#pragma once
// The ordered stack of layers. Index 0 is the top layer; "position" counts from the
// bottom (0 is the bottom layer). The list owns its layers; a Layer* stays valid until
// that layer is removed.
#include <cstdint>
#include <utility>

#include "image/layer.h"

namespace nibora {

inline constexpr int kMaxLayers = 400;

enum class MoveMode : int {
    Group = 0,   // the layer with its linked layers, or its group with lower layers
    Single = 1,  // only the layer
    All = 2,     // every layer
};

class LayerList {
public:
    LayerList() = default;
    LayerList(const LayerList&) = delete;
    LayerList& operator=(const LayerList&) = delete;
    ~LayerList() { ClearList(); }

    Layer* Bottom() const { return bottom_; }
    Layer* Top() const { return top_; }
    int Count() const { return count_; }

    void ClearList();
    // Exchanges the layers of two lists (a reader builds a document aside, then swaps it in).
    void Swap(LayerList& other) noexcept {
        std::swap(bottom_, other.bottom_);
        std::swap(top_, other.top_);
        std::swap(count_, other.count_);
    }
    // Each adds the new layer on top; null at kMaxLayers layers or when memory runs out.
    Layer* CreateLayer(int w, int h, const TileGeometry* geometry = nullptr);
    Layer* CreateCopy(const Layer& layer);
    Layer* CreateFromImage(const TileImage& image);
    void RemoveLayer(Layer* layer);
    void MoveLayerUnder(Layer* layer, Layer* target);  // no target: on top
    Layer* LayerAt(int index) const;
    Layer* LayerAtFromBottom(int position) const;
    int IndexOf(const Layer* layer) const;
    TileImage* MaskFor(const Layer* layer) const;
    TileImage* FillReferenceChain(TileImage* image, bool useReferences) const;
    void MoveLayers(Layer* layer, int dx, int dy, MoveMode mode);
    void MoveAll(int dx, int dy);
    void ClearMoved();
    int CountMoved() const;
    Layer* FirstNormalFrameFrom(Layer* layer) const;
    Layer* TopNormalFrame() const;
    // From FirstNormalFrameFrom(layer), the first normal layer up (or down) at which the
    // frame ticks of the normal layers passed, the reached one included, add up to ticks.
    Layer* StepFrames(Layer* layer, int ticks, bool upwards) const;

private:
    Layer* NewLayerOnTop();  // null at the limit or out of memory; thumbnail allocated
    void Unlink(Layer* layer);
    void LinkOnTop(Layer* layer);

    Layer* bottom_ = nullptr;
    Layer* top_ = nullptr;
    int count_ = 0;
};

}  // namespace nibora
