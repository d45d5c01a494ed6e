// The brush window's controls: each changes only its own field of the brush record, within
// its range; the size slider ends at the record's maximum.
#include <gtest/gtest.h>

#include <cstring>

#include "image/rgb_image.h"

#include "app/brush_controls.h"

namespace nibora {
namespace {

const BrushControl& Control(int page, int id) {
    const BrushControl* c = FindBrushControl(page, id);
    EXPECT_NE(c, nullptr) << page << "/" << id;
    return c ? *c : BrushControls()[0];
}

// The stored bytes of two records that differ in one field differ only there.
int ChangedBytes(const BrushRecord& a, const BrushRecord& b, int& first) {
    uint8_t x[BrushRecord::kSize], y[BrushRecord::kSize];
    WriteBrushRecord(a, x);
    WriteBrushRecord(b, y);
    int n = 0;
    first = -1;
    for (size_t i = 0; i < BrushRecord::kSize; ++i) {
        if (x[i] != y[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++n;
        }
    }
    return n;
}

TEST(BrushControls, EachControlWritesItsFieldOnly) {
    struct Case {
        int page, control, value;
        int offset;  // of the field in the stored record
    };
    const Case cases[] = {
        {513, 1301, 2, 200},   {513, 1001, 123, 178}, {513, 1002, 17, 201},  {513, 1302, 1, 203},
        {513, 1303, 49, 204},  {513, 1304, 5, 202},   {516, 1001, 250, 182}, {516, 1002, 999, 184},
        {516, 1003, 400, 186}, {518, 1001, 3, 192},   {518, 1002, 500, 194}, {519, 1001, 600, 196},
        {519, 1002, 1, 198},   {517, 1302, 1, 205},   {517, 1001, 359, 188}, {517, 1002, 180, 190},
        {520, 1402, 1, 206},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.control);
        const BrushRecord before = BrushRecord::Default();
        const BrushRecord after = WriteBrushControl(before, Control(c.page, c.control), c.value);
        EXPECT_EQ(ReadBrushControl(after, Control(c.page, c.control)), c.value);
        int first = 0;
        EXPECT_GE(ChangedBytes(before, after, first), 1);
        EXPECT_EQ(first, c.offset);
        EXPECT_LE(ChangedBytes(before, after, first), 2);
    }
}

TEST(BrushControls, RangesAndFlags) {
    BrushRecord r = BrushRecord::Default();  // size 8.0 of at most 100.0 pixels
    const BrushControl& size = Control(513, 1001);
    EXPECT_EQ(BrushControlHigh(r, size), 1000);
    EXPECT_EQ(WriteBrushControl(r, size, 4000).size, 1000);
    EXPECT_EQ(WriteBrushControl(r, size, 1).size, 5);
    EXPECT_EQ(WriteBrushControl(r, Control(516, 1003), 2).spacing, 6);
    EXPECT_EQ(WriteBrushControl(r, Control(513, 1002), 0).density, 1);

    // Scatter shape: the two radios share flags bit 2; anti-aliasing and curve are bits 0, 1.
    r.flags = 0xFF;
    r = WriteBrushControl(r, Control(518, 1351), 1);
    EXPECT_EQ(r.flags, 0xFB);
    EXPECT_EQ(ReadBrushControl(r, Control(518, 1351)), 1);
    EXPECT_EQ(ReadBrushControl(r, Control(518, 1352)), 0);
    r = WriteBrushControl(r, Control(518, 1352), 1);
    EXPECT_EQ(r.flags, 0xFF);
    r = WriteBrushControl(r, Control(520, 1401), 0);
    EXPECT_EQ(r.flags, 0xFE);
}

TEST(BrushControls, SizeMaximum) {
    // A size above the maximum raises it to the smallest of the eight that holds it.
    EXPECT_EQ(SizeMaxFor(2500), 3000);
    EXPECT_EQ(SizeMaxFor(100), 100);
    EXPECT_EQ(SizeMaxFor(101), 500);
    EXPECT_EQ(SizeMaxFor(9999), 6000);
    // A lower maximum keeps the size within it.
    BrushRecord r = BrushRecord::Default();
    r.size = 900;
    r = WithSizeMax(r, 500);
    EXPECT_EQ(r.sizeMax, 500);
    EXPECT_EQ(r.size, 500);
    EXPECT_EQ(SizeText(5), "0.5");
    EXPECT_EQ(SizeText(6000), "600.0");
}

// A tip or texture that cannot be used leaves the brush as it was and names its message;
// an empty choice and "?" are always taken.
TEST(BrushControls, ChoosingTipAndTexture) {
    BrushList list;
    list.Images().SetLoader([](const std::string& path, RgbImage& out, bool& hasAlpha) {
        hasAlpha = false;
        if (path.find("square") != std::string::npos) return out.Create(4, 4);
        if (path.find("wide") != std::string::npos) return out.Create(8, 4);
        return false;
    });
    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Tip, "square.png"), 0);  // no brush: nothing to do
    list.Assign({BrushRecord::Default()}, 0, {-1, -1, -1, -1, -1}, {});
    const BrushRecord before = list.Working().record;
    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Tip, "wide.png"), 41008);
    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Tip, "gone.png"), 41008);
    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Texture, "gone.png"), 41000);
    EXPECT_EQ(list.Working().record, before);
    EXPECT_EQ(list.Images().Count(), 0);

    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Tip, "dir/square.png"), 0);
    EXPECT_EQ(list.Working().record.TipName(), "dir/square.png");
    EXPECT_NE(list.Working().images.tip, nullptr);
    EXPECT_EQ(list.At(0)->record, list.Working().record);  // linked save: the entry follows
    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Texture, "?"), 0);
    EXPECT_EQ(list.Working().record.TextureName(), "?");
    EXPECT_EQ(ChooseBrushImage(list, BrushImageKind::Tip, ""), 0);
    EXPECT_EQ(list.Working().record.TipName(), "");
}

}  // namespace
}  // namespace nibora
