#pragma once
// What the environment settings, grid settings and new image dialogs edit: one row per
// number field or list with the setting it writes and its range, and the packed values
// (OptFlag boxes, the animation colours' opacity, the brush size step in tenths, the
// grid colours' density). The dialogs only bind widgets to these rows. OK refuses a value
// above the range of a row that has a message (the dialog shows it and stays open);
// every other value is stored clamped to its row's range, so config.ini never receives a
// value out of range.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "session/option_flags.h"
#include "session/settings.h"

namespace nibora {

namespace environment_dialog {
inline constexpr int kDialog = 538;
inline constexpr int kTabs = 1551;
inline constexpr int kGeneralPage = 539;
inline constexpr int kOptionPage = 540;
inline constexpr int kAnimPage = 541;
inline constexpr int kTabletPage = 542;
inline constexpr int kFirstOptionBox = 1401;  // page 540: box 1401 + i is OptFlag bit i
inline constexpr int kOptionBoxCount = 9;
inline constexpr int kMouseBox = 1401;        // page 542: OptFlag bit 16
inline constexpr int kColourButton = 1051;    // page 539: CanvasBkCol; page 541: the row's colour
inline constexpr int kCursorList = 1303;      // page 539
inline constexpr int kAnimList = 1451;        // page 541
inline constexpr int kAnimOpacity = 1201;     // page 541
// Labels of their own (the fields and boxes show the others).
inline constexpr int kImageSizeLabel = 1101;
inline constexpr int kScaleLabel = 1102;
inline constexpr int kBackgroundLabel = 1103;
inline constexpr int kCanvasLabel = 1104;
inline constexpr int kZoomDownLabel = 1105;
inline constexpr int kZoomUpLabel = 1106;
inline constexpr int kRotateLabel = 1107;
inline constexpr int kUndoLabel = 1108;
inline constexpr int kBrushStepLabel = 1109;
inline constexpr int kRightButtonLabel = 1110;
inline constexpr int kWheelLabel = 1111;
inline constexpr int kCursorLabel = 1112;
inline constexpr int kCircleLabel = 1101;       // page 540, after BrushCirSize
inline constexpr int kAnimOpacityLabel = 1101;  // page 541
inline constexpr int kSide1Label = 1101;        // page 542
inline constexpr int kSide2Label = 1102;
}  // namespace environment_dialog

namespace grid_dialog {
inline constexpr int kDialog = 504;
inline constexpr int kGridColour = 1051;
inline constexpr int kSplitColour = 1052;
inline constexpr int kListButton = 1053;
inline constexpr int kGridGroup = 1101;
inline constexpr int kWidthLabel = 1102;
inline constexpr int kHeightLabel = 1103;
inline constexpr int kGridDensityLabel = 1104;
inline constexpr int kSplitGroup = 1105;
inline constexpr int kSplitXLabel = 1106;
inline constexpr int kSplitYLabel = 1107;
inline constexpr int kSplitDensityLabel = 1108;
inline constexpr int kColourLabel = 1109;
inline constexpr int kListFirst = 10000;  // registered sizes 10000..10005
inline constexpr int kSetFirst = 11000;   // "<- set" 11000..11005
}  // namespace grid_dialog

enum class SettingsFieldKind : uint8_t {
    Number,  // a typed whole number
    Tenths,  // typed with one decimal ("%d.%d"), stored in tenths
    List,    // the index of a list entry (entries: text listText)
};

struct SettingsField {
    int dialog;  // the page's or dialog's template number
    int control;
    SettingsFieldKind kind;
    int low, high;
    int label;     // the label control showing its text; 0: none of its own
    int listText;  // List: the built-in list text
    int (*get)(const Settings&);
    void (*set)(Settings&, int);  // null: the dialog's own OK stores the value
    int overMessage = 0;          // a value above high refuses OK with this text; 0: clamped
};

// The environment dialog's fields (pages 539, 540, 542) and the grid dialog's (504), in
// the order they are shown.
std::span<const SettingsField> EnvironmentFields();
std::span<const SettingsField> GridFields();
// The new image dialog's size in pixels (505: 1201, 1202), shown from recent entry 0 and
// stored by ConfirmNewImage (app/new_image_size.h).
std::span<const SettingsField> NewImageFields();

int ReadField(const Settings& settings, const SettingsField& field);
// Stores value limited to the field's range.
void StoreField(Settings& settings, const SettingsField& field, int value);
// The message OK shows for value in field: its overMessage when value is above the range;
// 0 when the value can be stored (clamped).
int FieldMessage(const SettingsField& field, int value);
// The text a field shows, and the value its typed text stands for (before clamping): a
// whole number, or for Tenths floor(typed x 10 + 0.05). Text that is no number reads 0.
std::string FieldText(const SettingsField& field, int value);
int ParseFieldText(const SettingsField& field, std::string_view text);

// OptFlag from the ticked boxes: bit i of boxes is box 1401 + i of page 540; mouse is the
// box of page 542. Every other bit is cleared.
uint32_t OptFlagFromBoxes(uint32_t boxes, bool mouse);

// An animation colour's opacity (0..128 in the top byte) in percent and back:
// floor(opacity x 0.78125 + 0.5) and floor(percent x 1.28 + 0.5), percent limited to 0..100.
int AnimOpacityPercent(uint32_t colour);
uint32_t AnimColour(uint32_t rgb, int percent);

// A grid colour: 0xRRGGBB with the density 1..255 in the top byte.
inline int GridDensity(uint32_t colour) { return static_cast<int>(colour >> 24); }
uint32_t GridColour(uint32_t rgb, int density);

// "<- set" of the grid dialog: registered size index becomes width x height, each 5..9999.
void RegisterGridSize(std::array<uint32_t, 6>& list, int index, int width, int height);

}  // namespace nibora
