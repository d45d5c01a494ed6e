#pragma once
// What the layer settings dialog edits of one layer: name, opacity in percent, colour and
// the animation data. The dialog works on a copy; OK writes it back.
#include <cstdint>
#include <string>

#include "doc/document.h"

namespace nibora {

struct LayerSettings {
    std::u16string name;      // at most kLayerNameMax units
    int opacityPercent = 100; // 0..100
    uint32_t colour = 0;      // 0x00RRGGBB
    int frameTicks = 1;       // 1..1000
    int frameKind = 0;        // FrameKind

    bool operator==(const LayerSettings&) const = default;
};

// The settings of the layer at index (the defaults when there is none).
LayerSettings ReadLayerSettings(const Document& doc, int index);
// Writes them to the layer at index, each value limited to its range; true when anything
// changed (the caller recomposes and refreshes the layer window).
bool ApplyLayerSettings(Document& doc, int index, const LayerSettings& settings);

}  // namespace nibora
