#pragma once
// The exports that write the merged picture rather than the document: save reduced and
// save as PNG with alpha. The document, its path and its modified flag stay untouched.
#include <filesystem>

#include "doc/document.h"
#include "format/picture_writer.h"
#include "format/resample.h"
#include "util/progress.h"

namespace nibora {

// The writer save reduced uses for a path: "bmp" BMP, "png" PNG, any other JPEG.
PictureFormat ReducedFormatFor(const std::filesystem::path& path);

// The visible layers composed onto the paper colour, resampled to width x height with the
// kernel and written by ReducedFormatFor at the document's DPI. Progress over 0..3.
bool SaveReducedPicture(const Document& doc, const std::filesystem::path& path, int width, int height,
                        LanczosKernel kernel, const PictureSaveOptions& options, Progress& progress);

// The visible layers, each in its colour and opacity, composed onto transparent black and
// written as a 32-bit PNG at level 6 with the document's DPI.
bool SaveAlphaPng(const Document& doc, const std::filesystem::path& path, Progress& progress);

}  // namespace nibora
