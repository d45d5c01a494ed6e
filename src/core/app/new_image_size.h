#pragma once
// The arithmetic of the new image dialog: pixels and centimetres at a DPI, the paper
// sizes, the recent sizes ([RecentNew]) and the registered sizes ([NewList]). The dialog
// only shows these values and calls these functions.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "session/settings.h"

namespace nibora {

// The sizes of the paper-size menu (app/menu_model.h, kPaperSizeMenu, which holds the texts).
struct PaperSize {
    int command;  // 10000..10006 A1..A7, 10100..10106 B1..B7
    int width, height;  // hundredths of a centimetre
};
std::span<const PaperSize> PaperSizes();

inline constexpr int kMaxNewImageSide = 9999;
inline constexpr int kMaxLiveDpi = 2400;    // the conversions accept up to this
inline constexpr int kMaxStoredDpi = 2000;  // LastDPI and registered sizes at most this
inline constexpr int kNewImageTooLargeMessage = 41002;

// Hundredths of a centimetre of px pixels at dpi: floor(px x 254 / dpi + 0.5).
int PixelsToCentimetreHundredths(int px, int dpi);
// "%d.%02d" of hundredths.
std::string FormatCentimetres(int hundredths);
// floor(dpi x cm x 0.3937007874015748 + 0.5); cm is read as a decimal number (text that
// does not start with one reads 0), the result is limited to 0..1000000.
int CentimetresToPixels(std::string_view cm, int dpi);
// The number at the start of text (0 when none) limited to low..high.
int ClampedNumber(std::string_view text, int low, int high);

// Width and height packed as the lists store them: width x 65536 + height.
inline uint32_t PackSize(int width, int height) {
    return (static_cast<uint32_t>(width) & 0xFFFF) << 16 | (static_cast<uint32_t>(height) & 0xFFFF);
}
inline int SizeWidth(uint32_t packed) { return static_cast<int>(packed >> 16); }
inline int SizeHeight(uint32_t packed) { return static_cast<int>(packed & 0xFFFF); }

// "<- set" number index: stores width and height (each 1..9999) and dpi (1..2000).
void RegisterNewImageSize(std::array<NewListEntry, 8>& list, int index, int width, int height, int dpi);

// OK of the dialog: width and height of 0 or less count as 1; a side over 9999 refuses
// (kNewImageTooLargeMessage, nothing stored). Otherwise the size becomes recent entry 0
// (the others move down, the last falls off) unless it already is, LastDPI becomes dpi
// limited to 1..2000, and 0 is returned.
int ConfirmNewImage(Settings& settings, int width, int height, int dpi);

}  // namespace nibora
