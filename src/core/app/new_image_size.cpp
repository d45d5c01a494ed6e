/*
 * Converts lengths between pixels and hundredths of a centimetre, limits typed numbers and stores
 * chosen sizes in the settings. The conversions round to the nearest unit in floating point and
 * narrow to int last. Sizes go into the lists packed in one 32-bit value, so sides are limited or
 * checked before packing.
 */
#include "app/new_image_size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/environment_fields.h"
#include "app/typed_number.h"

namespace nibora {

namespace {

constexpr PaperSize kPapers[] = {
    {10000, 5940, 8410},   {10001, 4200, 5940},
    {10002, 2970, 4200}, {10003, 2100, 2970},
    {10004, 1480, 2100},   {10005, 1050, 1480},
    {10006, 740, 1050},     {10100, 7280, 10300},
    {10101, 5150, 7280},   {10102, 3640, 5150},
    {10103, 2570, 3640},   {10104, 1820, 2570},
    {10105, 1280, 1820},   {10106, 910, 1280},
};

}  // namespace

std::span<const PaperSize> PaperSizes() { return kPapers; }

int PixelsToCentimetreHundredths(int px, int dpi) {
    // A dpi of 0 or less would divide by zero or flip the sign; at 300 dpi, 300 px give 254, shown
    // as 2.54.
    dpi = std::max(dpi, 1);
    return static_cast<int>(std::floor(static_cast<double>(px) * 254.0 / dpi + 0.5));
}

std::string FormatCentimetres(int hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, std::abs(hundredths % 100));
    return text;
}

int CentimetresToPixels(std::string_view cm, int dpi) {
    const double px = std::floor(dpi * TypedNumber(cm) * 0.3937007874015748 + 0.5);
    // Limiting comes before the cast, since converting an out-of-range double to int is undefined;
    // 21 cm at 300 dpi give 2480.
    return static_cast<int>(std::clamp(px, 0.0, 1000000.0));
}

int ClampedNumber(std::string_view text, int low, int high) {
    const double value = TypedNumber(text);
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(low), static_cast<double>(high)));
}

void RegisterNewImageSize(std::array<NewListEntry, 8>& list, int index, int width, int height, int dpi) {
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    list[static_cast<size_t>(index)].size =
        PackSize(std::clamp(width, 1, kMaxNewImageSide), std::clamp(height, 1, kMaxNewImageSide));
    list[static_cast<size_t>(index)].dpi = static_cast<uint16_t>(std::clamp(dpi, 1, kMaxStoredDpi));
}

int ConfirmNewImage(Settings& settings, int width, int height, int dpi) {
    const std::span<const SettingsField> fields = NewImageFields();
    // Both sides are checked before any setting changes, width first.
    for (const int message : {FieldMessage(fields[0], width), FieldMessage(fields[1], height)}) {
        if (message != 0) return message;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    const uint32_t packed = PackSize(width, height);
    auto& recent = settings.recentNew;
    // Only the front entry is compared, so a size further down is added again: a list starting A,
    // B then starts B, A, B once B is confirmed.
    if (recent[0] != packed) {
        std::copy_backward(recent.begin(), recent.end() - 1, recent.end());
        recent[0] = packed;
    }
    settings.env.lastDpi = static_cast<int16_t>(std::clamp(dpi, 1, kMaxStoredDpi));
    return 0;
}

}  // namespace nibora
