// Display renderers and redraw paths: the fast renderers against the per-pixel formulas,
// grid and split lines, mirror, and the window rectangle repainted after a canvas edit.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "view/renderer.h"
#include "view/view_commands.h"
#include "view/view_state.h"

namespace nibora {
namespace {

// Renders random canvases through small views and compares the window buffer with a slow
// reference, with a second render or with positions worked out by hand. A view is set up first,
// its buffer filled with this sentinel, then a renderer or a redraw writes into it, and the result
// is read back as a list of pixels. The reference turns each window pixel into a fixed-point
// canvas position and samples there. Background and plain canvas pixels come out with a top byte
// of 0xFF, so a leftover sentinel is told apart from them.
constexpr uint32_t kSentinel = 0x12345678;

// Canvas pixels have a top byte of 0, so the 0xFF expected in the window must come from the
// renderer. The same seed gives the same canvas.
RgbImage RandomCanvas(int w, int h, uint32_t seed) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.Row(y)[x] = rng() & 0xFFFFFF;
    return img;
}

struct ViewCase {
    int32_t zoom, angle;
    bool mirrored;
    int32_t scrollX, scrollY;
};

// The order matters: the trig values are derived from zoom, angle and mirroring, and the buffer
// from the client size, so both follow the assignments. The sentinel can go in only once the
// buffer exists.
ViewState MakeView(const ViewCase& c, int32_t originX, int32_t originY, int32_t clientW = 160,
                   int32_t clientH = 120) {
    ViewState v;
    v.clientW = clientW;
    v.clientH = clientH;
    v.viewOrigin = {originX, originY};
    v.viewScroll = {c.scrollX, c.scrollY};
    v.zoom = c.zoom;
    v.angle = c.angle;
    v.mirrored = c.mirrored;
    v.RecomputeTrig();
    EXPECT_TRUE(v.EnsureWindowBuffer());
    v.windowBuffer.Fill(kSentinel);
    return v;
}

// ---- The per-pixel formulas, written out plainly ----

uint32_t SampleClamped(const RgbImage& c, int64_t fx, int64_t fy) {
    // Positions have 14 fraction bits, so 16384 is one canvas pixel. The shift rounds down, which
    // makes -1 column -1 and not 0; the clamp then repeats the edge pixel for samples beyond the
    // border.
    const int64_t x = std::clamp<int64_t>(fx >> 14, 0, c.Width() - 1);
    const int64_t y = std::clamp<int64_t>(fy >> 14, 0, c.Height() - 1);
    return c.Row(static_cast<int>(y))[x];
}

uint32_t Average(const RgbImage& c, int64_t fx, int64_t fy, int64_t ix, int64_t iy, int64_t jx, int64_t jy) {
    uint32_t b = 0, g = 0, r = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // i walks along the window row and j down the window column, in quarter steps, so the
            // 16 samples spread over one window pixel. A channel sum reaches at most 16 * 255 =
            // 4080, and the shift by 4 below divides by 16, rounding down.
            const uint32_t p = SampleClamped(c, fx + i * ix + j * jx, fy + i * iy + j * jy);
            b += p & 0xFF, g += (p >> 8) & 0xFF, r += (p >> 16) & 0xFF;
        }
    return 0xFF000000u | (r >> 4) << 16 | (g >> 4) << 8 | (b >> 4);
}

// The sign is tested before the shift; at the far side a width of 97 admits positions up to 97 *
// 16384 - 1. An empty canvas has no inside, so it gives background only.
bool Inside(const RgbImage& c, int64_t fx, int64_t fy) {
    return fx >= 0 && fy >= 0 && (fx >> 14) < c.Width() && (fy >> 14) < c.Height();
}

// Lines are chosen by canvas pixel, and column 0 and row 0 carry none. A crossing within one kind
// is tinted once, but a pixel on both a grid and a split line is tinted twice, grid first. The
// spacings must not be zero when their flag is set.
uint32_t OverlayTint(uint32_t px, int64_t fx, int64_t fy, const GridOverlay& g) {
    const int64_t x = fx >> 14, y = fy >> 14;
    if ((g.flags & 1) && ((x != 0 && x % g.gridW == 0) || (y != 0 && y % g.gridH == 0)))
        px = TintPixel(px, g.gridColour);
    if ((g.flags & 2) && ((x != 0 && x % g.splitW == 0) || (y != 0 && y % g.splitH == 0)))
        px = TintPixel(px, g.splitColour);
    return px;
}

// Expected buffer content of `rect` for the unrotated (rotated = false) or rotated path.
std::vector<uint32_t> Reference(const ViewState& v, const RgbImage& c, Rect rect, bool smooth, bool rotated,
                                const GridOverlay* grid) {
    const ViewTrig& t = v.trig;
    const uint32_t bk = 0xFF000000u | (v.settings.canvasBkCol & 0xFFFFFF);
    std::vector<uint32_t> out;
    // The step is cut to an integer before it is multiplied. At 150 % it is 10922, not 10922.67,
    // so three pixels right of the reference point lie 32766 along, still in canvas column 1,
    // where the exact value would reach column 2.
    const int64_t step = static_cast<int64_t>(t.invScale * 16384);
    const int64_t stepX = v.mirrored ? -step : step;
    // Mirroring turns only canvas x around, so k replaces the inverse scale in the x formulas and
    // the y formulas keep it positive.
    const double k = v.mirrored ? -t.invScale : t.invScale;
    const double dx0 = rect.x - v.RefX(), dy0 = rect.y - v.RefY();
    // The offset of the rectangle's corner from the reference point is turned back by the view
    // angle, scaled to canvas size and added to the view origin. It is converted to fixed point
    // only at the end.
    const int64_t u0 = static_cast<int64_t>((k * (dx0 * t.cosNeg - dy0 * t.sinNeg) + v.viewOrigin.x) * 16384);
    const int64_t v0 = static_cast<int64_t>((t.invScale * (dy0 * t.cosNeg + dx0 * t.sinNeg) + v.viewOrigin.y) * 16384);
    // du and dv are the canvas movement for one window pixel to the right, du2 and dv2 for one row
    // down. Each is truncated once.
    const int64_t du = static_cast<int64_t>(k * t.cosNeg * 16384), dv = static_cast<int64_t>(t.invScale * t.sinNeg * 16384);
    const int64_t du2 = static_cast<int64_t>(-k * t.sinNeg * 16384), dv2 = static_cast<int64_t>(t.invScale * t.cosNeg * 16384);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            int64_t fx, fy;
            if (rotated) {
                // Positions count from the rectangle's corner with truncated steps, so the same
                // window pixel can get a slightly different position when another rectangle is
                // rendered.
                fx = u0 + (x - rect.x) * du + (y - rect.y) * du2;
                fy = v0 + (x - rect.x) * dv + (y - rect.y) * dv2;
            } else {
                fx = stepX * (x - v.RefX()) + int64_t{v.viewOrigin.x} * 16384;
                fy = step * (y - v.RefY()) + int64_t{v.viewOrigin.y} * 16384;
            }
            // The pixel's first sample alone decides: if it is off the canvas, the whole pixel is
            // background, without averaging and without grid lines.
            if (!Inside(c, fx, fy)) {
                out.push_back(bk);
                continue;
            }
            uint32_t px;
            if (!smooth) {
                px = SampleClamped(c, fx, fy) | 0xFF000000u;
            } else if (rotated) {
                // Shifting a negative step rounds down, not towards zero: 10922 >> 2 is 2730, but
                // -10922 >> 2 is -2731. A division by 4 would give different samples in mirrored
                // or turned views.
                px = Average(c, fx, fy, du >> 2, dv >> 2, du2 >> 2, dv2 >> 2);
            } else {
                px = Average(c, fx, fy, stepX >> 2, 0, 0, step >> 2);
            }
            out.push_back(grid ? OverlayTint(px, fx, fy, *grid) : px);
        }
    }
    return out;
}

// Row by row, so the pixel at (x, y) of the rectangle has index y * rect.w + x. The rectangle must
// lie within the image.
std::vector<uint32_t> Pixels(const RgbImage& img, Rect rect) {
    std::vector<uint32_t> out;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x) out.push_back(img.Row(y)[x]);
    return out;
}

// An empty rectangle excludes nothing, so the count then covers the whole image.
int CountOutside(const RgbImage& img, Rect rect, uint32_t value) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const bool in = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
            if (!in && img.Row(y)[x] != value) ++n;
        }
    return n;
}

// Half of the views have angle 0, and only those can be used with the unrotated renderers. The
// others turn both ways, and several zooms have no exact fixed-point step.
const ViewCase kViews[] = {
    {100, 0, false, 0, 0},    {37, 0, true, 5, -3},    {150, 0, false, -20, 11}, {333, 0, true, 0, 0},
    {5, 0, false, 0, 0},      {800, 0, false, 40, 30}, {100, 1, false, 0, 0},    {250, 3000, true, 7, 0},
    {64, 9000, false, 0, 0},  {150, -12345, true, -9, 4}, {800, 18000, false, 0, 0}, {12, 4500, false, 0, 0},
};

TEST(Renderer, FastRenderersMatchThePerPixelFormulas) {
    const RgbImage canvas = RandomCanvas(97, 61, 7);
    GridOverlay grid;
    // Split rows 30 and 60 are also multiples of the grid height 5, so there both tints meet and
    // their order is checked.
    grid.gridW = 7, grid.gridH = 5, grid.splitW = 32, grid.splitH = 30;
    grid.gridColour = 0x400040FF, grid.splitColour = 0x40FF00FF, grid.flags = 3;
    for (const ViewCase& c : kViews) {
        // The smaller rectangle leaves a border of sentinels, which shows any write outside the
        // requested area.
        for (const Rect rect : {Rect{0, 0, 160, 120}, Rect{23, 17, 61, 40}}) {
            for (int variant = 0; variant < 6; ++variant) {
                // Odd variants smooth; 0 and 1 are unrotated, 2 and 3 rotated, 4 and 5 rotated
                // with grid. The rotated ones run at angle 0 too.
                const bool smooth = variant & 1;
                const bool rotated = variant >= 2;
                const bool withGrid = variant >= 4;
                if (!rotated && c.angle != 0) continue;
                SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " angle " << c.angle << " mirror " << c.mirrored
                                                << " rect " << rect.x << " variant " << variant);
                ViewState v = MakeView(c, 48, 30);
                const RenderParams p = MakeRenderParams(v);
                if (!rotated) {
                    (smooth ? RenderSmooth : RenderNearest)(v.windowBuffer, canvas, p, rect);
                } else if (!withGrid) {
                    (smooth ? RenderRotatedSmooth : RenderRotatedNearest)(v.windowBuffer, canvas, p, rect);
                } else {
                    (smooth ? RenderRotatedSmoothGrid : RenderRotatedNearestGrid)(v.windowBuffer, canvas, p, rect, grid);
                }
                ASSERT_EQ(Pixels(v.windowBuffer, rect), Reference(v, canvas, rect, smooth, rotated, withGrid ? &grid : nullptr));
                ASSERT_EQ(CountOutside(v.windowBuffer, rect, kSentinel), 0);
            }
        }
    }
}

TEST(Renderer, NearestAt100PercentCopiesTheCanvas) {
    const RgbImage canvas = RandomCanvas(97, 61, 3);
    ViewState v = MakeView({100, 0, false, -13, 8}, 40, 20);
    RedrawView(v, canvas, true);  // the smooth flag has no effect at 100 %
    for (int y = 0; y < v.clientH; ++y) {
        for (int x = 0; x < v.clientW; ++x) {
            // At 100 % one window pixel is one canvas pixel, so the position is the offset from
            // the reference point plus the view origin (40, 20).
            const int cx = x - v.RefX() + 40, cy = y - v.RefY() + 20;
            const bool in = cx >= 0 && cy >= 0 && cx < 97 && cy < 61;
            ASSERT_EQ(v.windowBuffer.Row(y)[x], 0xFF000000u | (in ? canvas.Row(cy)[cx] : 0xB4B4B4)) << x << "," << y;
        }
    }
}

TEST(Renderer, RotatedPathAtZeroDegreesEqualsTheUnrotatedOne) {
    // Exact where the inverse scale has an exact fixed-point form.
    const RgbImage canvas = RandomCanvas(97, 61, 11);
    // The step is 65536 at 25 % and 2048 at 800 %, both exact. At 150 %, 80 pixels left of the
    // reference point, the unrotated path gets -80 * 10922 = -873760, but a rotated start there
    // would be -873813.
    for (int32_t zoom : {25, 50, 100, 200, 400, 800}) {
        for (bool mirrored : {false, true}) {
            for (bool smooth : {false, true}) {
                ViewState a = MakeView({zoom, 0, mirrored, 3, -2}, 48, 30);
                ViewState b = MakeView({zoom, 0, mirrored, 3, -2}, 48, 30);
                const Rect rect{0, 0, 160, 120};
                (smooth ? RenderSmooth : RenderNearest)(a.windowBuffer, canvas, MakeRenderParams(a), rect);
                (smooth ? RenderRotatedSmooth : RenderRotatedNearest)(b.windowBuffer, canvas, MakeRenderParams(b), rect);
                EXPECT_EQ(Pixels(a.windowBuffer, rect), Pixels(b.windowBuffer, rect))
                    << "zoom " << zoom << " mirror " << mirrored << " smooth " << smooth;
            }
        }
    }
}

TEST(Renderer, SmoothingOnlyBetween5And199PercentAndNotAt100) {
    const RgbImage canvas = RandomCanvas(97, 61, 5);
    for (auto [zoom, differs] : {std::pair{100, false}, {150, true}, {60, true}, {200, false}, {300, false}}) {
        ViewState a = MakeView({zoom, 0, false, 0, 0}, 48, 30);
        ViewState b = MakeView({zoom, 0, false, 0, 0}, 48, 30);
        RedrawView(a, canvas, true);
        RedrawView(b, canvas, false);
        EXPECT_EQ(Pixels(a.windowBuffer, a.ClientRect()) != Pixels(b.windowBuffer, b.ClientRect()), differs) << zoom;
    }
}

// Window columns (on row y) and rows (on column x) where two renders differ.
std::pair<std::set<int>, std::set<int>> DiffLines(const RgbImage& a, const RgbImage& b, int w, int h, int y, int x) {
    // The scanned row and column must not lie on a line themselves, or every position along them
    // would differ.
    std::set<int> cols, rows;
    for (int i = 0; i < w; ++i)
        if (a.Row(y)[i] != b.Row(y)[i]) cols.insert(i);
    for (int j = 0; j < h; ++j)
        if (a.Row(j)[x] != b.Row(j)[x]) rows.insert(j);
    return {cols, rows};
}

TEST(Renderer, UnrotatedGridLinesAreOneWindowPixelWide) {
    const RgbImage canvas = RandomCanvas(40, 30, 9);
    ViewState plain = MakeView({800, 0, false, 0, 0}, 20, 15, 400, 300);
    ViewState grid = MakeView({800, 0, false, 0, 0}, 20, 15, 400, 300);
    grid.settings.showGrid = true;
    grid.settings.gridW = grid.settings.gridH = 10;
    RedrawView(plain, canvas, true);
    RedrawView(grid, canvas, true);
    // Canvas columns 10, 20, 30 and rows 10, 20 (never column or row 0) at 8 window pixels each.
    auto [cols, rows] = DiffLines(plain.windowBuffer, grid.windowBuffer, 400, 300, 50, 50);
    // The window centre (200, 150) shows canvas (20, 15), so column 10 starts at 200 - 10 * 8 =
    // 120 and row 10 at 150 - 5 * 8 = 110. Each line tints just the first of its eight window
    // pixels.
    EXPECT_EQ(cols, (std::set<int>{120, 200, 280}));
    EXPECT_EQ(rows, (std::set<int>{110, 190}));
    const uint32_t under = plain.windowBuffer.Row(50)[120];
    EXPECT_EQ(grid.windowBuffer.Row(50)[120], TintPixel(under, 0x400040FF));
}

TEST(Renderer, SplitLinesDivideTheCanvas) {
    // 1000 columns in 3 parts: lines at canvas columns 333, 666, 999; 10 rows in 2: row 5.
    const RgbImage canvas = RandomCanvas(1000, 10, 13);
    ViewState plain = MakeView({100, 0, false, 0, 0}, 500, 5, 1100, 40);
    ViewState split = MakeView({100, 0, false, 0, 0}, 500, 5, 1100, 40);
    split.settings.showSplit = true;
    split.settings.gridCouX = 3;
    split.settings.gridCouY = 2;
    RedrawView(plain, canvas, false);
    RedrawView(split, canvas, false);
    auto [cols, rows] = DiffLines(plain.windowBuffer, split.windowBuffer, 1100, 40, 17, 600);
    // Window column 550 shows canvas column 500, so column 333 appears at 550 - 167 = 383.
    EXPECT_EQ(cols, (std::set<int>{383, 716, 1049}));
    EXPECT_EQ(rows, (std::set<int>{20}));
}

TEST(Renderer, MirrorTwiceRestoresThePictureAndTheAngle) {
    const RgbImage canvas = RandomCanvas(97, 61, 17);
    for (int32_t angle : {0, 3000, -17000}) {
        ViewState v = MakeView({150, angle, false, 0, 0}, 48, 30);
        RedrawView(v, canvas, false);
        const std::vector<uint32_t> before = Pixels(v.windowBuffer, v.ClientRect());
        ToggleMirror(v, canvas, false);
        EXPECT_TRUE(v.mirrored);
        EXPECT_EQ(v.angle, -angle);
        if (angle == 0) {  // exactly the mirror image about the vertical centre line
            const int cx = v.clientW / 2;
            // Column x swaps with 160 - x. Column 0 would need column 160, one past the row, so
            // the loop starts at 1.
            for (int x = 1; x < v.clientW; ++x)
                ASSERT_EQ(v.windowBuffer.Row(40)[x], before[40 * v.clientW + 2 * cx - x]) << x;
        }
        ToggleMirror(v, canvas, false);
        EXPECT_FALSE(v.mirrored);
        EXPECT_EQ(v.angle, angle);
        EXPECT_EQ(Pixels(v.windowBuffer, v.ClientRect()), before) << angle;
    }
}

TEST(Renderer, CanvasEditRepaintsEveryChangedWindowPixel) {
    for (const ViewCase& c : kViews) {
        for (bool grid : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " angle " << c.angle << " grid " << grid);
            RgbImage canvas = RandomCanvas(97, 61, 21);
            ViewState v = MakeView(c, 48, 30);
            v.settings.showGrid = grid;
            v.settings.gridW = v.settings.gridH = 8;
            RedrawView(v, canvas, true);
            const RgbImage before = v.windowBuffer;
            std::optional<Rect> recomposed;
            // The callback changes the canvas before the repaint reads it; otherwise the patched
            // buffer could not match the later full redraw.
            const std::optional<Rect> painted = UpdateCanvasRect(v, canvas, 40, 25, 9, 6, [&](const Rect& r) {
                recomposed = r;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) canvas.Row(y)[x] ^= 0xFFFFFF;
            });
            ASSERT_TRUE(painted);
            EXPECT_EQ(recomposed, (Rect{40, 25, 9, 6}));
            ViewState full = v;
            RedrawView(full, canvas, true);
            for (int y = 0; y < v.clientH; ++y) {
                for (int x = 0; x < v.clientW; ++x) {
                    const bool in = x >= painted->x && x < painted->x + painted->w && y >= painted->y &&
                                    y < painted->y + painted->h;
                    if (!in) {
                        // A pixel outside the painted rectangle must look the same in a full
                        // redraw as before the edit, so the rectangle missed no change.
                        ASSERT_EQ(full.windowBuffer.Row(y)[x], before.Row(y)[x]) << x << "," << y;
                    }
                }
            }
            // Unrotated positions do not depend on the rectangle rendered: the patched buffer
            // is the full redraw.
            if (c.angle == 0) {
                EXPECT_EQ(Pixels(v.windowBuffer, v.ClientRect()), Pixels(full.windowBuffer, v.ClientRect()));
            }
        }
    }
}

TEST(Renderer, UpdateCanvasRectClipsToTheCanvasAndSkipsInvisibleRects) {
    RgbImage canvas = RandomCanvas(97, 61, 23);
    ViewState v = MakeView({100, 0, false, 0, 0}, 48, 30, 60, 40);
    int calls = 0;
    auto count = [&](const Rect& r) {
        ++calls;
        // Columns 90 to 109 are cut to 90 to 96, which is 7, and rows -3 to 4 to 0 to 4, which is
        // 5. The window shows only columns 18 to 77.
        EXPECT_EQ(r, (Rect{90, 0, 7, 5}));
    };
    EXPECT_FALSE(UpdateCanvasRect(v, canvas, 200, 0, 5, 5, count));  // off the canvas: nothing
    EXPECT_EQ(calls, 0);
    // On the canvas but outside the window: recomposed, nothing to repaint.
    EXPECT_FALSE(UpdateCanvasRect(v, canvas, 90, -3, 20, 8, count));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CountOutside(v.windowBuffer, Rect{}, kSentinel), 0);
}

TEST(Renderer, NothingIsRenderedWithoutABuffer) {
    const RgbImage canvas = RandomCanvas(10, 10, 1);
    ViewState v;
    v.clientW = 50, v.clientH = 50;
    // A client size alone is not enough: the redraw does not create the missing buffer.
    RedrawView(v, canvas, true);
    EXPECT_TRUE(v.windowBuffer.Empty());
    // An empty canvas renders as background only.
    ViewState w = MakeView({150, 3000, false, 0, 0}, 0, 0);
    RedrawView(w, RgbImage{}, true);
    EXPECT_EQ(CountOutside(w.windowBuffer, Rect{0, 0, 160, 120}, kSentinel), 0);
    EXPECT_EQ(w.windowBuffer.Row(60)[80], 0xFFB4B4B4u);
}

}  // namespace
}  // namespace nibora
