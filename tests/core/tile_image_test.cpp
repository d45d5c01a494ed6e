// TileImage: tile mapping, packing, the capturing write, growth, flips, merges, rendering.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "image/blend.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"
#include "image/write_context.h"

namespace nibora {
namespace {

// The buffer holds kTileBytes because a tile that does not shrink is stored raw, at its full size.
// The returned length is part of the format: 4096 means raw bytes, anything shorter means packets.
std::vector<uint8_t> Pack(const uint8_t* tile) {
    std::vector<uint8_t> out(kTileBytes);
    out.resize(TileImage::PackTile(tile, out.data()));
    return out;
}

// Unpacks from a heap block of exactly the packed length, so that any over-read trips the
// address sanitizer.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed) {
    // An empty input still gets one byte, so UnpackTile receives a valid pointer with length 0.
    // The copy is skipped then, because data() of an empty vector may be null.
    auto exact = std::make_unique<uint8_t[]>(packed.size() ? packed.size() : 1);
    if (!packed.empty()) std::memcpy(exact.get(), packed.data(), packed.size());
    std::vector<uint8_t> tile(kTileBytes, 0xEE);
    TileImage::UnpackTile(exact.get(), packed.size(), tile.data());
    return tile;
}

// A packed stream: packets with control bytes -127..127 (-128 is never written) that end
// exactly at the end of the stream, after exactly 4096 bytes of output.
void ExpectWellFormedPackets(const std::vector<uint8_t>& packed) {
    size_t in = 0;
    int out = 0;
    while (in < packed.size()) {
        const int c = static_cast<int8_t>(packed[in++]);
        ASSERT_NE(c, -128) << "at " << in - 1;
        // A control byte c >= 0 is followed by c + 1 literal bytes, a negative one by a single
        // byte to repeat 1 - c times: 1 means two literals, -1 a run of 2, -127 a run of 128.
        const size_t data = c >= 0 ? static_cast<size_t>(c) + 1 : 1;
        ASSERT_LE(in + data, packed.size()) << "packet at " << in - 1 << " runs past the end";
        in += data;
        out += c >= 0 ? c + 1 : 1 - c;
    }
    EXPECT_EQ(out, kTileBytes);
}

// One run packet covers at most 128 bytes, so the tile takes 4096 / 128 = 32 packets of a control
// byte and a value, 64 bytes together.
TEST(TilePacking, ZeroTileIs32MaximalRuns) {
    std::vector<uint8_t> tile(kTileBytes, 0);
    const std::vector<uint8_t> packed = Pack(tile.data());
    ASSERT_EQ(packed.size(), 64u);
    for (size_t i = 0; i < packed.size(); i += 2) {
        EXPECT_EQ(static_cast<int8_t>(packed[i]), -127);
        EXPECT_EQ(packed[i + 1], 0);
    }
}

// No two neighbours are equal, so only literals fit: 32 packets of 1 + 128 bytes would take 4128
// bytes, more than the tile. It is stored raw instead, and UnpackTile has to recognise that by the
// length 4096, as no flag is stored.
TEST(TilePacking, AlternatingBytesOverflowIntoRaw) {
    std::vector<uint8_t> tile(kTileBytes);
    for (int i = 0; i < kTileBytes; ++i) tile[i] = i & 1;
    const std::vector<uint8_t> packed = Pack(tile.data());
    ASSERT_EQ(packed.size(), 4096u);
    EXPECT_EQ(packed, tile);
    EXPECT_EQ(Unpack(packed), tile);
}

// 31 literal packets of 128 alternating bytes fill 3999 bytes; the last 128 bytes of the
// tile are k more alternating bytes and then a run of the last of them. They pack as a
// literal packet of k - 1 bytes (k bytes) and a run (2 bytes): 4001 + k bytes in all.
// k = 94 ends exactly at 4095 and stays packed; k = 95 goes raw.
TEST(TilePacking, LongestPackedStreamIs4095Bytes) {
    // For k = 95 the packets would take 3999 + 95 + 2 = 4096 bytes, the very length that denotes
    // raw storage. The packed form must be given up there although it would still fit the buffer.
    struct Case { int k; size_t length; };
    for (const Case& c : {Case{94, 4095}, Case{95, 4096}, Case{10, 4011}}) {
        std::vector<uint8_t> tile(kTileBytes);
        const int alternating = 3968 + c.k;
        // The tail repeats the last alternating byte, so the run begins one byte early and takes
        // that byte from the literals. For k = 94 this leaves 93 literals and a run of 34 + 1 =
        // 35.
        for (int i = 0; i < kTileBytes; ++i) tile[i] = static_cast<uint8_t>(i < alternating ? i & 1 : (alternating - 1) & 1);
        const std::vector<uint8_t> packed = Pack(tile.data());
        EXPECT_EQ(packed.size(), c.length) << "k " << c.k;
        EXPECT_EQ(Unpack(packed), tile) << "k " << c.k;
    }
}

TEST(TilePacking, LiteralsThenShortRunThenZeros) {
    // 5, 6, 7, 7, then 4092 zeros: literals "5 6", a run of two 7s, 31 runs of 128 zeros
    // and a run of 124.
    std::vector<uint8_t> tile(kTileBytes, 0);
    tile[0] = 5;
    tile[1] = 6;
    tile[2] = 7;
    tile[3] = 7;
    const std::vector<uint8_t> packed = Pack(tile.data());
    ASSERT_EQ(packed.size(), 69u);
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 5),
              (std::vector<uint8_t>{0x01, 5, 6, 0xFF, 7}));
    EXPECT_EQ(static_cast<int8_t>(packed[5]), -127);
    EXPECT_EQ(static_cast<int8_t>(packed[67]), -123);
    EXPECT_EQ(Unpack(packed), tile);
}

// A round trip alone would accept a stream that only this unpacker understands, so the packets are
// also parsed independently. The fixed seed makes a reported round repeatable.
TEST(TilePacking, RandomTilesRoundTrip) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> tile(kTileBytes);
        // Mixtures of runs of random lengths and noise, from mostly-runs to mostly-noise.
        const int noisePercent = round % 101;
        for (int i = 0; i < kTileBytes;) {
            if (static_cast<int>(rng() % 100) < noisePercent) {
                tile[i++] = static_cast<uint8_t>(rng() % 4);
            } else {
                // Lengths reach 300, past the 128 bytes of one packet, so long runs have to be
                // split.
                const int len = 1 + rng() % 300;
                const uint8_t b = static_cast<uint8_t>(rng());
                for (int k = 0; k < len && i < kTileBytes; ++k) tile[i++] = b;
            }
        }
        const std::vector<uint8_t> packed = Pack(tile.data());
        if (packed.size() == static_cast<size_t>(kTileBytes)) {
            ASSERT_EQ(packed, tile) << "round " << round;  // stored raw
        } else {
            ASSERT_NO_FATAL_FAILURE(ExpectWellFormedPackets(packed)) << "round " << round;
        }
        ASSERT_EQ(Unpack(packed), tile) << "round " << round;
    }
}

TEST(TilePacking, TruncatedOrGarbageInputStaysInBounds) {
    std::vector<uint8_t> tile(kTileBytes, 9);
    std::vector<uint8_t> packed = Pack(tile.data());  // 64 bytes of runs of 9
    packed.resize(10);                                // five runs: 640 bytes
    const std::vector<uint8_t> out = Unpack(packed);
    EXPECT_EQ(out[639], 9);
    EXPECT_EQ(out[640], 0);  // the rest of the tile is cleared, not left stale
    EXPECT_EQ(out[4095], 0);

    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 4999, so the input can be empty or longer than a tile. The output
        // is not compared; an overrun shows only under the address sanitizer.
        std::vector<uint8_t> junk(rng() % 5000);
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        Unpack(junk);  // must neither read past the input nor write past the tile
    }
}

// Tile numbers come from floor division by 64, and the offset is row * 64 + column within the
// tile, even outside the table, where only the inside flag changes. x = -65 gives tile -2 and
// column -65 + 128 = 63; truncating division would give tile -1.
TEST(TileImage, TileOfMapsFloorTilesAndByteOffsets) {
    TileImage img;
    img.Init(256, 256);
    struct Case { int x, y, tx, ty, offset; bool inside; };
    const Case cases[] = {
        {-1, -1, -1, -1, 4095, false},
        {63, 63, 0, 0, 4095, true},
        {64, 0, 1, 0, 0, true},
        {-64, 5, -1, 0, 5 * 64, false},
        {-65, 0, -2, 0, 63, false},
        {255, 255, 3, 3, 4095, true},
        {256, 0, 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        const TilePos p = img.TileOf(c.x, c.y);
        EXPECT_EQ(p.tx, c.tx) << c.x << "," << c.y;
        EXPECT_EQ(p.ty, c.ty) << c.x << "," << c.y;
        EXPECT_EQ(p.offset, c.offset) << c.x << "," << c.y;
        EXPECT_EQ(p.inside, c.inside) << c.x << "," << c.y;
    }
}

// Four 16-bit fields surround two 32-bit ones. The bytes FE FF must read back as 65534 in the
// second field but as -2 in the fifth, and 70000 is 0x00011170, stored from its low byte up.
TEST(TileImage, GeometryRecordIsLittleEndian) {
    TileGeometry g{3, 0xFFFE, -100, 70000, -2, 5};
    uint8_t bytes[16];
    g.Write(bytes);
    const uint8_t expect[16] = {3, 0, 0xFE, 0xFF, 0x9C, 0xFF, 0xFF, 0xFF,
                                0x70, 0x11, 0x01, 0x00, 0xFE, 0xFF, 5, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expect, 16));
    EXPECT_EQ(TileGeometry::Read(bytes), g);
}

// Fixture for captured writes on a layer of 4 x 2 tiles. The capture records each tile as it was
// before its first change: an empty slot means untouched, kMarker means the tile did not exist,
// and a tile is a copy of the old contents.
struct TileCapture : ::testing::Test {
    void SetUp() override {
        ctx.canvasWidth = 200;
        ctx.canvasHeight = 100;
        ctx.captureImage = &capture;
        layer.Init(200, 100);
    }
    // Call this after the set-up writes and moves but before the first captured write. The
    // capture's slots match the layer's only if both tables have the same layout, and clearing
    // dirtyValid lets the next write start a new dirty box.
    void BeginEdit() {
        capture.CopyGeometry(layer);
        ctx.errorFlags = 0;
        ctx.dirtyValid = 0;
    }
    WriteContext ctx;
    TileImage layer;
    TileImage capture;
};

TEST_F(TileCapture, FirstWriteIntoAbsentTileLeavesMarkerOnly) {
    BeginEdit();
    EXPECT_EQ(layer.SetPixelCapture(ctx, 70, 10, 200), 200);
    EXPECT_EQ(capture.TileSlot(1, 0), TileImage::kMarker);
    // The tile now exists in the layer, but the marker already says it was absent before the edit.
    // Copying it here would save the edit's own pixels as the old state.
    EXPECT_EQ(layer.SetPixelCapture(ctx, 71, 12, 100), 100);
    EXPECT_EQ(capture.TileSlot(1, 0), TileImage::kMarker);
    const CaptureStats st = capture.CaptureSize();
    EXPECT_EQ(st.markers, 1);
    EXPECT_EQ(st.tiles, 0);
    // Each entry counts 6 bytes; a copied tile adds its 4096, which gives the 4102 of the next
    // test.
    EXPECT_EQ(st.bytes, 6);
    EXPECT_EQ(ctx.dirtyValid, 1);
    EXPECT_EQ((Box{ctx.dirtyX1, ctx.dirtyY1, ctx.dirtyX2, ctx.dirtyY2}), (Box{70, 10, 71, 12}));
    EXPECT_EQ(layer.GetPixel(70, 10), 200);
    EXPECT_EQ(ctx.errorFlags, 0);
}

TEST_F(TileCapture, ExistingTileIsCopiedOnceWithItsStateBeforeTheEdit) {
    layer.SetPixelRaw(5, 5, 40);
    BeginEdit();
    layer.SetPixelCapture(ctx, 5, 5, 90);
    // The tile is already captured, so this write must leave the saved copy alone. The 0 found at
    // column 6 below shows that the copy predates both writes.
    layer.SetPixelCapture(ctx, 6, 5, 91);
    const uint8_t* saved = capture.Tile(0, 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(saved, layer.Tile(0, 0));
    EXPECT_EQ(saved[5 * 64 + 5], 40);
    EXPECT_EQ(saved[5 * 64 + 6], 0);
    EXPECT_EQ(capture.CaptureSize().bytes, 4102);

    // The end of the edit: the capture gives up its tiles, the next edit starts fresh.
    capture.FreeTiles();
    BeginEdit();
    layer.SetPixelCapture(ctx, 5, 5, 10);
    EXPECT_EQ(capture.Tile(0, 0)[5 * 64 + 5], 90);
}

TEST_F(TileCapture, UnchangedValueLeavesNothing) {
    layer.SetPixelRaw(5, 5, 40);
    BeginEdit();
    // A write returns the new pixel value, or -1 when nothing changed. The comparison has to come
    // before any capture or allocation, or an edit without effect would leave tiles, markers and a
    // dirty box behind.
    EXPECT_EQ(layer.SetPixelCapture(ctx, 5, 5, 40), -1);
    EXPECT_EQ(layer.SetPixelCapture(ctx, 150, 50, 0), -1);  // 0 into an absent tile
    EXPECT_EQ(capture.CaptureSize().tiles + capture.CaptureSize().markers, 0);
    EXPECT_EQ(ctx.dirtyValid, 0);
    EXPECT_EQ(layer.CountTiles(), 1);
}

TEST_F(TileCapture, WriteLeftOfMovedImageGrowsTableToNegativeOffset) {
    layer.SetPixelRaw(0, 0, 77);
    layer.MoveOrigin(100, 0, true);
    EXPECT_EQ(layer.GetPixel(100, 0), 77);
    EXPECT_EQ(layer.GetPixel(0, 0), 0);
    BeginEdit();
    // The table starts at x = 100 and must grow left to reach canvas column 0. Whole tiles are
    // added, so one column would reach only 36 and two reach -28. Tile 0 still starts at 100,
    // which keeps the old pixels in place.
    EXPECT_EQ(layer.SetPixelCapture(ctx, 10, 3, 150), 150);
    EXPECT_EQ(layer.TileOffsetX(), -2);
    EXPECT_EQ(layer.TableBox().x1, -28);
    EXPECT_EQ(layer.GetPixel(100, 0), 77);
    EXPECT_EQ(layer.GetPixel(10, 3), 150);
    // The capture follows the layer's new table, and remembers the new tile.
    EXPECT_EQ(capture.TilesX(), layer.TilesX());
    EXPECT_EQ(capture.TileOffsetX(), -2);
    const TilePos p = layer.TileOf(10, 3);
    EXPECT_EQ(capture.TileSlot(p.tx, p.ty), TileImage::kMarker);
    // Writes outside both the table and the canvas are dropped.
    EXPECT_EQ(layer.SetPixelCapture(ctx, -40, 0, 9), -1);
    EXPECT_EQ(layer.GetPixel(-40, 0), 0);
    EXPECT_EQ(ctx.errorFlags, 0);
}

TEST_F(TileCapture, ImageWithoutTableGrowsAndStillCaptures) {
    // A 0 x 0 image has no table, so the capture has no slots either. The write must build both,
    // 200 / 64 rounded up to 4 columns, before it can set the marker.
    layer.Init(0, 0);
    BeginEdit();
    EXPECT_EQ(layer.SetPixelCapture(ctx, 5, 5, 60), 60);
    EXPECT_EQ(layer.TilesX(), 4);
    EXPECT_EQ(capture.TilesX(), 4);
    EXPECT_EQ(capture.TileSlot(0, 0), TileImage::kMarker);
}

// Coverages a and b join as a + b - a * b / 255, so 128 with 128 gives 191.75, stored as 192.
// Combining 0 changes nothing and leaves (4, 4) out of the dirty box.
TEST(TileImage, CombineWritesUniteCoverage) {
    WriteContext ctx;
    TileImage img;
    img.Init(64, 64);
    img.CombinePixelTracked(ctx, 3, 3, 128);
    img.CombinePixelTracked(ctx, 3, 3, 128);
    EXPECT_EQ(img.GetPixel(3, 3), 192);
    img.CombinePixelTracked(ctx, 3, 3, 255);
    EXPECT_EQ(img.GetPixel(3, 3), 255);
    img.CombinePixelTracked(ctx, 4, 4, 0);
    EXPECT_EQ(img.CountTiles(), 1);
    EXPECT_EQ((Box{ctx.dirtyX1, ctx.dirtyY1, ctx.dirtyX2, ctx.dirtyY2}), (Box{3, 3, 3, 3}));

    img.MoveOrigin(64, 0, true);  // canvas 128 x 64: x = 10 lies outside the table
    img.CombinePixelGrow(10, 0, 100, 128, 64);
    EXPECT_EQ(img.GetPixel(10, 0), 100);
    EXPECT_EQ(img.GetPixel(67, 3), 255);
}

// A flip maps x to W - 1 - x, about the canvas and not the tile table. Pixels beyond one canvas
// edge land beyond the other: 129 goes to 99 - 129 = -30.
TEST(TileImage, FlipTwiceRestoresAndMirrorsAboutCanvasCentre) {
    const int W = 100;
    TileImage img;
    img.Init(W, 70);
    img.SetPixelRaw(0, 5, 11);
    img.SetPixelRaw(99, 6, 22);
    img.MoveOrigin(30, 0, true);  // pixels now at 30 and 129
    img.GrowToCanvas(W, 70);
    ASSERT_LT(img.TileOffsetX(), 0);
    img.SetPixelRaw(0, 7, 33);
    img.SetPixelRaw(99, 8, 44);
    const TileImage before = img;

    img.FlipHorizontal(W);
    EXPECT_EQ(img.GetPixel(99, 7), 33);
    EXPECT_EQ(img.GetPixel(0, 8), 44);
    EXPECT_EQ(img.GetPixel(69, 5), 11);   // 30 -> 69
    EXPECT_EQ(img.GetPixel(-30, 6), 22);  // 129 -> -30
    EXPECT_EQ(img.TileOffsetX(), before.TileOffsetX());

    img.FlipHorizontal(W);
    EXPECT_EQ(img.GetGeometry(), before.GetGeometry());
    for (int y = 0; y < 10; ++y) {
        for (int x = -64; x < 200; ++x) ASSERT_EQ(img.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
    }
}

// The source is scaled by opacity / 128 and then joined as coverage: 128 at 64 gives 64, and 128
// at 128 over 128 gives 192. With opacity 0 or an empty source the destination keeps its value.
TEST(TileImage, MergeFromUsesOpacityAndUnion) {
    struct Case { int s, opacity, g, expect; };
    const Case cases[] = {
        {255, 128, 0, 255}, {255, 128, 128, 255}, {128, 64, 0, 64},
        {128, 128, 128, 192}, {200, 0, 50, 50}, {0, 128, 77, 77},
    };
    for (const Case& c : cases) {
        TileImage dst, src;
        dst.Init(64, 64);
        src.Init(64, 64);
        if (c.g) dst.SetPixelRaw(1, 1, c.g);
        if (c.s) src.SetPixelRaw(1, 1, c.s);
        dst.MergeFrom(src, c.opacity);
        EXPECT_EQ(dst.GetPixel(1, 1), c.expect) << c.s << " at " << c.opacity << " into " << c.g;
    }
}

TEST(TileImage, MergeFromGrowsToAMovedSource) {
    TileImage dst, src;
    dst.Init(128, 128);
    src.Init(128, 128);
    src.SetPixelRaw(0, 0, 255);
    src.SetPixelRaw(63, 63, 100);
    src.MoveOrigin(-37, 150, true);  // unaligned with dst, partly beyond its table
    // The source tile spans x = -37..26 and y = 150..213, across four destination tiles, so the
    // table grows left and down. Only the two tiles that receive ink are allocated.
    ASSERT_TRUE(dst.MergeFrom(src, 128));
    EXPECT_EQ(dst.GetPixel(-37, 150), 255);
    EXPECT_EQ(dst.GetPixel(26, 213), 100);
    EXPECT_EQ(dst.CountTiles(), 2);  // one source tile, its two pixels in different dst tiles
}

TEST(TileImage, TilesBoxTableBoxAndTileRange) {
    TileImage img;
    img.Init(300, 200);
    EXPECT_EQ(img.TilesBox(), PixelBounds{});
    img.SetPixelRaw(150, 70, 1);  // tile (2, 1)
    // TilesBox covers allocated tiles and its right and bottom are exclusive. TableBox covers the
    // whole 5 x 4 table with inclusive ends, and ReachBox joins that table with the given canvas,
    // so 399 comes from the canvas and 255 from the table.
    EXPECT_EQ(img.TilesBox(), (PixelBounds{128, 64, 192, 128}));
    EXPECT_EQ(img.TableBox(), (Box{0, 0, 319, 255}));
    EXPECT_EQ(img.ReachBox(400, 100), (Box{0, 0, 399, 255}));

    Box tiles;
    // The rectangle is x, y, width, height, and the result is an inclusive range of tile numbers
    // clipped to the table: x = -10..69 gives 0..1. A rectangle wholly outside, or of zero width,
    // returns false.
    ASSERT_TRUE(img.TileRange(Rect{-10, 60, 80, 10}, tiles));
    EXPECT_EQ(tiles, (Box{0, 0, 1, 1}));
    EXPECT_FALSE(img.TileRange(Rect{-100, 0, 50, 50}, tiles));
    EXPECT_FALSE(img.TileRange(Rect{0, 256, 50, 50}, tiles));
    EXPECT_FALSE(img.TileRange(Rect{0, 0, 0, 50}, tiles));
}

TEST(TileImage, RetableKeepsTilesByPosition) {
    TileImage img;
    img.Init(128, 128);
    img.SetPixelRaw(70, 70, 5);  // tile (1, 1)
    img.SetPixelRaw(0, 0, 6);    // tile (0, 0) falls outside the new table
    // The arguments are the first tile in x and y, then the new counts. Tile (1, 1) moves to slot
    // (0, 0), yet its pixels keep their canvas position.
    ASSERT_TRUE(img.Retable(1, 1, 3, 3));
    EXPECT_EQ(img.GetPixel(70, 70), 5);
    EXPECT_NE(img.Tile(0, 0), nullptr);
    EXPECT_EQ(img.GetPixel(0, 0), 0);
    EXPECT_EQ(img.CountTiles(), 1);
    // Counts beyond the geometry record's 16 bits are refused and leave the table alone.
    EXPECT_FALSE(img.Retable(0, 0, 70000, 1));
    EXPECT_EQ(img.TilesX(), 3);
}

TEST(TileImage, CopiesAreDeepAndMovesTransfer) {
    TileImage a;
    a.Init(64, 64);
    a.SetPixelRaw(1, 1, 9);
    TileImage b = a;
    b.SetPixelRaw(1, 1, 10);
    EXPECT_EQ(a.GetPixel(1, 1), 9);
    TileImage c = std::move(b);
    EXPECT_EQ(c.GetPixel(1, 1), 10);
    // Reading b after the move is intended: a moved-from image must hold no tiles, so that each
    // tile keeps a single owner.
    EXPECT_EQ(b.CountTiles(), 0);
    a = c;
    EXPECT_EQ(a.GetPixel(1, 1), 10);
}

TEST(TileImage, EmptyTilesAreFreedOnlyWhenTouched) {
    TileImage layer, capture;
    layer.Init(256, 64);
    layer.SetPixelRaw(1, 1, 0);   // tile 0: present but empty, touched
    layer.SetPixelRaw(70, 1, 0);  // tile 1: present but empty, untouched
    layer.SetPixelRaw(130, 1, 3);
    capture.CopyGeometry(layer);
    // The markers name tiles 0 and 2 as touched. Only tile 0 is both touched and empty, so it
    // alone is dropped; tile 1 is empty but untouched, and tile 2 holds ink.
    capture.TileSlot(0, 0) = TileImage::kMarker;
    capture.TileSlot(2, 0) = TileImage::kMarker;
    layer.DropEmptyTouchedTiles(capture);
    EXPECT_EQ(layer.Tile(0, 0), nullptr);
    EXPECT_NE(layer.Tile(1, 0), nullptr);
    EXPECT_NE(layer.Tile(2, 0), nullptr);
    // This frees tile 1 and still returns false, so the result does not tell whether something was
    // freed.
    EXPECT_FALSE(layer.FreeEmptyTiles());
    EXPECT_EQ(layer.CountTiles(), 1);
    capture.Free();  // markers free nothing
}

TEST(TileImage, BytesInCopyOutAndPackedTilesBack) {
    // Rows of 70 bytes are padded to 72, a multiple of 4. FromBytes is given no stride and has to
    // derive it from the width.
    const int w = 70, h = 3, stride = 72;
    std::vector<uint8_t> buf(static_cast<size_t>(stride) * h, 0);
    buf[0] = 1;
    buf[stride + 69] = 2;
    buf[2 * stride + 70] = 99;  // padding, never read
    TileImage img;
    img.Init(w, h);
    ASSERT_TRUE(img.FromBytes(buf.data(), w, h, true));
    EXPECT_EQ(img.GetPixel(0, 0), 1);
    EXPECT_EQ(img.GetPixel(69, 1), 2);
    EXPECT_EQ(img.CountTiles(), 2);

    GreyImage out;
    // The rectangle starts at x = -1, so the output column is the image x plus 1. Column 0 lies
    // outside the image and reads as 0.
    ASSERT_TRUE(img.CopyInto(out, Rect{-1, 0, 72, 2}, true));
    EXPECT_EQ(out.Width(), 72);
    EXPECT_EQ(out.Row(0)[1], 1);
    EXPECT_EQ(out.Row(1)[70], 2);
    EXPECT_EQ(out.Row(0)[0], 0);

    std::vector<uint8_t> packed = Pack(img.Tile(1, 0));
    TileImage other;
    other.Init(w, h);
    ASSERT_TRUE(other.SetTileFromPacked(1, 0, packed.data(), packed.size()));
    EXPECT_EQ(other.GetPixel(69, 1), 2);
}

TEST(TileImage, DisplayBlendStaysInsideRect) {
    TileImage img;
    img.Init(128, 64);
    for (int x = 0; x < 128; ++x) img.SetPixelRaw(x, 10, 200);
    RgbImage rgb;
    ASSERT_TRUE(rgb.Create(128, 64));
    rgb.Fill(0xFFFFFF);
    // The rectangle covers x = 60..69 and so crosses the tile edge at 64. The weight is 200 * 100
    // >> 7 = 156.
    img.BlendDisplay(rgb, Rect{60, 0, 10, 64}, 0x123456, 100);
    const uint32_t blended = BlendDisplayPixel(0xFFFFFF, 0x123456, (200 * 100) >> 7);
    EXPECT_EQ(rgb.GetPixel(59, 10), 0xFFFFFFu);
    EXPECT_EQ(rgb.GetPixel(60, 10), blended);
    EXPECT_EQ(rgb.GetPixel(69, 10), blended);
    EXPECT_EQ(rgb.GetPixel(70, 10), 0xFFFFFFu);
    EXPECT_EQ(rgb.GetPixel(65, 11), 0xFFFFFFu);
}

TEST(TileImage, RgbConversions) {
    TileImage img;
    img.Init(4, 2);
    img.SetPixelRaw(1, 0, 255);
    img.SetPixelRaw(2, 0, 128);
    RgbImage rgb;
    ASSERT_TRUE(rgb.Create(4, 2));
    // With false the colour is laid over white and the pixels are opaque; with true the colour
    // stays pure and the coverage goes into the top byte. For green, 128 * (128 - 255) / 255 =
    // -63.75 is cut to -63, giving 192.
    img.ToRgb(rgb, 0x00FF8000, false);
    EXPECT_EQ(rgb.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(rgb.GetPixel(1, 0), 0xFFFF8000u);
    // 255 + trunc(128 * (k - 255) / 255) per channel.
    EXPECT_EQ(rgb.GetPixel(2, 0), 0xFF000000u | (255u << 16) | (192u << 8) | 127u);
    img.ToRgb(rgb, 0x00FF8000, true);
    EXPECT_EQ(rgb.GetPixel(2, 0), 0x80FF8000u);

    // Output column 0 is image column 1, the left edge of the rectangle. Coverage 128 gives 255 -
    // 128 = 127, and WhitenUnset then repaints only pixels without coverage.
    img.GreyOnWhite(rgb, Rect{1, 0, 4, 2});
    EXPECT_EQ(rgb.GetPixel(0, 0), 0x000000u);
    EXPECT_EQ(rgb.GetPixel(1, 0), 0x7F7F7Fu);
    img.WhitenUnset(rgb, Rect{1, 0, 4, 2});
    EXPECT_EQ(rgb.GetPixel(2, 0), 0xFFFFFFu);
    EXPECT_EQ(rgb.GetPixel(0, 0), 0x000000u);

    TileImage back;
    back.Init(4, 2);
    // Read without the flag, darkness becomes ink, so the black pixel gives 255 in spite of its
    // top byte 0x40. With the flag, the top byte itself is the coverage and the colour is ignored.
    rgb.Fill(0xFFFFFFFF);
    rgb.SetPixel(3, 1, 0x40000000);
    ASSERT_TRUE(back.FromRgbImage(rgb, false));
    EXPECT_EQ(back.GetPixel(3, 1), 255);
    EXPECT_EQ(back.GetPixel(0, 0), 0);
    ASSERT_TRUE(back.FromRgbImage(rgb, true));
    EXPECT_EQ(back.GetPixel(3, 1), 0x40);
    EXPECT_EQ(back.GetPixel(0, 0), 255);
}

}  // namespace
}  // namespace nibora
