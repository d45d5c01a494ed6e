#pragma once
// Reading PSD files into a document. 8-bit RGB and grey files with layers give one layer
// per PSD layer, its coverage taken from the transparency channel (grey files: darkness
// combined with transparency); files without layers (also 1-bit bitmaps) give one layer
// from the merged image. Other depths and colour modes are refused as format errors.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "format/read_result.h"
#include "util/code_page.h"
#include "util/progress.h"

namespace nibora {

struct Document;

// Whether data starts like a PSD file.
bool HasPsdSignature(const uint8_t* data, size_t size);

// Reads a PSD file into doc: Ok, TooLarge (a side above 9999), CannotOpen, FormatError
// (not a PSD file, a depth, colour mode or compression this reader does not take, a
// damaged layer record), NoMemory (also more than 400 layers, or a layer table the model
// cannot hold) or Damaged (data cut short, a channel or packed row that runs past its
// end). The document is replaced only when the whole file was read; on any failure it
// stays as it was. The progress range is set to the layer count and stepped per layer.
// Layer names are in the legacy code page codePage unless the file gives them in Unicode.
ReadResult ReadPsd(Document& doc, const std::filesystem::path& path, Progress& progress,
                   const char* codePage = kDefaultCodePage);
ReadResult ReadPsdBytes(Document& doc, const uint8_t* data, size_t size, Progress& progress,
                        const char* codePage = kDefaultCodePage);

}  // namespace nibora
