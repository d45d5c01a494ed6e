#pragma once
// The menu of one entry of the layer list (right click): the colour palette, the frame
// kind and the layer's flags, with their check marks and their actions on that layer.
// None of them leaves an undo record. Texts come from language section 198 by item id.
#include <array>
#include <cstdint>
#include <vector>

#include "app/menu_model.h"
#include "doc/document.h"

namespace nibora {

inline constexpr int kLayerEntryMenu = 198;
inline constexpr int kLayerPaletteFirst = 3000;  // 3000 + k: colour k of the palette
inline constexpr int kLayerPaletteCount = 24;
inline constexpr int kLayerFrameKindFirst = 3100;  // 3100 + kind

// The items (the palette's have no text: the window draws their colour).
std::vector<MenuItem> BuildLayerEntryMenu();
bool LayerEntryItemChecked(const Layer& layer, int id);

// What the window redraws after an item ran.
enum class LayerEntryEffect {
    None,       // not an item of the menu, or no layer at index
    Entry,      // the entry only
    Recompose,  // the canvas too
};
LayerEntryEffect RunLayerEntryItem(Document& doc, int index, int id, const std::array<uint32_t, 24>& palette,
                                   bool animationEdit);

}  // namespace nibora
