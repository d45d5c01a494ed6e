#pragma once
// The texts of the program's dialogs, one table per dialog. A dialog's language section is
// its template number (the "[D505]" of a language file): item 0 is its caption, the other
// items its controls by id. The UI names each control by its id and takes every text of
// a dialog from the language table, falling back to the built-in (Japanese) text here;
// a dialog keeps no texts of its own, so each one listed here is checked against the
// English language file.
#include <span>
#include <string_view>

namespace nibora {

struct DialogText {
    int control;            // kDialogCaption or a control id
    std::string_view text;  // the built-in text (UTF-8)
};

struct DialogTexts {
    int dialog;  // template number, also the language section
    std::span<const DialogText> texts;
};

inline constexpr int kDialogCaption = 0;

// The new image dialog: size fields in pixels and centimetres, the DPI, the buttons of the
// paper sizes, recent sizes and registered sizes with their menu ids.
namespace new_image_dialog {
inline constexpr int kDialog = 505;
inline constexpr int kWidth = 1201;
inline constexpr int kHeight = 1202;
inline constexpr int kWidthCm = 1203;
inline constexpr int kHeightCm = 1204;
inline constexpr int kDpi = 1301;
inline constexpr int kPaperButton = 1051;
inline constexpr int kRecentButton = 1052;
inline constexpr int kRegisteredButton = 1053;
inline constexpr int kRecentFirst = 20000;      // recent sizes 20000..20005
inline constexpr int kRegisteredFirst = 21000;  // registered sizes 21000..21007
inline constexpr int kRegisterFirst = 21100;    // "<- set" 21100..21107
inline constexpr int kWidthLabel = 1101;
inline constexpr int kHeightLabel = 1102;
inline constexpr int kDpiLabel = 1103;
}  // namespace new_image_dialog

// The canvas dialogs: size with its nine anchor buttons (1351 top-left .. 1359
// bottom-right, row by row), resolution, and scale.
namespace canvas_size_dialog {
inline constexpr int kDialog = 528;
inline constexpr int kWidth = 1201;
inline constexpr int kHeight = 1202;
inline constexpr int kFirstAnchor = 1351;
inline constexpr int kWidthLabel = 1101;
inline constexpr int kHeightLabel = 1102;
inline constexpr int kAnchorLabel = 1103;
}  // namespace canvas_size_dialog

namespace scale_rotate_dialog {
inline constexpr int kDialog = 530;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDial = 1001;
inline constexpr int kSlider = 1002;
inline constexpr int kColour = 1051;
inline constexpr int kAngle = 1201;
inline constexpr int kScale = 1202;
inline constexpr int kAngleLabel = 1101;
inline constexpr int kScaleLabel = 1102;
inline constexpr int kSmooth = 1401;
inline constexpr int kPreview = 1402;
}  // namespace scale_rotate_dialog

namespace dpi_dialog {
inline constexpr int kDialog = 529;
inline constexpr int kDpi = 1201;
inline constexpr int kDpiLabel = 1101;
}  // namespace dpi_dialog

namespace canvas_scale_dialog {
inline constexpr int kDialog = 544;
inline constexpr int kWidth = 1201;
inline constexpr int kHeight = 1202;
inline constexpr int kPercent = 1203;
inline constexpr int kDpi = 1204;
inline constexpr int kUseDpi = 1401;
inline constexpr int kMethod = 1301;
inline constexpr int kWidthLabel = 1101;
inline constexpr int kHeightLabel = 1102;
inline constexpr int kPercentLabel = 1103;
inline constexpr int kMethodLabel = 1104;
}  // namespace canvas_scale_dialog

// The format fields the save dialog adds to the system one.
namespace save_dialog {
inline constexpr int kDialog = 532;
inline constexpr int kPngLevel = 1001;
inline constexpr int kJpegQuality = 1004;
inline constexpr int kPngLevelLabel = 1101;
inline constexpr int kJpegQualityLabel = 1102;
}  // namespace save_dialog

// The layer settings dialog: name, opacity, animation data and the colour chooser. The
// frame kind list (1301) is translated as a list text; the channel letters are the
// program's own.
namespace layer_settings_dialog {
inline constexpr int kDialog = 506;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kPreview = 1001;
inline constexpr int kSliderFirst = 1002;     // 1002..1004
inline constexpr int kPicker = 1005;
inline constexpr int kPalette = 1006;
inline constexpr int kNameLabel = 1101;
inline constexpr int kOpacityLabel = 1102;
inline constexpr int kAnimationGroup = 1103;
inline constexpr int kFrameKindLabel = 1104;
inline constexpr int kFrameTicksLabel = 1105;
inline constexpr int kColourGroup = 1106;
inline constexpr int kChannelLabelFirst = 1107;  // 1107..1109
inline constexpr int kPaletteLabel = 1110;
inline constexpr int kName = 1201;
inline constexpr int kOpacity = 1202;
inline constexpr int kChannelEditFirst = 1203;  // 1203..1205
inline constexpr int kFrameTicks = 1206;
inline constexpr int kOpacityUpDown = 1251;
inline constexpr int kChannelUpDownFirst = 1252;  // 1252..1254
inline constexpr int kFrameTicksUpDown = 1255;
inline constexpr int kFrameKind = 1301;
inline constexpr int kRgb = 1351;
inline constexpr int kHsv = 1352;
}  // namespace layer_settings_dialog

// The frame every filter dialog is built in: its buttons and the preview controls (the
// items come from the filter's own description and are relabelled under its id).
namespace filter_dialog {
inline constexpr int kDialog = 543;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kPreview = 1500;
inline constexpr int kPreviewWindow = 1501;
inline constexpr int kUpdatePreview = 1502;
}  // namespace filter_dialog

// The merged-PSD dialog: a note and the choice of 1-bit or 8-bit.
namespace merged_psd_dialog {
inline constexpr int kDialog = 533;
inline constexpr int kNote = 1101;
inline constexpr int kOneBit = 1351;
inline constexpr int kEightBit = 1352;
}  // namespace merged_psd_dialog

// The save-reduced dialog: the size as a percent and as width and height, linked in the
// canvas's proportions, the resampling kernel and the format.
namespace save_reduced_dialog {
inline constexpr int kDialog = 534;
inline constexpr int kPercentLabel = 1101;
inline constexpr int kWidthLabel = 1102;
inline constexpr int kHeightLabel = 1103;
inline constexpr int kMethodLabel = 1104;
inline constexpr int kFormatLabel = 1105;
inline constexpr int kPercent = 1201;
inline constexpr int kWidth = 1202;
inline constexpr int kHeight = 1203;
inline constexpr int kMethod = 1301;
inline constexpr int kFormat = 1302;
}  // namespace save_reduced_dialog

// The text tool's modeless dialog.
namespace text_dialog {
inline constexpr int kDialog = 546;  // 540 is the environment dialog's option page
inline constexpr int kDraw = 1;
inline constexpr int kCancel = 2;
inline constexpr int kBold = 1001;
inline constexpr int kItalic = 1002;
inline constexpr int kVertical = 1003;
inline constexpr int kAntiAlias = 1004;
inline constexpr int kHalfWidth = 1005;
inline constexpr int kPreview = 1006;
inline constexpr int kFontLabel = 1101;
inline constexpr int kSizeLabel = 1102;
inline constexpr int kCharSpaceLabel = 1103;
inline constexpr int kLineSpaceLabel = 1104;
inline constexpr int kUsedFont = 1105;  // the family the face resolves to (no text of its own)
inline constexpr int kSize = 1201;
inline constexpr int kCharSpace = 1202;
inline constexpr int kLineSpace = 1203;
inline constexpr int kText = 1204;
inline constexpr int kFont = 1301;
}  // namespace text_dialog

// The animated GIF export dialog: frame rate, the two colours, colour count and the
// linked output size.
namespace anim_gif_dialog {
inline constexpr int kDialog = 535;
inline constexpr int kLineColour = 1051;
inline constexpr int kBackground = 1052;
inline constexpr int kFpsLabel = 1101;
inline constexpr int kColoursLabel = 1102;
inline constexpr int kSizeLabel = 1103;
inline constexpr int kFps = 1201;
inline constexpr int kWidth = 1202;
inline constexpr int kHeight = 1203;
inline constexpr int kColours = 1301;
}  // namespace anim_gif_dialog

// The numbered output dialog: folder, file names, format and switches. The format list
// (1302) is translated as a list text.
namespace numbered_output_dialog {
inline constexpr int kDialog = 536;
inline constexpr int kBrowse = 1051;
inline constexpr int kFolderLabel = 1101;
inline constexpr int kPrefixLabel = 1102;
inline constexpr int kFirstLabel = 1103;
inline constexpr int kDigitsLabel = 1104;
inline constexpr int kFormatLabel = 1105;
inline constexpr int kFolder = 1201;
inline constexpr int kPrefix = 1202;
inline constexpr int kFirst = 1203;
inline constexpr int kDigits = 1301;  // its text: the first entry, "any number of digits"
inline constexpr int kFormat = 1302;
inline constexpr int kOverwrite = 1401;
inline constexpr int kAnimationFrames = 1402;
inline constexpr int kFrameCount = 1403;
}  // namespace numbered_output_dialog

// Every dialog's texts.
std::span<const DialogTexts> AllDialogTexts();
// The built-in text of a dialog's caption or control; empty when the tables have none.
std::string_view BuiltinDialogText(int dialog, int control);

}  // namespace nibora
