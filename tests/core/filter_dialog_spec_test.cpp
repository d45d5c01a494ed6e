// The filter dialogs' built-in descriptions and their reader, the dialog values and the
// number texts of the dialog's edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/text_table.h"
#include "filter/filter_dialog_spec.h"
#include "filter/filter_table.h"

namespace nibora {
namespace {

// Checks filter dialogs from their packed bytes to the values and texts a user edits. Load turns a
// resource id into a parsed FilterDialogSpec, and the tests compare it with a table, derive
// default values from it, clamp them and match it against the English text file. Damaged bytes go
// straight to ParseFilterDialog, because there a refusal is the expected result. The ids 600 to
// 617 run through the tests as table rows and loop bounds, so a new dialog has to be added in
// several places.
FilterDialogSpec Load(int id) {
    FilterDialogSpec spec;
    EXPECT_TRUE(ParseFilterDialog(FilterDialogResource(id), spec)) << id;
    return spec;
}

// Every description parses, with the items, ranges and defaults the dialogs show.
TEST(FilterDialogSpec, EveryBuiltInDescriptionParses) {
    struct Case {
        int id;
        const char* title;
        std::string kinds;  // s slider, c check box, l list, y layer list, v value field
        // Values are whole numbers scaled by the decimal places: dialog 600 has 10 to 400 with 2
        // places, shown as 0.10 to 4.00. They are compared only when the first item is a slider,
        // so the rows starting with another kind hold zeros.
        int min0, max0, default0, places0;  // the first item when it is a slider or field
    };
    const Case cases[] = {
        {600, "ガンマ補正", "s", 10, 400, 100, 2},
        {601, "2値化", "s", 1, 255, 128, 0},
        {602, "レベル補正", "sssss", 0, 255, 0, 0},
        {603, "ぼかし", "sc", 1, 16, 1, 0},
        {604, "ガウスぼかし", "sc", 1, 20, 1, 0},
        {605, "モーションブラー", "ssc", 1, 20, 1, 0},
        {606, "モザイク", "sc", 2, 100, 4, 0},
        {607, "ノイズ", "ssc", 1, 32, 1, 0},
        {608, "縁取り", "syc", 1, 24, 1, 0},
        {609, "ハーフトーン", "ssc", 2, 100, 5, 0},
        {610, "アミトーン生成[1]", "vvvvc", 0, 0, 0, 0},
        {611, "アミトーン生成[2]", "sssc", 10, 1000, 50, 1},
        {612, "ライン描画（ドット）", "sssscc", 1, 100, 1, 0},
        {613, "チェック柄描画", "ssc", 2, 400, 5, 0},
        {614, "水晶", "scc", 5, 200, 10, 0},
        {615, "モザイク（網目）", "sc", 2, 100, 5, 0},
        {616, "2値化（ディザ）", "l", 0, 0, 0, 0},
        {617, "他のレイヤと操作", "yl", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const FilterDialogSpec spec = Load(c.id);
        EXPECT_EQ(spec.title, c.title);
        std::string kinds;
        // The item type indexes this string, so its letters must follow the order of the
        // FilterItemType values: slider, check box, list, layer list, value field.
        for (const FilterDialogItem& item : spec.items) kinds += "sclyv"[static_cast<int>(item.type)];
        EXPECT_EQ(kinds, c.kinds);
        const FilterDialogItem& first = spec.items[0];
        if (first.type == FilterItemType::Slider) {
            EXPECT_EQ(first.minimum, c.min0);
            EXPECT_EQ(first.maximum, c.max0);
            EXPECT_EQ(first.defaultValue, c.default0);
            EXPECT_EQ(first.places, c.places0);
        }
        for (const FilterDialogItem& item : spec.items) {
            // Only sliders are held to a range here; the default must lie inside it, or the dialog
            // would open on a value that clamping changes.
            if (item.type != FilterItemType::Slider) continue;
            EXPECT_LE(item.minimum, item.defaultValue) << item.label;
            EXPECT_LE(item.defaultValue, item.maximum) << item.label;
        }
    }
    // A few items in detail: the texts come through the code page, lists keep their order.
    const FilterDialogSpec tone = Load(610);
    // This field starts at the document's DPI instead of a fixed number; the test of the default
    // values passes 350 and gets 350 back.
    EXPECT_TRUE(tone.items[0].dpiDefault);
    EXPECT_EQ(tone.items[1].label, "線数");
    EXPECT_EQ(tone.items[1].defaultValue, 600);
    EXPECT_EQ(tone.items[1].places, 1);
    EXPECT_EQ(tone.items[4].width, 100);
    const FilterDialogSpec dither = Load(616);
    EXPECT_EQ(dither.items[0].entries,
              (std::vector<std::string>{"Bayer2x2", "Bayer4x4", "渦巻き", "網点", "ﾗﾝﾀﾞﾑ"}));
    EXPECT_EQ(dither.items[0].selected, 1);
    EXPECT_EQ(Load(617).items[1].entries.size(), 7u);
    EXPECT_EQ(Load(603).items[1].label, "ｷｬﾝﾊﾞｽ端でｸﾘｯﾋﾟﾝｸﾞ");
    EXPECT_EQ(Load(602).items[1].mark, 128);
    // The ids just outside the range give an empty description, not an error. Adding a dialog 618
    // means moving this upper bound.
    EXPECT_TRUE(FilterDialogResource(599).empty());
    EXPECT_TRUE(FilterDialogResource(618).empty());
    // Every dialog filter of the menu names a description that parses.
    for (const FilterCommand& f : FilterCommands()) {
        // Direct filters run without a dialog, so they have no description to parse.
        if (f.kind == FilterKind::Direct) continue;
        FilterDialogSpec spec;
        EXPECT_TRUE(ParseFilterDialog(FilterDialogResource(f.resource), spec)) << f.command;
    }
}

// Cut short anywhere, or with a broken item, a description is refused without reading
// past its bytes (the sanitiser watches a copy of exactly that length).
TEST(FilterDialogSpec, DamagedDescriptionsAreRefused) {
    for (int id = 600; id <= 617; ++id) {
        const auto full = FilterDialogResource(id);
        // Starting at 0 includes the empty description, which is also what an unknown id yields,
        // so the parser must refuse that too.
        for (size_t n = 0; n < full.size(); ++n) {
            const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
            FilterDialogSpec spec;
            EXPECT_FALSE(ParseFilterDialog(cut, spec)) << id << " cut to " << n;
        }
        std::vector<uint8_t> longer(full.begin(), full.end());
        // The parser has to use up the description exactly; one spare zero byte after a complete
        // one is already an error.
        longer.push_back(0);
        FilterDialogSpec spec;
        EXPECT_FALSE(ParseFilterDialog(longer, spec)) << id << " with a byte left over";
    }
    struct Case {
        const char* why;
        // Each full row is a title and its zero, a 1, the item type, two zero bytes, the label and
        // its zero, a two-byte length with the low byte first, then the data. In the minimum row,
        // the length 8 is followed by 9, 0, 1, 0: minimum 9 above maximum 1.
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"unknown item type", {'T', 0, 1, 5, 0, 0, 'a', 0, 0, 0}},
        {"slider data of 7 bytes", {'T', 0, 1, 0, 0, 0, 'a', 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"slider minimum above maximum", {'T', 0, 1, 0, 0, 0, 'a', 0, 8, 0, 9, 0, 1, 0, 1, 0, 1, 0}},
        {"check box with two bytes", {'T', 0, 1, 1, 0, 0, 'a', 0, 2, 0, 1, 1}},
        {"list without entries", {'T', 0, 1, 2, 0, 0, 'a', 0, 2, 0, 0, 0}},
        {"list text without its end", {'T', 0, 1, 2, 0, 0, 'a', 0, 3, 0, 'x', 'y', 'z'}},
        {"layer list with data", {'T', 0, 1, 3, 0, 0, 'a', 0, 1, 0, 0}},
        {"value field of 3 bytes", {'T', 0, 1, 4, 0, 0, 'a', 0, 3, 0, 0, 0, 0}},
        {"data length past the end", {'T', 0, 1, 1, 0, 0, 'a', 0, 200, 0, 1}},
        {"title without its end", {'T', 'T'}},
    };
    for (const Case& c : cases) {
        FilterDialogSpec spec;
        EXPECT_FALSE(ParseFilterDialog(c.bytes, spec)) << c.why;
    }
}

TEST(FilterDialogSpec, ValuesStartAtTheDefaultsAndStayInRange) {
    const FilterDialogSpec levels = Load(602);
    FilterValues v = DefaultFilterValues(levels, 350, 2);
    // Each kind of item fills its own array from slot 0 in dialog order, so the five sliders take
    // slots 0 to 4.
    EXPECT_EQ(v.slider, (std::array<int, 5>{0, 128, 255, 0, 255}));
    const FilterDialogSpec tone = Load(610);
    v = DefaultFilterValues(tone, 350, 2);
    // The first field takes the DPI passed in; the second is 600 with one decimal place, a line
    // count of 60.0.
    EXPECT_EQ(v.field, (std::array<int, 4>{350, 600, 10, 45}));
    EXPECT_EQ(v.check[0], 1);
    const FilterDialogSpec edging = Load(608);
    v = DefaultFilterValues(edging, 96, 2);
    EXPECT_EQ(v.list[0], 2);  // the current layer
    EXPECT_EQ(v.check[0], 0);

    v.slider[0] = 99;
    v.list[0] = 7;
    v.check[0] = 5;
    // With three layers the last valid index is 2, so 7 becomes 2; the slider stops at its maximum
    // 24, and a check value of 5 becomes 1.
    ClampFilterValues(edging, 3, v);
    EXPECT_EQ(v.slider[0], 24);
    EXPECT_EQ(v.list[0], 2);
    EXPECT_EQ(v.check[0], 1);
    FilterValues g = DefaultFilterValues(Load(600), 96, 0);
    g.slider[0] = -3;
    ClampFilterValues(Load(600), 1, g);
    EXPECT_EQ(g.slider[0], 10);
    FilterValues d;
    d.list[0] = 9;
    // An ordinary list is limited by its own five entries, so 9 becomes 4. The layer count of 1
    // plays no part, or the result would be 0.
    ClampFilterValues(Load(616), 1, d);
    EXPECT_EQ(d.list[0], 4);
}

TEST(FilterDialogSpec, EditTexts) {
    struct Case {
        const char* text;
        int places;
        int value;
    };
    // Surplus decimals are cut, not rounded (12.9 with no places is 12), and missing ones count as
    // zeros (1.2 with two places is 120). Text without a number gives 0, and a number too large
    // stops at the largest int.
    const Case parsed[] = {
        {"1.234", 2, 123}, {"1.2", 2, 120}, {"4", 2, 400}, {"  -1.5", 1, -15}, {"60.0", 1, 600},
        {"128", 0, 128},   {"12.9", 0, 12}, {"abc", 0, 0}, {".5", 1, 5},        {"99999999999", 0, 2147483647},
    };
    for (const Case& c : parsed) EXPECT_EQ(ParseScaledValue(c.text, c.places), c.value) << c.text;
    // The other direction: 5 with two places is padded to 0.05, and -5 with one place keeps its
    // sign although the whole part is 0.
    const Case shown[] = {{"100", 0, 100}, {"1.00", 2, 100}, {"0.05", 2, 5}, {"60.0", 1, 600}, {"-0.5", 1, -5},
                          {"-45", 0, -45}};
    for (const Case& c : shown) EXPECT_EQ(FormatScaledValue(c.value, c.places), c.text) << c.value;
}

// The English file relabels every filter dialog: caption, labels, check boxes and lists
// (by the ids the dialog gives them), and the base dialog's buttons.
TEST(FilterDialogSpec, EnglishTextsCoverEveryDialog) {
    TextTable en;
    ASSERT_EQ(en.LoadFile(std::string(NIBORA_SOURCE_DIR) + "/data/lang_en.txt"), TextTable::LoadResult::Ok);
    for (int id : {1, 2, 1500, 1502}) EXPECT_NE(en.Find(543, id), nullptr) << id;
    for (int resource = 600; resource <= 617; ++resource) {
        const FilterDialogSpec spec = Load(resource);
        EXPECT_EQ(en.SectionKind(resource), 1) << resource;
        EXPECT_NE(en.Find(resource, 0), nullptr) << resource;
        // Text ids are not stored in the description but counted per dialog in item order, so
        // reordering items there shifts the ids the language file must use.
        int label = 1101, check = 1401, list = 1301;
        for (const FilterDialogItem& item : spec.items) {
            if (item.type == FilterItemType::Checkbox) {
                EXPECT_NE(en.Find(resource, check++), nullptr) << resource << " " << item.label;
                continue;
            }
            EXPECT_NE(en.Find(resource, label++), nullptr) << resource << " " << item.label;
            // A layer list uses up a list id although no text is required for it. In dialog 617 it
            // takes 1301, so the operation list after it is looked up at 1302.
            if (item.type == FilterItemType::LayerList) ++list;
            if (item.type != FilterItemType::List) continue;
            const std::string* entries = en.Find(resource, list++);
            ASSERT_NE(entries, nullptr) << resource;
            // The choice is kept as an index, so a translation must have exactly as many entries
            // as the built-in list: five for dialog 616, seven for 617.
            EXPECT_EQ(TerminatedSegments(*entries).size(), item.entries.size()) << resource;
        }
    }
}

}  // namespace
}  // namespace nibora
