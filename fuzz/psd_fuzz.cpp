// Fuzz target: the PSD reader and the search for its thumbnail on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "format/psd_reader.h"
#include "format/psd_thumbnail.h"
#include "session/canvas_state.h"
#include "util/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nibora::CanvasState state;
    nibora::NullProgress progress;
    nibora::ReadPsdBytes(state.doc, data, size, progress);
    nibora::PsdThumbnailData thumbnail;
    nibora::FindPsdThumbnail(data, size, thumbnail);
    return 0;
}
