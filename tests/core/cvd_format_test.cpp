// The sibling painter format: what survives a round trip (coverage, names, opacity,
// visibility, order) and what does not (colour, frame data), the layout, and every
// refusal leaving the open document as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "doc/document_ops.h"
#include "format/cvd_format.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "saved_bytes.h"
#include "scratch_dir.h"
#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "util/byte_io.h"
#include "util/inflate_decoder.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

class CvdFormatTest : public ScratchDirTest {
protected:
    std::vector<uint8_t> Save(CanvasState& s, const char* name = "doc.cvd") {
        return SavedBytes(s, dir_ / name, [](auto&&... a) { return WriteSiblingDocument(a...); });
    }
    static ReadResult Load(const std::vector<uint8_t>& bytes, Document& doc) {
        NullProgress p;
        return ReadSiblingDocumentBytes(doc, bytes.data(), bytes.size(), p);
    }
};

// A red layer at half opacity with a long Japanese name, a hidden layer moved partly off
// the canvas with its frame data set, and an empty layer on top, which is current.
void MakeDocument(CanvasState& s) {
    ASSERT_TRUE(NewCanvas(s, 130, 70, 200, true));
    Layer* a = s.doc.currentLayer;
    for (int y = 5; y < 60; ++y) {
        for (int x = 3; x < 120; ++x) a->image.SetPixelRaw(x, y, (x * 7 + y) & 255);
    }
    a->colour = 0xFF0000;
    a->opacity = 64;
    a->SetName(u"とても長い名前のレイヤーです十七文字");  // 36 bytes in the legacy code page
    Layer* b = s.doc.layers.CreateLayer(130, 70);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) b->image.SetPixelRaw(x, y, 180);
    }
    b->image.MoveOrigin(-13, 30, true);
    b->flags = kLayerChecked;
    b->frameKind = kFrameCommon;
    b->frameTicks = 9;
    b->SetName(u"hidden");
    s.doc.layers.CreateLayer(130, 70)->SetName(u"top");
    SetCurrent(s.doc, 0, false);
}

TEST_F(CvdFormatTest, RoundTripKeepsCoverageNamesAndOrderButNotColour) {
    CanvasState s;
    MakeDocument(s);
    const auto bytes = Save(s);
    CanvasState t;
    RecordingProgress p;
    ASSERT_EQ(ReadSiblingDocumentBytes(t.doc, bytes.data(), bytes.size(), p), ReadResult::Ok);
    EXPECT_EQ(p.range, 3);
    EXPECT_EQ(p.steps, 3);
    EXPECT_EQ(t.doc.width, 130);
    EXPECT_EQ(t.doc.dpi, 96);  // the format has no resolution
    EXPECT_EQ(t.doc.currentIndex, 0);
    ASSERT_EQ(t.doc.layers.Count(), 3);
    const Layer* a = t.doc.layers.Bottom();
    // Cut to 31 bytes at a character boundary: 15 double-byte characters.
    EXPECT_EQ(a->name, u"とても長い名前のレイヤーです十");
    EXPECT_EQ(a->colour, 0u);
    EXPECT_EQ(a->opacity, 64);
    EXPECT_EQ(a->flags, kLayerVisible);
    const Layer* b = a->above;
    EXPECT_EQ(b->name, u"hidden");
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(b->frameKind, kFrameNormal);
    EXPECT_EQ(b->frameTicks, 1);
    EXPECT_EQ(t.doc.layers.Top()->name, u"top");
    EXPECT_EQ(t.doc.layers.Top()->image.CountTiles(), 0);
    // Coverage inside the canvas is kept; what lay outside it is gone.
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 130; ++x) {
            ASSERT_EQ(a->image.GetPixel(x, y), s.doc.layers.Bottom()->image.GetPixel(x, y)) << x << "," << y;
            ASSERT_EQ(b->image.GetPixel(x, y), s.doc.layers.LayerAt(1)->image.GetPixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(b->image.GetPixel(-1, 35), 0);
}

TEST_F(CvdFormatTest, FileLayout) {
    CanvasState s;
    MakeDocument(s);
    const auto f = Save(s);
    ByteReader r(f.data(), f.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Take(7)), 7), "CVNDATA");
    EXPECT_EQ(r.U8(), 0);
    EXPECT_EQ(r.U32LE(), 10u);
    EXPECT_EQ(r.U16LE(), 130);
    EXPECT_EQ(r.U16LE(), 70);
    EXPECT_EQ(r.U16LE(), 3);
    EXPECT_EQ(r.U16LE(), 3);
    EXPECT_EQ(r.U16LE(), 0);
    const int tw = r.U16LE(), th = r.U16LE();
    EXPECT_EQ(tw, 100);  // the longer side becomes 100
    EXPECT_EQ(r.U32LE(), static_cast<uint32_t>(tw * th * 4));
    RgbImage thumb;
    ASSERT_EQ(ReadSiblingThumbnailBytes(f.data(), f.size(), thumb), ThumbnailResult::Ok);
    EXPECT_EQ(thumb.Width(), tw);
    EXPECT_EQ(thumb.Height(), th);
    const uint8_t* pixels = r.Take(static_cast<size_t>(tw * th * 4));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(LoadU32LE(pixels), thumb.GetPixel(0, th - 1));  // bottom row first
    EXPECT_EQ(pixels[3], 0);
    EXPECT_EQ(r.U32LE(), 35u);
    // The red layer: its colour at its coverage, white with alpha 0 where nothing is.
    const uint8_t* record = r.Take(35);
    ASSERT_TRUE(record);
    EXPECT_EQ(record[28], 0x8F);  // the 15th character, the last one that fits in 31 bytes
    EXPECT_EQ(record[30], 0);
    EXPECT_EQ(record[32], 0);
    EXPECT_EQ(record[33], 64);
    EXPECT_EQ(record[34], 1);
    const uint32_t cs = r.U32LE();
    const uint8_t* stream = r.Take(cs);
    ASSERT_TRUE(stream);
    std::vector<uint8_t> image(130 * 70 * 4);
    const InflateResult inflated = ZlibInflate(stream, cs, image.data(), image.size());
    ASSERT_EQ(inflated.status, InflateStatus::Ok);
    EXPECT_EQ(LoadU32LE(image.data() + ((69 - 65) * 130 + 129) * 4), 0x00FFFFFFu);    // (129, 65): no tile
    EXPECT_EQ(LoadU32LE(image.data() + (69 * 130 + 0) * 4), 0x00FF0000u);              // (0, 0): not covered
    EXPECT_EQ(LoadU32LE(image.data() + ((69 - 5) * 130 + 3) * 4), 0x1AFF0000u);        // (3, 5): 26 red
}

TEST_F(CvdFormatTest, RefusalsLeaveTheDocumentUntouched) {
    CanvasState s;
    MakeDocument(s);
    const auto good = Save(s);
    const size_t firstLayer = 30 + LoadU32LE(good.data() + 26) + 4;
    const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<std::ptrdiff_t>(at));
        return f;
    };
    auto badStream = good;
    badStream[firstLayer + 35 + 4 + 10] ^= 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        ReadResult expected;
    } cases[] = {
        {"magic", patched(0, {'C', 'V', 'N', 'D', 'A', 'T', 'X'}), ReadResult::FormatError},
        {"version 1", patched(7, {1}), ReadResult::FormatError},
        {"no layers", patched(16, {0, 0}), ReadResult::FormatError},
        {"wider than 9999", patched(12, {0x10, 0x27}), ReadResult::NoMemory},
        {"401 layers", patched(16, {0x91, 0x01}), ReadResult::NoMemory},
        {"a damaged layer stream", badStream, ReadResult::Damaged},
        {"a layer stream past the end", patched(firstLayer + 35, {0xFF, 0xFF, 0xFF, 0x0F}), ReadResult::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Layer* current = s.doc.currentLayer;
        EXPECT_EQ(Load(c.file, s.doc), c.expected);
        EXPECT_EQ(s.doc.currentLayer, current);
        EXPECT_EQ(s.doc.layers.Count(), 3);
    }
    for (size_t n = 0; n < good.size(); n += 1 + n / 4) {
        const std::vector<uint8_t> head(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const ReadResult r = Load(head, s.doc);
        EXPECT_TRUE(r == ReadResult::Damaged || r == ReadResult::FormatError) << n;
        ASSERT_EQ(s.doc.layers.Count(), 3) << n;
    }
}

}  // namespace
}  // namespace nibora
