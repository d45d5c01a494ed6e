// Fuzz target: the native document reader, its summary for the command line and its
// thumbnail reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "session/canvas_state.h"
#include "format/nbd_format.h"
#include "image/rgb_image.h"
#include "util/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::CanvasState state;
    nibora::NullProgress progress;
    nibora::ReadDocumentBytes(state.doc, data, size, progress);
    nibora::DocumentInfo info;
    nibora::ReadDocumentInfoBytes(data, size, info);
    nibora::RgbImage thumbnail;
    nibora::ReadThumbnailBytes(data, size, thumbnail);
    return 0;
}
