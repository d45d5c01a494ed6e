#pragma once
// The native document file ".nbd" (magic "NBRWDAT"): canvas size, resolution, current
// layer, every layer with its properties and its tiles, each tile a zlib stream of its
// own, behind a small thumbnail of the composed picture. Version 1 is written; versions
// 0 and 1 are read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "format/read_result.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"
#include "util/code_page.h"
#include "util/progress.h"

namespace nibora {

struct Document;
class RgbImage;

inline constexpr char kNbdMagic[7] = {'N', 'B', 'R', 'W', 'D', 'A', 'T'};
inline constexpr int kNbdThumbnailSide = 100;

// Whether the open command reads path as a document: it is named ".nbd" (in any case) or
// starts with the magic, whatever its name.
bool IsDocumentFile(const std::filesystem::path& path);

// Reads a document into state. The header and every layer record are checked before the
// document changes: a file refused by them (also one with no layer that can be read, or
// with tile tables far larger than its tiles justify) leaves state untouched. Otherwise
// the document is replaced; the progress range is set to the layer count and stepped
// after each layer. Names of version 0 files are in the legacy code page codePage. On a
// failure while the layers are read, those read so far stay in the document and no
// layer is current; the caller completes it.
ReadResult ReadDocument(Document& state, const std::filesystem::path& path, Progress& progress,
                        const char* codePage = kDefaultCodePage);
ReadResult ReadDocumentBytes(Document& state, const uint8_t* data, size_t size, Progress& progress,
                             const char* codePage = kDefaultCodePage);

// What a document holds, as ReadDocument would make it, read from the header and the
// layer records without decoding the tiles of version 1 files (version 0 files store
// whole rows, so their layers are decoded one at a time). Damaged tile data is not
// noticed; everything ReadDocument refuses before it decodes a tile is.
struct DocumentLayerInfo {
    std::u16string name;
    uint32_t colour = 0;
    uint8_t opacity = 128;
    uint8_t flags = 0;
    uint8_t frameKind = 0;
    uint16_t frameTicks = 1;
    PixelBounds tilesBox;  // of the present tiles; all 0 without tiles
    int tiles = 0;
};
struct DocumentInfo {
    int version = 1;
    int width = 0, height = 0, dpi = 96;
    int currentIndex = 0;                   // 0 is the top layer
    std::vector<DocumentLayerInfo> layers;  // bottom first
};
ReadResult ReadDocumentInfo(const std::filesystem::path& path, DocumentInfo& info,
                            const char* codePage = kDefaultCodePage);
ReadResult ReadDocumentInfoBytes(const uint8_t* data, size_t size, DocumentInfo& info,
                                 const char* codePage = kDefaultCodePage);

// Writes the document as version 1; the thumbnail is reduced from picture, the document
// as composed for the display. The caller sets the progress range to the layer count;
// each layer steps it. The old file at path stays untouched unless the whole new file
// was written.
bool WriteDocument(const Document& doc, const RgbImage& picture, const std::filesystem::path& path,
                   Progress& progress);

// The thumbnail stored in a document (version 1) or its full preview (version 0).
enum class ThumbnailResult {
    Ok,
    None,    // the file has no stored picture: the caller shows the placeholder
    Failed,  // not a document, or the picture is damaged
};
ThumbnailResult ReadThumbnail(const std::filesystem::path& path, RgbImage& image);
ThumbnailResult ReadThumbnailBytes(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace nibora
