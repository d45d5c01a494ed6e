/*
 * Converts between the packed save option and its two format fields using shifts and masks.
 */
#include "app/save_options.h"

#include <algorithm>

namespace nibora {

namespace {
constexpr uint32_t kQualityMask = 0xFF;
constexpr int kLevelShift = 8;
constexpr uint32_t kLevelMask = 0xF;
constexpr uint32_t kFieldBits = (kLevelMask << kLevelShift) | kQualityMask;
}  // namespace

SaveFormatFields UnpackSaveOpt(uint32_t saveOpt) {
    return {static_cast<int>((saveOpt >> kLevelShift) & kLevelMask), static_cast<int>(saveOpt & kQualityMask)};
}

uint32_t PackSaveOpt(uint32_t saveOpt, SaveFormatFields fields) {
    const auto level = static_cast<uint32_t>(std::clamp(fields.pngLevel, 0, 9));
    const auto quality = static_cast<uint32_t>(std::clamp(fields.jpegQuality, 1, 100));
    // Both fields are cleared before the new values go in: 0x12345 with level 12 and quality 0
    // becomes 0x12901, since the clamps give 9 and 1.
    return (saveOpt & ~kFieldBits) | (level << kLevelShift) | quality;
}

}  // namespace nibora
