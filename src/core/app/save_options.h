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

}  // namespace nibora
