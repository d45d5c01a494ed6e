/*
 * Describes the number and list fields of the environment, grid and new image dialogs as table
 * rows, so that one set of functions can read, check, format, parse and store them. A row ties a
 * dialog and control id to a range, a label and accessors on Settings. Typed text becomes a number
 * in ParseFieldText, FieldMessage tests it against the upper limit, and StoreField clamps it
 * before the row's setter runs. The remaining helpers pack an opacity or density into the top byte
 * of a colour, and a grid size into one 32-bit value.
 */
#include "app/environment_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "app/dialog_texts.h"
#include "app/new_image_size.h"
#include "app/typed_number.h"

namespace nibora {

namespace {

using K = SettingsFieldKind;

// The member is a template argument, so each field gets a plain function of its own whose address
// can sit in a constexpr row.
template <auto Member>
int GetEnv(const Settings& s) {
    return static_cast<int>(s.env.*Member);
}

template <auto Member>
void SetEnv(Settings& s, int value) {
    using T = std::remove_reference_t<decltype(s.env.*Member)>;
    // The cast would cut a value too big for the member's type, so a row's range must fit that
    // type; StoreField clamps to the range first.
    s.env.*Member = static_cast<T>(value);
}

template <auto Member>
constexpr SettingsField Env(int dialog, int control, K kind, int low, int high, int label, int listText = 0) {
    return {dialog, control, kind, low, high, label, listText, GetEnv<Member>, SetEnv<Member>};
}

namespace ed = environment_dialog;
namespace gd = grid_dialog;

// Control ids repeat between pages (1201 is on both the general and the option page), so a row is
// identified by dialog and control together. The Tenths row counts in tenths: its 1 to 1000 means
// 0.1 to 100.0.
constexpr SettingsField kEnvironment[] = {
    Env<&EnvSettings::defImgW>(ed::kGeneralPage, 1201, K::Number, 1, 9999, ed::kImageSizeLabel),
    Env<&EnvSettings::defImgH>(ed::kGeneralPage, 1202, K::Number, 1, 9999, 0),
    Env<&EnvSettings::defScale>(ed::kGeneralPage, 1203, K::Number, 5, 800, ed::kScaleLabel),
    Env<&EnvSettings::scaleAddDown>(ed::kGeneralPage, 1204, K::Number, 5, 50, ed::kZoomDownLabel),
    Env<&EnvSettings::scaleAddUp>(ed::kGeneralPage, 1205, K::Number, 5, 400, ed::kZoomUpLabel),
    Env<&EnvSettings::rotateAdd>(ed::kGeneralPage, 1208, K::Number, 1, 359, ed::kRotateLabel),
    Env<&EnvSettings::undoCnt>(ed::kGeneralPage, 1206, K::Number, 2, 400, ed::kUndoLabel),
    Env<&EnvSettings::brushSizeAdd>(ed::kGeneralPage, 1207, K::Tenths, 1, 1000, ed::kBrushStepLabel),
    Env<&EnvSettings::rBttFunc>(ed::kGeneralPage, 1301, K::List, 0, 2, ed::kRightButtonLabel, 42012),
    Env<&EnvSettings::wheelFunc>(ed::kGeneralPage, 1302, K::List, 0, 1, ed::kWheelLabel, 42013),
    Env<&EnvSettings::brushCirSize>(ed::kOptionPage, 1201, K::Number, 1, 400, ed::kCircleLabel),
    Env<&EnvSettings::sideFunc1>(ed::kTabletPage, 1301, K::List, 0, 5, ed::kSide1Label, 42015),
    Env<&EnvSettings::sideFunc2>(ed::kTabletPage, 1302, K::List, 0, 5, ed::kSide2Label, 42015),
};

constexpr SettingsField kGrid[] = {
    Env<&EnvSettings::gridW>(gd::kDialog, 1201, K::Number, 5, 9999, gd::kWidthLabel),
    Env<&EnvSettings::gridH>(gd::kDialog, 1202, K::Number, 5, 9999, gd::kHeightLabel),
    {gd::kDialog, 1203, K::Number, 1, 255, gd::kGridDensityLabel, 0,
     [](const Settings& s) { return GridDensity(s.env.gridCol); },
     [](Settings& s, int v) { s.env.gridCol = GridColour(s.env.gridCol, v); }},
    Env<&EnvSettings::gridCouX>(gd::kDialog, 1204, K::Number, 2, 20, gd::kSplitXLabel),
    Env<&EnvSettings::gridCouY>(gd::kDialog, 1205, K::Number, 2, 20, gd::kSplitYLabel),
    {gd::kDialog, 1206, K::Number, 1, 255, gd::kSplitDensityLabel, 0,
     [](const Settings& s) { return GridDensity(s.env.gridCouCol); },
     [](Settings& s, int v) { s.env.gridCouCol = GridColour(s.env.gridCouCol, v); }},
};

namespace nd = new_image_dialog;

// These rows start from the first recent size and have no setter, so StoreField leaves the
// settings untouched for them. They name the message FieldMessage gives for a side above the
// limit.
constexpr SettingsField kNewImage[] = {
    {nd::kDialog, nd::kWidth, K::Number, 1, kMaxNewImageSide, nd::kWidthLabel, 0,
     [](const Settings& s) { return SizeWidth(s.recentNew[0]); }, nullptr, kNewImageTooLargeMessage},
    {nd::kDialog, nd::kHeight, K::Number, 1, kMaxNewImageSide, nd::kHeightLabel, 0,
     [](const Settings& s) { return SizeHeight(s.recentNew[0]); }, nullptr, kNewImageTooLargeMessage},
};

}  // namespace

std::span<const SettingsField> EnvironmentFields() { return kEnvironment; }
std::span<const SettingsField> GridFields() { return kGrid; }
std::span<const SettingsField> NewImageFields() { return kNewImage; }

int ReadField(const Settings& settings, const SettingsField& field) { return field.get(settings); }

void StoreField(Settings& settings, const SettingsField& field, int value) {
    // For the undo count, whose range is 2 to 400, a typed 1000 is stored as 400 and a 0 as 2.
    if (field.set) field.set(settings, std::clamp(value, field.low, field.high));
}

// Only a value above the range has a message; one below it gives 0 and is left to the clamp in
// StoreField.
int FieldMessage(const SettingsField& field, int value) { return value > field.high ? field.overMessage : 0; }

std::string FieldText(const SettingsField& field, int value) {
    if (field.kind != K::Tenths) return std::to_string(value);
    char text[32];
    // 25 gives "2.5". The remainder of a negative number is negative too, so without abs -25 would
    // print as "-2.-5".
    std::snprintf(text, sizeof text, "%d.%d", value / 10, std::abs(value % 10));
    return text;
}

int ParseFieldText(const SettingsField& field, std::string_view text) {
    const double typed = TypedNumber(text);
    // The 0.05 lifts a product that lands just under a whole number, while further digits are
    // still dropped: 2.57 gives floor(25.75) = 25. Plain numbers lose their fraction, 12.9
    // becoming 12.
    const double value = field.kind == K::Tenths ? std::floor(typed * 10 + 0.05) : std::trunc(typed);
    // Converting a double outside the range of int is undefined, so the value is limited before
    // the cast.
    return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

uint32_t OptFlagFromBoxes(uint32_t boxes, bool mouse) {
    // The mask keeps the low kOptionBoxCount bits; the mouse choice comes in separately and is
    // added after it.
    return (boxes & ((1u << environment_dialog::kOptionBoxCount) - 1)) | (mouse ? kOptUseMousePosition : 0);
}

// 0.78125 is 100/128, so a top byte of 128 gives 100 and 64 gives 50.
int AnimOpacityPercent(uint32_t colour) { return static_cast<int>(std::floor((colour >> 24) * 0.78125 + 0.5)); }

// The inverse of AnimOpacityPercent: 33 percent gives floor(42.74) = 42, which reads back as 33.
// Rounding to the nearest step lets each whole percent from 0 to 100 survive the round trip.
uint32_t AnimColour(uint32_t rgb, int percent) {
    const auto opacity = static_cast<uint32_t>(std::floor(std::clamp(percent, 0, 100) * 1.28 + 0.5));
    return (rgb & 0xFFFFFFu) | opacity << 24;
}

uint32_t GridColour(uint32_t rgb, int density) {
    // Density 128 on 0x123456 gives 0x80123456; a density of 0 is raised to 1.
    return (rgb & 0xFFFFFFu) | static_cast<uint32_t>(std::clamp(density, 1, 255)) << 24;
}

void RegisterGridSize(std::array<uint32_t, 6>& list, int index, int width, int height) {
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    // Width goes in the high 16 bits and height in the low: 100 x 50 becomes 0x00640032. The limit
    // of 9999 fits in 16 bits, so the halves cannot overlap.
    list[static_cast<size_t>(index)] = (static_cast<uint32_t>(std::clamp(width, 5, 9999)) << 16) |
                                       static_cast<uint32_t>(std::clamp(height, 5, 9999));
}

}  // namespace nibora
