/*
 * Holds the built-in Japanese texts of the dialogs, option pages and brush pages, keyed by control
 * number. Each dialog or page has its own small array, and one closing table ties these arrays to
 * dialog numbers. BuiltinDialogText searches first by dialog and then by control, while
 * AllDialogTexts hands out the whole table for code that wants to walk through it. Everything is
 * constant data, so no setup or call order is needed.
 */
#include "app/dialog_texts.h"

#include "app/environment_fields.h"
#include "app/key_dialog_items.h"

namespace nibora {

namespace {

// The caption is stored like any other text, under the special control number kDialogCaption, so
// one lookup serves both the title and the labels.
constexpr DialogText kNewImage[] = {
    {kDialogCaption, "新規作成"},
    {new_image_dialog::kWidthLabel, "幅"},
    {new_image_dialog::kHeightLabel, "高さ"},
    {new_image_dialog::kDpiLabel, "DPI"},
    {new_image_dialog::kPaperButton, "規定ｻｲｽﾞ"},
    {new_image_dialog::kRecentButton, "履歴"},
    {new_image_dialog::kRegisteredButton, "登録ﾘｽﾄ"},
};

// There is no caption entry here, so asking for kDialogCaption in this dialog gives an empty text.
// The ranges in brackets are only words for the user; nothing in this table enforces them.
constexpr DialogText kSave[] = {
    {save_dialog::kPngLevelLabel, "PNG圧縮率 [0-9]"},
    {save_dialog::kJpegQualityLabel, "JPEG品質 [1-100]"},
};

// A "\n" inside a text, as in the palette hint, starts a second line, so the control showing it
// needs room for two.
constexpr DialogText kLayerSettings[] = {
    {kDialogCaption, "ﾚｲﾔ設定"},
    {layer_settings_dialog::kOk, "OK"},
    {layer_settings_dialog::kCancel, "ｷｬﾝｾﾙ"},
    {layer_settings_dialog::kNameLabel, "名前"},
    {layer_settings_dialog::kOpacityLabel, "不透明度"},
    {layer_settings_dialog::kAnimationGroup, "ｱﾆﾒｰｼｮﾝ"},
    {layer_settings_dialog::kFrameKindLabel, "ﾌﾚｰﾑﾀｲﾌﾟ"},
    {layer_settings_dialog::kFrameTicksLabel, "表示ﾌﾚｰﾑ数"},
    {layer_settings_dialog::kColourGroup, "線の色"},
    {layer_settings_dialog::kPaletteLabel, "[ﾊﾟﾚｯﾄ]\n右ｸﾘｯｸで色登録"},
    {layer_settings_dialog::kRgb, "RGB"},
    {layer_settings_dialog::kHsv, "HSV"},
};

// Only the frame's own buttons and preview texts are listed. With no caption entry, the lookup
// returns an empty text for the title.
constexpr DialogText kFilterFrame[] = {
    {filter_dialog::kOk, "OK"},
    {filter_dialog::kCancel, "ｷｬﾝｾﾙ"},
    {filter_dialog::kPreview, "プレビュー"},
    {filter_dialog::kUpdatePreview, "ﾌﾟﾚﾋﾞｭｰ更新"},
};

// The option window's pages (app/option_controls.h has their controls).
constexpr DialogText kMovePage[] = {
    {1351, "ｶﾚﾝﾄとｸﾞﾙｰﾌﾟﾚｲﾔ"},
    {1352, "ｶﾚﾝﾄﾚｲﾔのみ"},
    {1353, "全てのﾚｲﾔ"},
};
// The numbers repeat from page to page: 1352 is "2px" here but the "current layer only" choice on
// the move page. A control number therefore means something only together with its dialog number.
constexpr DialogText kDotPenPage[] = {
    {1351, "1px"},
    {1352, "2px"},
    {1353, "3px"},
    {1401, "細線"},
    {1402, "消しｺﾞﾑﾌﾞﾗｼ選択時、\nﾌﾞﾗｼ描画"},
    {1403, "右ﾎﾞﾀﾝ：1px消しゴム"},
};
constexpr DialogText kShapePage[] = {
    {1101, "濃度"},
    {1401, "アンチエイリアス"},
};
constexpr DialogText kOpaqueErasePage[] = {
    {1401, "参照ﾚｲﾔ有効"},
};
// This page has a second density label, 1102, which the closed-area fill page lacks. Asking for
// 1102 there finds nothing, so the two arrays cannot simply be shared.
constexpr DialogText kFillPage[] = {
    {1101, "濃度"},
    {1102, "指定濃度"},
    {1401, "参照ﾚｲﾔ有効"},
};
constexpr DialogText kClosedFillPage[] = {
    {1101, "濃度"},
    {1401, "参照ﾚｲﾔ有効"},
};
// 1051 and 1052 are the edit and register buttons here, while in the gradation editor the same
// numbers carry "<<" and ">>".
constexpr DialogText kGradationPage[] = {
    {1101, "濃度"},
    {1401, "反転"},
    {1402, "繰り返し"},
    {1051, "編集"},
    {1052, "登録"},
};
constexpr DialogText kSelectionPage[] = {
    {1101, "色の濃度"},
    {1102, "選択範囲の色"},
    {1401, "ﾌﾞﾗｼ描画時は常に範囲追加"},
};
constexpr DialogText kRulerPage[] = {
    {1051, "角度"},
    {1052, "中心位置"},
};
constexpr DialogText kHeadTailPage[] = {
    {1101, "入り(%)"},
    {1102, "抜き(%)"},
};
// The button 1051 shows only "..." and takes its meaning from the background colour label 1101
// listed before it.
constexpr DialogText kSettingsPage[] = {
    {1101, "イメージ背景色"},
    {1051, "..."},
    {1401, "ｵﾌﾟｼｮﾝﾀﾌﾞを複数行にする"},
};

// The brush window: the main page and the five tab pages (app/brush_controls.h).
constexpr DialogText kBrushMain[] = {
    {1101, "ﾃﾞｰﾀﾀｲﾌﾟ"},
    {1102, "ｻｲｽﾞ(px)"},
    {1103, "濃度"},
    {1104, "補正"},
    {1105, "塗りﾀｲﾌﾟ"},
    {1051, "保存"},
    {1052, "▼"},
};
// The five tab pages start again at 1101, so each needs its own dialog number in the closing table
// to be told apart from the main page and from the other tabs.
constexpr DialogText kBrushPressure[] = {
    {1101, "筆圧・ｻｲｽﾞ最小 (%)"},
    {1102, "筆圧・濃度最小 (%)"},
    {1103, "間隔"},
};
// The two labels use different units: the smallest size is a percentage, while the largest
// distance is given as a multiple of the size.
constexpr DialogText kBrushRandom[] = {
    {1101, "ﾗﾝﾀﾞﾑ ｻｲｽﾞ・最小 (%)"},
    {1102, "ﾗﾝﾀﾞﾑ 位置・最大距離 (ｻｲｽﾞ x n)"},
    {1351, "円形範囲"},
    {1352, "矩形範囲"},
};
constexpr DialogText kBrushCurves[] = {
    {1101, "筆圧/サイズ"},
    {1102, "筆圧/濃度"},
    {1103, "+Ctrl: ﾘｾｯﾄ"},
};
constexpr DialogText kBrushTip[] = {
    {1101, "回転ﾀｲﾌﾟ"},
    {1102, "回転角度"},
    {1103, "回転ﾗﾝﾀﾞﾑ (-n ～ +n の範囲)"},
};
constexpr DialogText kBrushTexture[] = {
    {1101, "テクスチャ"},
    {1401, "アンチエイリアス"},
    {1402, "曲線"},
};
// The brush list's rename dialog and the presets' add dialog.
constexpr DialogText kBrushName[] = {
    {kDialogCaption, "ブラシ設定"},
    {1101, "名前"},
};
// The caption is the only text supplied here, so any other control of this dialog gets an empty
// result from the lookup.
constexpr DialogText kPresetAdd[] = {
    {kDialogCaption, "ｻｲｽﾞ/濃度追加"},
};

// The image-file chooser and the gradation editor.
constexpr DialogText kImageChooser[] = {
    {kDialogCaption, "画像選択"},
    {1, "OK"},
    {2, "ｷｬﾝｾﾙ"},
};
// Controls 1 and 2 are the OK and cancel buttons, as in the image chooser above, whereas dialogs
// with named constants use their own kOk and kCancel.
constexpr DialogText kGradationEditor[] = {
    {kDialogCaption, "ｸﾞﾗﾃﾞｰｼｮﾝ編集"},
    {1, "OK"},
    {2, "ｷｬﾝｾﾙ"},
    {1101, "濃度"},
    {1051, "<<"},
    {1052, ">>"},
    {1053, "削除"},
};

// The note tells the user that all layers are merged into a single picture without layers. The two
// choices name their depths, 1 bit for black and white and 8 bits for 256 grey levels.
constexpr DialogText kMergedPsd[] = {
    {kDialogCaption, "PSDに結合保存"},
    {merged_psd_dialog::kNote, "すべてのﾚｲﾔを結合して、ﾚｲﾔを含まない1枚絵としてPSDに保存します"},
    {merged_psd_dialog::kOneBit, "1bit 白黒2階調"},
    {merged_psd_dialog::kEightBit, "8bit グレイスケール256階調"},
};

constexpr DialogText kCanvasSize[] = {
    {kDialogCaption, "キャンバスサイズ変更"},
    {canvas_size_dialog::kWidthLabel, "幅"},
    {canvas_size_dialog::kHeightLabel, "高さ"},
    {canvas_size_dialog::kAnchorLabel, "基準位置"},
};

// The accepting button says "確定" instead of "OK", so button texts cannot be assumed equal across
// dialogs.
constexpr DialogText kScaleRotate[] = {
    {kDialogCaption, "拡大縮小＆回転"},
    {scale_rotate_dialog::kAngleLabel, "角度"},
    {scale_rotate_dialog::kScaleLabel, "倍率 (%)"},
    {scale_rotate_dialog::kOk, "確定"},
    {scale_rotate_dialog::kCancel, "ｷｬﾝｾﾙ"},
    {scale_rotate_dialog::kColour, "ﾌﾟﾚﾋﾞｭｰ色..."},
    {scale_rotate_dialog::kSmooth, "高品質ﾌﾟﾚﾋﾞｭｰ"},
    {scale_rotate_dialog::kPreview, "ﾌﾟﾚﾋﾞｭｰ"},
};

constexpr DialogText kDpiChange[] = {
    {kDialogCaption, "DPI変更"},
    {dpi_dialog::kDpiLabel, "DPI"},
};

constexpr DialogText kCanvasScale[] = {
    {kDialogCaption, "キャンバス拡大縮小"},
    {canvas_scale_dialog::kWidthLabel, "幅"},
    {canvas_scale_dialog::kHeightLabel, "高さ"},
    {canvas_scale_dialog::kPercentLabel, "%"},
    {canvas_scale_dialog::kUseDpi, "DPI変更"},
    {canvas_scale_dialog::kMethodLabel, "補間方法"},
};

// The caption doubles as a hint that Alt with the arrow keys moves by 1 px in the text field, so a
// change to that key handling has to be repeated in this text.
constexpr DialogText kText[] = {
    {kDialogCaption, "テキスト [ﾃｷｽﾄ欄でAlt+矢印ｷｰ:1px移動]"},
    {text_dialog::kDraw, "描画"},
    {text_dialog::kCancel, "ｷｬﾝｾﾙ"},
    {text_dialog::kBold, "太字"},
    {text_dialog::kItalic, "斜体"},
    {text_dialog::kVertical, "縦書き"},
    {text_dialog::kAntiAlias, "ｱﾝﾁｴｲﾘｱｽ"},
    {text_dialog::kHalfWidth, "半角文字は横書き"},
    {text_dialog::kPreview, "プレビュー"},
    {text_dialog::kFontLabel, "ﾌｫﾝﾄ"},
    {text_dialog::kSizeLabel, "ｻｲｽﾞ"},
    {text_dialog::kCharSpaceLabel, "文字間隔"},
    {text_dialog::kLineSpaceLabel, "行間隔"},
};

namespace ed = environment_dialog;

// Only the caption belongs to the outer dialog. The texts of its four pages are in the arrays that
// follow, each listed under its own page number.
constexpr DialogText kEnvironment[] = {
    {kDialogCaption, "環境設定"},
};

constexpr DialogText kEnvironmentGeneral[] = {
    {ed::kImageSizeLabel, "ｲﾒｰｼﾞｻｲｽﾞ"},
    {ed::kScaleLabel, "表示倍率(%)"},
    {ed::kBackgroundLabel, "背景色"},
    {ed::kCanvasLabel, "ｷｬﾝﾊﾞｽ"},
    {ed::kZoomDownLabel, "< 100%"},
    {ed::kZoomUpLabel, "100% >"},
    {ed::kRotateLabel, "回転"},
    {ed::kUndoLabel, "ｱﾝﾄﾞｩ回数 [2-400]"},
    {ed::kBrushStepLabel, "+Shiftﾌﾞﾗｼｻｲｽﾞ変更時の増減値"},
    {ed::kRightButtonLabel, "右ﾎﾞﾀﾝ動作"},
    {ed::kWheelLabel, "ﾏｳｽﾎｲｰﾙ動作"},
    {ed::kCursorLabel, "ﾌﾞﾗｼ/ﾄﾞｯﾄﾂｰﾙ時のｶｰｿﾙ"},
    {ed::kCursorList, "[ﾃﾞﾌｫﾙﾄ]"},
};

// The boxes are numbered in sequence from kFirstOptionBox, so the offset alone ties a text to its
// box: + 5 is the brush size circle. Inserting a text in the middle means shifting the later
// offsets together with the controls they name.
constexpr DialogText kEnvironmentOptions[] = {
    {ed::kFirstOptionBox + 0, "上書き保存時、確認する"},
    {ed::kFirstOptionBox + 1, "ﾀｲﾄﾙﾊﾞｰのﾌｧｲﾙ名にはﾊﾟｽを含まない"},
    {ed::kFirstOptionBox + 2, "ﾒｲﾝｳｨﾝﾄﾞｳを自動ｱｸﾃｨﾌﾞ"},
    {ed::kFirstOptionBox + 3, "ｱﾝﾄﾞｩﾃﾞｰﾀはすべてﾌｧｲﾙに出力"},
    {ed::kFirstOptionBox + 4, "ﾀﾌﾞﾚｯﾄのﾍﾟﾝ/ﾃｰﾙ変更時、ﾌﾞﾗｼ選択も変更"},
    {ed::kFirstOptionBox + 5, "描画時、ﾌﾞﾗｼｻｲｽﾞを円で表示"},
    {ed::kFirstOptionBox + 6, "NBD形式以外での上書き保存時、ﾒｯｾｰｼﾞ表示"},
    {ed::kFirstOptionBox + 7, "直線系描画時、ｽﾃｰﾀｽﾊﾞｰに長さと角度を表示"},
    {ed::kFirstOptionBox + 8, "[図形塗りつぶし] [塗りつぶし] [閉領域塗りつぶし] 時、\n描画濃度は選択ﾌﾞﾗｼの濃度を使う"},
    {ed::kCircleLabel, "px以上の時"},
};

constexpr DialogText kEnvironmentAnim[] = {
    {ed::kColourButton, "色"},
    {ed::kAnimOpacityLabel, "不透明度 [0-100]"},
};

constexpr DialogText kEnvironmentTablet[] = {
    {ed::kMouseBox, "マウス座標を使う"},
    {ed::kSide1Label, "ﾎﾞﾀﾝ1 - ﾍﾟﾝ側"},
    {ed::kSide2Label, "ﾎﾞﾀﾝ2 - ﾃｰﾙ側"},
};

// Grid and dividing lines share this dialog but have separate density labels, and only the grid's
// label spells out its range of 1 to 255.
constexpr DialogText kGrid[] = {
    {kDialogCaption, "グリッド設定"},
    {grid_dialog::kGridGroup, "グリッド"},
    {grid_dialog::kWidthLabel, "幅"},
    {grid_dialog::kHeightLabel, "高さ"},
    {grid_dialog::kColourLabel, "色"},
    {grid_dialog::kGridDensityLabel, "濃度 [1-255]"},
    {grid_dialog::kSplitGroup, "分割線"},
    {grid_dialog::kSplitXLabel, "横分割数"},
    {grid_dialog::kSplitYLabel, "高さ分割数"},
    {grid_dialog::kSplitDensityLabel, "濃度"},
};

// Only the caption and the clear button have texts here; a lookup for any other control of this
// dialog comes back empty.
constexpr DialogText kKeys[] = {
    {kDialogCaption, "キー設定"},
    {key_dialog::kClearAll, "すべてクリア"},
};

constexpr DialogText kSaveReduced[] = {
    {kDialogCaption, "縮小して保存"},
    {save_reduced_dialog::kPercentLabel, "%"},
    {save_reduced_dialog::kWidthLabel, "幅"},
    {save_reduced_dialog::kHeightLabel, "高さ"},
    {save_reduced_dialog::kMethodLabel, "補間方法"},
    {save_reduced_dialog::kFormatLabel, "形式"},
};

constexpr DialogText kAnimGif[] = {
    {kDialogCaption, "アニメーションGIF出力"},
    {anim_gif_dialog::kLineColour, "線の色"},
    {anim_gif_dialog::kBackground, "背景色"},
    {anim_gif_dialog::kFpsLabel, "fps [1-30]"},
    {anim_gif_dialog::kColoursLabel, "色数"},
    {anim_gif_dialog::kSizeLabel, "出力サイズ"},
};

// "..." and the text of kDigits are control contents rather than labels: the label for the digit
// count is the separate kDigitsLabel entry.
constexpr DialogText kNumbered[] = {
    {kDialogCaption, "連番出力"},
    {numbered_output_dialog::kBrowse, "..."},
    {numbered_output_dialog::kFolderLabel, "フォルダ"},
    {numbered_output_dialog::kPrefixLabel, "ファイル名"},
    {numbered_output_dialog::kFirstLabel, "開始番号"},
    {numbered_output_dialog::kDigitsLabel, "桁数"},
    {numbered_output_dialog::kFormatLabel, "形式"},
    {numbered_output_dialog::kDigits, "考慮しない"},
    {numbered_output_dialog::kOverwrite, "同名ファイルは上書き"},
    {numbered_output_dialog::kAnimationFrames, "ｱﾆﾒｰｼｮﾝとしてﾌﾚｰﾑ出力"},
    {numbered_output_dialog::kFrameCount, "ﾌｧｲﾙ名の後ろに表示ﾌﾚｰﾑ数を付加"},
};

// An array takes effect only through its row here; a new dialog needs both. The row order does not
// matter to the lookup as long as each dialog number appears once. Fixed numbers and named
// constants are mixed, so a new number has to be compared with the constants' values as well.
constexpr DialogTexts kDialogs[] = {
    {canvas_size_dialog::kDialog, kCanvasSize},
    {dpi_dialog::kDialog, kDpiChange},
    {scale_rotate_dialog::kDialog, kScaleRotate},
    {canvas_scale_dialog::kDialog, kCanvasScale},
    {new_image_dialog::kDialog, kNewImage},
    {layer_settings_dialog::kDialog, kLayerSettings},
    {save_dialog::kDialog, kSave},
    {filter_dialog::kDialog, kFilterFrame},
    {507, kRulerPage},
    {508, kHeadTailPage},
    {510, kMovePage},
    {511, kDotPenPage},
    {512, kImageChooser},
    {513, kBrushMain},
    {514, kBrushName},
    {515, kPresetAdd},
    {516, kBrushPressure},
    {517, kBrushTip},
    {518, kBrushRandom},
    {519, kBrushCurves},
    {520, kBrushTexture},
    {521, kShapePage},
    {522, kOpaqueErasePage},
    {523, kFillPage},
    {524, kClosedFillPage},
    {525, kGradationPage},
    {526, kGradationEditor},
    {531, kSelectionPage},
    {545, kSettingsPage},
    {merged_psd_dialog::kDialog, kMergedPsd},
    {text_dialog::kDialog, kText},
    {ed::kDialog, kEnvironment},
    {ed::kGeneralPage, kEnvironmentGeneral},
    {ed::kOptionPage, kEnvironmentOptions},
    {ed::kAnimPage, kEnvironmentAnim},
    {ed::kTabletPage, kEnvironmentTablet},
    {grid_dialog::kDialog, kGrid},
    {key_dialog::kDialog, kKeys},
    {save_reduced_dialog::kDialog, kSaveReduced},
    {anim_gif_dialog::kDialog, kAnimGif},
    {numbered_output_dialog::kDialog, kNumbered},
};

}  // namespace

// The span refers to the constant table itself, so callers may keep it for the whole run and must
// not expect a copy.
std::span<const DialogTexts> AllDialogTexts() { return kDialogs; }

// Dialog 511 with control 1352 skips the rows before 511, then matches the second entry of
// kDotPenPage and returns "2px". The returned view refers to constant text, so it stays valid
// after the call.
std::string_view BuiltinDialogText(int dialog, int control) {
    for (const DialogTexts& d : kDialogs) {
        // A plain walk through the rows is used, so the table needs no sorting by number.
        if (d.dialog != dialog) continue;
        for (const DialogText& t : d.texts) {
            if (t.control == control) return t.text;
        }
    }
    // Reached both for an unknown dialog and for a control without a text. The two cases look the
    // same to the caller, who gets an empty view and no error.
    return {};
}

}  // namespace nibora
