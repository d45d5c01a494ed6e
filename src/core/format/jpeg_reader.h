#pragma once
// JPEG reading through libjpeg-turbo: the picture at its pixel size, opaque. The DPI is
// read only from a JFIF segment directly after the start marker.
#include <cstddef>
#include <cstdint>

#include "image/rgb_image.h"

namespace nibora {

enum class JpegStatus {
    Ok,
    TooLarge,  // a side above maxSide: refused before the picture is allocated
    Failed,    // damaged data, an unsupported kind, or no JPEG reader in this build
};

// dpi: 96 unless a JFIF segment right after the start marker gives dots per inch (units
// 1) or per centimetre (units 2). maxSide 0: no limit.
JpegStatus DecodeJpeg(const uint8_t* data, size_t size, RgbImage& image, int& dpi, int maxSide = 0);

// The DPI rule alone, from the file's first bytes.
int JpegDpi(const uint8_t* data, size_t size);

}  // namespace nibora
