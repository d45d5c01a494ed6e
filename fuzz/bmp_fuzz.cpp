// Fuzz target: the BMP reader (headers, palettes, bit fields, RLE8 and RLE4).
#include <cstddef>
#include <cstdint>

#include "format/bmp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::RgbImage image;
    int dpi = 0;
    nibora::DecodeBmp(data, size, image, dpi, 4096);
    return 0;
}
