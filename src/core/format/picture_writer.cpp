/*
 * Routes a picture to the one encoder its format selects and returns that encoder's result
 * unchanged.
 */
#include "format/picture_writer.h"

#include "format/bmp_codec.h"
#include "format/jpeg_writer.h"
#include "format/png_codec.h"

namespace nibora {

bool SavePicture(const RgbImage& picture, const std::filesystem::path& path, PictureFormat format,
                 const PictureSaveOptions& options, int dpi) {
    switch (format) {
        case PictureFormat::Bmp:
            return saveBmp(picture, path, dpi);
        case PictureFormat::Png:
            // With false for want32, 256 distinct colours still give an 8-bit palette file, 257 a
            // 24-bit one.
            return savePng(picture, path, options.pngLevel, false, dpi);
        case PictureFormat::Jpeg:
            return saveJpeg(picture, path, options.jpegQuality, dpi);
    }
    // Reached only by a value outside the enumerators; nothing is written.
    return false;
}

}  // namespace nibora
