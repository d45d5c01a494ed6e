/*
 * Provides the right-click menu of a layer list entry in three parts that share one set of item
 * ids. BuildLayerEntryMenu lays out the items, LayerEntryItemChecked reads a layer to decide a
 * check mark, and RunLayerEntryItem applies an item to the layer at an index. A new item needs a
 * branch in each of them. The result of a run tells the window how much to redraw.
 */
#include "app/layer_entry_menu.h"

#include "doc/document_ops.h"

namespace nibora {

namespace {

constexpr int kHighlight = 3310;
constexpr int kFillReference = 3300;
constexpr int kMaskLayer = 3301;
constexpr int kMaskByLower = 3302;
constexpr int kLinked = 3303;
constexpr int kGroupWithLower = 3304;

// Popup ids as in the other menus: 0x8000 + 16 + n.
constexpr int kPalettePopup = 0x8010;
constexpr int kFrameKindPopup = 0x8011;

// The position in this list is the frameKind value stored in the layer, so the order must stay.
constexpr const char* kFrameKindTexts[] = {"通常ﾌﾚｰﾑ", "ｻﾌﾞﾌﾚｰﾑ", "共通ﾌﾚｰﾑ", "非表示"};

MenuItem Item(int id, std::string_view text) {
    MenuItem item;
    item.id = id;
    item.text = text;
    item.checkable = true;
    return item;
}

MenuItem Separator() {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    return item;
}

// An index outside the list gives null, which RunLayerEntryItem turns into None.
Layer* At(Document& doc, int index) {
    return index >= 0 && index < doc.layers.Count() ? doc.layers.LayerAt(index) : nullptr;
}

}  // namespace

std::vector<MenuItem> BuildLayerEntryMenu() {
    MenuItem palette;
    palette.kind = MenuItemKind::Popup;
    palette.id = kPalettePopup;
    palette.text = "パレット";
    // Ids 3000 to 3023, in palette order.
    for (int k = 0; k < kLayerPaletteCount; ++k) {
        MenuItem colour;
        colour.id = kLayerPaletteFirst + k;
        palette.items.push_back(colour);
    }
    MenuItem kinds;
    kinds.kind = MenuItemKind::Popup;
    kinds.id = kFrameKindPopup;
    kinds.text = "ｱﾆﾒﾌﾚｰﾑﾀｲﾌﾟ";
    for (int k = 0; k < 4; ++k) kinds.items.push_back(Item(kLayerFrameKindFirst + k, kFrameKindTexts[k]));
    return {palette,
            kinds,
            Separator(),
            Item(kHighlight, "一覧上で色を強調"),
            Separator(),
            Item(kFillReference, "塗りつぶし参照ﾚｲﾔ"),
            Item(kMaskLayer, "ﾏｽｸﾚｲﾔに指定"),
            Item(kMaskByLower, "下ﾚｲﾔでﾏｽｸ"),
            Item(kLinked, "ｸﾞﾙｰﾌﾟ化"),
            Item(kGroupWithLower, "下ﾚｲﾔをｸﾞﾙｰﾌﾟ化")};
}

bool LayerEntryItemChecked(const Layer& layer, int id) {
    // The four kinds act as a radio group: frameKind 2 checks id 3102 and no other.
    if (id >= kLayerFrameKindFirst && id < kLayerFrameKindFirst + 4) return layer.frameKind == id - kLayerFrameKindFirst;
    switch (id) {
        case kHighlight: return layer.Has(kLayerHighlight);
        case kFillReference: return layer.Has(kLayerFillReference);
        case kMaskLayer: return layer.Has(kLayerMaskLayer);
        case kMaskByLower: return layer.Has(kLayerMaskByLower);
        case kLinked: return layer.Has(kLayerLinked);
        case kGroupWithLower: return layer.Has(kLayerGroupWithLower);
        default: return false;
    }
}

LayerEntryEffect RunLayerEntryItem(Document& doc, int index, int id, const std::array<uint32_t, 24>& palette,
                                   bool animationEdit) {
    Layer* layer = At(doc, index);
    if (!layer) return LayerEntryEffect::None;
    // The range test also guards the array access: id 3023 reads palette[23], the last of the 24
    // colours.
    if (id >= kLayerPaletteFirst && id < kLayerPaletteFirst + kLayerPaletteCount) {
        layer->colour = palette[id - kLayerPaletteFirst];
        return LayerEntryEffect::Recompose;
    }
    if (id >= kLayerFrameKindFirst && id < kLayerFrameKindFirst + 4) {
        layer->frameKind = static_cast<uint8_t>(id - kLayerFrameKindFirst);
        // The canvas is recomposed for a new frame kind only when animationEdit is set; otherwise
        // redrawing the entry is enough.
        return animationEdit ? LayerEntryEffect::Recompose : LayerEntryEffect::Entry;
    }
    switch (id) {
        case kHighlight: ToggleHighlight(doc, index); return LayerEntryEffect::Entry;
        case kFillReference: ToggleFillReference(doc, index); return LayerEntryEffect::Entry;
        // Both mask items share SetMaskMode and differ in the mode, 2 here and 1 for masking by
        // the lower layer. They ask for the canvas too, unlike the two group items below, which
        // use the same pair of numbers with SetGroupMode.
        case kMaskLayer: SetMaskMode(doc, index, 2); return LayerEntryEffect::Recompose;
        case kMaskByLower: SetMaskMode(doc, index, 1); return LayerEntryEffect::Recompose;
        case kLinked: SetGroupMode(doc, index, 2); return LayerEntryEffect::Entry;
        case kGroupWithLower: SetGroupMode(doc, index, 1); return LayerEntryEffect::Entry;
        default: return LayerEntryEffect::None;
    }
}

}  // namespace nibora
