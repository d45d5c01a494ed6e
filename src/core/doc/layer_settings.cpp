/*
 * Copies one layer's editable values out to a plain struct and back, holding opacity as a
 * percentage there and as 0..128 in the layer.
 */
#include "doc/layer_settings.h"

#include <algorithm>

#include "doc/document_ops.h"

namespace nibora {

LayerSettings ReadLayerSettings(const Document& doc, int index) {
    LayerSettings s;
    const Layer* l = doc.layers.LayerAt(index);
    if (!l) return s;
    s.name = l->name;
    s.opacityPercent = OpacityToPercent(l->opacity);
    s.colour = l->colour & 0xFFFFFFu;
    s.frameTicks = l->frameTicks;
    s.frameKind = l->frameKind;
    return s;
}

bool ApplyLayerSettings(Document& doc, int index, const LayerSettings& settings) {
    Layer* l = doc.layers.LayerAt(index);
    if (!l) return false;
    // The comparison uses values read back after limiting, so 5000 ticks on a layer already at
    // 1000 is stored as 1000 and counts as no change.
    const LayerSettings before = ReadLayerSettings(doc, index);
    l->SetName(settings.name);
    l->opacity = static_cast<uint8_t>(std::clamp(PercentToOpacity(std::clamp(settings.opacityPercent, 0, 100)), 0, 128));
    l->colour = settings.colour & 0xFFFFFFu;
    l->frameTicks = static_cast<uint16_t>(std::clamp(settings.frameTicks, 1, 1000));
    l->frameKind = static_cast<uint8_t>(std::clamp(settings.frameKind, 0, 3));
    return !(ReadLayerSettings(doc, index) == before);
}

}  // namespace nibora
