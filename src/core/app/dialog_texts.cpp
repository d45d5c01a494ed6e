#include "app/dialog_texts.h"

namespace nibora {

namespace {

constexpr DialogText kNewImage[] = {
    {kDialogCaption, "新規作成"},
    {new_image_dialog::kWidthLabel, "幅"},
    {new_image_dialog::kHeightLabel, "高さ"},
    {new_image_dialog::kDpiLabel, "DPI"},
};

constexpr DialogText kSave[] = {
    {save_dialog::kPngLevelLabel, "PNG圧縮率 [0-9]"},
    {save_dialog::kJpegQualityLabel, "JPEG品質 [1-100]"},
};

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

constexpr DialogText kFilterFrame[] = {
    {filter_dialog::kOk, "OK"},
    {filter_dialog::kCancel, "ｷｬﾝｾﾙ"},
    {filter_dialog::kPreview, "プレビュー"},
    {filter_dialog::kUpdatePreview, "ﾌﾟﾚﾋﾞｭｰ更新"},
};

constexpr DialogTexts kDialogs[] = {
    {new_image_dialog::kDialog, kNewImage},
    {layer_settings_dialog::kDialog, kLayerSettings},
    {save_dialog::kDialog, kSave},
    {filter_dialog::kDialog, kFilterFrame},
};

}  // namespace

std::span<const DialogTexts> AllDialogTexts() { return kDialogs; }

std::string_view BuiltinDialogText(int dialog, int control) {
    for (const DialogTexts& d : kDialogs) {
        if (d.dialog != dialog) continue;
        for (const DialogText& t : d.texts) {
            if (t.control == control) return t.text;
        }
    }
    return {};
}

}  // namespace nibora
