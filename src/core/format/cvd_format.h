#pragma once
// The sibling painter's layered format ".cvd" (magic "CVNDATA", version 0): every layer a
// 32-bit colour image with alpha, compressed with zlib. The exchange is lossy: a written
// layer is its colour painted at its coverage; a read layer keeps only the alpha as its
// coverage and gets the default colour (black), frame ticks 1 and the normal frame kind.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "format/nbd_format.h"
#include "format/read_result.h"
#include "util/code_page.h"
#include "util/progress.h"

namespace nibora {

struct Document;
class RgbImage;

inline constexpr char kCvdMagic[7] = {'C', 'V', 'N', 'D', 'A', 'T', 'A'};

// Reads a sibling document into doc: Ok, CannotOpen, FormatError (not this format or
// version, or no layer), NoMemory (a side above 9999, more than 400 layers, or memory the
// model cannot have) or Damaged (data cut short, a layer stream that does not inflate to
// the whole layer). The document is replaced only when the whole file was read; on any
// failure it stays as it was. The progress range is set to the layer count and stepped
// per layer. Names are in the legacy code page codePage.
ReadResult ReadSiblingDocument(Document& doc, const std::filesystem::path& path, Progress& progress,
                               const char* codePage = kDefaultCodePage);
ReadResult ReadSiblingDocumentBytes(Document& doc, const uint8_t* data, size_t size, Progress& progress,
                                    const char* codePage = kDefaultCodePage);

// Writes doc; the thumbnail is reduced from picture, the document as composed for the
// display. The caller sets the progress range to the layer count; each layer steps it.
// The old file at path stays untouched unless the whole new file was written.
bool WriteSiblingDocument(const Document& doc, const RgbImage& picture, const std::filesystem::path& path,
                          Progress& progress, const char* codePage = kDefaultCodePage);

// The thumbnail stored in a sibling document (None when it stores none).
ThumbnailResult ReadSiblingThumbnailBytes(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace nibora
