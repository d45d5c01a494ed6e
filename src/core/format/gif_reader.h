#pragma once
// GIF reading: the first image of the file on a screen-sized picture, always opaque.
// Screen pixels outside that image show the background colour; a transparent colour
// shows as itself.
#include <cstddef>
#include <cstdint>

#include "image/rgb_image.h"

namespace nibora {

enum class GifStatus {
    Ok,
    TooLarge,  // a screen side above maxSide: refused before anything is allocated
    Failed,    // not a GIF, or damaged data
};

// maxSide 0: no limit.
GifStatus DecodeGif(const uint8_t* data, size_t size, RgbImage& image, int maxSide = 0);

}  // namespace nibora
