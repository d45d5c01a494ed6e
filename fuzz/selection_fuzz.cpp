// Fuzz target: the selection file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "select/selection_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::SelectionMask mask;
    nibora::DecodeSelection(data, size, mask);
    return 0;
}
