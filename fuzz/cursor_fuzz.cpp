// Fuzz target: the cursor file reader (directory, bitmap entries with masks, PNG entries).
#include <cstddef>
#include <cstdint>

#include "format/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::CursorImage cursor;
    nibora::DecodeCursor(data, size, cursor);
    return 0;
}
