// Fuzz target: the sibling painter format's reader and its thumbnail reader on arbitrary
// bytes.
#include <cstddef>
#include <cstdint>

#include "format/cvd_format.h"
#include "image/rgb_image.h"
#include "session/canvas_state.h"
#include "util/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::CanvasState state;
    nibora::NullProgress progress;
    nibora::ReadSiblingDocumentBytes(state.doc, data, size, progress);
    nibora::RgbImage thumbnail;
    nibora::ReadSiblingThumbnailBytes(data, size, thumbnail);
    return 0;
}
