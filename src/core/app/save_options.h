#pragma once
// The save dialog's format fields as SaveOpt keeps them: bits 0-7 the JPEG quality, bits
// 8-11 the PNG level. The bits above belong to no field and survive a pack.
#include <cstdint>

namespace nibora {

struct SaveFormatFields {
    int pngLevel = 0;
    int jpegQuality = 0;
};

// The fields as stored, not clamped (the dialog clamps what it shows).
SaveFormatFields UnpackSaveOpt(uint32_t saveOpt);
// saveOpt with the fields replaced: the level clamped to 0..9, the quality to 1..100.
uint32_t PackSaveOpt(uint32_t saveOpt, SaveFormatFields fields);

// The save-in-format list (commands 10050-10054): each entry's save dialog filter
// ("Name\t*.ext\t") and default extension.
struct SaveInFormat {
    const char* filter;
    const char* suffix;
};
inline constexpr SaveInFormat kSaveInFormats[] = {
    {"Colvane (*.cvd)\t*.cvd\t", "cvd"},
    {"BMP (*.bmp)\t*.bmp\t", "bmp"},
    {"PNG (*.png)\t*.png\t", "png"},
    {"JPEG (*.jpg)\t*.jpg\t", "jpg"},
    {"PhotoShop (*.psd)\t*.psd\t", "psd"},
};
// The BMP entry; PNG and JPEG follow it in PictureFormat's order.
inline constexpr int kSaveInBmp = 1;

}  // namespace nibora
