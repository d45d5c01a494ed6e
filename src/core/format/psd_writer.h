#pragma once
// Writing PSD files: the layered document (every layer an RGB layer whose colour
// channels are flat planes of the layer colour and whose transparency channel is the
// coverage) and the single-image ("merged") file in 1-bit or 8-bit grey for print.
// Both carry the resolution and a JPEG thumbnail; numbers are big-endian.
#include <cstdint>
#include <filesystem>

#include "util/code_page.h"
#include "util/progress.h"

namespace nibora {

struct Document;
class RgbImage;

inline constexpr int kPsdThumbnailSide = 100;

// Writes doc as a layered PSD; picture is the document as composed for the display (the
// merged image and the thumbnail come from it). The caller sets the progress range to
// the layer count; each layer steps it. Layer names go to the legacy code page. The old
// file at path stays untouched unless the whole new file was written.
bool WritePsd(const Document& doc, const RgbImage& picture, const std::filesystem::path& path,
              Progress& progress, const char* codePage = kDefaultCodePage);

// Writes picture (the composed document) as a one-channel PSD without layers: depth 8
// is grey (R + G + B) / 3, depth 1 is a bitmap in which every pixel that is not exactly
// white is black. thumbnailSource gives the thumbnail (usually picture itself).
bool WriteMergedPsd(const RgbImage& picture, int depth, int dpi, const RgbImage& thumbnailSource,
                    const std::filesystem::path& path);

}  // namespace nibora
