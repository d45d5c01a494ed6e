#pragma once
// The exports that write the merged picture rather than the document: save reduced and
// save as PNG with alpha. The document, its path and its modified flag stay untouched.
#include <filesystem>

#include "doc/document.h"
#include "format/picture_writer.h"
#include "format/resample.h"
#include "session/settings.h"
#include "util/progress.h"

namespace nibora {

// What the save-reduced dialog chooses: the output size, the kernel and the format whose
// save dialog follows. Kernel and format are kept in the Resize setting: bits 0-3 the
// kernel (0 Lanczos2, 1 Lanczos3), bits 4-7 the format (0 BMP, 1 PNG, 2 JPEG).
struct ReducedSaveRequest {
    int width = 1, height = 1;
    LanczosKernel kernel = LanczosKernel::Lanczos2;
    PictureFormat format = PictureFormat::Bmp;

    // Kernel and format from Resize (a value out of range: the first entry); the size is
    // the canvas size.
    static ReducedSaveRequest FromSettings(const ExOutSettings& settings, int canvasW, int canvasH);
    // Stores kernel and format (the size is not kept).
    void Store(ExOutSettings& settings) const;
};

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
