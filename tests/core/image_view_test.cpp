// The image view's zoom, fitting, colour pick and caption.
#include <gtest/gtest.h>

#include "view/image_view.h"

namespace nibora {
namespace {

// Drives ImageViewState without a window: each test sets the client size with Resize, hands over a
// picture with Show, then zooms, fits or picks and reads back the scale, caption or colour. The
// fit mode is kept in the caller's flag variable, passed at construction, where the tests see it
// change. Picture stores the row in bits 16 to 23 and the column in bits 8 to 15, so a picked
// colour names its own pixel for sides up to 256.
RgbImage Picture(int w, int h) {
    RgbImage img;
    img.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y << 16 | x << 8 | 0x40);
    return img;
}

TEST(ImageViewTest, ZoomStepsAndMenuZooms) {
    uint16_t flag = 0;
    ImageViewState v(flag);
    v.Resize(200, 200);
    v.Show(Picture(50, 40), "/pics/a.png");
    EXPECT_EQ(v.Caption("none"), "[100.00%] a.png");
    std::vector<int> ins, outs;
    for (int i = 0; i < 4; ++i) {
        v.ZoomStep(true);
        // Adding 0.5 before the cut keeps a product just under a whole number from losing one per
        // cent.
        ins.push_back(static_cast<int>(v.view.scale * 100 + 0.5));
    }
    // From 100 % up the step is 100 and the limit 400, so the fourth step changes nothing.
    EXPECT_EQ(ins, (std::vector<int>{200, 300, 400, 400}));
    v.SetMenuZoom(4);  // 100 %
    for (int i = 0; i < 10; ++i) {
        v.ZoomStep(false);
        outs.push_back(static_cast<int>(v.view.scale * 100 + 0.5));
        EXPECT_EQ(v.Caption("none"), "[" + std::to_string(outs.back()) + ".00%] a.png");
    }
    // Below 100 % the step is 10 and the floor 10, which the last step repeats.
    EXPECT_EQ(outs, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 10}));
    for (int p : {20, 30, 70, 90}) EXPECT_EQ(ImageViewZoomStep(p, true), p + 10);
    EXPECT_EQ(ImageViewZoomStep(100, true), 200);
    EXPECT_EQ(ImageViewZoomStep(300, false), 200);
    EXPECT_EQ(ImageViewZoomStep(200, false), 100);

    const double menu[] = {0.2, 0.4, 0.6, 0.8, 1.0, 2.0, 4.0};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(ImageViewMenuZoom(k), menu[k], 1e-12) << k;

    // While the picture fits the window the zoom stays.
    v.ToggleFit(image_view_menu::kFitImage);
    const double fitted = v.view.scale;
    EXPECT_FALSE(v.ZoomStep(true));
    EXPECT_FALSE(v.SetMenuZoom(6));
    // Compared exactly: a refused zoom must not touch the scale at all.
    EXPECT_EQ(v.view.scale, fitted);
}

TEST(ImageViewTest, FittingNeverEnlargesAndTheTwoFitsExcludeEachOther) {
    uint16_t flag = 0;
    ImageViewState v(flag);
    v.Resize(100, 150);
    v.Show(Picture(400, 200), "p.png");
    v.ToggleFit(image_view_menu::kFitImage);
    EXPECT_EQ(flag, kImageViewFitImage);
    // The smaller of 100 / 400 and 150 / 200 wins.
    EXPECT_DOUBLE_EQ(v.view.scale, 0.25);
    // Show fits the new picture at once; the window would allow five times its size.
    v.Show(Picture(20, 10), "q.png");  // small pictures stay at 100 %
    EXPECT_DOUBLE_EQ(v.view.scale, 1.0);
    v.ToggleFit(image_view_menu::kFitWindow);
    EXPECT_EQ(flag, kImageViewFitWindow);
    v.SetMenuZoom(1);  // 40 %: 8 x 4
    // Unlike the image fit, this mode still accepts a zoom, and the client size follows the
    // picture.
    EXPECT_EQ(v.FittedClientSize(), (ViewPoint{8, 4}));
    v.ToggleFit(image_view_menu::kFitWindow);
    EXPECT_EQ(flag, 0);
    v.Clear();
    EXPECT_FALSE(v.FittedClientSize());
    EXPECT_EQ(v.Caption("ｲﾒｰｼﾞﾋﾞｭｰ"), "ｲﾒｰｼﾞﾋﾞｭｰ");
}

TEST(ImageViewTest, RightClickPicksThePixelUnderThePointer) {
    uint16_t flag = 0;
    ImageViewState v(flag);
    v.Resize(100, 100);
    v.Show(Picture(10, 6), "p.png");
    v.SetMenuZoom(5);  // 200 %: picture centre (5, 3) at (50, 50)
    struct Case {
        int px, py;
        std::optional<ViewPoint> pixel;
    };
    // At 200 % the picture covers columns 40 to 59 and rows 44 to 55. Offsets from the centre are
    // halved toward zero: 41 gives 5 + (-9 / 2) = 1, and 40 gives 0.
    const Case cases[] = {
        {50, 50, ViewPoint{5, 3}}, {41, 45, ViewPoint{1, 1}}, {40, 44, ViewPoint{0, 0}}, {59, 55, ViewPoint{9, 5}},
        {60, 50, std::nullopt},    {50, 56, std::nullopt},    {30, 50, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PickedColour> got = v.PickAt(c.px, c.py);
        ASSERT_EQ(got.has_value(), c.pixel.has_value()) << c.px << "," << c.py;
        // Both are empty here, so there is nothing to dereference.
        if (!got) continue;
        const uint32_t rgb = static_cast<uint32_t>(c.pixel->y << 16 | c.pixel->x << 8 | 0x40);
        EXPECT_EQ(got->colour, rgb) << c.px << "," << c.py;
        EXPECT_EQ(got->darkness, ColourDarkness(rgb));
    }
    // Darkness: white 0 (the brush entry is then disabled), black 255.
    EXPECT_EQ(ColourDarkness(0xFFFFFF), 0);
    EXPECT_EQ(ColourDarkness(0x000000), 255);
    // Darkness is 255 less the brightness; 76 is what the usual red weight of 0.299 makes of 255.
    EXPECT_EQ(ColourDarkness(0xFF0000), 255 - 76);
    EXPECT_EQ(ColourDarkness(0x808080), 127);
    v.Clear();
    EXPECT_FALSE(v.PickAt(50, 50));
}

}  // namespace
}  // namespace nibora
