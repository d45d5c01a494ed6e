#pragma once
// PNG reading and writing. The writer stores an 8-bit palette image when the picture has
// at most 256 colours, else 24-bit RGB (or 32-bit RGBA on request), with filter None and
// one IDAT chunk. The reader takes grey, palette, RGB and RGBA images of 1 to 8 bits per
// sample, interlaced or not, and refuses 16-bit, grey-with-alpha and damaged files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "image/rgb_image.h"

namespace nibora {

inline constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
inline constexpr uint8_t kPngEnd[12] = {0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Encodes image (the fourth byte of each pixel is its alpha) as PNG bytes. level is the
// deflate level 0-9; want32 forces RGBA; dpi < 0 writes no pHYs chunk.
bool EncodePng(const RgbImage& image, int level, bool want32, int dpi, std::vector<uint8_t>& out);
// EncodePng written to path without ever leaving a partial file (the old file stays on
// failure).
bool savePng(const RgbImage& image, const std::filesystem::path& path, int level, bool want32, int dpi);

enum class PngStatus {
    Ok,
    TooLarge,  // a side above maxSide: refused before anything is allocated
    Failed,    // not a PNG, an unsupported kind, or damaged data
};

struct PngInfo {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    bool interlaced = false;
};

// Decodes a PNG held in memory. image gets the picture (alpha in the fourth byte, 255
// for images without alpha, 0 for palette indices beyond the palette); hasAlpha is true
// for RGBA files; dpi is -1 unless a pHYs chunk in metres gives it. maxSide (0: no limit)
// refuses larger images before allocating them.
PngStatus DecodePng(const uint8_t* data, size_t size, RgbImage& image, bool& hasAlpha, int& dpi,
                    int maxSide = 0);
// Reads only the header; false when data does not start like a PNG.
bool ReadPngInfo(const uint8_t* data, size_t size, PngInfo& info);

bool loadPng(const std::filesystem::path& path, RgbImage& image, bool& hasAlpha, int& dpi);

}  // namespace nibora
