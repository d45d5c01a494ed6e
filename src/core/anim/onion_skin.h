#pragma once
// Animation edit mode: instead of every visible layer in its own colour and opacity, the
// canvas shows the current frame, the two frames before and after it and the common
// layers under it, each group in a colour of its own, and the current layer on top.
#include <array>
#include <cstdint>
#include <vector>

#include "doc/compose.h"
#include "image/box.h"

namespace nibora {

struct Document;
class RgbImage;

// The colours of the onion skin: opacity 0..128 in the top byte, 0xRRGGBB below.
enum OnionColour : int {
    kOnionCurrentLayer = 0,
    kOnionPrevious1 = 1,
    kOnionPrevious2 = 2,
    kOnionNext1 = 3,
    kOnionNext2 = 4,
    kOnionFrameNormal = 5,
    kOnionFrameSub = 6,
    kOnionCommon = 7,
};

struct OnionSkinOptions {
    std::array<uint32_t, 8> colours = {0x80000000, 0x400000FF, 0x200000FF, 0x40FF0000,
                                       0x20FF0000, 0x80606060, 0x80606060, 0x80008000};
    bool joinEnds = false;  // the frame after the last is the first, and back
};

// What the onion skin draws, bottom first. Layer visibility plays no part.
std::vector<LayerPaint> OnionSkinPaints(const Document& doc, const OnionSkinOptions& options);

// Blends the onion skin over the rect of target, which the caller has filled with the
// paper colour.
void ComposeOnionSkin(const Document& doc, RgbImage& target, const Rect& rect, const OnionSkinOptions& options);

}  // namespace nibora
