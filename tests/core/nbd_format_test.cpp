// The native document format: round trips, the file layout the other readers of this
// format expect (box, tile entries, thumbnail), version 0, and every refusal with its
// result code.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "same_layers.h"
#include "scratch_dir.h"
#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "doc/document_ops.h"
#include "format/nbd_format.h"
#include "image/rgb_image.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

class NbdFormatTest : public ScratchDirTest {
protected:

    std::vector<uint8_t> Save(CanvasState& s, const char* name = "doc.nbd") {
        EXPECT_TRUE(FitCanvasImage(s));
        RecomposeAll(s);
        RecordingProgress p;
        p.SetRange(s.doc.layers.Count());
        EXPECT_TRUE(WriteDocument(s.doc, s.canvasImage, dir_ / name, p));
        EXPECT_EQ(p.steps, s.doc.layers.Count());
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadWholeFile(dir_ / name, bytes), FileReadResult::Ok);
        return bytes;
    }
    ReadResult Load(const std::vector<uint8_t>& bytes, CanvasState& s) {
        NullProgress p;
        return ReadDocumentBytes(s.doc, bytes.data(), bytes.size(), p);
    }

};

// Offsets in a version 1 file.
struct Layout {
    size_t header;  // the hs field
    size_t firstLayer;
};
Layout LayoutOf(const std::vector<uint8_t>& f) {
    const uint32_t ts = LoadU32LE(f.data() + 12);
    const size_t header = 16 + ts;
    return {header, header + 2 + LoadU16LE(f.data() + header)};
}

void ExpectSameLayers(const CanvasState& a, const CanvasState& b) { nibora::ExpectSameLayers(a.doc, b.doc); }

// Three layers: shapes, a moved layer reaching x = -100, and an empty one; a present tile of
// zeros and a noise tile that cannot shrink.
void MakeDocument(CanvasState& s) {
    ASSERT_TRUE(NewCanvas(s, 300, 200, 350, true));
    Layer* a = s.doc.currentLayer;
    for (int y = 10; y < 150; ++y) {
        for (int x = 20; x < 260; ++x) {
            if ((x - 140) * (x - 140) + (y - 80) * (y - 80) < 3600) a->image.SetPixelRaw(x, y, 255 - (x + y) % 50);
        }
    }
    a->image.AllocTile(4, 3);  // present, all zeros
    std::mt19937 rng(5);
    for (int y = 128; y < 192; ++y) {
        for (int x = 0; x < 64; ++x) a->image.SetPixelRaw(x, y, static_cast<int>(rng() & 255));
    }
    a->SetName(u"線画 lines");
    a->colour = 0x123456;
    a->opacity = 100;
    a->flags = kLayerVisible | kLayerFillReference | kLayerChecked;
    a->frameKind = kFrameCommon;
    a->frameTicks = 7;
    Layer* b = s.doc.layers.CreateLayer(300, 200);
    for (int y = 50; y < 90; ++y) {
        for (int x = 0; x < 70; ++x) b->image.SetPixelRaw(x, y, 200);
    }
    b->image.MoveOrigin(-100, 0, true);
    b->flags = 0;
    b->frameKind = kFrameHidden;
    s.doc.layers.CreateLayer(300, 200);  // empty, on top
    SetCurrent(s.doc, 1, false);
}

TEST_F(NbdFormatTest, RoundTripKeepsEverything) {
    CanvasState s;
    MakeDocument(s);
    const auto bytes = Save(s);
    CanvasState t;
    RecordingProgress p;
    ASSERT_EQ(ReadDocumentBytes(t.doc, bytes.data(), bytes.size(), p), ReadResult::Ok);
    EXPECT_EQ(p.range, 3);
    EXPECT_EQ(p.steps, 3);
    EXPECT_EQ(t.doc.width, 300);
    EXPECT_EQ(t.doc.height, 200);
    EXPECT_EQ(t.doc.dpi, 350);
    EXPECT_EQ(t.doc.currentIndex, 1);
    EXPECT_EQ(t.doc.currentLayer, t.doc.layers.LayerAt(1));
    ExpectSameLayers(s, t);
    // The moved layer keeps its pixel positions left of the canvas.
    const Layer* moved = t.doc.layers.LayerAt(1);
    EXPECT_EQ(moved->image.TilesBox().left, -100);
    EXPECT_EQ(moved->image.GetPixel(-100, 50), 200);
    EXPECT_EQ(moved->image.GetPixel(-31, 89), 200);
    EXPECT_EQ(moved->image.GetPixel(-30, 89), 0);
    // Saving what was read gives the same file.
    EXPECT_EQ(Save(t, "again.nbd"), bytes);
}

TEST_F(NbdFormatTest, FileLayout) {
    CanvasState s;
    MakeDocument(s);
    const auto f = Save(s);
    ASSERT_EQ(std::string(f.begin(), f.begin() + 7), "NBRWDAT");
    EXPECT_EQ(f[7], 1);
    const Layout lay = LayoutOf(f);
    EXPECT_EQ(LoadU16LE(f.data() + lay.header), 12);       // hs
    EXPECT_EQ(LoadU16LE(f.data() + lay.header + 2), 300);  // width
    EXPECT_EQ(LoadU16LE(f.data() + lay.header + 6), 350);  // dpi
    EXPECT_EQ(LoadU16LE(f.data() + lay.header + 8), 3);    // layers
    EXPECT_EQ(LoadU16LE(f.data() + lay.header + 10), 1);   // current
    EXPECT_EQ(LoadU16LE(f.data() + lay.header + 12), 79);  // ls
    // Bottom layer: box of whole tiles, all tiles in table order, each a zlib stream that
    // inflates with the 4 KB window, or raw.
    ByteReader r(f.data() + lay.firstLayer, f.size() - lay.firstLayer);
    EXPECT_EQ(r.S32LE(), 0);
    EXPECT_EQ(r.S32LE(), 0);
    EXPECT_EQ(r.S32LE(), 320);
    EXPECT_EQ(r.S32LE(), 256);
    const uint32_t k = r.U32LE();
    EXPECT_EQ(k, static_cast<uint32_t>(s.doc.layers.Bottom()->image.CountTiles()));
    const uint8_t* rec = r.Take(59);
    EXPECT_EQ(LoadU16LE(rec), u'線');
    EXPECT_EQ(rec[50], 100);                 // opacity
    EXPECT_EQ(LoadU32LE(rec + 51), 0x123456u);
    EXPECT_EQ(rec[55], kLayerVisible | kLayerFillReference | kLayerChecked);
    EXPECT_EQ(rec[56], kFrameCommon);
    EXPECT_EQ(LoadU16LE(rec + 57), 7);
    int raw = 0, prev = -1;
    for (uint32_t i = 0; i < k; ++i) {
        const int col = r.U16LE(), row = r.U16LE(), size = r.U16LE();
        EXPECT_GT(row * 100 + col, prev);
        prev = row * 100 + col;
        const uint8_t* data = r.Take(static_cast<size_t>(size));
        ASSERT_TRUE(r.Ok());
        std::vector<uint8_t> tile(4096);
        if (size == 4096) {
            ++raw;
            EXPECT_EQ(col, 0);
            EXPECT_EQ(row, 2);
            continue;
        }
        z_stream z{};
        ASSERT_EQ(inflateInit2(&z, 12), Z_OK);
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = tile.data();
        z.avail_out = 4096;
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(z.total_out, 4096u);
        inflateEnd(&z);
    }
    EXPECT_EQ(raw, 1);
    // The moved layer's box starts left of the canvas.
    EXPECT_EQ(r.S32LE(), -100);
    // Empty top layer: box 0, 0, 0, 0 and no tiles; it reads back as a 1 x 1 table at 0, 0.
    const size_t top = f.size() - 79;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadU32LE(f.data() + top + 4 * i), 0u);
    CanvasState t;
    ASSERT_EQ(Load(f, t), ReadResult::Ok);
    const TileImage& empty = t.doc.layers.Top()->image;
    EXPECT_EQ(empty.TilesX(), 1);
    EXPECT_EQ(empty.TilesY(), 1);
    EXPECT_EQ(empty.OriginX(), 0);
    EXPECT_EQ(empty.CountTiles(), 0);
}

TEST_F(NbdFormatTest, ThumbnailSizesAndPicture) {
    struct Case {
        int w, h, tw, th;
    };
    for (const Case c : {Case{50, 30, 50, 30}, Case{400, 200, 100, 50}, Case{90, 300, 30, 100}}) {
        CanvasState s;
        ASSERT_TRUE(NewCanvas(s, c.w, c.h, 96, true));
        s.doc.paperColour = 0x0080FF;
        const auto f = Save(s);
        EXPECT_EQ(LoadU16LE(f.data() + 8), c.tw);
        EXPECT_EQ(LoadU16LE(f.data() + 10), c.th);
        RgbImage thumb;
        ASSERT_EQ(ReadThumbnail(dir_ / "doc.nbd", thumb), ThumbnailResult::Ok);
        EXPECT_EQ(thumb.Width(), c.tw);
        EXPECT_EQ(thumb.Height(), c.th);
        EXPECT_EQ(thumb.GetPixel(0, 0), 0x0080FFu);  // fourth byte 0 as stored
    }
    // Rows are stored bottom first: a canvas dark at the top has its dark row last.
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 20, 10, 96, true));
    for (int x = 0; x < 20; ++x) s.doc.currentLayer->image.SetPixelRaw(x, 0, 255);
    const auto f = Save(s);
    std::vector<uint8_t> pixels(20 * 10 * 4);
    uLongf n = static_cast<uLongf>(pixels.size());
    ASSERT_EQ(uncompress(pixels.data(), &n, f.data() + 16, LoadU32LE(f.data() + 12)), Z_OK);
    EXPECT_EQ(pixels[0], 255);                  // bottom row: paper
    EXPECT_EQ(pixels[pixels.size() - 4], 0);    // top row: black ink
    RgbImage thumb;
    ASSERT_EQ(ReadThumbnailBytes(f.data(), f.size(), thumb), ThumbnailResult::Ok);
    EXPECT_EQ(thumb.GetPixel(0, 0), 0u);
    EXPECT_EQ(thumb.GetPixel(0, 9), 0xFFFFFFu);
    // No stored picture: the caller shows its placeholder.
    auto none = f;
    StoreU32LE(none.data() + 8, 0);
    EXPECT_EQ(ReadThumbnailBytes(none.data(), none.size(), thumb), ThumbnailResult::None);
}

// Version 1 file built by hand, with room for longer headers than the writer's.
std::vector<uint8_t> HandMadeV1(int hs, int ls, const std::vector<std::vector<uint8_t>>& layerTiles,
                                int w = 128, int h = 64) {
    std::vector<uint8_t> f;
    ByteWriter wr(f);
    wr.Bytes("NBRWDAT", 7);
    wr.U8(1);
    wr.Zeros(8);  // no thumbnail
    wr.U16LE(static_cast<uint16_t>(hs));
    wr.U16LE(static_cast<uint16_t>(w));
    wr.U16LE(static_cast<uint16_t>(h));
    wr.U16LE(72);
    wr.U16LE(static_cast<uint16_t>(layerTiles.size()));
    wr.U16LE(0);
    wr.U16LE(static_cast<uint16_t>(ls));
    wr.Zeros(static_cast<size_t>(hs - 12));
    for (const auto& tiles : layerTiles) {
        wr.U32LE(0);
        wr.U32LE(0);
        wr.U32LE(128);
        wr.U32LE(64);
        wr.U32LE(1);
        std::vector<uint8_t> rec(59, 0);
        rec[0] = 'L';
        rec[50] = 128;
        rec[55] = 1;
        rec[57] = 1;
        wr.Bytes(rec.data(), rec.size());
        wr.Zeros(static_cast<size_t>(ls - 79));
        wr.Bytes(tiles.data(), tiles.size());
    }
    return f;
}

// A raw entry takes the first 4096 bytes; a packed one compresses all of pixels (a tile's
// 4096 bytes unless a test wants a stream of another length).
std::vector<uint8_t> TileEntry(int col, int row, const std::vector<uint8_t>& pixels, bool raw) {
    std::vector<uint8_t> e;
    ByteWriter wr(e);
    wr.U16LE(static_cast<uint16_t>(col));
    wr.U16LE(static_cast<uint16_t>(row));
    if (raw) {
        wr.U16LE(4096);
        wr.Bytes(pixels.data(), 4096);
        return e;
    }
    std::vector<uint8_t> z(compressBound(static_cast<uLong>(pixels.size())));
    uLongf n = static_cast<uLongf>(z.size());
    compress(z.data(), &n, pixels.data(), static_cast<uLong>(pixels.size()));
    wr.U16LE(static_cast<uint16_t>(n));
    wr.Bytes(z.data(), n);
    return e;
}

TEST_F(NbdFormatTest, LongerHeadersAndRawTilesAreRead) {
    std::vector<uint8_t> pixels(4096);
    for (int i = 0; i < 4096; ++i) pixels[i] = static_cast<uint8_t>(i * 31);
    const auto f = HandMadeV1(20, 90, {TileEntry(1, 0, pixels, true), TileEntry(0, 0, pixels, false)});
    CanvasState t;
    ASSERT_EQ(Load(f, t), ReadResult::Ok);
    EXPECT_EQ(t.doc.dpi, 72);
    ASSERT_EQ(t.doc.layers.Count(), 2);
    EXPECT_EQ(t.doc.layers.Bottom()->image.GetPixel(64 + 5, 1), pixels[69]);
    EXPECT_EQ(t.doc.layers.Top()->image.GetPixel(5, 1), pixels[69]);
    EXPECT_EQ(t.doc.layers.Top()->name, u"L");
}

TEST_F(NbdFormatTest, RefusedFilesAndTheirCodes) {
    CanvasState s;
    MakeDocument(s);
    const auto good = Save(s);
    const Layout lay = LayoutOf(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ReadResult want;
        bool documentKept;  // refused by the header: the old document is untouched
    };
    std::vector<Case> cases;
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    cases.push_back({"version 2", patched(7, {2}), ReadResult::FormatError, true});
    cases.push_back({"magic", patched(0, {'X'}), ReadResult::FormatError, true});
    cases.push_back({"shorter than the magic", {'N', 'B', 'R'}, ReadResult::FormatError, true});
    cases.push_back({"no layers", patched(lay.header + 8, {0, 0}), ReadResult::FormatError, true});
    cases.push_back({"hs below 12", patched(lay.header, {11, 0}), ReadResult::FormatError, true});
    cases.push_back({"canvas above 9999", patched(lay.header + 2, {0x10, 0x27}), ReadResult::NoMemory, true});
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(lay.header) + 5),
                     ReadResult::FormatError, true});
    // Bottom layer's first tile entry: column beyond the table, size 0, size above 4096.
    const size_t entry = lay.firstLayer + 79;
    cases.push_back({"column outside", patched(entry, {9, 0}), ReadResult::Damaged, false});
    cases.push_back({"size 0", patched(entry + 4, {0, 0}), ReadResult::Damaged, false});
    cases.push_back({"size above 4096", patched(entry + 4, {1, 0x10}), ReadResult::Damaged, false});
    cases.push_back({"damaged stream", patched(entry + 8, {0xFF, 0xFF, 0xFF}), ReadResult::Damaged, false});
    // A complete stream that falls short of the tile's 4096 bytes.
    cases.push_back({"stream short of a tile", HandMadeV1(12, 79, {TileEntry(0, 0, std::vector<uint8_t>(4000, 7), false)}),
                     ReadResult::Damaged, false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasState t;
        ASSERT_TRUE(NewCanvas(t, 10, 10, 96, true));
        EXPECT_EQ(Load(c.bytes, t), c.want);
        if (c.documentKept) {
            EXPECT_EQ(t.doc.width, 10);
            EXPECT_EQ(t.doc.layers.Count(), 1);
            EXPECT_NE(t.doc.currentLayer, nullptr);
        }
    }
    CanvasState t;
    NullProgress p;
    EXPECT_EQ(ReadDocument(t.doc, dir_ / "missing.nbd", p), ReadResult::CannotOpen);
}

TEST_F(NbdFormatTest, FileCutInsideATileKeepsTheLayersBefore) {
    CanvasState s;
    MakeDocument(s);
    const auto good = Save(s);
    // Cut inside the moved layer's only tile: the bottom layer is complete.
    const size_t cut = good.size() - 79 - 30;
    const std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
    CanvasState t;
    EXPECT_EQ(Load(bytes, t), ReadResult::Damaged);
    ASSERT_EQ(t.doc.layers.Count(), 2);
    EXPECT_EQ(t.doc.currentLayer, nullptr);  // the open flow makes the top layer current
    const Layer* bottom = t.doc.layers.Bottom();
    EXPECT_EQ(bottom->image.CountTiles(), s.doc.layers.Bottom()->image.CountTiles());
    EXPECT_EQ(bottom->image.GetPixel(140, 80), s.doc.layers.Bottom()->image.GetPixel(140, 80));
    // Every shorter cut fails cleanly.
    for (size_t n = 0; n < good.size(); n += 97) {
        CanvasState u;
        EXPECT_NE(Load(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), u), ReadResult::Ok);
    }
}

// The document a refused file must leave untouched: nothing of the file was built, so
// nothing the file claims was allocated.
void ExpectUntouched(const CanvasState& t) {
    EXPECT_EQ(t.doc.width, 10);
    EXPECT_EQ(t.doc.layers.Count(), 1);
    EXPECT_NE(t.doc.currentLayer, nullptr);
}

TEST_F(NbdFormatTest, HeaderClaimsDoNotAllocate) {
    // A 9999 x 9999 canvas with 400 layers in 30 bytes: refused at the first missing
    // record, before the canvas is made.
    auto f = HandMadeV1(12, 79, {}, 9999, 9999);
    StoreU16LE(f.data() + 16 + 2 + 6, 400);
    ASSERT_EQ(f.size(), 30u);
    CanvasState t;
    ASSERT_TRUE(NewCanvas(t, 10, 10, 96, true));
    EXPECT_EQ(Load(f, t), ReadResult::Damaged);
    ExpectUntouched(t);
    // A box 2^31 pixels wide holding two far-apart tiles is refused; one tile gets a table
    // of one slot where the box says it lies.
    std::vector<uint8_t> pixels(4096, 9);
    auto wide = HandMadeV1(12, 79, {TileEntry(0, 0, pixels, false)});
    const size_t rec = 16 + 2 + 12;
    StoreU32LE(wide.data() + rec, static_cast<uint32_t>(-(1 << 30)));
    StoreU32LE(wide.data() + rec + 8, static_cast<uint32_t>(1 << 30));
    CanvasState u;
    ASSERT_EQ(Load(wide, u), ReadResult::Ok);
    EXPECT_EQ(u.doc.layers.Top()->image.TilesX() * u.doc.layers.Top()->image.TilesY(), 1);
    EXPECT_EQ(u.doc.layers.Top()->image.GetPixel(-(1 << 30) + 3, 3), 9);
    auto two = HandMadeV1(12, 79, {TileEntry(0, 0, pixels, false)});
    StoreU32LE(two.data() + rec + 8, 0x7FFFFFFF);
    StoreU32LE(two.data() + rec + 12, 0x7FFFFFFF);
    StoreU32LE(two.data() + rec + 16, 2);
    const auto far = TileEntry(30000, 30000, pixels, false);
    two.insert(two.end(), far.begin(), far.end());
    CanvasState v;
    ASSERT_TRUE(NewCanvas(v, 10, 10, 96, true));
    EXPECT_EQ(Load(two, v), ReadResult::NoMemory);
    ExpectUntouched(v);
}

TEST_F(NbdFormatTest, FarAndLargeLayersTheProgramWritesReopen) {
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 400, 400, 96, true));
    s.doc.currentLayer->image.SetPixelRaw(3, 3, 90);
    // A layer from a 4200 x 4200 picture with ink in two far corners: a 66 x 66 table.
    RgbImage picture;
    ASSERT_TRUE(picture.Create(4200, 4200));
    picture.Fill(0xFFFFFFFF);
    picture.Row(5)[5] = 0xFF000000u;
    picture.Row(4190)[4190] = 0xFF000000u;
    ASSERT_EQ(NewLayerFromRgb(s.doc, picture, false, u"big"), DocResult::Changed);
    // Layers moved 5000 and 100000 pixels away, then drawn on over the canvas: their
    // tables reach from the canvas to the moved tiles.
    for (const int away : {5000, 100000}) {
        Layer* l = s.doc.layers.CreateLayer(400, 400);
        l->image.SetPixelRaw(10, 10, 255);
        l->image.MoveOrigin(away, away, true);
        l->image.CombinePixelGrow(20, 20, 200, 400, 400);
        ASSERT_EQ(l->image.CountTiles(), 2);
        ASSERT_GT(l->image.TilesX() * l->image.TilesY(), 4096);
    }
    const auto bytes = Save(s);
    CanvasState t;
    ASSERT_EQ(Load(bytes, t), ReadResult::Ok);
    ExpectSameLayers(s, t);
    EXPECT_EQ(t.doc.layers.LayerAt(0)->image.GetPixel(20, 20), 200);
    EXPECT_EQ(t.doc.layers.LayerAt(0)->image.GetPixel(100010, 100010), 255);
    EXPECT_EQ(t.doc.layers.LayerAt(2)->image.GetPixel(4190, 4190), 255);
}

TEST_F(NbdFormatTest, TablesFarBeyondTheirTilesAreRefusedBeforeAnythingIsBuilt) {
    // 400 layers in a few dozen KB, each holding two tiles 313 tiles apart on a 9999 x 9999
    // canvas: tables of four times the canvas each, for a few bytes of tiles.
    const std::vector<uint8_t> zeros(4096, 0);
    std::vector<uint8_t> layer = TileEntry(0, 0, zeros, false);
    const auto far = TileEntry(313, 313, zeros, false);
    layer.insert(layer.end(), far.begin(), far.end());
    auto f = HandMadeV1(12, 79, std::vector<std::vector<uint8_t>>(400, layer), 9999, 9999);
    const size_t first = 16 + 2 + 12, record = 79 + layer.size();
    for (size_t i = 0; i < 400; ++i) {
        StoreU32LE(f.data() + first + i * record + 8, 314 * 64);
        StoreU32LE(f.data() + first + i * record + 12, 314 * 64);
        StoreU32LE(f.data() + first + i * record + 16, 2);
    }
    ASSERT_LT(f.size(), 64000u);
    CanvasState t;
    ASSERT_TRUE(NewCanvas(t, 10, 10, 96, true));
    EXPECT_EQ(Load(f, t), ReadResult::NoMemory);
    ExpectUntouched(t);
}

// Version 0: names in the legacy code page, flags with the frame-kind code, rows of
// (w + 3) & ~3 bytes.
std::vector<uint8_t> HandMadeV0(int w, int h, const std::vector<std::string>& names,
                                const std::vector<uint8_t>& flags) {
    std::vector<uint8_t> f;
    ByteWriter wr(f);
    wr.Bytes("NBRWDAT", 7);
    wr.U8(0);
    wr.U16LE(static_cast<uint16_t>(w));
    wr.U16LE(static_cast<uint16_t>(h));
    wr.U16LE(static_cast<uint16_t>(names.size()));
    wr.U16LE(0);
    wr.U16LE(1);  // current
    wr.U8(0);
    wr.U32LE(0);  // no preview
    const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
    for (size_t i = 0; i < names.size(); ++i) {
        std::vector<uint8_t> name(32, 0);
        std::memcpy(name.data(), names[i].data(), names[i].size());
        wr.Bytes(name.data(), 32);
        wr.U8(64);
        wr.U8(flags[i]);
        wr.U32LE(0x00FF00);
        std::vector<uint8_t> rows(stride * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) rows[y * stride + x] = static_cast<uint8_t>((x + y + i) % 3 == 0 ? 255 : 0);
        }
        std::vector<uint8_t> z(compressBound(static_cast<uLong>(rows.size())));
        uLongf n = static_cast<uLongf>(z.size());
        compress(z.data(), &n, rows.data(), static_cast<uLong>(rows.size()));
        wr.U32LE(static_cast<uint32_t>(n));
        wr.Bytes(z.data(), n);
    }
    return f;
}

TEST_F(NbdFormatTest, ReadsVersion0) {
    const std::string layerName = "\x83\x8c\x83\x43\x83\x84";  // "レイヤ" in CP932
    const auto f = HandMadeV0(130, 70, {layerName, "ink"}, {0x01 | (1 << 1), 0x00 | (2 << 1)});
    CanvasState t;
    ASSERT_EQ(Load(f, t), ReadResult::Ok);
    EXPECT_EQ(t.doc.dpi, 96);
    ASSERT_EQ(t.doc.layers.Count(), 2);
    const Layer* bottom = t.doc.layers.Bottom();
    EXPECT_EQ(bottom->name, u"レイヤ");
    EXPECT_EQ(bottom->flags, kLayerVisible);
    EXPECT_EQ(bottom->frameKind, kFrameCommon);
    EXPECT_EQ(bottom->opacity, 64);
    EXPECT_EQ(bottom->colour, 0x00FF00u);
    const Layer* top = t.doc.layers.Top();
    EXPECT_EQ(top->flags, 0);
    EXPECT_EQ(top->frameKind, kFrameHidden);
    EXPECT_EQ(t.doc.currentLayer, bottom);  // stored index 1
    int diffs = 0;
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 130; ++x) diffs += bottom->image.GetPixel(x, y) != ((x + y) % 3 == 0 ? 255 : 0);
    }
    EXPECT_EQ(diffs, 0);
    // Another legacy code page reads the same bytes differently.
    CanvasState u;
    NullProgress p;
    ASSERT_EQ(ReadDocumentBytes(u.doc, f.data(), f.size(), p, "CP1252"), ReadResult::Ok);
    EXPECT_NE(u.doc.layers.Bottom()->name, u"レイヤ");
    // A non-zero reserved byte is a format error; a cut stream damaged data.
    auto reserved = f;
    reserved[18] = 1;
    EXPECT_EQ(Load(reserved, u), ReadResult::FormatError);
    EXPECT_EQ(Load(std::vector<uint8_t>(f.begin(), f.end() - 20), u), ReadResult::Damaged);
}

// What the command line's info prints: read from the records without building layers,
// it must agree with the document reading makes.
TEST_F(NbdFormatTest, InfoAgreesWithTheDocumentRead) {
    CanvasState s;
    MakeDocument(s);
    std::vector<uint8_t> pixels(4096, 3);
    const auto entry = TileEntry(1, 0, pixels, false);
    auto twice = entry;
    twice.insert(twice.end(), entry.begin(), entry.end());
    auto duplicate = HandMadeV1(20, 90, {twice});
    StoreU32LE(duplicate.data() + 16 + 2 + 20 + 16, 2);  // one tile given twice
    const std::vector<std::vector<uint8_t>> files = {
        Save(s), duplicate, HandMadeV0(130, 70, {"a", "b"}, {1, 2 << 1})};
    for (const auto& f : files) {
        CanvasState t;
        ASSERT_EQ(Load(f, t), ReadResult::Ok);
        DocumentInfo info;
        ASSERT_EQ(ReadDocumentInfoBytes(f.data(), f.size(), info), ReadResult::Ok);
        EXPECT_EQ(info.version, f[7]);
        EXPECT_EQ(info.width, t.doc.width);
        EXPECT_EQ(info.height, t.doc.height);
        EXPECT_EQ(info.dpi, t.doc.dpi);
        EXPECT_EQ(info.currentIndex, t.doc.currentIndex);
        ASSERT_EQ(static_cast<int>(info.layers.size()), t.doc.layers.Count());
        const Layer* l = t.doc.layers.Bottom();
        for (const DocumentLayerInfo& li : info.layers) {
            EXPECT_EQ(li.name, l->name);
            EXPECT_EQ(li.colour, l->colour);
            EXPECT_EQ(li.opacity, l->opacity);
            EXPECT_EQ(li.flags, l->flags);
            EXPECT_EQ(li.frameKind, l->frameKind);
            EXPECT_EQ(li.frameTicks, l->frameTicks);
            EXPECT_EQ(li.tilesBox, l->image.TilesBox());
            EXPECT_EQ(li.tiles, l->image.CountTiles());
            l = l->above;
        }
    }
    // What the reader refuses before decoding a tile, info refuses with the same code.
    DocumentInfo info;
    auto cut = files[0];
    cut.resize(cut.size() - 10);
    EXPECT_EQ(ReadDocumentInfoBytes(cut.data(), cut.size(), info), ReadResult::Damaged);
    auto huge = files[1];
    StoreU16LE(huge.data() + 16 + 2 + 2, 10000);
    EXPECT_EQ(ReadDocumentInfoBytes(huge.data(), huge.size(), info), ReadResult::NoMemory);
}

}  // namespace
}  // namespace nibora
