/*
 * Changes the document's layer list and the layers' flags, opacity and pixels while keeping
 * currentIndex and currentLayer on the same layer. Index 0 is the top, so going up through above
 * lowers the index. Layers made by the NewLayer functions and DuplicateLayer pass through
 * FinishNewLayer, which places, selects and records them. Clearing, deleting and merging call the
 * recorder before pixels are lost; adding, moving and flipping call it afterwards. Flag and
 * opacity changes leave no record.
 */
#include "doc/document_ops.h"

#include <algorithm>
#include <vector>

#include "doc/document_recorder.h"

namespace nibora {

namespace {

void Thumbnail(Document& s, Layer* layer) { BuildThumbnail(*layer, s.width, s.height); }

// A new layer (just created on top) is moved directly above the current layer, and takes
// over the current index.
void PlaceAboveCurrent(Document& s, Layer* layer) {
    Layer* cur = s.currentLayer;
    // When cur was the top layer, the new one is already right above it. In both cases cur slides
    // one down and the new layer takes its index: with current index 2, cur ends at 3 and the
    // unchanged index 2 now means the new layer.
    if (cur && cur->above && cur->above != layer) s.layers.MoveLayerUnder(layer, cur->above);
    if (!cur) s.currentIndex = s.layers.IndexOf(layer);
    SetCurrent(s, s.currentIndex, false);
}

DocResult FinishNewLayer(Document& s, Layer* layer, bool record) {
    PlaceAboveCurrent(s, layer);
    if (record && s.recorder) s.recorder->RecordNewLayer(s, s.currentIndex);
    return DocResult::Changed;
}

std::vector<Layer*> VisibleFromBottom(const LayerList& list) {
    std::vector<Layer*> v;
    for (Layer* l = list.Bottom(); l; l = l->above) {
        if (l->Visible()) v.push_back(l);
    }
    return v;
}

void FlipVisible(Layer* l) { l->flags ^= kLayerVisible; }

Layer* At(Document& s, int index) { return s.layers.LayerAt(index); }

}  // namespace

int OpacityToPercent(int opacity) { return static_cast<int>(opacity * 0.78125 + 0.5); }

int PercentToOpacity(int percent) { return static_cast<int>(percent * 1.28 + 0.5); }

bool NewCanvas(Document& s, int w, int h, int dpi, bool withLayer) {
    // Refused before anything changes. A failure to create the layer further down comes after the
    // old layers are cleared, and leaves an empty list with the new size.
    if (w > kMaxCanvasSide || h > kMaxCanvasSide) return false;
    w = std::max(w, 1);
    h = std::max(h, 1);
    s.layers.ClearList();
    s.currentLayer = nullptr;
    s.width = w;
    s.height = h;
    s.dpi = dpi > 0 ? dpi : 96;
    s.currentIndex = 0;
    if (withLayer) {
        Layer* l = s.layers.CreateLayer(w, h);
        if (!l) return false;
        Thumbnail(s, l);
        s.currentLayer = l;
    }
    return true;
}

void SetCurrent(Document& s, int index, bool refresh) {
    if (s.layers.Count() == 0) return;
    if (index < 0 || index >= s.layers.Count()) index = 0;
    // With refresh, old is read below. A caller that removed the current layer must therefore set
    // currentLayer to null first.
    Layer* old = s.currentLayer;
    s.currentIndex = index;
    s.currentLayer = s.layers.LayerAt(index);
    if (!refresh) return;
    if (old && old->thumbnailStale) Thumbnail(s, old);
    if (s.currentLayer->thumbnailStale) Thumbnail(s, s.currentLayer);
}

DocResult NewLayer(Document& s, bool record, const TileGeometry* geometry) {
    Layer* l = s.layers.CreateLayer(s.width, s.height, geometry);
    if (!l) return DocResult::NoMemory;
    if (!geometry) Thumbnail(s, l);
    return FinishNewLayer(s, l, record);
}

DocResult NewLayerFromRgb(Document& s, const RgbImage& rgb, bool useAlpha, std::u16string_view name) {
    // Takes the larger of the two for each side, so a picture of 1000 x 400 on a canvas of 800 x
    // 600 gets a layer of 1000 x 600 and is not cut.
    Layer* l = s.layers.CreateLayer(std::max(s.width, rgb.Width()), std::max(s.height, rgb.Height()));
    if (!l) return DocResult::NoMemory;
    if (!l->image.FromRgbImage(rgb, useAlpha)) {
        s.layers.RemoveLayer(l);  // a half-filled layer would lose part of the picture
        return DocResult::NoMemory;
    }
    if (!name.empty()) l->SetName(name);
    Thumbnail(s, l);
    return FinishNewLayer(s, l, true);
}

DocResult NewLayerFromCopy(Document& s, const TileImage& copy) {
    Layer* l = s.layers.CreateFromImage(copy);
    if (!l) return DocResult::NoMemory;
    Thumbnail(s, l);
    return FinishNewLayer(s, l, true);
}

DocResult DuplicateLayer(Document& s) {
    if (!s.currentLayer) return DocResult::Unchanged;
    Layer* l = s.layers.CreateCopy(*s.currentLayer);
    if (!l) return DocResult::NoMemory;
    Thumbnail(s, l);
    return FinishNewLayer(s, l, true);
}

bool DeleteLayer(Document& s, bool record) {
    if (!s.currentLayer || s.layers.Count() < 2) return false;
    if (record && s.recorder) s.recorder->RecordDeleteLayer(s, s.currentIndex);
    s.layers.RemoveLayer(s.currentLayer);
    s.currentLayer = nullptr;
    // The layer below has moved up into the same index. After removing the bottom one of three,
    // index 2 becomes 1, the new bottom.
    SetCurrent(s, std::min(s.currentIndex, s.layers.Count() - 1), true);
    return true;
}

bool ClearLayer(Document& s) {
    Layer* cur = s.currentLayer;
    if (!cur) return false;
    TileImage fresh;
    fresh.Init(s.width, s.height);
    const TileImage& img = cur->image;
    // An empty layer whose tile grid differs from a fresh one still counts as a change. Returning
    // before the recorder is called avoids an undo record for nothing.
    if (img.CountTiles() == 0 && img.GetGeometry() == fresh.GetGeometry()) return false;
    if (s.recorder) {
        const int indices[] = {s.currentIndex};
        s.recorder->RecordLayers(s, indices);
    }
    cur->image = std::move(fresh);
    Thumbnail(s, cur);
    return true;
}

bool MergeMoveDown(Document& s) {
    Layer* cur = s.currentLayer;
    if (!cur || !cur->below) return false;
    Layer* lower = cur->below;
    if (s.recorder) {
        const int indices[] = {s.currentIndex, s.currentIndex + 1};
        s.recorder->RecordLayers(s, indices);
    }
    lower->image.MergeFrom(cur->image, cur->opacity);
    cur->image.FreeTiles();
    Thumbnail(s, lower);
    Thumbnail(s, cur);
    return true;
}

bool MergeDown(Document& s) {
    Layer* cur = s.currentLayer;
    if (!cur || !cur->below) return false;
    Layer* lower = cur->below;
    if (s.recorder) {
        Layer* const layers[] = {lower, cur};
        // Same meaning as the positions in CombineVisible: the index the merged layer will have,
        // then the number of layers between it and the next one, here none.
        const int positions[] = {s.currentIndex, 0};
        s.recorder->RecordMerge(s, layers, positions);
    }
    lower->image.MergeFrom(cur->image, cur->opacity);
    s.layers.RemoveLayer(cur);
    s.currentLayer = nullptr;
    SetCurrent(s, s.layers.IndexOf(lower), false);
    Thumbnail(s, lower);
    return true;
}

bool CombineVisible(Document& s, Progress& progress) {
    const std::vector<Layer*> visible = VisibleFromBottom(s.layers);
    const int n = static_cast<int>(visible.size());
    if (n < 2) return false;
    if (s.recorder) {
        std::vector<int> positions(visible.size());
        // The first entry is the index the base will have once the n - 1 visible layers above it
        // are gone; the others count the layers lying between visible neighbours. With indices 4,
        // 2 and 1 visible, the entries are 4 - 2 = 2, then 4 - 2 - 1 = 1 and 2 - 1 - 1 = 0.
        positions[0] = s.layers.IndexOf(visible[0]) - (n - 1);
        for (int k = 1; k < n; ++k) {
            positions[k] = s.layers.IndexOf(visible[k - 1]) - s.layers.IndexOf(visible[k]) - 1;
        }
        s.recorder->RecordMerge(s, visible, positions);
    }
    progress.SetRange(n - 1);
    progress.SetStep(1);
    progress.SetPosition(0);
    Layer* base = visible[0];
    s.currentLayer = nullptr;  // the current layer may be among the removed ones
    // Bottom to top, so that each layer lands over those it covered. Hidden layers between them
    // stay in the list.
    for (int k = 1; k < n; ++k) {
        base->image.MergeFrom(visible[k]->image, visible[k]->opacity);
        s.layers.RemoveLayer(visible[k]);
        progress.Step();
    }
    SetCurrent(s, s.layers.IndexOf(base), false);
    Thumbnail(s, base);
    return true;
}

DocResult CombineVisibleToNew(Document& s, Progress& progress) {
    // Collected before the new layer exists, so it is not merged into itself.
    const std::vector<Layer*> visible = VisibleFromBottom(s.layers);
    const int n = static_cast<int>(visible.size());
    if (n < 2) return DocResult::Unchanged;
    Layer* l = s.layers.CreateLayer(s.width, s.height);
    if (!l) return DocResult::NoMemory;
    Layer* topVisible = visible.back();
    if (topVisible->above && topVisible->above != l) s.layers.MoveLayerUnder(l, topVisible->above);
    progress.SetRange(n);
    progress.SetStep(1);
    progress.SetPosition(0);
    for (Layer* v : visible) {
        l->image.MergeFrom(v->image, v->opacity);
        progress.Step();
    }
    SetCurrent(s, s.layers.IndexOf(l), false);
    Thumbnail(s, l);
    if (s.recorder) s.recorder->RecordNewLayer(s, s.currentIndex);
    return DocResult::Changed;
}

bool MoveUp(Document& s, bool record) {
    Layer* cur = s.currentLayer;
    if (!cur || !cur->above) return false;
    s.layers.MoveLayerUnder(cur->above, cur);
    s.currentIndex -= 1;
    if (record && s.recorder) s.recorder->RecordMoveStep(s, true, s.currentIndex);
    return true;
}

bool MoveDown(Document& s, bool record) {
    Layer* cur = s.currentLayer;
    if (!cur || !cur->below) return false;
    s.layers.MoveLayerUnder(cur, cur->below);
    s.currentIndex += 1;
    if (record && s.recorder) s.recorder->RecordMoveStep(s, false, s.currentIndex);
    return true;
}

// index names a gap, not a layer: gap i lies just above layer i, and Count() is the gap under the
// bottom. Moving A in A B C D to gap 2 gives B A C D, so A ends at index 1, which is why the index
// is looked up again at the end.
bool MoveTo(Document& s, int index, bool record) {
    Layer* cur = s.currentLayer;
    const int old = s.currentIndex;
    if (!cur || index == old) return false;
    if (index <= 0) {
        if (!cur->above) return false;
        s.layers.MoveLayerUnder(cur, nullptr);
    } else if (index >= s.layers.Count()) {
        if (!cur->below) return false;
        s.layers.MoveLayerUnder(cur, s.layers.Bottom());
    } else {
        Layer* target = s.layers.LayerAt(index);
        if (target->above == cur) return false;  // already in that gap
        s.layers.MoveLayerUnder(cur, target->above);
    }
    s.currentIndex = s.layers.IndexOf(cur);
    if (record && s.recorder) s.recorder->RecordMoveTo(s, old, s.currentIndex);
    return true;
}

void ShowAll(Document& s) {
    for (Layer* l = s.layers.Bottom(); l; l = l->above) l->flags |= kLayerVisible;
}

void HideAll(Document& s) {
    for (Layer* l = s.layers.Bottom(); l; l = l->above) l->flags &= ~kLayerVisible;
}

void ShowOnlyCurrent(Document& s) {
    HideAll(s);
    if (s.currentLayer) s.currentLayer->flags |= kLayerVisible;
}

void ToggleVisible(Document& s, int index) {
    if (Layer* l = At(s, index)) FlipVisible(l);
}

void ToggleVisibleGroup(Document& s) {
    Layer* cur = s.currentLayer;
    if (!cur) return;
    Layer* above = cur->above;
    // A group is a run of layers in which each one but the lowest has kLayerGroupWithLower. cur
    // belongs to one when it has the flag itself or the layer above it has. Outside a group, cur
    // flips together with every other linked layer.
    if (!cur->Has(kLayerGroupWithLower) && !(above && above->Has(kLayerGroupWithLower))) {
        FlipVisible(cur);
        for (Layer* l = s.layers.Bottom(); l; l = l->above) {
            if (l != cur && l->Has(kLayerLinked)) FlipVisible(l);
        }
        return;
    }
    Layer* l = cur->Has(kLayerGroupWithLower) ? cur : above;
    while (l->above && l->above->Has(kLayerGroupWithLower)) l = l->above;
    // Down from the top of the group; the first layer without the flag is its lowest member, so it
    // is flipped before the loop stops.
    for (; l; l = l->below) {
        FlipVisible(l);
        if (!l->Has(kLayerGroupWithLower)) break;
    }
}

void ToggleChecked(Document& s) {
    for (Layer* l = s.layers.Bottom(); l; l = l->above) {
        if (l->Has(kLayerChecked)) FlipVisible(l);
    }
}

void SetOpacity(Document& s, int index, int value) {
    // Clamped before the cast, since 300 would wrap to 44 in eight bits.
    if (Layer* l = At(s, index)) l->opacity = static_cast<uint8_t>(std::clamp(value, 0, 128));
}

void StepOpacity(Document& s, bool down) {
    Layer* l = s.currentLayer;
    if (!l) return;
    // Steps in percent: 64 is 50, one up is 51, which is 65. Each percent maps to an opacity that
    // reads back as the same percent, so repeated steps do not get stuck.
    const int p = OpacityToPercent(l->opacity);
    const int q = down ? std::max(p - 1, 0) : std::min(p + 1, 100);
    l->opacity = static_cast<uint8_t>(std::clamp(PercentToOpacity(q), 0, 128));
}

bool SelectAdjacent(Document& s, bool down) {
    Layer* cur = s.currentLayer;
    if (!cur) return false;
    // Needed because SetCurrent turns an index outside the list into 0, so a step below the bottom
    // would land on the top layer.
    if (down ? !cur->below : !cur->above) return false;
    SetCurrent(s, s.currentIndex + (down ? 1 : -1), true);
    return true;
}

bool FlipLayer(Document& s) {
    Layer* cur = s.currentLayer;
    if (!cur) return false;
    cur->image.FlipHorizontal(s.width);
    Thumbnail(s, cur);
    if (s.recorder) s.recorder->RecordFlipLayer(s, s.currentIndex);
    return true;
}

bool FlipAllLayers(Document& s) {
    if (s.layers.Count() == 0) return false;
    for (Layer* l = s.layers.Bottom(); l; l = l->above) {
        l->image.FlipHorizontal(s.width);
        Thumbnail(s, l);
    }
    if (s.recorder) s.recorder->RecordFlipAll(s);
    return true;
}

void ToggleFillReference(Document& s, int index) {
    if (Layer* l = At(s, index)) l->flags ^= kLayerFillReference;
}

void ToggleHighlight(Document& s, int index) {
    if (Layer* l = At(s, index)) l->flags ^= kLayerHighlight;
}

void ToggleCheckMark(Document& s, int index) {
    if (Layer* l = At(s, index)) l->flags ^= kLayerChecked;
}

void SetMaskMode(Document& s, int index, int mode) {
    Layer* layer = At(s, index);
    if (!layer) return;
    if (mode == 0 && layer->Has(kLayerMaskByLower)) {
        layer->flags &= ~(kLayerMaskByLower | kLayerMaskLayer);
    } else if (mode == 1) {
        layer->flags ^= kLayerMaskByLower;
        layer->flags &= ~kLayerMaskLayer;
    } else {
        // At most one layer is the mask layer: choosing it again turns it off.
        const bool had = layer->Has(kLayerMaskLayer);
        // had was read before this, since the loop clears the flag on the chosen layer too.
        for (Layer* l = s.layers.Bottom(); l; l = l->above) l->flags &= ~kLayerMaskLayer;
        if (!had) {
            layer->flags |= kLayerMaskLayer;
            layer->flags &= ~kLayerMaskByLower;
        }
    }
}

void SetGroupMode(Document& s, int index, int mode) {
    Layer* layer = At(s, index);
    if (!layer) return;
    if (mode == 0 && layer->Has(kLayerGroupWithLower)) {
        layer->flags &= ~(kLayerGroupWithLower | kLayerLinked);
    } else if (mode == 1) {
        layer->flags ^= kLayerGroupWithLower;
        layer->flags &= ~kLayerLinked;
    } else {
        // Unlike choosing the mask layer, linking leaves the other layers alone, so several can be
        // linked at a time.
        layer->flags ^= kLayerLinked;
        layer->flags &= ~kLayerGroupWithLower;
    }
}

}  // namespace nibora
