// The preview window's scale, fitting, window rectangles, offset clamp and presses.
#include <gtest/gtest.h>

#include "view/preview_view.h"

namespace nibora {
namespace {

// Fills the window area the canvas does not cover. Tests compare it under a 0xFFFFFF mask, so the
// top byte of a buffer pixel is ignored.
constexpr uint32_t kBk = 0xB4B4B4;

// A canvas whose every pixel is different.
RgbImage Pattern(int w, int h) {
    RgbImage img;
    img.Create(w, h);
    // Values stay distinct because x * 7 repeats modulo 1000 only after 1000 columns, and at 120 x
    // 80 the largest is 79 * 1000 + 119 * 7 = 79833, which never reaches the top byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(y * 1000 + x * 7);
    return img;
}

// Commands and fitting write back into scale and flag through p, so both must be declared before
// it and outlive it.
struct Preview {
    int32_t scale = 10000;
    uint16_t flag = 0;
    PreviewView p{scale, flag};
    // cw and ch are the client size, w and h the canvas size. With the fit bit set, the scale
    // passed in is already replaced when the constructor returns.
    Preview(int32_t s, uint16_t f, int cw, int ch, int w, int h) : scale(s), flag(f) {
        p.Create();
        p.Resize(cw, ch, w, h);
    }
};

TEST(PreviewViewTest, MenuScalesTurnFittingOff) {
    const std::pair<int, int32_t> cases[] = {{11000, 1000}, {11004, 5000}, {11008, 9000},
                                             {11009, 10000}, {11010, 20000}, {11012, 40000}};
    for (const auto& [id, want] : cases) {
        // Both bits start set, so the flag check below shows that picking a scale clears the fit
        // bit alone.
        Preview v(5000, kPreviewFit | kPreviewSwapButtons, 100, 100, 400, 300);
        EXPECT_EQ(v.p.Command(id, 400, 300), PreviewCommand::Render);
        EXPECT_EQ(v.scale, want) << id;
        EXPECT_EQ(v.flag, kPreviewSwapButtons) << id;
        EXPECT_DOUBLE_EQ(v.p.view.scale, want * 0.0001);
    }
    Preview v(20000, 0, 100, 100, 400, 300);
    EXPECT_EQ(v.p.Caption(), "prev [200.00%] ");
    EXPECT_EQ(v.p.Command(10001, 400, 300), PreviewCommand::Kept);
    EXPECT_TRUE(v.p.Checked(10001));
    // min(100 / 400, 100 / 300) = 0.25, stored as 2500 in units of 1/10000.
    EXPECT_EQ(v.p.Command(10000, 400, 300), PreviewCommand::Render);  // fit: whole canvas in 100 x 100
    EXPECT_EQ(v.scale, 2500);
    EXPECT_EQ(v.p.Caption(), "prev [25.00%] ");
    EXPECT_EQ(v.p.Command(12000, 400, 300), PreviewCommand::Unknown);
}

TEST(PreviewViewTest, FittingKeepsAMinimumScale) {
    // 80 / 9999 is about 0.008, below the floor of 0.01, so the stored scale becomes 100.
    Preview tiny(10000, kPreviewFit, 80, 80, 9999, 9999);
    EXPECT_DOUBLE_EQ(tiny.p.view.scale, 0.01);
    EXPECT_EQ(tiny.scale, 100);
    Preview wide(10000, kPreviewFit, 300, 120, 150, 30);  // min(2, 4)
    EXPECT_DOUBLE_EQ(wide.p.view.scale, 2.0);
    EXPECT_EQ(wide.scale, 20000);
}

TEST(PreviewViewTest, FullScaleShowsTheCanvasCentredAndHalfScaleSmooths) {
    const RgbImage canvas = Pattern(40, 20);
    Preview full(10000, 0, 100, 60, 40, 20);
    full.p.Render(canvas, kBk);
    // Canvas centre (20, 10) at the client centre (50, 30).
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{39, 19}, std::pair{17, 5}})
        EXPECT_EQ(full.p.view.buffer.GetPixel(30 + x, 20 + y), canvas.GetPixel(x, y)) << x << "," << y;
    // The 40 pixel wide canvas spans columns 30 to 69, so 29 and 70 are the first background
    // columns on either side.
    EXPECT_EQ(full.p.view.buffer.GetPixel(29, 20) & 0xFFFFFF, kBk);
    EXPECT_EQ(full.p.view.buffer.GetPixel(70, 20) & 0xFFFFFF, kBk);

    RgbImage checker;
    checker.Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker.Row(y)[x] = ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000;
    // At half scale the 8 x 8 checker covers about 4 x 4 window pixels around (32, 32). Picking
    // single source pixels would give pure black or white there; only mixing neighbours gives a
    // grey.
    Preview half(5000, 0, 64, 64, 8, 8);
    half.p.Render(checker, kBk);
    const uint32_t grey = half.p.view.buffer.GetPixel(32, 32) & 0xFFFFFF;
    EXPECT_NE(grey, 0u);
    EXPECT_NE(grey, 0xFFFFFFu);
}

TEST(PreviewViewTest, EditedRectangleCoversEveryChangedWindowPixel) {
    // Rendering only the window rect of an edited canvas rect gives the same picture as
    // rendering everything again.
    struct Case {
        int32_t scale;
        ViewPoint offset;
        Rect edit;
    };
    const Case cases[] = {
        {10000, {0, 0}, {5, 5, 1, 1}},      {2500, {0, 0}, {0, 0, 3, 3}},     {3300, {7, -4}, {97, 61, 3, 2}},
        {40000, {30, 20}, {60, 40, 2, 2}}, {1000, {0, 0}, {119, 79, 1, 1}}, {15000, {-9, 3}, {0, 79, 120, 1}},
    };
    for (const Case& c : cases) {
        RgbImage canvas = Pattern(120, 80);
        Preview v(c.scale, 0, 90, 70, 120, 80);
        v.p.view.offset = c.offset;
        v.p.Render(canvas, kBk);
        // Flipping all colour bits changes every edited pixel, so a window rectangle that is too
        // small leaves stale pixels for the comparison to catch.
        for (int y = c.edit.y; y < c.edit.y + c.edit.h; ++y)
            for (int x = c.edit.x; x < c.edit.x + c.edit.w; ++x) canvas.Row(y)[x] ^= 0x00FFFFFF;
        const std::optional<Rect> r = v.p.WindowRectOf(120, 80, c.edit.x, c.edit.y, c.edit.w, c.edit.h);
        // With no rectangle nothing is redrawn, and the old picture must then already equal the
        // full render.
        if (r) v.p.Render(canvas, kBk, *r);
        Preview whole(c.scale, 0, 90, 70, 120, 80);
        whole.p.view.offset = c.offset;
        whole.p.Render(canvas, kBk);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x)
                ASSERT_EQ(v.p.view.buffer.GetPixel(x, y), whole.p.view.buffer.GetPixel(x, y))
                    << c.scale << " at " << x << "," << y;
    }
    Preview v(10000, 0, 50, 50, 400, 400);
    EXPECT_FALSE(v.p.WindowRectOf(400, 400, 0, 0, 10, 10));  // far off the window
    // Canvas pixel 200 lands on window pixel 25; the rectangle runs from 23 to 27, a margin of two
    // pixels on each side.
    EXPECT_EQ(v.p.WindowRectOf(400, 400, 200, 200, 1, 1), (Rect{23, 23, 5, 5}));
}

TEST(PreviewViewTest, OffsetKeepsTheWindowCentreOverTheCanvas) {
    struct Case {
        ViewPoint offset;
        double scale;
        ViewPoint want;
    };
    // Canvas 101 x 40 in a 100 x 60 client: halves 50 and 20.
    const Case cases[] = {
        {{0, 0}, 1.0, {0, 0}},      {{-80, 0}, 1.0, {-50, 0}}, {{80, 0}, 1.0, {50, 0}},
        {{0, -30}, 1.0, {0, -20}},  {{0, 30}, 1.0, {0, 19}},  {{-80, 50}, 0.5, {-25, 9}},
        {{-50, -20}, 1.0, {-50, -20}},
    };
    for (const Case& c : cases) {
        FloatingView v;
        v.Resize(100, 60);
        v.SetScale(c.scale);
        v.offset = c.offset;
        v.ClampOffset(101, 40);
        EXPECT_EQ(v.offset, c.want) << c.offset.x << "," << c.offset.y << " at " << c.scale;
    }
}

TEST(PreviewViewTest, PressesJumpOrScroll) {
    struct Case {
        bool left, ctrl, shift, swapped;
        PreviewDrag want;
    };
    // Ctrl forces a jump, even over Shift or swapped buttons. Shift alone turns a left jump into a
    // scroll.
    const Case cases[] = {
        {true, false, false, false, PreviewDrag::Jump},  {true, false, false, true, PreviewDrag::Scroll},
        {true, true, false, true, PreviewDrag::Jump},    {true, false, true, false, PreviewDrag::Scroll},
        {true, true, true, false, PreviewDrag::Jump},    {false, false, false, false, PreviewDrag::Scroll},
        {false, true, false, true, PreviewDrag::Jump},
    };
    for (const Case& c : cases) {
        Preview v(10000, c.swapped ? kPreviewSwapButtons : 0, 100, 100, 400, 200);
        EXPECT_EQ(v.p.PressMode(c.left, c.ctrl, c.shift), c.want) << c.left << c.ctrl << c.shift << c.swapped;
    }
    // At 25 % the client centre is the canvas centre, each window pixel 4 canvas pixels.
    Preview v(2500, 0, 100, 100, 400, 200);
    EXPECT_EQ(v.p.CanvasPointAt(50, 50, 400, 200), (ViewPoint{200, 100}));
    EXPECT_EQ(v.p.CanvasPointAt(0, 30, 400, 200), (ViewPoint{0, 20}));
    // 100 + (99 - 50) * 4 = 296 lies below the 200 pixel high canvas: the result is not limited to
    // the canvas.
    EXPECT_EQ(v.p.CanvasPointAt(99, 99, 400, 200), (ViewPoint{396, 296}));
    // Scrolling follows the pointer backwards, within the clamp, and not while fitting.
    EXPECT_TRUE(v.p.ScrollMove({50, 50}, {40, 45}, 400, 200));
    EXPECT_EQ(v.p.view.offset, (ViewPoint{10, 5}));
    EXPECT_TRUE(v.p.ScrollMove({50, 50}, {-500, 50}, 400, 200));
    // The drag asks for 10 + 550, and the clamp stops it at (400 - 200 - 1) * 0.25 = 49.75, cut to
    // 49.
    EXPECT_EQ(v.p.view.offset.x, 49);
    Preview fit(2500, kPreviewFit, 100, 100, 400, 200);
    EXPECT_FALSE(fit.p.ScrollMove({50, 50}, {40, 45}, 400, 200));
}

}  // namespace
}  // namespace nibora
