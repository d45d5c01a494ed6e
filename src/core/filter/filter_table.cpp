/*
 * Lists the filter menu's commands in one constant table and answers lookups by id or by name.
 * Both lookups scan the table from the top and hand out pointers into it, so a result stays valid
 * for the whole run and must not be freed. The table binds ids to workers but runs none of them.
 */
#include "filter/filter_table.h"

#include <algorithm>

#include "filter/blur_filters.h"
#include "filter/edging_filter.h"
#include "filter/line_correction.h"
#include "filter/mosaic_filters.h"
#include "filter/noise_filter.h"
#include "filter/pattern_filters.h"
#include "filter/screen_filters.h"
#include "filter/tone_filters.h"

namespace nibora {
namespace {

constexpr FilterKind D = FilterKind::Dialog;

// The ids run without a gap from kFilterCommandFirst to kFilterCommandLast, and
// kTextureApplyCommand has to stay the id of the texture row. The items of each control type are
// counted apart: crystal's "size mean clip" reaches the worker as slider[0], check[0] and
// check[1]. A flags value of 3 is kFilterHasPreview plus kFilterNoSource.
constexpr FilterCommand kFilters[] = {
    {10300, "invert", "反転", 0, InvertFilter, 0, 0, FilterKind::Direct, ""},
    {10301, "texture", "テクスチャ適用", 0, TextureApplyFilter, 0, 0, FilterKind::Direct, ""},
    {10302, "levels", "レベル補正", 602, LevelsFilter, 250, 1, D, "in_min in_mid in_max out_min out_max"},
    {10303, "gamma", "ガンマ補正", 600, GammaFilter, 250, 1, D, "gamma"},
    {10304, "threshold", "2値化", 601, ThresholdFilter, 250, 1, D, "threshold"},
    {10305, "blur", "ぼかし", 603, BoxBlurFilter, 200, 1, D, "radius clip"},
    {10306, "gauss", "ガウスぼかし", 604, GaussianBlurFilter, 200, 1, D, "strength clip"},
    {10307, "motion", "モーションブラー", 605, MotionBlurFilter, 200, 1, D, "strength angle clip"},
    {10308, "mosaic", "モザイク", 606, MosaicFilter, 250, 1, D, "size clip"},
    {10309, "noise", "ノイズ", 607, NoiseFilter, 250, 1, D, "density size shaded"},
    {10310, "edging", "縁取り", 608, EdgingFilter, 220, 1, D, "width layer cut"},
    {10311, "crystal", "水晶", 614, CrystalFilter, 250, 1, D, "size mean clip"},
    {10312, "line1px", "1pxドット線の補正", 0, LineCorrectionFilter, 0, 0, FilterKind::Direct, ""},
    {10313, "halftone", "ハーフトーン", 609, HalftoneFilter, 250, 1, D, "size angle antialias"},
    {10314, "tone_lpi", "アミトーン生成[1]", 610, ToneLinesFilter, 200, 3, D, "dpi lines density angle antialias"},
    {10315, "tone_size", "アミトーン生成[2]", 611, ToneSizeFilter, 200, 1, D, "period density angle antialias"},
    {10316, "lines", "ライン描画（ドット）", 612, DottedLinesFilter, 250, 1, D, "min_width max_width min_gap max_gap horizontal vertical"},
    {10317, "check", "チェック柄描画", 613, CheckPatternFilter, 250, 1, D, "width height square"},
    {10318, "mesh", "モザイク（網目）", 615, MeshMosaicFilter, 250, 1, D, "size clip"},
    {10319, "dither", "2値化（ディザ）", 616, DitherFilter, 250, 1, D, "type"},
    {10320, "operate", "他のレイヤと操作", 617, OperateLayerFilter, 0, 0, FilterKind::Layer, "layer operation"},
};

}  // namespace

std::span<const FilterCommand> FilterCommands() { return kFilters; }

const FilterCommand* FindFilterCommand(int command) {
    for (const FilterCommand& f : kFilters)
        if (f.command == command) return &f;
    // Null means that no row has this id, so a caller has to test the result.
    return nullptr;
}

const FilterCommand* FindFilterByName(std::string_view name) {
    for (const FilterCommand& f : kFilters)
        if (name == f.name) return &f;
    return nullptr;
}

// With a box of 200, a canvas side of 120 gives 120 and a side of 1000 gives 200; a box of 0 gives
// 0.
int PreviewSide(const FilterCommand& f, int canvasSide) { return std::min(canvasSide, f.previewBox); }

}  // namespace nibora
