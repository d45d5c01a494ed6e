// Fuzz target: the generic image reader (every format it recognises by its first bytes).
#include <cstddef>
#include <cstdint>

#include "format/image_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::LoadedImage loaded;
    nibora::LoadImageBytes(data, size, loaded);
    return 0;
}
