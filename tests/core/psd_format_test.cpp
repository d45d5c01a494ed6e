// PSD: PackBits, the layout other programs read (checked also by psd-tools and
// ImageMagick when they are installed), round trips of coverage, names, order and state,
// the merged print files, the sample files, and every refusal leaving the document as
// it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "doc/document_ops.h"
#include "format/image_reader.h"
#include "format/psd_packbits.h"
#include "format/psd_reader.h"
#include "format/psd_thumbnail.h"
#include "format/psd_writer.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "saved_bytes.h"
#include "scratch_dir.h"
#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// --- PackBits ---

TEST(PsdPackBits, RunsAreChosenAsTheWriterSpecifies) {
    // 129 equal bytes are one more than the longest repeat of 128, so the expected result is 0x81
    // (257 - 129 = 128 copies) followed by a literal of one byte.
    const std::vector<uint8_t> same129(129, 7);
    // With no two neighbours equal there is nothing to repeat, and 130 bytes pass the longest
    // literal of 128, so the row has to split into literals of 128 and 2.
    std::vector<uint8_t> distinct130(130);
    for (size_t i = 0; i < distinct130.size(); ++i) distinct130[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> literal128(distinct130.begin(), distinct130.begin() + 128);
    // In the packed column a header n below 128 is followed by n + 1 literal bytes, and one above
    // 128 repeats the next byte 257 - n times. For 1 2 3 3 3 4 that gives 0x01 for the two
    // literals, 0xFE for three copies of 3, and 0x00 for the last byte.
    struct Case {
        std::vector<uint8_t> row, packed;
    } cases[] = {
        {{5}, {0x00, 5}},
        {{5, 5}, {0xFF, 5}},
        {{5, 6}, {0x01, 5, 6}},
        {{5, 6, 6}, {0x00, 5, 0xFF, 6}},
        {{5, 5, 6}, {0xFF, 5, 0x00, 6}},
        {{1, 2, 3, 3, 3, 4}, {0x01, 1, 2, 0xFE, 3, 0x00, 4}},
        {same129, {0x81, 7, 0x00, 7}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out = {0xAA};  // appended after what is there
        // The return value counts the bytes added by this call, not the size of the vector, which
        // already holds the 0xAA. Packed() further down relies on that to fill its row count
        // table.
        EXPECT_EQ(PackBitsRow(c.row.data(), c.row.size(), out), c.packed.size());
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.end()), c.packed);
    }
    std::vector<uint8_t> out;
    PackBitsRow(distinct130.data(), distinct130.size(), out);
    // Two headers and 130 data bytes make 132.
    ASSERT_EQ(out.size(), 1 + 128 + 1 + 2u);
    // Headers store the literal length minus one: 127 stands for 128 bytes, and the second header,
    // right after them at index 129, is 1 for the remaining two.
    EXPECT_EQ(out[0], 127);
    EXPECT_EQ(out[129], 1);
}

TEST(PsdPackBits, RowsSurviveAndDamageIsNoticed) {
    // The fixed seed gives the same rows on each run, so a failing trial can be repeated.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        // Lengths run from 1 to 700, so many rows exceed the 128-byte limit of a single packet
        // several times over.
        std::vector<uint8_t> row(1 + rng() % 700);
        for (size_t i = 0; i < row.size();) {
            // Odd trials use runs of 1 to 3 bytes, around the point where a repeat starts to pay;
            // even trials use runs of up to 300, which need several repeat packets.
            const size_t run = 1 + rng() % (trial % 2 ? 3 : 300);
            const uint8_t v = static_cast<uint8_t>(rng() % 4);
            // In trials divisible by 3 each byte is drawn afresh, which gives mostly literals; the
            // others keep the run value v. The inner loop advances i as well, and its bound stops
            // the last run at the end of the row.
            for (size_t k = 0; k < run && i < row.size(); ++k, ++i) row[i] = trial % 3 ? v : static_cast<uint8_t>(rng());
        }
        std::vector<uint8_t> packed;
        PackBitsRow(row.data(), row.size(), packed);
        std::vector<uint8_t> back(row.size());
        ASSERT_EQ(UnpackBitsRow(packed.data(), packed.size(), back.data(), back.size()), UnpackStatus::Ok);
        ASSERT_EQ(back, row);
    }
    // The nines differ from the expected ones, so a byte left unwritten by the first call would
    // show.
    uint8_t out[4] = {9, 9, 9, 9};
    // 0x80 is a header that does nothing and has no data byte. 0xFD then repeats the 1 four times
    // (257 - 253) and fills the row exactly.
    const uint8_t skipped[] = {0x80, 0xFD, 1};
    EXPECT_EQ(UnpackBitsRow(skipped, sizeof skipped, out, 4), UnpackStatus::Ok);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(4, 1));
    const uint8_t longRepeat[] = {0xFC, 2};  // 5 bytes into 4
    EXPECT_EQ(UnpackBitsRow(longRepeat, sizeof longRepeat, out, 4), UnpackStatus::Overrun);
    // Header 4 announces five literals for a row of four. The input itself is complete, so the
    // answer is Overrun and not Short.
    const uint8_t longLiteral[] = {0x04, 1, 2, 3, 4, 5};
    EXPECT_EQ(UnpackBitsRow(longLiteral, sizeof longLiteral, out, 4), UnpackStatus::Overrun);
    // The first packet already fills the row; a further packet is an error even though it is well
    // formed in itself.
    const uint8_t extra[] = {0xFD, 1, 0x00, 1};
    EXPECT_EQ(UnpackBitsRow(extra, sizeof extra, out, 4), UnpackStatus::Overrun);
    // Header 3 promises four literals and two follow, so here the input ends before the row does.
    const uint8_t cut[] = {0x03, 1, 2};
    EXPECT_EQ(UnpackBitsRow(cut, sizeof cut, out, 4), UnpackStatus::Short);
}

// --- documents ---

// Four layers from the bottom: ink with noise in colour, a hidden half-opaque layer moved
// off the tile grid to negative coordinates, a layer whose tiles reach past the right
// edge, and an empty layer. The third layer from the top is current.
void MakeDocument(CanvasState& s) {
    // A failed ASSERT returns from this helper alone and not from the calling test, and it needs a
    // function that returns void.
    ASSERT_TRUE(NewCanvas(s, 300, 200, 350, true));
    Layer* a = s.doc.currentLayer;
    for (int y = 10; y < 150; ++y) {
        for (int x = 20; x < 260; ++x) {
            // A disc of radius 60 around (140, 80) with coverage from 206 to 255. It lies within x
            // 64 to 255 and y 0 to 191 once rounded out to 64-pixel tiles.
            if ((x - 140) * (x - 140) + (y - 80) * (y - 80) < 3600) a->image.SetPixelRaw(x, y, 255 - (x + y) % 50);
        }
    }
    // Noise hardly packs at all, so these rows test literals, while the flat areas test repeats.
    // The block also adds the leftmost tile column, which makes the layer's tile box 256 by 192
    // from (0, 0).
    std::mt19937 rng(5);
    for (int y = 128; y < 192; ++y) {
        for (int x = 0; x < 64; ++x) a->image.SetPixelRaw(x, y, static_cast<int>(rng() & 255));
    }
    a->SetName(u"線画 lines");
    // The colour is written to the file's colour planes but not read back: ExpectSameLayers wants
    // colour 0 after loading, whereas FileLayout looks for this value in the bytes.
    a->colour = 0x123456;
    // Layer opacity runs from 0 to 128 and the file's from 0 to 255. 100 is stored as (100 * 255 +
    // 64) / 128 = 199 and must come back as 100.
    a->opacity = 100;
    Layer* b = s.doc.layers.CreateLayer(300, 200);
    for (int y = 50; y < 90; ++y) {
        for (int x = 0; x < 70; ++x) b->image.SetPixelRaw(x, y, 200);
    }
    // The block at x 0 to 69, y 50 to 89 ends up at x -101 to -32, y 43 to 82. Its tiles move
    // along, so the tile box starts at (-101, -7), which is no multiple of 64.
    b->image.MoveOrigin(-101, -7, true);
    b->SetName(u"moved");
    b->flags = 0;
    b->opacity = 64;
    Layer* c = s.doc.layers.CreateLayer(300, 200);
    // A diagonal from (290, 100) to (319, 129). The canvas ends at x 299, so twenty of the thirty
    // pixels lie outside it and must still be saved.
    for (int y = 0; y < 30; ++y) c->image.SetPixelRaw(290 + y, 100 + y, 255);
    c->SetName(u"edge");
    c->colour = 0xFF0000;
    s.doc.layers.CreateLayer(300, 200)->SetName(u"empty");
    // Index 2 counts from the top, which is the layer "moved". Counted from the bottom of four
    // layers, as the file does, it is 1.
    SetCurrent(s.doc, 2, false);
}

// Coverage of a layer over a box, row by row.
std::vector<uint8_t> Coverage(const Layer& l, const PixelBounds& r) {
    // The box is half open, so right and bottom are not read. An empty box gives an empty vector,
    // and two empty layers therefore compare as equal.
    const int w = r.right - r.left;
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(r.bottom - r.top));
    for (int y = r.top; y < r.bottom; ++y) l.image.ReadRow(r.left, y, w, out.data() + static_cast<size_t>(y - r.top) * w);
    return out;
}

// An empty box is passed over so that its corner does not stretch the result: {0, 0, 0, 0} with
// {256, 64, 320, 192} gives the second box and not one starting at (0, 0). Emptiness is judged by
// the width alone.
PixelBounds Union(const PixelBounds& a, const PixelBounds& b) {
    if (a.right <= a.left) return b;
    if (b.right <= b.left) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Same names, coverage, visibility and opacity (as the file rounds it), bottom first.
void ExpectSameLayers(const Document& a, const Document& b) {
    // This has to stop the function on a mismatch, because the loop below tests la alone and would
    // follow a null lb if b had fewer layers.
    ASSERT_EQ(a.layers.Count(), b.layers.Count());
    for (const Layer *la = a.layers.Bottom(), *lb = b.layers.Bottom(); la; la = la->above, lb = lb->above) {
        SCOPED_TRACE(a.layers.IndexOf(la));
        EXPECT_EQ(la->name, lb->name);
        EXPECT_EQ(la->opacity, lb->opacity);
        EXPECT_EQ(la->Visible(), lb->Visible());
        // Loaded layers are black whatever colour was saved, so the colour is checked against 0
        // and not against la.
        EXPECT_EQ(lb->colour, 0u);
        // Comparing over both boxes together also finds coverage that exists in just one of the
        // two layers, such as stray pixels outside the original's tiles.
        const PixelBounds box = Union(la->image.TilesBox(), lb->image.TilesBox());
        EXPECT_EQ(Coverage(*la, box), Coverage(*lb, box));
    }
}

class PsdFormatTest : public ScratchDirTest {
protected:
    // Returns the file's bytes and also leaves the file in the scratch folder under name;
    // OtherReadersSeeOurLayers hands that file to outside programs. The generic lambda passes on
    // whatever arguments SavedBytes supplies.
    std::vector<uint8_t> Save(CanvasState& s, const char* name = "doc.psd") {
        return SavedBytes(s, dir_ / name, [](auto&&... a) { return WritePsd(a...); });
    }
    static ReadResult Load(const std::vector<uint8_t>& bytes, Document& doc) {
        NullProgress p;
        return ReadPsdBytes(doc, bytes.data(), bytes.size(), p);
    }
};

TEST_F(PsdFormatTest, RoundTripKeepsCoverageNamesOrderAndState) {
    CanvasState s;
    MakeDocument(s);
    const auto bytes = Save(s);
    CanvasState t;
    RecordingProgress p;
    ASSERT_EQ(ReadPsdBytes(t.doc, bytes.data(), bytes.size(), p), ReadResult::Ok);
    // One step for each of the four layers, the empty one included.
    EXPECT_EQ(p.range, 4);
    EXPECT_EQ(p.steps, 4);
    EXPECT_EQ(t.doc.width, 300);
    EXPECT_EQ(t.doc.height, 200);
    EXPECT_EQ(t.doc.dpi, 350);
    // The file holds 1, counted from the bottom. The reader turns it back into 4 - 1 - 1 = 2,
    // counted from the top.
    EXPECT_EQ(t.doc.currentIndex, 2);
    EXPECT_EQ(t.doc.currentLayer, t.doc.layers.LayerAt(2));
    ExpectSameLayers(s.doc, t.doc);
    const Layer* moved = t.doc.layers.LayerAt(2);
    // These three points are the first pixel of the moved block, its last pixel, and the one just
    // right of it, so a shift by a single column would be noticed.
    EXPECT_EQ(moved->image.GetPixel(-101, 43), 200);
    EXPECT_EQ(moved->image.GetPixel(-32, 82), 200);
    EXPECT_EQ(moved->image.GetPixel(-31, 82), 0);
    EXPECT_EQ(t.doc.layers.LayerAt(1)->image.GetPixel(319, 129), 255);  // past the right edge
    // A layer without pixels has to come back with no tiles at all, not with tiles full of zeros.
    EXPECT_EQ(t.doc.layers.Top()->image.CountTiles(), 0);

    // A document reopened after a save, saved again, reads back the same.
    const auto again = Save(t, "again.psd");
    // t now holds what the reader made, with black layers and whatever tile placement it chose, so
    // this checks that the writer accepts the reader's own output.
    CanvasState u;
    ASSERT_EQ(Load(again, u.doc), ReadResult::Ok);
    ExpectSameLayers(t.doc, u.doc);
}

// Walks the sections of a file this writer made.
struct Sections {
    // Offsets from the start of the file. The resources span leaves out its own length field.
    size_t resources = 0, resourcesEnd = 0;
    size_t layerInfo = 0;  // the layer information's length field
    size_t imageData = 0;
};
Sections SectionsOf(const std::vector<uint8_t>& f) {
    Sections s;
    // 26 header bytes, the length of the colour mode data, and the length of the resources. The
    // fixed sum holds while the colour mode data is empty, as FileLayout checks in the header
    // bytes.
    s.resources = 26 + 4 + 4;
    s.resourcesEnd = s.resources + LoadU32BE(f.data() + 30);
    const uint32_t lm = LoadU32BE(f.data() + s.resourcesEnd);
    s.layerInfo = s.resourcesEnd + 4;
    // The length at resourcesEnd does not count itself, so the merged image starts lm bytes after
    // that field. In a merged file lm is 0, and layerInfo then points at the merged image and not
    // at a length.
    s.imageData = s.layerInfo + lm;
    return s;
}

TEST_F(PsdFormatTest, FileLayout) {
    CanvasState s;
    MakeDocument(s);
    const auto f = Save(s);
    // Numbers are big endian and the height comes before the width: 0 0 0 200, then 0 0 1 44 for
    // 300. The last four zeros are the empty colour mode data's length, which SectionsOf depends
    // on.
    const uint8_t header[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 200, 0, 0, 1, 44, 0, 8, 0, 3,
                              0, 0, 0, 0};
    ASSERT_GT(f.size(), sizeof header);
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + sizeof header), std::vector<uint8_t>(header, std::end(header)));
    const Sections sec = SectionsOf(f);
    // Resolution, then the layer state (the current layer counted from the bottom).
    const uint8_t resolution[] = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 0x01, 0x5E, 0, 0, 0, 1, 0, 2,
                                  0x01, 0x5E, 0, 0, 0, 1, 0, 2, '8', 'B', 'I', 'M', 0x04, 0x00, 0, 0, 0, 0, 0, 2, 0, 1};
    // 0x015E is 350, with sixteen fraction bits after it. The closing 0, 1 is the current layer
    // "moved", second from the bottom.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + sec.resources, f.begin() + sec.resources + sizeof resolution),
              std::vector<uint8_t>(resolution, std::end(resolution)));
    // Layer and mask information = layer information + 4; the layer information is even.
    const uint32_t info = LoadU32BE(f.data() + sec.layerInfo);
    EXPECT_EQ(LoadU32BE(f.data() + sec.resourcesEnd), info + 4);
    EXPECT_EQ(info % 2, 0u);
    // The reader is limited to the layer information, so a wrong length makes a later Take come
    // back null instead of running into the merged image.
    ByteReader r(f.data() + sec.layerInfo + 4, info);
    EXPECT_EQ(r.U16BE(), 4);
    struct Expected {
        PixelBounds rect;  // written top, left, bottom, right
        // Both as stored in the file: opacity on the scale to 255 (100 becomes 199, 64 becomes
        // 128), and flags with the value 2 for a hidden layer.
        uint8_t opacity, flags;
        // The record's name is Shift-JIS, so 線画 takes the four bytes 90 FC 89 E6 and the stored
        // length is 10 bytes, not 8 characters.
        std::vector<uint8_t> name;
    } expected[] = {
        {{0, 0, 256, 192}, 199, 0, {0x90, 0xFC, 0x89, 0xE6, ' ', 'l', 'i', 'n', 'e', 's'}},
        {{-101, -7, -101 + 128, -7 + 128}, 128, 2, {'m', 'o', 'v', 'e', 'd'}},
        {{256, 64, 320, 192}, 255, 0, {'e', 'd', 'g', 'e'}},
        {{0, 0, 0, 0}, 255, 0, {'e', 'm', 'p', 't', 'y'}},
    };
    // The channel data follows after the last record, so the lengths are collected here and used
    // in the same order further down, four per layer.
    std::vector<uint32_t> lengths;
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
        EXPECT_EQ(static_cast<int32_t>(r.U32BE()), e.rect.top);
        EXPECT_EQ(static_cast<int32_t>(r.U32BE()), e.rect.left);
        EXPECT_EQ(static_cast<int32_t>(r.U32BE()), e.rect.bottom);
        EXPECT_EQ(static_cast<int32_t>(r.U32BE()), e.rect.right);
        EXPECT_EQ(r.U16BE(), 4);
        // Red, green, blue, then transparency, whose id is -1 and reads as 0xFFFF without a sign.
        for (const uint16_t id : {0, 1, 2, 0xFFFF}) {
            EXPECT_EQ(r.U16BE(), id);
            lengths.push_back(r.U32BE());
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Take(8)), 8), "8BIMnorm");
        EXPECT_EQ(r.U8(), e.opacity);
        EXPECT_EQ(r.U8(), 0);
        EXPECT_EQ(r.U8(), e.flags);
        EXPECT_EQ(r.U8(), 0);
        // One length byte plus the name, rounded up to a multiple of 4: 10 bytes of name take 12,
        // 5 take 8, and 4 also take 8 because the length byte counts.
        const size_t padded = (e.name.size() + 4) / 4 * 4;
        // The 8 covers the two zero lengths that follow, for the layer mask and the blending
        // ranges. For the bottom layer the field is 8 + 12 = 20.
        EXPECT_EQ(r.U32BE(), 8 + padded);
        EXPECT_EQ(r.U32BE(), 0u);
        EXPECT_EQ(r.U32BE(), 0u);
        const uint8_t* name = r.Take(padded);
        ASSERT_TRUE(name);
        EXPECT_EQ(name[0], e.name.size());
        EXPECT_EQ(std::vector<uint8_t>(name + 1, name + 1 + e.name.size()), e.name);
        for (size_t i = 1 + e.name.size(); i < padded; ++i) EXPECT_EQ(name[i], 0);
    }
    // Channel data: compression 1, row counts, packed rows; the colour planes are flat.
    for (int layer = 0; layer < 3; ++layer) {
        const int rows = expected[layer].rect.bottom - expected[layer].rect.top;
        const int width = expected[layer].rect.right - expected[layer].rect.left;
        for (int c = 0; c < 4; ++c) {
            const uint8_t* ch = r.Take(lengths[static_cast<size_t>(layer * 4 + c)]);
            ASSERT_TRUE(ch);
            EXPECT_EQ(LoadU16BE(ch), 1);
            size_t packed = 0;
            // The row counts are two bytes each and start after the compression word. Their sum
            // must account for the rest of the channel exactly, so leftover or missing bytes show
            // in the next check.
            for (int y = 0; y < rows; ++y) packed += LoadU16BE(ch + 2 + 2 * y);
            EXPECT_EQ(lengths[static_cast<size_t>(layer * 4 + c)], 2 + 2 * rows + packed);
            if (c < 3) {
                std::vector<uint8_t> row(static_cast<size_t>(width));
                // The first row stands for the whole plane here. Its packed bytes begin directly
                // after the table, and the first table entry gives their length.
                ASSERT_EQ(UnpackBitsRow(ch + 2 + 2 * rows, LoadU16BE(ch + 2), row.data(), row.size()), UnpackStatus::Ok);
                // The shift picks red, green and blue in turn: 0x123456 gives 0x12 for c = 0, 0x34
                // for 1 and 0x56 for 2. The middle layer never had a colour set and is expected to
                // be black.
                const uint32_t colour = layer == 0 ? 0x123456 : layer == 2 ? 0xFF0000 : 0;
                EXPECT_EQ(row, std::vector<uint8_t>(row.size(), static_cast<uint8_t>(colour >> (16 - 8 * c))));
            }
        }
    }
    // The empty layer: four raw channels without data, lengths 2.
    EXPECT_EQ(std::vector<uint32_t>(lengths.end() - 4, lengths.end()), std::vector<uint32_t>(4, 2));
    // Four channels of two bytes, each just the compression word 0 with nothing after it.
    const uint8_t* empty = r.Take(8);
    ASSERT_TRUE(empty);
    EXPECT_EQ(std::vector<uint8_t>(empty, empty + 8), std::vector<uint8_t>(8, 0));
    // The merged image: PackBits, red, green and blue planes of the composed picture.
    ASSERT_LT(sec.imageData + 2 + 2 * 3 * 200, f.size());
    EXPECT_EQ(LoadU16BE(f.data() + sec.imageData), 1);
    size_t offset = sec.imageData + 2 + 2 * 3 * 200;
    // Adding the packed sizes of rows 0 to 79 of the red plane, which comes first, leads to row
    // 80, the one through the middle of the disc.
    for (int y = 0; y < 80; ++y) offset += LoadU16BE(f.data() + sec.imageData + 2 + 2 * y);
    std::vector<uint8_t> red(300);
    ASSERT_EQ(UnpackBitsRow(f.data() + offset, LoadU16BE(f.data() + sec.imageData + 2 + 2 * 80), red.data(), 300),
              UnpackStatus::Ok);
    // Red sits in bits 16 to 23 of a canvas pixel. Every seventh column is compared.
    for (int x = 0; x < 300; x += 7) EXPECT_EQ(red[x], (s.canvasImage.GetPixel(x, 80) >> 16) & 255) << x;
}

TEST_F(PsdFormatTest, MergedPrintFiles) {
    // A light grey page with one black and one white pixel, at 600 DPI.
    RgbImage picture;
    ASSERT_TRUE(picture.Create(21, 10));
    picture.Fill(0xFFF0F0F0);
    // The three channels differ so that the conversion to grey is tested too: 16, 32 and 48 have
    // the mean 32.
    picture.SetPixel(3, 2, 0xFF102030);
    picture.SetPixel(5, 5, 0xFFFFFFFF);
    for (const int depth : {1, 8}) {
        SCOPED_TRACE(depth);
        const fs::path path = dir_ / ("merged" + std::to_string(depth) + ".psd");
        // The picture serves both as the page and as the source of the thumbnail.
        ASSERT_TRUE(WriteMergedPsd(picture, depth, 600, picture, path));
        std::vector<uint8_t> f;
        ASSERT_EQ(ReadWholeFile(path, f), FileReadResult::Ok);
        EXPECT_EQ(LoadU16BE(f.data() + 12), 1);  // channels
        EXPECT_EQ(LoadU16BE(f.data() + 22), depth);
        // Mode 0 is bitmap and mode 1 is greyscale.
        EXPECT_EQ(LoadU16BE(f.data() + 24), depth == 1 ? 0 : 1);
        const Sections sec = SectionsOf(f);
        EXPECT_EQ(LoadU16BE(f.data() + sec.resources + 4), 1005);
        // The value starts 12 bytes into the block, after the signature, id, empty name and size,
        // and has sixteen fraction bits.
        EXPECT_EQ(LoadU32BE(f.data() + sec.resources + 12), 600u << 16);
        // No layer state; the thumbnail (the picture fits in 100 x 100, so it keeps its size)
        // follows the resolution as a JPEG.
        const size_t thumb = sec.resources + 28;
        EXPECT_EQ(LoadU16BE(f.data() + thumb + 4), 1036);
        const uint32_t size = LoadU32BE(f.data() + thumb + 8);
        // Resource data is padded to an even length, but size holds the unpadded one. Ending
        // exactly at resourcesEnd also shows that no further resource follows the thumbnail.
        EXPECT_EQ(sec.resourcesEnd, thumb + 12 + size + size % 2);
        const uint8_t* data = f.data() + thumb + 12;
        // Format 1 (JPEG), width, height, bytes per row, total bytes, JPEG size. A row of 21
        // pixels at 24 bits is 504 bits, rounded up to 512, which is 64 bytes, and ten rows make
        // 640. The 28 is the length of the thumbnail's own header.
        const uint32_t header[] = {1, 21, 10, 64, 640, size - 28};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(LoadU32BE(data + 4 * i), header[i]) << i;
        EXPECT_EQ(LoadU16BE(data + 24), 24);
        EXPECT_EQ(LoadU16BE(data + 26), 1);
        PsdThumbnailData found;
        ASSERT_TRUE(FindPsdThumbnail(f.data(), f.size(), found));
        // The result points into the file's bytes and is no copy, so f has to live as long as
        // found is used.
        EXPECT_EQ(found.jpeg, data + 28);
        EXPECT_EQ(found.width, 21);
        ASSERT_EQ(found.size, size - 28);
        // FFD8 and FFD9 open and close a JPEG stream, so the span found is neither shifted nor
        // cut.
        EXPECT_EQ(LoadU16BE(found.jpeg), 0xFFD8);
        EXPECT_EQ(LoadU16BE(found.jpeg + found.size - 2), 0xFFD9);
        // The generic image reader shows that thumbnail as the file's picture.
        LoadedImage preview;
        ASSERT_EQ(LoadImageBytes(f.data(), f.size(), preview), ReadResult::Ok);
        EXPECT_EQ(preview.image.Width(), 21);
        EXPECT_EQ(preview.image.Height(), 10);
        // JPEG is lossy, hence the tolerance. The pixel lies outside the 8 by 8 block that holds
        // both odd pixels, so they do not disturb it.
        EXPECT_NEAR(static_cast<int>(preview.image.GetPixel(15, 8) & 255), 0xF0, 8);
        // Without layers the section is just its zero length, and the merged image follows 4 bytes
        // later.
        EXPECT_EQ(LoadU32BE(f.data() + sec.resourcesEnd), 0u);
        EXPECT_EQ(LoadU16BE(f.data() + sec.resourcesEnd + 4), 1);
        const size_t counts = sec.resourcesEnd + 6, rows = counts + 2 * 10;
        // 21 pixels at one bit each need 3 bytes.
        std::vector<uint8_t> row(depth == 1 ? 3 : 21);
        size_t at = rows;
        // Skips rows 0 to 4 to reach row 5, the one with the white pixel; its own count is at
        // counts + 10.
        for (int y = 0; y < 5; ++y) at += LoadU16BE(f.data() + counts + 2 * y);
        ASSERT_EQ(UnpackBitsRow(f.data() + at, LoadU16BE(f.data() + counts + 10), row.data(), row.size()),
                  UnpackStatus::Ok);
        // A set bit is black. Only x 5 is white, so the first byte is 11111011, or 0xFB. The last
        // byte holds x 16 to 20 in its upper five bits, which gives 0xF8.
        if (depth == 1) {
            // Every pixel that is not exactly white is black; the padding bits stay clear.
            EXPECT_EQ(row, (std::vector<uint8_t>{0xFB, 0xFF, 0xF8}));
        } else {
            EXPECT_EQ(row[0], 0xF0);
            EXPECT_EQ(row[5], 0xFF);
        }
        CanvasState t;
        ASSERT_EQ(Load(f, t.doc), ReadResult::Ok);
        EXPECT_EQ(t.doc.dpi, 600);
        ASSERT_EQ(t.doc.layers.Count(), 1);
        const Layer* l = t.doc.layers.Top();
        // A merged file has no layer records, so the reader makes a single layer with this name
        // and the full opacity of 128.
        EXPECT_EQ(l->name, u"Layer0");
        EXPECT_EQ(l->opacity, 128);
        // Coverage is darkness: white gives 0, the page gives 255 - 240 = 15, and the dark pixel
        // gives 255 - 32 = 223. In the bitmap both of the latter were written as black and come
        // back as 255.
        EXPECT_EQ(l->image.GetPixel(5, 5), 0);
        EXPECT_EQ(l->image.GetPixel(0, 0), depth == 1 ? 255 : 255 - 0xF0);
        EXPECT_EQ(l->image.GetPixel(3, 2), depth == 1 ? 255 : 255 - (0x10 + 0x20 + 0x30) / 3);
    }
    // Depths other than 1 and 8 are outside what is tested above; 4 must fail without leaving a
    // file behind.
    EXPECT_FALSE(WriteMergedPsd(picture, 4, 600, picture, dir_ / "bad.psd"));
    EXPECT_FALSE(fs::exists(dir_ / "bad.psd"));
}

// --- files written by hand, for what this writer never makes ---

std::vector<uint8_t> Raw(std::vector<uint8_t> bytes) {
    // Puts the compression word 0 in front, so the result can be used as a channel's data as it
    // stands. An empty plane gives just those two bytes.
    bytes.insert(bytes.begin(), {0, 0});
    return bytes;
}

// Packs rows of width bytes with compression 1.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& plane, int width) {
    // The plane must be a whole number of rows and the width must not be 0.
    const int rows = static_cast<int>(plane.size()) / width;
    std::vector<uint8_t> counts, data;
    for (int y = 0; y < rows; ++y) {
        // Counts and rows are gathered separately because the table has to stand before the first
        // row. {1, 2, 3, 3} with width 2 gives counts 3 and 2, then 01 01 02 and FF 03.
        const size_t n = PackBitsRow(plane.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width), data);
        counts.push_back(static_cast<uint8_t>(n >> 8));
        counts.push_back(static_cast<uint8_t>(n));
    }
    std::vector<uint8_t> out = {0, 1};
    out.insert(out.end(), counts.begin(), counts.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A layer record as Build writes it. Left at its defaults it is an empty rectangle without
// channels, which the case with 401 layers uses.
struct RawLayer {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    // Channel id and its data, compression word included. Build writes them in this order, and -1
    // is the transparency.
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> channels;
    std::string name = "x";
    std::vector<uint8_t> blocks;  // tagged blocks after the name
    // In the file's terms: opacity to 255, and 2 in flags for hidden.
    uint8_t opacity = 255, flags = 0;
    const char* signature = "8BIM";
};

struct RawPsd {
    int channels = 3, width = 4, height = 2, depth = 8, mode = 3;
    // Whole resource blocks, copied as they are; Build adds just the total length in front.
    std::vector<uint8_t> resources;
    std::vector<RawLayer> layers;
    int declaredLayers = -1;  // the layer count written, when not layers.size()
};

RawPsd Psd(int channels, int depth, int mode, std::vector<RawLayer> layers = {}) {
    RawPsd p;
    p.channels = channels;
    p.depth = depth;
    p.mode = mode;
    p.layers = std::move(layers);
    return p;
}

// Writes the fields without judging them, so that contradictory files can be made as well. The two
// nested section lengths are not known at the start and are filled in at the end.
std::vector<uint8_t> Build(const RawPsd& p) {
    std::vector<uint8_t> f;
    ByteWriter w(f);
    w.Bytes("8BPS", 4);
    w.U16BE(1);
    w.Zeros(6);
    w.U16BE(static_cast<uint16_t>(p.channels));
    w.U32BE(static_cast<uint32_t>(p.height));
    w.U32BE(static_cast<uint32_t>(p.width));
    w.U16BE(static_cast<uint16_t>(p.depth));
    w.U16BE(static_cast<uint16_t>(p.mode));
    w.U32BE(0);
    w.U32BE(static_cast<uint32_t>(p.resources.size()));
    w.Bytes(p.resources.data(), p.resources.size());
    // Position of the section's length. It stays 0 when there are no layers, which makes a merged
    // file.
    const size_t lm = w.Position();
    w.U32BE(0);
    // A declared count, even without records, forces the layer section to be written; that is how
    // a false count gets into a file.
    if (!p.layers.empty() || p.declaredLayers >= 0) {
        w.U32BE(0);
        w.U16BE(static_cast<uint16_t>(p.declaredLayers >= 0 ? p.declaredLayers : static_cast<int>(p.layers.size())));
        for (const RawLayer& l : p.layers) {
            for (const int32_t v : {l.top, l.left, l.bottom, l.right}) w.U32BE(static_cast<uint32_t>(v));
            w.U16BE(static_cast<uint16_t>(l.channels.size()));
            for (const auto& [id, data] : l.channels) {
                w.U16BE(static_cast<uint16_t>(id));
                w.U32BE(static_cast<uint32_t>(data.size()));
            }
            w.Bytes(l.signature, 4);
            w.Bytes("norm", 4);
            w.U8(l.opacity);
            w.U8(0);
            w.U8(l.flags);
            w.U8(0);
            const size_t padded = (l.name.size() + 4) / 4 * 4;
            // Two zero lengths of 4 bytes each, the padded name, and the tagged blocks. The
            // default name "x" takes 4 bytes with its length byte.
            w.U32BE(static_cast<uint32_t>(8 + padded + l.blocks.size()));
            w.U32BE(0);
            w.U32BE(0);
            w.U8(static_cast<uint8_t>(l.name.size()));
            w.Bytes(l.name.data(), l.name.size());
            w.Zeros(padded - 1 - l.name.size());
            w.Bytes(l.blocks.data(), l.blocks.size());
        }
        // A second pass, because the channel data of the first layer may start only after the
        // record of the last one.
        for (const RawLayer& l : p.layers) {
            for (const auto& ch : l.channels) w.Bytes(ch.second.data(), ch.second.size());
        }
        // The layer information must have an even length, so the padding byte has to be added
        // before the lengths are worked out.
        if ((w.Position() - lm - 8) % 2) w.U8(0);
        // The inner length starts counting after both fields, at lm + 8. The outer one starts at
        // lm + 4 and so is 4 larger, the same relation FileLayout checks.
        w.PatchU32BE(lm + 4, static_cast<uint32_t>(w.Position() - lm - 8));
        w.PatchU32BE(lm, static_cast<uint32_t>(w.Position() - lm - 4));
    }
    w.U16BE(0);  // raw merged image
    // One-bit rows are filled up to whole bytes, so a width of 4 takes 1 byte.
    const int rowBytes = p.depth == 1 ? (p.width + 7) / 8 : p.width;
    // Zero means black in grey and RGB but paper in a bitmap, which is why the merged cases below
    // expect 255 for grey and 0 for the bitmap.
    w.Zeros(static_cast<size_t>(p.channels) * rowBytes * p.height);
    return f;
}

// A 2 by 2 layer at x 1 to 2, y 0 to 1 of the default 4 by 2 canvas. The transparency channel is
// last, and callers replace or drop it through channels.back().
RawLayer InkLayer(std::vector<uint8_t> alpha) {
    RawLayer l;
    l.top = 0;
    l.left = 1;
    l.bottom = 2;
    l.right = 3;
    l.channels = {{0, Raw({9, 9, 9, 9})}, {1, Raw({9, 9, 9, 9})}, {2, Raw({9, 9, 9, 9})}, {-1, Raw(std::move(alpha))}};
    return l;
}

TEST_F(PsdFormatTest, CoverageOfRgbGreyAndMergedFiles) {
    struct Case {
        const char* what;
        RawPsd psd;
        std::vector<uint8_t> coverage;  // of the one layer over x 1..2, y 0..1
    };
    RawLayer greyInk;
    greyInk.top = 0, greyInk.left = 1, greyInk.bottom = 2, greyInk.right = 3;
    // The transparency comes first here, so channels must be found by id and not by position. The
    // second pixel gives (255 - 200) * 100 / 255 = 21; the third is black but transparent, the
    // fourth opaque but white, and both give 0.
    greyInk.channels = {{-1, Raw({255, 100, 0, 255})}, {0, Packed({0, 200, 0, 255}, 2)}};
    // With the transparency gone the darkness counts alone: 255 - 200 = 55, and the third pixel
    // rises from 0 to 255.
    RawLayer greyOnly = greyInk;
    greyOnly.channels.erase(greyOnly.channels.begin());
    RawLayer noAlpha = InkLayer({});
    noAlpha.channels.pop_back();
    RawLayer packedInk = InkLayer({});
    packedInk.channels.back().second = Packed({1, 2, 3, 3}, 2);
    Case cases[] = {
        {"RGB: the transparency channel", Psd(3, 8, 3, {InkLayer({10, 20, 30, 40})}), {10, 20, 30, 40}},
        {"RGB: packed transparency", Psd(3, 8, 3, {packedInk}), {1, 2, 3, 3}},
        {"RGB: no transparency channel is an empty layer", Psd(3, 8, 3, {noAlpha}), {0, 0, 0, 0}},
        {"grey: darkness times transparency", Psd(1, 8, 1, {greyInk}), {255, 21, 0, 0}},
        {"grey without transparency: darkness", Psd(1, 8, 1, {greyOnly}), {255, 55, 255, 0}},
        {"merged grey: darkness", Psd(1, 8, 1), {255, 255, 255, 255}},
        {"merged RGB with an extra channel: that channel", Psd(4, 8, 3), {0, 0, 0, 0}},
        {"merged bitmap: clear bits are paper", Psd(1, 1, 0), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasState t;
        ASSERT_EQ(Load(Build(c.psd), t.doc), ReadResult::Ok);
        ASSERT_EQ(t.doc.layers.Count(), 1);
        EXPECT_EQ(Coverage(*t.doc.layers.Top(), {1, 0, 3, 2}), c.coverage);
        EXPECT_EQ(t.doc.width, 4);
        // None of these files has a resolution resource, so the reader falls back to 96.
        EXPECT_EQ(t.doc.dpi, 96);
    }
    // Without a thumbnail the generic image reader shows its placeholder.
    LoadedImage preview;
    RgbImage placeholder;
    MakePlaceholderPicture(placeholder);
    const auto plain = Build(Psd(3, 8, 3));
    ASSERT_EQ(LoadImageBytes(plain.data(), plain.size(), preview), ReadResult::Ok);
    EXPECT_EQ(preview.image.Width(), placeholder.Width());
}

TEST_F(PsdFormatTest, NamesResolutionAndCurrentLayer) {
    RawPsd p;
    // Resolution 300 per inch shown in centimetres; the current layer is the bottom one.
    p.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16, 0x01, 0x2C, 0, 0, 0, 2, 0, 1,
                   0x01, 0x2C, 0, 0, 0, 2, 0, 1, '8', 'B', 'I', 'M', 0x04, 0x00, 0, 0, 0, 0, 0, 2, 0, 0};
    RawLayer broken = InkLayer({1, 1, 1, 1});
    broken.name = "\x82\xa0\x82";  // "あ" and half a character
    RawLayer unicode = InkLayer({1, 1, 1, 1});
    unicode.name = "????";
    unicode.blocks = {'8', 'B', 'I', 'M', 'l', 'u', 'n', 'i', 0, 0, 0, 8, 0, 0, 0, 2, 0xD8, 0x3D, 0xDC, 0x7D};
    RawLayer hidden = InkLayer({1, 1, 1, 1});
    hidden.flags = 2;
    // 128 of 255 in the file becomes 64 of 128 in the layer.
    hidden.opacity = 128;
    p.layers = {broken, unicode, hidden};
    CanvasState t;
    ASSERT_EQ(Load(Build(p), t.doc), ReadResult::Ok);
    // 0x012C is 300. The 2 that follows is a display unit and must not lead to a conversion.
    EXPECT_EQ(t.doc.dpi, 300);
    // Position 0 from the bottom of three layers is index 2 from the top.
    EXPECT_EQ(t.doc.currentIndex, 2);
    // 82 A0 is one Shift-JIS character. The lone lead byte 82 after it turns into the replacement
    // character and does not spoil the rest of the name.
    EXPECT_EQ(t.doc.layers.Bottom()->name, u"あ\uFFFD");
    EXPECT_EQ(t.doc.layers.LayerAt(1)->name, u"\U0001F47D");
    EXPECT_FALSE(t.doc.layers.Top()->Visible());
    EXPECT_EQ(t.doc.layers.Top()->opacity, 64);
}

// Every refusal gives its code and leaves the open document as it was.
TEST_F(PsdFormatTest, RefusalsLeaveTheDocumentUntouched) {
    CanvasState s;
    MakeDocument(s);
    const auto good = Save(s);
    // Overwrites bytes in a copy of the good file, so a refusal can be put down to that one
    // change. The bytes must fit inside the file.
    const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
        return f;
    };
    const Sections sec = SectionsOf(good);
    RawLayer ink = InkLayer({1, 2, 3, 4});
    RawLayer zip = ink;
    // The low byte of the compression word; 2 is zip.
    zip.channels.back().second[1] = 2;
    RawLayer six = ink;
    six.channels.push_back({-2, Raw({})});
    six.channels.push_back({-3, Raw({})});
    RawLayer badSignature = ink;
    badSignature.signature = "MIB8";
    RawLayer pastEnd = ink;
    RawLayer huge = ink;
    // About 2^40 pixels against a few bytes of data. The expected answer is Damaged, so the
    // mismatch has to be noticed without running out of memory.
    huge.bottom = 1 << 20;
    huge.right = 1 << 20;
    huge.channels.back().second = Packed({0, 0}, 2);
    RawLayer overrunRow = ink;
    // Both row counts agree with the bytes present, so the fault shows only when the row is
    // unpacked: 0xFD repeats its byte four times.
    overrunRow.channels.back().second = {0, 1, 0, 2, 0, 2, 0xFD, 7, 0xFF, 7};  // 4 bytes into a row of 2
    RawPsd many;
    // Empty records without channels are well formed, so this file fails on the number of layers,
    // with NoMemory instead of Damaged.
    many.layers.assign(401, RawLayer{});
    RawPsd cut;
    cut.declaredLayers = 30000;  // and no record present
    const auto raw = [](int channels, int depth, int mode, std::vector<RawLayer> layers = {}) {
        return Build(Psd(channels, depth, mode, std::move(layers)));
    };
    auto pastEndFile = raw(3, 8, 3, {pastEnd});
    // The transparency channel claims more bytes than the file holds.
    {
        // Up to the layer count the fields take 44 bytes. The rectangle and channel count bring it
        // to 62, three channel entries of 6 bytes to 80, and the fourth entry's id to 82, where
        // its length stands.
        const size_t at = 26 + 4 + 4 + 4 + 4 + 2 + 16 + 2 + 3 * 6 + 2;
        StoreU32BE(pastEndFile.data() + at, 1000);
    }
    auto tooWide = raw(3, 8, 3);
    // The width is at offset 18. The merged image is not enlarged to match, so the size limit has
    // to be checked before the data.
    StoreU32BE(tooWide.data() + 18, 10000);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        ReadResult expected;
    } cases[] = {
        {"signature", patched(0, {'8', 'B', 'P', 'X'}), ReadResult::FormatError},
        {"version 2", patched(4, {0, 2}), ReadResult::FormatError},
        {"16 bits", patched(22, {0, 16}), ReadResult::FormatError},
        {"32 bits", patched(22, {0, 32}), ReadResult::FormatError},
        {"Lab", patched(24, {0, 9}), ReadResult::FormatError},
        {"CMYK", patched(24, {0, 4}), ReadResult::FormatError},
        {"indexed", raw(1, 8, 2), ReadResult::FormatError},
        {"1 bit in grey mode", raw(1, 1, 1), ReadResult::FormatError},
        {"bitmap with layers", raw(1, 1, 0, {ink}), ReadResult::FormatError},
        {"wider than 9999", tooWide, ReadResult::TooLarge},
        {"six channels", raw(3, 8, 3, {six}), ReadResult::FormatError},
        {"blend signature", raw(3, 8, 3, {badSignature}), ReadResult::FormatError},
        {"zip compression", raw(3, 8, 3, {zip}), ReadResult::FormatError},
        {"channel past the end", pastEndFile, ReadResult::Damaged},
        {"packed row past its end", raw(3, 8, 3, {overrunRow}), ReadResult::Damaged},
        {"a vast rectangle with a few bytes", raw(3, 8, 3, {huge}), ReadResult::Damaged},
        {"30000 layers claimed", Build(cut), ReadResult::Damaged},
        {"401 layers", Build(many), ReadResult::NoMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Layer* current = s.doc.currentLayer;
        EXPECT_EQ(Load(c.file, s.doc), c.expected);
        // The same layer object must still be current; an equal copy would not do, since other
        // code may hold pointers to it.
        EXPECT_EQ(s.doc.currentLayer, current);
        EXPECT_EQ(s.doc.layers.Count(), 4);
        EXPECT_EQ(s.doc.width, 300);
    }
    // Cut anywhere before the merged image, the file is refused the same way.
    for (size_t n = 0; n < sec.imageData; n += 1 + n / 8) {
        const std::vector<uint8_t> head(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const ReadResult r = Load(head, s.doc);
        // Which of the two codes comes depends on where the cut falls, so either is accepted.
        EXPECT_TRUE(r == ReadResult::Damaged || r == ReadResult::FormatError) << n;
        ASSERT_EQ(s.doc.layers.Count(), 4) << n;
    }
}

// The sample files of other programs: 8-bit RGB and grey files open with their layers (or
// their merged image), the rest are refused as format errors.
TEST(PsdCorpus, SampleFilesOpenOrAreRefused) {
    const fs::path dir = fs::path(NIBORA_CORPORA_DIR) / "psd";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "PSD sample folder " << dir << " is absent";
    struct Expected {
        // For a refused file the other two fields are not looked at.
        ReadResult result;
        int layers;
        std::u16string topName;
    };
    // Names the files to test. Others in the folder are ignored, while a listed one that is
    // missing fails the test.
    const std::map<std::string, Expected> expected = {
        {"0layers_tblocks.psd", {ReadResult::Ok, 1, u"Layer0"}},
        {"16bit5x5.psd", {ReadResult::FormatError, 0, u""}},
        {"1layer.psd", {ReadResult::Ok, 1, u"Фон"}},
        {"2layers.psd", {ReadResult::Ok, 2, u"Слой"}},
        {"32bit5x5.psd", {ReadResult::FormatError, 0, u""}},
        {"ag-psd-two-layers.psd", {ReadResult::Ok, 2, u"Red box"}},
        {"colormodes_4x4_16bit_rgb.psd", {ReadResult::FormatError, 0, u""}},
        {"colormodes_4x4_1bit_bitmap.psd", {ReadResult::Ok, 1, u"Layer0"}},
        {"colormodes_4x4_8bit_grayscale.psd", {ReadResult::Ok, 2, u"Gradient Fill 1"}},
        {"colormodes_4x4_8bit_index_color.psd", {ReadResult::FormatError, 0, u""}},
        {"colormodes_4x4_8bit_lab.psd", {ReadResult::FormatError, 0, u""}},
        {"colormodes_4x4_8bit_rgb.psd", {ReadResult::Ok, 2, u"Gradient Fill 1"}},
        {"colormodes_4x4_8bit_rgba.psd", {ReadResult::Ok, 2, u"Gradient Fill 1"}},
        {"layer-name-emoji.psd", {ReadResult::Ok, 1, u"\U0001F47D"}},
        {"layers-minimal_pixel-layer.psd", {ReadResult::Ok, 1, u"Pixel"}},
        {"layers_group.psd", {ReadResult::Ok, 2, u"Group 1"}},
        {"opacity-fill.psd", {ReadResult::Ok, 1, u"Color Fill 1"}},
        {"third-party-psds_cactus_top.psd", {ReadResult::Ok, 2, u"Layer 1"}},
        {"transparentbg-gimp.psd", {ReadResult::Ok, 1, u"Фон"}},
    };
    for (const auto& [name, e] : expected) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(dir / name, bytes), FileReadResult::Ok);
        CanvasState t;
        NullProgress p;
        ASSERT_EQ(ReadPsdBytes(t.doc, bytes.data(), bytes.size(), p), e.result);
        if (e.result != ReadResult::Ok) continue;
        EXPECT_EQ(t.doc.layers.Count(), e.layers);
        EXPECT_EQ(t.doc.layers.Top()->name, e.topName);
    }
}

// Output of a command run through the shell; empty when it fails.
std::string RunCommand(const std::string& command) {
    std::string out;
    // If the shell cannot be started the result stays empty, the same as for a failed command.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // A nonzero exit status discards partial output, so callers find too few lines instead of
        // comparing half a result. The loop has read to the end by then, so the command is not
        // left blocked on a full pipe.
        if (::pclose(p) != 0) out.clear();
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A closing line break adds no empty line, so the number of lines equals the number of records
    // printed.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Independent readers: psd-tools (names, bounds, opacity, visibility and each layer's
// transparency channel byte for byte) and ImageMagick (layer count, names, placement).
TEST_F(PsdFormatTest, OtherReadersSeeOurLayers) {
    // Tries the import with the same interpreter that runs the script later; another Python might
    // have different packages.
    const bool psdTools = std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") == 0;
    const bool magick = std::system("identify -version >/dev/null 2>&1") == 0;
    // One of the two readers is enough to run the test; its checks are then the only ones made.
    if (!psdTools && !magick) GTEST_SKIP() << "neither psd-tools nor ImageMagick is installed";
    CanvasState s;
    MakeDocument(s);
    s.doc.layers.Bottom()->SetName(u"lines");  // other readers take the names as Latin text
    Save(s);
    const std::string file = (dir_ / "doc.psd").string();
    const int count = s.doc.layers.Count();
    if (psdTools) {
        // The stream is a temporary and closes at the end of this statement, so the script is
        // complete on disk before it is run.
        std::ofstream(dir_ / "check.py") << R"(import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
info = psd._record.layer_and_mask_information.layer_info
for i, (layer, rec, data) in enumerate(zip(psd, info.layer_records, info.channel_image_data)):
    w, h = rec.right - rec.left, rec.bottom - rec.top
    alpha = b''
    for channel, channel_data in zip(rec.channel_info, data):
        if channel.id == -1 and w > 0 and h > 0:
            alpha = channel_data.get_data(w, h, 8)
    open('%s/alpha%d.bin' % (sys.argv[2], i), 'wb').write(alpha)
    print('%s|%d %d %d %d|%d|%d' % (layer.name, rec.left, rec.top, rec.right, rec.bottom, layer.opacity, layer.visible))
)";
        const auto lines = Lines(RunCommand("/usr/bin/python3 " + (dir_ / "check.py").string() + " " + file + " " + dir_.string()));
        // Also catches a script that failed, because RunCommand then returns nothing and there are
        // no lines.
        ASSERT_EQ(static_cast<int>(lines.size()), count);
        int i = 0;
        // The script lists layers from the bottom up, so both sides advance together and i also
        // names the alpha file.
        for (const Layer* l = s.doc.layers.Bottom(); l; l = l->above, ++i) {
            const PixelBounds r = l->image.TilesBox();
            // Narrows each UTF-16 unit to one byte, which is correct here because the names are
            // plain ASCII after the renaming above.
            const std::string name(l->name.begin(), l->name.end());
            std::ostringstream want;
            want << name << "|" << r.left << " " << r.top << " " << r.right << " " << r.bottom << "|"
                 << (l->opacity * 255 + 64) / 128 << "|" << (l->Visible() ? 1 : 0);
            EXPECT_EQ(lines[static_cast<size_t>(i)], want.str());
            std::vector<uint8_t> alpha;
            // The empty layer has a file too, of zero bytes, which matches the empty coverage of
            // its empty box.
            ASSERT_EQ(ReadWholeFile(dir_ / ("alpha" + std::to_string(i) + ".bin"), alpha), FileReadResult::Ok);
            EXPECT_EQ(alpha, Coverage(*l, r)) << name;
        }
    }
    if (magick) {
        const auto lines = Lines(RunCommand("identify -format '%[label]|%w|%h|%X|%Y\\n' " + file + " 2>/dev/null"));
        // The merged image first; ImageMagick leaves out layers without pixels (the empty one).
        ASSERT_EQ(static_cast<int>(lines.size()), count);
        EXPECT_EQ(lines[0], "|300|200|+0|+0");
        // Sizes and offsets are those of the tile boxes, not of the ink: the diagonal in "edge" is
        // 30 by 30 pixels but is stored as 64 by 128.
        EXPECT_EQ(lines[1], "lines|256|192|+0|+0");
        EXPECT_EQ(lines[2], "moved|128|128|-101|-7");
        EXPECT_EQ(lines[3], "edge|64|128|+256|+64");
    }
}

}  // namespace
}  // namespace nibora
