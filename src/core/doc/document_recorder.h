#pragma once
// The hook through which the document operations leave undo records. The undo history
// implements it; every method is a no-op here so the operations can run without one.
// Each is called once per operation, only when the operation changes the document.
#include <span>

namespace nibora {

struct Document;
struct Layer;

class DocumentRecorder {
public:
    virtual ~DocumentRecorder() = default;

    // Kind 0. Called at the end of a layer move with the total displacement; the moved
    // layers still carry their moved flag.
    virtual void RecordLayerMove(Document& state, int dx, int dy) { (void)state; (void)dx; (void)dy; }
    // Kind 1. Called before the layer at index is removed (it is still in the list).
    virtual void RecordDeleteLayer(Document& state, int index) { (void)state; (void)index; }
    // Kind 2. Called once the new layer is in place at index.
    virtual void RecordNewLayer(Document& state, int index) { (void)state; (void)index; }
    // Kinds 4 (up) and 3 (down). Called after the move; index is the layer's new index.
    virtual void RecordMoveStep(Document& state, bool up, int index) {
        (void)state; (void)up; (void)index;
    }
    // Kind 5. Called before the merge. layers lists the merged layers from the bottom up,
    // positions the same in merge form: positions[0] is the index the lowest layer has
    // after the merge, positions[k] the number of layers that lie between layers[k - 1]
    // and layers[k] and stay in the document.
    virtual void RecordMerge(Document& state, std::span<Layer* const> layers,
                             std::span<const int> positions) {
        (void)state; (void)layers; (void)positions;
    }
    // Kind 7. Called after the move; the record's a is oldIndex, plus 1 when newIndex is
    // smaller.
    virtual void RecordMoveTo(Document& state, int oldIndex, int newIndex) {
        (void)state; (void)oldIndex; (void)newIndex;
    }
    // Kind 8. Called before the listed layers (by index) change.
    virtual void RecordLayers(Document& state, std::span<const int> indices) {
        (void)state; (void)indices;
    }
    // Kind 12. Called after the layer at index was flipped.
    virtual void RecordFlipLayer(Document& state, int index) { (void)state; (void)index; }
    // Kind 13. Called after every layer was flipped.
    virtual void RecordFlipAll(Document& state) { (void)state; }
};

}  // namespace nibora
