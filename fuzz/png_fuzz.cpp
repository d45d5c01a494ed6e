// Fuzz target: the PNG reader on arbitrary bytes, with the size limit of the open flow.
#include <cstddef>
#include <cstdint>

#include "format/png_codec.h"
#include "image/rgb_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::RgbImage image;
    bool hasAlpha = false;
    int dpi = 0;
    nibora::DecodePng(data, size, image, hasAlpha, dpi, 9999);
    nibora::PngInfo info;
    nibora::ReadPngInfo(data, size, info);
    return 0;
}
