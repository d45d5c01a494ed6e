#pragma once
// The generic image reader: everything that needs a picture from a file (opening an
// image as a document, a layer from a file, the file dialogs' previews) goes through it.
// The file's first bytes choose the decoder, whatever its name says.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "format/read_result.h"
#include "image/rgb_image.h"

namespace nibora {

inline constexpr int kMaxImageSide = 9999;

struct LoadedImage {
    RgbImage image;
    bool hasAlpha = false;  // only a 32-bit PNG sets it
    int dpi = 96;           // 96 unless the file states one (a stated 0 is passed on)
};

// Ok, CannotOpen, TooLarge (a side above maxSide, refused before the picture is
// allocated) or LoadFailed (an unknown kind or a damaged file).
ReadResult loadImage(const std::filesystem::path& path, LoadedImage& out, int maxSide = kMaxImageSide);
ReadResult LoadImageBytes(const uint8_t* data, size_t size, LoadedImage& out, int maxSide = kMaxImageSide);

// The picture shown for a document that stores no thumbnail.
void MakePlaceholderPicture(RgbImage& image);

}  // namespace nibora
