#pragma once
// BMP reading and the 24-bit BMP writer. The reader takes the core (12-byte) and the
// 40/52/56/108/124-byte information headers, 1/4/8-bit palette images (RLE8 and RLE4
// too), 16 and 32-bit images with default or bit-field masks and 24-bit images, stored
// bottom-up or top-down. Pictures come out opaque.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "image/rgb_image.h"

namespace nibora {

enum class BmpStatus {
    Ok,
    TooLarge,  // a side above maxSide: refused before anything is allocated
    Failed,    // not a BMP, an unsupported kind, or damaged data
};

// Decodes a BMP held in memory. dpi comes from the horizontal pixels per metre of the
// information header (96 for the core header, which has none). maxSide (0: no limit)
// refuses larger images before allocating them.
BmpStatus DecodeBmp(const uint8_t* data, size_t size, RgbImage& image, int& dpi, int maxSide = 0);

// The 24-bit BMP file of image (rows bottom-up, alpha dropped), appended to out; false on
// an empty image.
bool EncodeBmp(const RgbImage& image, int dpi, std::vector<uint8_t>& out);
// EncodeBmp written to path without ever leaving a partial file.
bool saveBmp(const RgbImage& image, const std::filesystem::path& path, int dpi);

}  // namespace nibora
