// Write modes, gates and pixel sinks of the draw context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "draw/draw_context.h"
#include "draw/random.h"
#include "image/grey_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

struct Ctx {
    TileImage layer;
    TileImage capture;
    DrawContext dc;

    explicit Ctx(int w = 256, int h = 256) {
        layer.Init(w, h);
        dc.canvasWidth = w;
        dc.canvasHeight = h;
        dc.target = &layer;
        capture.CopyGeometry(layer);
        dc.captureImage = &capture;
    }
};

// The draw types over every pair (cur, v), written as the stored arithmetic says.
TEST(DrawContext, DrawTypesOverEveryInput) {
    TileImage img;
    img.Init(64, 64);
    DrawContext dc;
    for (int type = 0; type < 4; ++type) {
        dc.drawType = static_cast<DrawType>(type);
        for (int cur = 0; cur < 256; ++cur) {
            for (int v = 0; v < 256; ++v) {
                int want;
                switch (type) {
                    case 0: want = (((cur + v) * 32 - cur * v * 32 / 255 + 16) >> 5) & 255; break;
                    case 1: want = std::max(cur, v); break;
                    case 2: want = v; break;
                    default: want = std::max(cur - v, 0); break;
                }
                const int got = dc.ComputeValue(img, 5, 5, v, cur);
                ASSERT_EQ(got, want == cur ? -1 : want) << "type " << type << " cur " << cur << " v " << v;
            }
        }
    }
    dc.drawType = DrawType::Overlay;
    EXPECT_EQ(dc.ComputeValue(img, 0, 0, 128, 128), 192);
    for (int cur = 0; cur < 256; ++cur) {
        EXPECT_EQ(dc.ComputeValue(img, 0, 0, 0, cur), -1);  // v = 0 never changes a pixel
        EXPECT_EQ(dc.ComputeValue(img, 0, 0, 255, cur), cur == 255 ? -1 : 255);
    }
    // The run writer works its values out on its own, several pixels at a time on long spans
    // and, unless the values may be read past their end, one by one on short ones: row v of a
    // layer holding cur = x in column x gets v everywhere, written whole and in pieces of five.
    for (bool padded : {false, true})
    for (int piece : {256, 5})
    for (int type = 0; type < 4; ++type) {
        Ctx c(256, 256);
        c.dc.drawType = dc.drawType = static_cast<DrawType>(type);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) c.layer.SetPixelRaw(x, y, x);
        for (int v = 0; v < 256; ++v) {
            std::vector<int16_t> values(256 + kSpanPadding, static_cast<int16_t>(v));
            for (int x = 0; x < 256; x += piece) {
                const int n = std::min(piece, 256 - x);
                // What lies past the span must not be written.
                const int16_t after = values[x + n];
                values[x + n] = 255;
                if (padded)
                    WriteSpanPadded(c.dc, x, v, values.data() + x, n);
                else
                    WriteSpan(c.dc, x, v, values.data() + x, n);
                values[x + n] = after;
            }
        }
        for (int v = 0; v < 256; ++v)
            for (int cur = 0; cur < 256; ++cur) {
                const int want = dc.ComputeValue(img, 5, 5, v, cur);
                ASSERT_EQ(c.layer.GetPixel(cur, v), want < 0 ? cur : want) << "type " << type << " cur " << cur << " v " << v;
            }
    }
}

TEST(DrawContext, Gates) {
    for (int type = 0; type < 5; ++type) {
        Ctx c;
        c.dc.drawType = static_cast<DrawType>(type);
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) c.layer.SetPixelRaw(x, y, 90);
        TileImage sel;
        sel.Init(256, 256);
        sel.SetPixelRaw(4, 4, 255);
        c.dc.selectionImage = &sel;
        // A selection pixel of 0 blocks every draw type, erasing included.
        EXPECT_EQ(c.dc.ComputeValue(c.layer, 3, 4, 200, 90), -1) << type;
        c.dc.selectionImage = nullptr;

        TileImage mask;
        mask.Init(256, 256);
        mask.SetPixelRaw(2, 2, 100);
        c.dc.limitImage = &mask;
        EXPECT_EQ(c.dc.ComputeValue(c.layer, 3, 3, 255, 90), -1) << type;  // mask 0 blocks
        c.dc.limitImage = nullptr;
    }
    Ctx c;
    c.dc.drawType = DrawType::Overwrite;
    TileImage mask;
    mask.Init(256, 256);
    mask.SetPixelRaw(2, 2, 100);
    c.dc.limitImage = &mask;
    EXPECT_EQ(c.dc.ComputeValue(c.layer, 2, 2, 255, 0), 100);

    // Texture 3 x 2: columns wrap, x = -1 reads column 2 and y = -1 row 1.
    GreyImage tex;
    tex.Create(3, 2);
    const uint8_t bytes[] = {10, 20, 30, 40, 50, 60};
    std::copy(bytes, bytes + 6, tex.Data());
    c.dc.limitImage = nullptr;
    c.dc.texture = &tex;
    EXPECT_EQ(c.dc.ComputeValue(c.layer, -1, 0, 255, 0), (30 * 255 + 127) / 255);
    EXPECT_EQ(c.dc.ComputeValue(c.layer, -1, -1, 200, 0), (60 * 200 + 127) / 255);
    EXPECT_EQ(c.dc.ComputeValue(c.layer, -7, -3, 200, 0), (60 * 200 + 127) / 255);
    EXPECT_EQ(c.dc.ComputeValue(c.layer, 4, 3, 200, 0), (50 * 200 + 127) / 255);
}

TEST(DrawContext, BlurReadsNeighboursAcrossTiles) {
    Ctx c;
    Random r(11);
    for (int y = 50; y < 140; ++y)
        for (int x = 50; x < 140; ++x) c.layer.SetPixelRaw(x, y, static_cast<int>(r.Rand32() & 255));
    c.layer.FreeTile(1, 1);  // a missing tile among present ones
    for (int y = 48; y < 142; ++y) {
        for (int x = 48; x < 142; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += c.layer.GetPixel(x + dx, y + dy);
            ASSERT_EQ(Blur3x3(c.layer, x, y), (16 * sum / 9 + 8) >> 4) << x << "," << y;
        }
    }
    c.dc.drawType = DrawType::Blur;
    EXPECT_EQ(c.dc.ComputeValue(c.layer, 10, 10, 255, 0), -1);  // empty area: nothing
    EXPECT_EQ(c.dc.ComputeValue(c.layer, 60, 60, 0, c.layer.GetPixel(60, 60)), -1);  // v only gates
}

TEST(DrawContext, CaptureOnceAndNothingForUnchangedWrites) {
    Ctx c;
    c.dc.drawType = DrawType::Overwrite;
    c.layer.SetPixelRaw(70, 5, 33);
    WriteWithCapture(c.dc, 71, 5, 200);
    WriteWithCapture(c.dc, 72, 6, 201);
    const CaptureStats st = c.capture.CaptureSize();
    EXPECT_EQ(st.tiles, 1);
    EXPECT_EQ(st.markers, 0);
    const uint8_t* saved = c.capture.TileSlot(1, 0);
    ASSERT_TRUE(TileImage::IsTile(saved));
    EXPECT_EQ(saved[5 * 64 + 6], 33);  // the tile as it was before the first write
    EXPECT_EQ(saved[5 * 64 + 7], 0);

    // Erasing where no tile exists allocates nothing and captures nothing.
    c.dc.drawType = DrawType::Erase;
    c.dc.ClearDirty();
    WriteWithCapture(c.dc, 200, 200, 255);
    EXPECT_EQ(c.layer.CountTiles(), 1);
    EXPECT_EQ(c.capture.CaptureSize().tiles + c.capture.CaptureSize().markers, 1);
    EXPECT_FALSE(c.dc.dirtyValid);
}

TEST(DrawContext, CanvasEdgeOnlyWhereTheTableEnds) {
    Ctx c(100, 100);  // table 2 x 2 tiles: columns 0..127
    c.dc.drawType = DrawType::Overwrite;
    WriteWithCapture(c.dc, 100, 10, 50);  // past the canvas but inside the table: lands
    EXPECT_EQ(c.layer.GetPixel(100, 10), 50);
    c.layer.MoveOrigin(-64, 0, true);     // now the table ends at x = 63
    c.capture.CopyGeometry(c.layer);
    WriteWithCapture(c.dc, 100, 10, 60);  // outside the table and the canvas: dropped
    EXPECT_EQ(c.layer.GetPixel(100, 10), 0);
    WriteWithCapture(c.dc, 99, 10, 70);   // inside the canvas: the table grows
    EXPECT_EQ(c.layer.GetPixel(99, 10), 70);
    EXPECT_EQ(c.capture.TilesX(), c.layer.TilesX());
}

TEST(DrawContext, PlainSinksAndSelectionWrite) {
    Ctx c;
    c.dc.pixelSink = PixelSink::StorePlain;
    c.dc.drawType = DrawType::Erase;  // no draw type for the plain store
    WritePixel(c.dc, 3, 3, 77);
    EXPECT_EQ(c.layer.GetPixel(3, 3), 77);
    c.dc.pixelSink = PixelSink::OverlayPlain;
    WritePixel(c.dc, 3, 3, 128);
    EXPECT_EQ(c.layer.GetPixel(3, 3), (((77 + 128) * 32 - 77 * 128 * 32 / 255 + 16) >> 5));
    WritePixel(c.dc, 200, 3, 0);  // 0 does nothing, not even a tile
    EXPECT_EQ(c.layer.CountTiles(), 1);
    c.dc.pixelSink = PixelSink::ClearIfPresent;
    WritePixel(c.dc, 3, 3, 255);
    WritePixel(c.dc, 200, 200, 255);
    EXPECT_EQ(c.layer.GetPixel(3, 3), 0);
    EXPECT_EQ(c.layer.CountTiles(), 1);
    EXPECT_EQ(c.capture.CaptureSize().tiles + c.capture.CaptureSize().markers, 0);

    c.dc.pixelSink = PixelSink::SelectionWrite;
    c.dc.drawType = DrawType::Overlay;  // add
    WritePixel(c.dc, 9, 9, 180);
    EXPECT_EQ(c.layer.GetPixel(9, 9), 180);
    c.dc.drawType = DrawType::Overwrite;  // invert
    WritePixel(c.dc, 9, 9, 1);
    EXPECT_EQ(c.layer.GetPixel(9, 9), 75);
    c.dc.drawType = DrawType::Compare;  // remove
    WritePixel(c.dc, 9, 9, 1);
    EXPECT_EQ(c.layer.GetPixel(9, 9), 0);
    EXPECT_EQ(c.capture.CaptureSize().tiles + c.capture.CaptureSize().markers, 0);
}

TEST(DrawContext, PlotPatterns) {
    const std::vector<std::pair<int, int>> want[] = {
        {{10, 10}},
        {{10, 10}, {11, 10}, {10, 11}, {11, 11}},
        {{10, 10}, {9, 10}, {10, 9}, {11, 10}, {10, 11}},
    };
    for (int kind = 0; kind < 3; ++kind) {
        Ctx c;
        c.dc.drawType = DrawType::Overwrite;
        PlotPoint(c.dc, 10, 10, 99, static_cast<PlotKind>(kind));
        int count = 0;
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x) count += c.layer.GetPixel(x, y) == 99;
        EXPECT_EQ(count, static_cast<int>(want[kind].size()));
        for (auto [x, y] : want[kind]) EXPECT_EQ(c.layer.GetPixel(x, y), 99);
    }
}

// The run writer must leave exactly what pixel-by-pixel writes leave: pixels, capture,
// dirty box, across tile edges, missing tiles and the table's end, also on layers whose
// grid the move tool left at an origin that is not a multiple of 64.
TEST(DrawContext, SpanWriteEqualsPixelWrites) {
    const std::pair<int, int> origins[] = {{0, 0}, {37, 5}, {-1, -70}, {-100, 64}, {63, -63}};
    Random r(5);
    for (int type = 0; type < 4; ++type) {
        for (int trial = 0; trial < 20; ++trial) {
            Ctx a(300, 200), b(300, 200);
            const auto [ox, oy] = origins[trial % std::size(origins)];
            for (Ctx* c : {&a, &b}) {
                c->layer.MoveOrigin(ox, oy, false);
                c->capture.CopyGeometry(c->layer);
            }
            a.dc.drawType = b.dc.drawType = static_cast<DrawType>(type);
            for (int k = 0; k < 400; ++k) {
                const int x = static_cast<int>(r.Rand32() % 330) - 10, y = static_cast<int>(r.Rand32() % 200);
                const int v = static_cast<int>(r.Rand32() & 255);
                a.layer.SetPixelRaw(x, y, v);
                b.layer.SetPixelRaw(x, y, v);
            }
            const int y = static_cast<int>(r.Rand32() % 200), x0 = static_cast<int>(r.Rand32() % 340) - 20;
            // Short spans as often as long ones; every other one with values readable past
            // its end, holding values that must not be written.
            const bool padded = trial % 2 == 1;
            const int n = 1 + static_cast<int>(r.Rand32() % (trial % 4 < 2 ? 300 : 12));
            std::vector<int16_t> values(n + kSpanPadding);
            for (int16_t& v : values) v = static_cast<int16_t>(static_cast<int>(r.Rand32() % 300) - 44);
            if (padded)
                WriteSpanPadded(a.dc, x0, y, values.data(), n);
            else
                WriteSpan(a.dc, x0, y, values.data(), n);
            for (int i = 0; i < n; ++i)
                if (values[i] >= 0) WriteWithCapture(b.dc, x0 + i, y, values[i]);
            ASSERT_EQ(a.dc.dirtyValid, b.dc.dirtyValid) << "origin " << ox << "," << oy;
            if (a.dc.dirtyValid) {
                EXPECT_EQ(a.dc.dirtyX1, b.dc.dirtyX1);
                EXPECT_EQ(a.dc.dirtyX2, b.dc.dirtyX2);
            }
            ASSERT_EQ(a.layer.TilesX(), b.layer.TilesX());
            for (int ty = 0; ty < a.layer.TilesY(); ++ty) {
                for (int tx = 0; tx < a.layer.TilesX(); ++tx) {
                    for (const TileImage* img : {&a.layer, &a.capture}) {
                        const TileImage* other = img == &a.layer ? &b.layer : &b.capture;
                        const uint8_t* p = img->TileSlot(tx, ty);
                        const uint8_t* q = other->TileSlot(tx, ty);
                        ASSERT_EQ(TileImage::IsTile(p), TileImage::IsTile(q)) << "origin " << ox << "," << oy;
                        ASSERT_EQ(p == TileImage::kMarker, q == TileImage::kMarker);
                        if (TileImage::IsTile(p)) {
                            ASSERT_EQ(0, std::memcmp(p, q, kTileBytes)) << "origin " << ox << "," << oy;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace nibora
