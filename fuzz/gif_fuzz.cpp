// Fuzz target: the GIF reader (blocks, palettes, LZW codes, interlacing).
#include <cstddef>
#include <cstdint>

#include "format/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::RgbImage image;
    nibora::DecodeGif(data, size, image, 4096);
    return 0;
}
