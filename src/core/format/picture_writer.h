#pragma once
// Writing a finished picture (the composed document, a reduced copy) as BMP, PNG or JPEG.
#include <filesystem>

#include "image/rgb_image.h"

namespace nibora {

enum class PictureFormat { Bmp, Png, Jpeg };

struct PictureSaveOptions {
    int pngLevel = 6;      // deflate level 0-9
    int jpegQuality = 85;  // 1-100
};

// 24-bit BMP, PNG of automatic depth (no alpha) or JPEG, at dpi; the old file stays on
// failure.
bool SavePicture(const RgbImage& picture, const std::filesystem::path& path, PictureFormat format,
                 const PictureSaveOptions& options, int dpi);

}  // namespace nibora
