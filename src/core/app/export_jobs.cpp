/*
 * Composes the document, taken as const, into a picture in memory and writes that picture to a
 * file. The reduced save composes, resamples and writes in that order and gives up at the first
 * step that fails; the alpha save writes at the document's own size, with no resampling. The save
 * dialog's choices travel between the packed Resize value and ReducedSaveRequest.
 */
#include "app/export_jobs.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "doc/compose.h"
#include "format/png_codec.h"
#include "image/rgb_image.h"

namespace nibora {

ReducedSaveRequest ReducedSaveRequest::FromSettings(const ExOutSettings& settings, int canvasW, int canvasH) {
    ReducedSaveRequest r;
    r.width = canvasW;
    r.height = canvasH;
    // Resize 0x21 splits into kernel 1 and format 2, that is Lanczos3 and JPEG.
    const int kernel = settings.resize & 0x0F, format = settings.resize >> 4;
    r.kernel = kernel == 1 ? LanczosKernel::Lanczos3 : LanczosKernel::Lanczos2;
    r.format = format <= 2 ? static_cast<PictureFormat>(format) : PictureFormat::Bmp;
    return r;
}

void ReducedSaveRequest::Store(ExOutSettings& settings) const {
    // FromSettings reads this back correctly only while the enumerators' numbers equal the stored
    // codes, so reordering either enum changes what existing settings mean.
    settings.resize = static_cast<uint8_t>(static_cast<int>(format) << 4 | static_cast<int>(kernel));
}

PictureFormat ReducedFormatFor(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (ext == ".bmp") return PictureFormat::Bmp;
    if (ext == ".png") return PictureFormat::Png;
    // Even ".jpeg" or no extension lands here; the path itself is not changed.
    return PictureFormat::Jpeg;
}

bool SaveReducedPicture(const Document& doc, const std::filesystem::path& path, int width, int height,
                        LanczosKernel kernel, const PictureSaveOptions& options, Progress& progress) {
    progress.SetRange(3);
    progress.SetPosition(0);
    RgbImage composed;
    if (!ComposeForExport(doc, composed, true)) return false;
    progress.Step();
    RgbImage reduced;
    if (!reduced.Create(width, height)) return false;
    reduced.Fill(0xFF000000u);
    if (!Resample(reduced, composed, kernel)) return false;
    progress.Step();
    const bool ok = SavePicture(reduced, path, ReducedFormatFor(path), options, doc.dpi);
    progress.Step();
    return ok;
}

bool SaveAlphaPng(const Document& doc, const std::filesystem::path& path, Progress& progress) {
    RgbImage picture;
    if (!picture.Create(doc.width, doc.height)) return false;
    if (!ComposeWithAlpha(doc, picture, progress)) return false;
    return savePng(picture, path, 6, true, doc.dpi);
}

}  // namespace nibora
