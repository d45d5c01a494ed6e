// The colour chooser's square with hue bar and its palette: mapping points to colours
// and colours to marks, the picks reporting the rendered pixel, and inverting marks that
// leave nothing behind when they move.
#include <gtest/gtest.h>

#include <array>

#include "image/colour_hsv.h"
#include "view/colour_palette.h"
#include "view/colour_picker.h"

namespace nibora {
namespace {

constexpr int kSide = 128;  // square side h: positions step 255 / 127 in S and V
constexpr uint32_t kFace = 0xC0C0C0;

bool SameImage(const RgbImage& a, const RgbImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        }
    }
    return true;
}

TEST(ColourPicker, SetFromColourPlacesTheMarksAndRendersSquareAndBar) {
    ColourPicker picker;
    ASSERT_TRUE(picker.SetUp(kSide, kFace, 0x804020));
    const Hsv hsv = RgbToHsv(0x804020);
    EXPECT_EQ(picker.Image().Width(), kSide + 26);
    EXPECT_EQ(picker.Hue(), hsv.h);
    EXPECT_EQ(picker.HueRow(), 127 * hsv.h / 359);
    EXPECT_EQ(picker.CursorX(), 127 * hsv.s / 255);
    EXPECT_EQ(picker.CursorY(), (255 - hsv.v) * 127 / 255);
    const RgbImage& image = picker.Image();
    // Square corners away from the cursor: top-left white, bottom row black, top-right the
    // full colour of the hue; the gap is button face; the bar's right edge shows each row's hue.
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixel(5, 127), 0u);
    EXPECT_EQ(image.GetPixel(127, 0), HsvToRgb(hsv.h, 255, 255));
    EXPECT_EQ(image.GetPixel(kSide + 5, 60), kFace);
    for (int row : {0, 64, 127}) EXPECT_EQ(image.GetPixel(kSide + 25, row), HsvToRgb(row * 359 / 127, 255, 255));
    // The cursor outline is inverted, its centre is not.
    const int cx = picker.CursorX(), cy = picker.CursorY();
    EXPECT_EQ(image.GetPixel(cx - 3, cy), HsvToRgb(hsv.h, (cx - 3) * 255 / 127, 255 - cy * 255 / 127) ^ 0xFFFFFFu);
    EXPECT_EQ(image.GetPixel(cx, cy), HsvToRgb(hsv.h, cx * 255 / 127, 255 - cy * 255 / 127));
}

TEST(ColourPicker, PressesAndDragsPickTheRenderedColour) {
    ColourPicker picker;
    ASSERT_TRUE(picker.SetUp(kSide, kFace, 0xFF0000));
    // In the square: the colour at the point, with the cursor moved there.
    EXPECT_EQ(picker.Press(100, 20), HsvToRgb(0, 100 * 255 / 127, 255 - 20 * 255 / 127));
    EXPECT_EQ(picker.Dragging(), ColourPicker::Drag::Square);
    EXPECT_EQ(picker.Press(10, 10), std::nullopt);  // a second press while dragging
    // Dragging out of the square clamps the cursor to its edge.
    EXPECT_EQ(picker.Move(-40, 500), 0u);
    EXPECT_EQ(picker.CursorX(), 0);
    EXPECT_EQ(picker.CursorY(), 127);
    EXPECT_EQ(picker.Move(300, -9), HsvToRgb(0, 255, 255));
    picker.Release();
    EXPECT_EQ(picker.Move(50, 50), std::nullopt);  // no drag after release

    // The gap picks nothing and starts no drag.
    EXPECT_EQ(picker.Press(kSide + 4, 30), std::nullopt);
    EXPECT_EQ(picker.Dragging(), ColourPicker::Drag::None);

    // On the bar: hue from the row (limited to the bar), the square redrawn in it, the
    // colour under the unmoved cursor (the top-right corner) reported.
    struct Case {
        int y;
        int row;
    };
    for (const Case c : {Case{64, 64}, Case{-20, 0}, Case{999, 127}}) {
        picker.Release();
        const int hue = c.row * 359 / 127;
        EXPECT_EQ(picker.Press(kSide + 20, c.y), HsvToRgb(hue, 255, 255)) << c.y;
        EXPECT_EQ(picker.Hue(), hue);
        EXPECT_EQ(picker.HueRow(), c.row);
        EXPECT_EQ(picker.Image().GetPixel(60, 0), HsvToRgb(hue, 60 * 255 / 127, 255));
    }
    EXPECT_EQ(picker.Move(0, 32), HsvToRgb(32 * 359 / 127, 255, 255));  // a hue drag ignores x
}

// Marks moved by picks leave the same image as marks drawn fresh at the new places.
TEST(ColourPicker, MovedMarksLeaveNothingBehind) {
    ColourPicker picked;
    ASSERT_TRUE(picked.SetUp(kSide, kFace, 0x336699));
    picked.Press(40, 90);
    picked.Move(70, 30);
    picked.Release();
    picked.Press(kSide + 12, 3);  // marker near the top: partly outside the image
    picked.Move(kSide + 12, 100);
    picked.Release();

    ColourPicker fresh;
    ASSERT_TRUE(fresh.SetUp(kSide, kFace, 0));
    fresh.Press(kSide + 12, 100);
    fresh.Release();
    fresh.Press(70, 30);
    fresh.Release();
    EXPECT_EQ(fresh.HueRow(), picked.HueRow());
    EXPECT_TRUE(SameImage(picked.Image(), fresh.Image()));
}

TEST(ColourPalette, CellsDrawnAndFoundByPoint) {
    std::array<uint32_t, 24> colours{};
    for (int i = 0; i < 24; ++i) colours[i] = 0x010203u * static_cast<uint32_t>(i + 1);
    ColourPalette palette;
    ASSERT_TRUE(palette.SetUp(150, 59, colours));  // cells 18 x 19, image 145 x 58
    const RgbImage& image = palette.Image();
    EXPECT_EQ(image.Width(), 145);
    EXPECT_EQ(image.Height(), 58);
    // Cell 11 (row 1, column 3) at (54, 19): white frame, black frame, colour box.
    EXPECT_EQ(image.GetPixel(54 + 5, 19), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixel(54 + 1, 19 + 5), 0u);
    EXPECT_EQ(image.GetPixel(54 + 2, 19 + 2), colours[11]);
    EXPECT_EQ(image.GetPixel(54 + 16, 19 + 17), colours[11]);
    EXPECT_EQ(image.GetPixel(54 + 17, 19 + 18), 0u);

    palette.DrawCell(11, 0xABCDEF);
    EXPECT_EQ(image.GetPixel(54 + 8, 19 + 8), 0xABCDEFu);
    EXPECT_EQ(image.GetPixel(54 + 1, 19 + 5), 0u);

    struct Case {
        int x, y, cell;
    };
    const Case cases[] = {
        {0, 0, 0},    {1, 1, 0},    {18, 19, 0},  {19, 20, 9},   {144, 57, 23},
        {500, 1, 7},  {-30, -30, 0}, {1, 500, 16}, {55, 21, 11},
    };
    for (const Case& c : cases) EXPECT_EQ(palette.CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

}  // namespace
}  // namespace nibora
