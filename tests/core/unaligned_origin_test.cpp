// Layers whose tile grid does not start at a multiple of 64 (after the move tool, after
// undoing a move, after opening a document whose layer box starts elsewhere): every write
// path and every reader must give, pixel for pixel in canvas coordinates, what it gives
// on a layer at origin (0, 0), and the undo capture must hold the touched tiles as they
// were.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "draw/brush_params.h"
#include "draw/dab.h"
#include "draw/dot_line.h"
#include "draw/draw_context.h"
#include "draw/random.h"
#include "draw/stroke.h"
#include "image/blend.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

constexpr int kW = 200, kH = 150;

struct Origin {
    int x, y;
};

// Grid origins of the layer under test; (0, 0) is the reference. The table starts at the
// origin and is grown by the writes that need it.
const Origin kOrigins[] = {{37, 0}, {0, 21}, {63, 63}, {-1, -1}, {-5, -70}, {-130, 45}, {150, -3}};

std::string Where(const Origin& o) {
    std::ostringstream s;
    s << "origin (" << o.x << ", " << o.y << ")";
    return s.str();
}

int Rnd(Random& r, int n) { return static_cast<int>(r.Rand32() % static_cast<uint32_t>(n)); }

// A canvas-sized table whose grid starts at o, as the move tool leaves it.
TileImage TableAt(const Origin& o) {
    TileImage img;
    img.Init(kW, kH);
    img.MoveOrigin(o.x, o.y, false);
    return img;
}

// A value 0..255 and a keep test per pixel, the same for every image given the seed.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Values in the canvas pixels inside box, in bands with gaps so that some tiles stay
// absent.
void Fill(TileImage& img, const Box& box, uint32_t seed, int density) {
    const Box b = IntersectBox(box, Box{0, 0, kW - 1, kH - 1});
    for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x) {
            const uint32_t h = Hash(x, y, seed);
            if ((x / 50 + y / 40) % 3 == 0 || static_cast<int>((h >> 8) % 100) >= density) continue;
            img.SetPixelRaw(x, y, static_cast<int>(h & 255));
        }
}

// An image at o covering the canvas, filled all over it.
TileImage Filled(const Origin& o, uint32_t seed, int density) {
    TileImage img = TableAt(o);
    img.GrowToCanvas(kW, kH);
    Fill(img, Box{0, 0, kW - 1, kH - 1}, seed, density);
    return img;
}

struct Scene {
    TileImage layer, capture, before, selection, limit;
    GreyImage texture;
    BrushParams bp;
    DrawContext dc;

    // The layer's table starts at o and is filled where the table at `moved` covers the
    // canvas, so that the reference (o = (0, 0)) and the moved layer hold the same picture
    // and the moved one has to grow for writes elsewhere.
    Scene(const Origin& o, const Origin& moved, bool grown) : layer(TableAt(o)) {
        if (grown) layer.GrowToCanvas(kW, kH);
        Fill(layer, TableAt(moved).TableBox(), 7, 60);
        before = layer;
        capture.CopyGeometry(layer);
        texture.Create(5, 3);
        for (int i = 0; i < 15; ++i) texture.Data()[i] = static_cast<uint8_t>(40 + 13 * i);
        dc.canvasWidth = kW;
        dc.canvasHeight = kH;
        dc.target = &layer;
        dc.captureImage = &capture;
        dc.brush = &bp;
        static const GreyImage tip = GreyImage::Disc(64);
        dc.brushShape = &tip;
    }
};

// --- the writes ---

void Pixels(DrawContext& dc, Random& r) {
    for (int k = 0; k < 600; ++k) WritePixel(dc, Rnd(r, kW), Rnd(r, kH), Rnd(r, 256));
}

// Runs across tile edges, with skipped (negative) values among them.
void Spans(DrawContext& dc, Random& r) {
    std::vector<int16_t> v(kW);
    for (int k = 0; k < 80; ++k) {
        const int n = 1 + Rnd(r, 200), x = Rnd(r, kW - n + 1), y = Rnd(r, kH);
        for (int i = 0; i < n; ++i) v[i] = static_cast<int16_t>(Rnd(r, 300) - 44);
        WriteSpan(dc, x, y, v.data(), n);
    }
}

// Upright and rotated dabs of many sizes, some clearing where the tip is empty; all of
// each dab inside the canvas.
void Dabs(DrawContext& dc, Random& r) {
    for (int k = 0; k < 24; ++k) {
        const int d = 2 + Rnd(r, 45), margin = d + 2;
        dc.brush->dabAngle = (k % 3) * 25;
        dc.brush->overwriteClear = k % 4 == 0;
        dc.brush->antialias = k % 5 != 0;
        const double cx = margin + Rnd(r, kW - 2 * margin) + Rnd(r, 16) / 16.0;
        const double cy = margin + Rnd(r, kH - 2 * margin) + Rnd(r, 16) / 16.0;
        Dab(dc, cx, cy, d, 60 + Rnd(r, 196));
    }
}

void Segments(DrawContext& dc, Random& r) {
    dc.brush->size = 14;
    dc.brush->spacing = 0.3;
    double x = 40, y = 40;
    for (int k = 0; k < 6; ++k) {
        const double nx = 20 + Rnd(r, kW - 40), ny = 20 + Rnd(r, kH - 40);
        DrawSegment(dc, x, y, nx, ny);
        x = nx;
        y = ny;
    }
}

void Lines(DrawContext& dc, Random& r) {
    for (int k = 0; k < 12; ++k) {
        const int x0 = 1 + Rnd(r, kW - 2), y0 = 1 + Rnd(r, kH - 2);
        const int x1 = 1 + Rnd(r, kW - 2), y1 = 1 + Rnd(r, kH - 2);
        const PlotKind kind = static_cast<PlotKind>(k % 3);
        if (k & 1) WalkLine(dc, x0, y0, x1, y1, 200, false, kind);
        else WalkLineDDA(dc, x0, y0, x1, y1, 150, kind);
    }
}

enum Gates { kNoGates, kSelectionAndMask, kTexture };

struct Case {
    const char* op;
    void (*run)(DrawContext&, Random&);
    PixelSink sink;
    DrawType type;
    Gates gates = kNoGates;
    bool grown = false;  // the sink never grows the table: it covers the canvas beforehand
};

std::vector<Case> Cases() {
    constexpr PixelSink kCapture = PixelSink::WriteWithCapture;
    std::vector<Case> cases;
    for (int t = 0; t < 5; ++t) {
        const DrawType type = static_cast<DrawType>(t);
        // The single-pixel write, and the run writer, which has its own loop for every
        // draw type but Blur; the dabs write runs.
        cases.push_back({"pixels", Pixels, kCapture, type});
        cases.push_back({"spans", Spans, kCapture, type});
        cases.push_back({"dabs", Dabs, kCapture, type});
    }
    // Gates send every pixel of a run through the single-pixel write.
    cases.push_back({"spans", Spans, kCapture, DrawType::Overlay, kSelectionAndMask});
    cases.push_back({"dabs", Dabs, kCapture, DrawType::Erase, kSelectionAndMask});
    cases.push_back({"spans", Spans, kCapture, DrawType::Compare, kTexture});
    cases.push_back({"segments", Segments, kCapture, DrawType::Overlay});
    cases.push_back({"lines", Lines, kCapture, DrawType::Overwrite});
    // The sinks without capture; SelectionWrite reads the draw type as add, remove, invert.
    cases.push_back({"spans", Spans, PixelSink::StorePlain, DrawType::Overlay, kNoGates, true});
    cases.push_back({"spans", Spans, PixelSink::OverlayPlain, DrawType::Overlay, kNoGates, true});
    cases.push_back({"spans", Spans, PixelSink::ClearIfPresent, DrawType::Overlay});
    for (int t = 0; t < 3; ++t) cases.push_back({"spans", Spans, PixelSink::SelectionWrite, static_cast<DrawType>(t)});
    return cases;
}

void RunCase(Scene& s, const Case& c, const Origin& o) {
    s.dc.pixelSink = c.sink;
    s.dc.drawType = c.type;
    if (c.gates == kSelectionAndMask) {
        s.selection = Filled(o, 8, 90);
        s.limit = Filled(o, 9, 95);
        s.dc.selectionImage = &s.selection;
        s.dc.limitImage = &s.limit;
    }
    if (c.gates == kTexture) s.dc.texture = &s.texture;
    Random r(1234);
    c.run(s.dc, r);
}

// Every capture slot of the layer's table: a marker where the tile did not exist before,
// the tile as it was before where it did; tiles without a slot are unchanged.
void ExpectCaptureHoldsBefore(const Scene& s, const std::string& what) {
    ASSERT_EQ(s.capture.GetGeometry(), s.layer.GetGeometry()) << what;
    for (int ty = 0; ty < s.layer.TilesY(); ++ty) {
        for (int tx = 0; tx < s.layer.TilesX(); ++tx) {
            int x0, y0;
            s.layer.TileOrigin(tx, ty, x0, y0);
            const TilePos b = s.before.TileOf(x0, y0);
            const uint8_t* was = b.inside ? s.before.Tile(b.tx, b.ty) : nullptr;
            const uint8_t* slot = s.capture.TileSlot(tx, ty);
            const uint8_t* now = s.layer.Tile(tx, ty);
            if (slot == TileImage::kMarker) {
                ASSERT_EQ(was, nullptr) << what << ": marker over an old tile at " << x0 << "," << y0;
            } else if (slot) {
                ASSERT_NE(was, nullptr) << what << ": copy of a tile that was absent at " << x0 << "," << y0;
                ASSERT_EQ(0, std::memcmp(slot, was, kTileBytes)) << what << ": stale copy at " << x0 << "," << y0;
            } else {
                ASSERT_EQ(was == nullptr, now == nullptr) << what << ": uncaptured tile at " << x0 << "," << y0;
                if (was) {
                    ASSERT_EQ(0, std::memcmp(now, was, kTileBytes)) << what << ": uncaptured change at " << x0 << "," << y0;
                }
            }
        }
    }
}

// Both images over the box of both tables and the canvas, read back as bytes.
void ExpectSamePixels(const TileImage& ref, const TileImage& got, const std::string& what) {
    const Rect box = Rect::FromBox(UnionBox(UnionBox(ref.TableBox(), got.TableBox()), Box{0, 0, kW - 1, kH - 1}));
    GreyImage a, b;
    ASSERT_TRUE(ref.CopyInto(a, box, true));
    ASSERT_TRUE(got.CopyInto(b, box, true));
    if (std::memcmp(a.Data(), b.Data(), static_cast<size_t>(box.w) * box.h) == 0) return;
    for (int y = 0; y < box.h; ++y)
        for (int x = 0; x < box.w; ++x)
            if (a.Row(y)[x] != b.Row(y)[x])
                FAIL() << what << " at " << box.x + x << "," << box.y + y << ": " << int{b.Row(y)[x]} << ", want "
                       << int{a.Row(y)[x]};
}

TEST(UnalignedOrigin, EveryWritePathMatchesTheAlignedLayer) {
    for (const Case& c : Cases()) {
        for (const Origin& o : kOrigins) {
            std::ostringstream name;
            name << c.op << ", sink " << static_cast<int>(c.sink) << ", type " << static_cast<int>(c.type)
                 << ", gates " << c.gates << ", " << Where(o);
            Scene ref(Origin{0, 0}, o, c.grown), moved(o, o, c.grown);
            RunCase(ref, c, Origin{0, 0});
            RunCase(moved, c, o);
            ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(ref.layer, moved.layer, name.str()));
            ASSERT_EQ(moved.dc.dirtyValid, ref.dc.dirtyValid) << name.str();
            if (ref.dc.dirtyValid) {
                EXPECT_EQ((Box{moved.dc.dirtyX1, moved.dc.dirtyY1, moved.dc.dirtyX2, moved.dc.dirtyY2}),
                          (Box{ref.dc.dirtyX1, ref.dc.dirtyY1, ref.dc.dirtyX2, ref.dc.dirtyY2}))
                    << name.str();
            }
            EXPECT_EQ(moved.dc.errorFlags, 0) << name.str();
            if (c.sink == PixelSink::WriteWithCapture) {
                ASSERT_NO_FATAL_FAILURE(ExpectCaptureHoldsBefore(moved, name.str()));
            }
        }
    }
}

// --- the readers ---

// The renderers and converters read tiles placed by their origin: an image at any origin
// renders as the same image at (0, 0) does.
TEST(UnalignedOrigin, RenderersAndMergeMatchTheAlignedImage) {
    const TileImage ref = Filled(Origin{0, 0}, 21, 70);
    const Rect rects[] = {{0, 0, kW, kH}, {13, 7, 150, 99}, {64, 64, 64, 64}, {150, 100, 80, 80}};
    for (const Origin& o : kOrigins) {
        const TileImage img = Filled(o, 21, 70);
        const std::string where = Where(o);
        ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(ref, img, where));

        using Blend = void (TileImage::*)(RgbImage&, const Rect&, uint32_t, int) const;
        for (Blend blend : {&TileImage::BlendDisplay, &TileImage::BlendExport, &TileImage::BlendAlpha}) {
            for (const Rect& rect : rects) {
                RgbImage a, b;
                ASSERT_TRUE(a.Create(kW, kH));
                ASSERT_TRUE(b.Create(kW, kH));
                a.Fill(0x40C0A080);
                b.Fill(0x40C0A080);
                (ref.*blend)(a, rect, 0x3060C0, 100);
                (img.*blend)(b, rect, 0x3060C0, 100);
                for (int y = 0; y < kH; ++y)
                    ASSERT_EQ(0, std::memcmp(a.Row(y), b.Row(y), kW * 4)) << where << " blend row " << y;
            }
        }
        for (const Rect& rect : rects) {
            GreyImage ga, gb;
            ASSERT_TRUE(ref.CopyInto(ga, rect, true));
            ASSERT_TRUE(img.CopyInto(gb, rect, true));
            ASSERT_EQ(0, std::memcmp(ga.Data(), gb.Data(), static_cast<size_t>(rect.w) * rect.h)) << where;

            ASSERT_TRUE(ga.Create(kW, kH));
            ASSERT_TRUE(gb.Create(kW, kH));
            for (int i = 0; i < kW * kH; ++i) ga.Data()[i] = gb.Data()[i] = static_cast<uint8_t>(i * 7);
            ref.CombineInto(ga, rect);
            img.CombineInto(gb, rect);
            ASSERT_EQ(0, std::memcmp(ga.Data(), gb.Data(), static_cast<size_t>(kW) * kH)) << where;

            RgbImage a, b;
            ASSERT_TRUE(a.Create(rect.w, rect.h));
            ASSERT_TRUE(b.Create(rect.w, rect.h));
            auto same = [&](const char* what) {
                for (int y = 0; y < rect.h; ++y)
                    ASSERT_EQ(0, std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(rect.w) * 4)) << where << " " << what;
            };
            // Pixels of value 0 take the colour or stay white depending on whether a tile
            // holds them, which depends on the grid; the others must agree.
            ref.ColourWithAlpha(a, rect, 0x123456);
            img.ColourWithAlpha(b, rect, 0x123456);
            for (int y = 0; y < rect.h; ++y)
                for (int x = 0; x < rect.w; ++x) {
                    const uint32_t pa = a.Row(y)[x], pb = b.Row(y)[x];
                    if (ref.GetPixel(rect.x + x, rect.y + y) != 0) {
                        ASSERT_EQ(pa, pb) << where << " ColourWithAlpha " << x << "," << y;
                    } else {
                        ASSERT_TRUE(pb == 0x123456u || pb == 0xFFFFFFu) << where << " ColourWithAlpha " << x << "," << y;
                    }
                }
            ref.GreyOnWhite(a, rect);
            img.GreyOnWhite(b, rect);
            ASSERT_NO_FATAL_FAILURE(same("GreyOnWhite"));
            a.Fill(0x11223344);
            b.Fill(0x11223344);
            ref.WhitenUnset(a, rect);
            img.WhitenUnset(b, rect);
            ASSERT_NO_FATAL_FAILURE(same("WhitenUnset"));
        }
        RgbImage a, b;
        ASSERT_TRUE(a.Create(kW, kH));
        ASSERT_TRUE(b.Create(kW, kH));
        for (bool alpha : {false, true}) {
            ref.ToRgb(a, 0x804020, alpha);
            img.ToRgb(b, 0x804020, alpha);
            for (int y = 0; y < kH; ++y) ASSERT_EQ(0, std::memcmp(a.Row(y), b.Row(y), kW * 4)) << where << " ToRgb";
        }

        // Merging: moved into aligned and aligned into moved.
        for (const TileImage* src : {&ref, &img}) {
            TileImage into = Filled(src == &ref ? o : Origin{0, 0}, 22, 40);
            TileImage want = Filled(Origin{0, 0}, 22, 40);
            ASSERT_TRUE(into.MergeFrom(*src, 90));
            ASSERT_TRUE(want.MergeFrom(ref, 90));
            ASSERT_NO_FATAL_FAILURE(ExpectSamePixels(want, into, where + " merge"));
        }
    }
}

}  // namespace
}  // namespace nibora
