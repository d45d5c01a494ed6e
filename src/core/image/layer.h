#pragma once
// One layer: a coverage image in a single colour with opacity, flags, name and
// animation data.
#include <cstdint>
#include <string>
#include <string_view>

#include "image/rgb_image.h"
#include "image/tile_image.h"

namespace nibora {

enum LayerFlags : uint8_t {
    kLayerVisible = 0x01,
    kLayerFillReference = 0x02,
    kLayerMaskLayer = 0x04,       // the document's mask layer; at most one
    kLayerMaskByLower = 0x08,     // limited by the nearest lower layer without this flag
    kLayerLinked = 0x10,          // moves and shows/hides with the current layer
    kLayerGroupWithLower = 0x20,  // joined to the layer directly below
    kLayerHighlight = 0x40,
    kLayerChecked = 0x80,
};

enum FrameKind : uint8_t {
    kFrameNormal = 0,
    kFrameSub = 1,
    kFrameCommon = 2,
    kFrameHidden = 3,
};

inline constexpr int kLayerNameMax = 24;  // UTF-16 code units
inline constexpr int kThumbnailWidth = 26;
inline constexpr int kThumbnailHeight = 29;
inline constexpr uint32_t kThumbnailOutside = 0xB0B0B0;

struct Layer {
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    bool Visible() const { return (flags & kLayerVisible) != 0; }
    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    void SetName(std::u16string_view text) { name = std::u16string(text.substr(0, kLayerNameMax)); }

    Layer* below = nullptr;
    Layer* above = nullptr;
    TileImage image;
    RgbImage thumbnail;
    uint8_t thumbnailStale = 0;
    uint8_t moved = 0;
    std::u16string name;  // at most kLayerNameMax units
    uint16_t frameTicks = 1;
    uint32_t colour = 0;  // 0x00RRGGBB
    uint8_t opacity = 128;
    uint8_t flags = kLayerVisible;
    uint8_t frameKind = kFrameNormal;
};

// Redraws the 26 x 29 grey icon of the layer's coverage (the colour plays no part) and
// clears thumbnailStale. Does nothing when the thumbnail image is missing.
void BuildThumbnail(Layer& layer, int canvasW, int canvasH);

}  // namespace nibora
