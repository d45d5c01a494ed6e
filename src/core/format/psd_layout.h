#pragma once
// Constants of the PSD layout shared by the reader and the writer.
#include <cstdint>

namespace nibora {

inline constexpr char kPsdSignature[4] = {'8', 'B', 'P', 'S'};
inline constexpr char kPsdResourceSignature[4] = {'8', 'B', 'I', 'M'};
inline constexpr uint16_t kPsdResolutionResource = 1005;
inline constexpr uint16_t kPsdLayerStateResource = 1024;
inline constexpr uint16_t kPsdThumbnailResource = 1036;
inline constexpr uint16_t kPsdModeBitmap = 0;
inline constexpr uint16_t kPsdModeGrey = 1;
inline constexpr uint16_t kPsdModeRgb = 3;
inline constexpr uint16_t kPsdCompressionRaw = 0;
inline constexpr uint16_t kPsdCompressionRle = 1;
inline constexpr int kPsdTransparencyChannel = -1;
inline constexpr uint8_t kPsdLayerHidden = 2;  // bit 1 of a layer record's flags
inline constexpr int kPsdNameMax = 127;        // bytes of a layer record's name

}  // namespace nibora
