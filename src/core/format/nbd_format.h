#pragma once
// The native document file ".nbd" (magic "NBRWDAT"): canvas size, resolution, current
// layer, every layer with its properties and its tiles, each tile a zlib stream of its
// own, behind a small thumbnail of the composed picture. Version 1 is written; versions
// 0 and 1 are read.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "format/read_result.h"
#include "image/rgb_image.h"
#include "util/code_page.h"
#include "util/progress.h"

namespace nibora {

struct CanvasState;

inline constexpr char kNbdMagic[7] = {'N', 'B', 'R', 'W', 'D', 'A', 'T'};
inline constexpr int kNbdThumbnailSide = 100;

// Reads a document into state (replacing it once the header is accepted). The progress
// range is set to the layer count and stepped after each layer. Names of version 0 files
// are in the legacy code page codePage. On a failure after the header, the layers read
// so far stay in the document and no layer is current; the caller completes it.
ReadResult ReadDocument(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                        const char* codePage = kDefaultCodePage);
ReadResult ReadDocumentBytes(CanvasState& state, const uint8_t* data, size_t size, Progress& progress,
                             const char* codePage = kDefaultCodePage);

// Writes the document as version 1; the thumbnail is reduced from state.canvasImage,
// which the caller keeps composed. The caller sets the progress range to the layer count;
// each layer steps it. The old file at path stays untouched unless the whole new file
// was written.
bool WriteDocument(const CanvasState& state, const std::filesystem::path& path, Progress& progress);

// The thumbnail stored in a document (version 1) or its full preview (version 0).
enum class ThumbnailResult {
    Ok,
    None,    // the file has no stored picture: the caller shows the placeholder
    Failed,  // not a document, or the picture is damaged
};
ThumbnailResult ReadThumbnail(const std::filesystem::path& path, RgbImage& image);
ThumbnailResult ReadThumbnailBytes(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace nibora
