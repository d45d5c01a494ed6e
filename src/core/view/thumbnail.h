#pragma once
// The small picture of the composed document that the document writers store.
#include <cstdint>

#include "image/rgb_image.h"

namespace nibora {

// Size of the thumbnail of a w x h canvas: unchanged when it fits in side x side, else
// the longer side becomes side (each side at least 1).
void ThumbnailSize(int32_t w, int32_t h, int32_t side, int32_t& outW, int32_t& outH);

// Reduces canvas into a new thumbnail (8 x 8 box samples per pixel, 16 fraction bits).
// False when canvas is empty, side < 1 or the image cannot be made. A caller that must
// hide the selection overlay recomposes the selection box without it first.
bool MakeThumbnail(const RgbImage& canvas, int32_t side, RgbImage& thumbnail);

}  // namespace nibora
