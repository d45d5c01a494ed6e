// The selection: files keep every value and refuse damaged input, select all and invert,
// copy, cut and paste with undo, moving the pixels as one undo step, fill without a
// selection, and imports that keep the saved values. Layers sit off the tile grid and
// reach to negative coordinates, as moved layers do.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "doc/document_ops.h"
#include "scratch_dir.h"
#include "select/selection_file.h"
#include "select/selection_mask.h"
#include "session/selection_ops.h"
#include "session/undo_ops.h"
#include "util/byte_io.h"

namespace nibora {
namespace {

// --- selection files ---

SelectionMask Gradient(Rect rect) {
    SelectionMask m;
    m.rect = rect;
    EXPECT_TRUE(m.values.Create(rect.w, rect.h));
    // The cast keeps the low eight bits, so values wrap at 256: x = 40, y = 0 gives 280, stored as
    // 24. Neighbouring columns and rows differ, so a shifted row or a swapped axis shows up in a
    // comparison.
    for (int y = 0; y < rect.h; ++y)
        for (int x = 0; x < rect.w; ++x) m.values.Row(y)[x] = static_cast<uint8_t>(x * 7 + y * 3);
    return m;
}

TEST(SelectionFile, RoundTripKeepsEveryValueAndTheRectangle) {
    const SelectionMask m = Gradient(Rect{-70, 33, 97, 41});  // every value 0..255 occurs
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeSelection(m.rect, m.values, bytes));
    EXPECT_EQ(std::memcmp(bytes.data(), "NBRW2SEL", 8), 0);
    // The 32-bit little-endian word at offset 24 holds the length of the stream alone, which is
    // the file size less the header.
    EXPECT_EQ(LoadU32LE(&bytes[24]), bytes.size() - kSelectionHeaderSize);
    SelectionMask back;
    ASSERT_EQ(DecodeSelection(bytes.data(), bytes.size(), back), SelectionFileStatus::Ok);
    EXPECT_EQ(back.rect, m.rect);
    // Compares 97 * 41 = 3977 bytes as one block, which covers every row only as long as the rows
    // are stored without padding between them.
    EXPECT_EQ(std::memcmp(back.values.Data(), m.values.Data(), 97 * 41), 0);
}

TEST(SelectionFile, DamagedFilesAreRefusedAndLeaveTheMaskAlone) {
    const SelectionMask m = Gradient(Rect{5, 6, 30, 20});
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodeSelection(m.rect, m.values, good));
    // Copies the good file and overwrites one 32-bit header field. The cases below use offset 16
    // for the width, 20 for the height and 24 for the stream length, so a change to the header
    // layout has to be followed here.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        StoreU32LE(&b[at], v);
        return b;
    };
    // Each case damages one thing, so the status shows which check refused it. The two wide cases
    // mark the size limit: 10000 is refused as a size, while 9999 passes that check and fails only
    // because the stream holds 30 * 20 = 600 values. The height 0xFFFFFFFF reads as -1 when
    // signed.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        SelectionFileStatus want;
    } cases[] = {
        {"bad magic", [&] { auto b = good; b[3] = 'X'; return b; }(), SelectionFileStatus::BadMagic},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20), SelectionFileStatus::Truncated},
        {"stream cut", std::vector<uint8_t>(good.begin(), good.end() - 9), SelectionFileStatus::Truncated},
        {"length past the end", with(24, static_cast<uint32_t>(good.size())), SelectionFileStatus::Truncated},
        {"more rows than the stream holds", with(20, 21), SelectionFileStatus::BadData},
        {"wider than a canvas", with(16, 10000), SelectionFileStatus::BadSize},
        {"wide rectangle, short stream", with(16, 9999), SelectionFileStatus::BadData},
        {"zero width", with(16, 0), SelectionFileStatus::BadSize},
        {"negative height", with(20, 0xFFFFFFFFu), SelectionFileStatus::BadSize},
        {"corrupt stream", [&] { auto b = good; b[kSelectionHeaderSize + 4] ^= 0x55; return b; }(),
         SelectionFileStatus::BadData},
    };
    for (const auto& c : cases) {
        // Starts from a rectangle that differs from the encoded one, so a decoder that stored the
        // header's rectangle before finding the damage would fail the check below.
        SelectionMask kept = Gradient(Rect{1, 2, 3, 4});
        EXPECT_EQ(DecodeSelection(c.bytes.data(), c.bytes.size(), kept), c.want) << c.what;
        EXPECT_EQ(kept.rect, (Rect{1, 2, 3, 4})) << c.what;
    }
}

class SelectionFileDisk : public ScratchDirTest {};

TEST_F(SelectionFileDisk, WrittenFileReadsBackAndAFailedWriteKeepsTheOldFile) {
    const SelectionMask m = Gradient(Rect{0, 0, 12, 9});
    const auto path = dir_ / "a.nbrsel";
    ASSERT_TRUE(WriteSelectionFile(path, m.rect, m.values));
    SelectionMask back;
    ASSERT_EQ(ReadSelectionFile(path, back), SelectionFileStatus::Ok);
    EXPECT_EQ(back.rect, m.rect);
    EXPECT_EQ(SelectionPathFor(dir_ / "pic.png"), dir_ / "pic.nbrsel");
    EXPECT_EQ(ReadSelectionFile(dir_ / "missing.nbrsel", back), SelectionFileStatus::CannotRead);
    // A 3 x 3 image does not match the 12 x 9 rectangle, so the write is refused. The file from
    // the first write must still be readable at the same path afterwards.
    GreyImage wrongSize;
    ASSERT_TRUE(wrongSize.Create(3, 3));
    EXPECT_FALSE(WriteSelectionFile(path, m.rect, wrongSize));
    ASSERT_EQ(ReadSelectionFile(path, back), SelectionFileStatus::Ok);
    EXPECT_EQ(back.rect, m.rect);
}

// --- the session's selection ---

class Selection : public ScratchDirTest {
protected:
    // The base class goes first because it creates dir_, which the undo storage then uses as its
    // temporary folder.
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_TRUE(NewCanvas(s, 150, 100, 96, true));
        AttachUndoRecorder(s);
        s.undo.storage.tempDir = dir_;
        // The layer moved off the tile grid and partly to negative coordinates.
        layer().MoveOrigin(-37, -21, true);
        view.Init();
        view.ResetViewOrigin(s.doc.width, s.doc.height);
    }
    // The undo steps are dropped while their temporary folder still exists; the base class then
    // removes it.
    void TearDown() override {
        s.undo.Clear();
        ScratchDirTest::TearDown();
    }
    TileImage& layer() { return s.doc.currentLayer->image; }
    // Both corners are inclusive: Ink(60, 40, 69, 49, 90) sets 10 x 10 pixels.
    void Ink(int x0, int y0, int x1, int y1, int v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) layer().SetPixelRaw(x, y, v);
    }
    // Builds a selection by hand, keeping the mask pixels, the box and the valid flag in step.
    // Repeated calls add up: the box is joined to the old one, but only if that one was valid, so
    // a stale box left in selectionBox cannot widen the new selection.
    void Select(const Box& b, int v = 255) {
        ASSERT_TRUE(EnsureSelectionImage(s));
        ASSERT_TRUE(FillBox(s.selectionImage, b, static_cast<uint8_t>(v)));
        s.selectionBox = UnionBox(s.selectionValid ? s.selectionBox : Box{}, b);
        s.selectionValid = true;
    }
    // Every pixel of the area the test draws in, row by row.
    std::vector<uint8_t> Pixels(const TileImage& img) const {
        // The window is 200 x 140 pixels and starts left of and above the layer's first pixel at
        // (-37, -21), so negative coordinates are compared too. A change outside the window goes
        // unnoticed.
        std::vector<uint8_t> out;
        for (int y = -30; y < 110; ++y)
            for (int x = -40; x < 160; ++x) out.push_back(static_cast<uint8_t>(img.GetPixel(x, y)));
        return out;
    }

    CanvasState s;
    ViewState view;
};

TEST_F(Selection, InvertWithoutSelectionSelectsTheReachAndInvertingAllLeavesNone) {
    InvertSelection(s);
    ASSERT_TRUE(HasSelection(s));
    const Box reach = LayerReach(s);
    EXPECT_EQ(reach.x1, -37);
    EXPECT_EQ(s.selectionBox, reach);
    EXPECT_EQ(s.selectionImage.GetPixel(-37, -21), 255);
    EXPECT_EQ(s.selectionImage.GetPixel(149, 99), 255);
    // Inverting a selection of the whole reach must end as no selection at all, not as a valid one
    // with an empty mask.
    InvertSelection(s);
    EXPECT_FALSE(HasSelection(s));

    SelectAll(s);
    // Measures the box from the mask's pixels rather than trusting selectionBox.
    EXPECT_EQ(SetPixelsBox(s.selectionImage), reach);
    SelectNone(s);
    EXPECT_FALSE(HasSelection(s));
    EXPECT_FALSE(s.selectionImage.HasTable());
}

TEST_F(Selection, PolygonsAddAndSubtract) {
    Polygon square;
    for (auto [x, y] : {std::pair{-10, -5}, {20, -5}, {20, 25}, {-10, 25}}) ASSERT_TRUE(square.Add(x, y));
    AddSelectionPolygon(s, square, false);
    ASSERT_TRUE(HasSelection(s));
    EXPECT_EQ(s.selectionImage.GetPixel(-10, -5), 255);
    EXPECT_EQ(s.selectionImage.GetPixel(5, 10), 255);
    EXPECT_EQ(s.selectionImage.GetPixel(22, 10), 0);
    const Box box = s.selectionBox;
    // The far edge is left open by one pixel: the vertices lie at 20 and 25, but the box need only
    // reach 19 and 24.
    EXPECT_TRUE(box.x1 <= -10 && box.y1 <= -5 && box.x2 >= 19 && box.y2 >= 24);
    Polygon two;  // fewer than three vertices: nothing
    ASSERT_TRUE(two.Add(0, 0));
    ASSERT_TRUE(two.Add(5, 5));
    AddSelectionPolygon(s, two, true);
    EXPECT_EQ(s.selectionImage.GetPixel(5, 10), 255);
    AddSelectionPolygon(s, square, true);  // subtracting everything leaves no selection
    EXPECT_FALSE(HasSelection(s));
}

TEST_F(Selection, CopyCutPasteAndUndo) {
    Ink(-10, -5, 40, 30, 200);
    Select(Box{-20, -8, 10, 12}, 128);  // a partly selected pixel is taken in full
    const std::vector<uint8_t> before = Pixels(layer());
    ASSERT_TRUE(CutSelection(s));
    EXPECT_EQ(layer().GetPixel(0, 0), 0);
    EXPECT_EQ(layer().GetPixel(11, 0), 200);
    // The ink and the selection overlap in x -10..10 and y -5..12, so (10, 12) is the last pixel
    // copied and (11, 12) is already outside.
    EXPECT_EQ(s.copyImage.GetPixel(-10, -5), 200);
    EXPECT_EQ(s.copyImage.GetPixel(10, 12), 200);
    EXPECT_EQ(s.copyImage.GetPixel(11, 12), 0);
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(Pixels(layer()), before);

    // The paste uses the pixels the cut left in copyImage; undoing the cut restored the layer but
    // did not empty the copy.
    ASSERT_EQ(PasteToNewLayer(s), DocResult::Changed);
    ASSERT_EQ(s.doc.layers.Count(), 2);
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(-10, -5), 200);
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(5, 5), 200);
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(11, 5), 0);

    // A selection over empty pixels copies nothing, and the paste does nothing.
    SelectNone(s);
    Select(Box{100, 60, 120, 80});
    ASSERT_TRUE(CopySelection(s));
    EXPECT_EQ(s.copyImage.CountTiles(), 0);
    EXPECT_EQ(PasteToNewLayer(s), DocResult::Unchanged);
    EXPECT_EQ(s.doc.layers.Count(), 2);
    // Copying without a selection reports failure, unlike the copy of an empty area above, which
    // succeeds with no tiles.
    SelectNone(s);
    EXPECT_FALSE(CopySelection(s));
}

TEST_F(Selection, MovingThePixelsIsOneUndoStep) {
    Ink(60, 40, 69, 49, 90);
    Ink(75, 40, 79, 49, 30);  // outside the selection: stays
    Select(Box{58, 38, 71, 51});
    const std::vector<uint8_t> before = Pixels(layer());
    const int steps = s.undo.UndoCount();
    ASSERT_TRUE(BeginSelectionMove(s, false));
    EXPECT_EQ(layer().GetPixel(65, 45), 0);
    // Each call takes the current point and then the previous one, and moves by the difference:
    // (10, 0) and then (9, 5), together (19, 5). The ink from (60, 40)..(69, 49) lands on (79,
    // 45)..(88, 54), and the selection box moves from 58, 38 to 77, 43.
    MoveSelectionBy(s, view, ViewPoint{10, 0}, ViewPoint{0, 0});
    MoveSelectionBy(s, view, ViewPoint{19, 5}, ViewPoint{10, 0});
    DropSelectionMove(s);
    // Lifting, two moves and the drop count as a single step.
    EXPECT_EQ(s.undo.UndoCount(), steps + 1);
    EXPECT_EQ(layer().GetPixel(60, 40), 0);
    EXPECT_EQ(layer().GetPixel(80, 45), 90);
    EXPECT_EQ(layer().GetPixel(77, 40), 30);  // outside the selection throughout
    EXPECT_GT(layer().GetPixel(79, 45), 90);  // dropped over the other pixels with Overlay
    EXPECT_EQ(layer().GetPixel(88, 54), 90);
    EXPECT_EQ(layer().GetPixel(89, 54), 0);
    EXPECT_EQ(s.selectionBox, (Box{77, 43, 90, 56}));
    EXPECT_EQ(s.selectionImage.GetPixel(77, 43), 255);
    EXPECT_EQ(s.selectionImage.GetPixel(76, 43), 0);
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(Pixels(layer()), before);
}

TEST_F(Selection, OverwriteDropClearsUnderTheWholeSelection) {
    Ink(10, 10, 12, 12, 50);
    Ink(20, 10, 24, 14, 70);
    Select(Box{9, 9, 13, 13});
    ASSERT_TRUE(BeginSelectionMove(s, true));
    // Moves by 11 columns: the ink lands on x 21..23 and the selection on x 20..24, y 9..13. Pixel
    // (24, 14) lies one row below it and keeps its 70.
    MoveSelectionBy(s, view, ViewPoint{11, 0}, ViewPoint{0, 0});
    DropSelectionMove(s);
    EXPECT_EQ(layer().GetPixel(21, 11), 50);
    EXPECT_EQ(layer().GetPixel(20, 10), 0);  // selected, empty in the moved pixels: cleared
    EXPECT_EQ(layer().GetPixel(24, 14), 70);
}

TEST_F(Selection, FillWithoutSelectionFillsTheLayerAndEraseClearsTheSelection) {
    FillSelection(s, false);
    EXPECT_EQ(layer().GetPixel(-37, -21), 255);
    EXPECT_EQ(layer().GetPixel(149, 99), 255);
    Select(Box{10, 10, 19, 19}, 128);
    // With true the fill erases, and a mask value of 128 still clears the pixel completely rather
    // than by half.
    FillSelection(s, true);
    EXPECT_EQ(layer().GetPixel(10, 10), 0);
    EXPECT_EQ(layer().GetPixel(20, 10), 255);
    // Takes back only the erase, so the earlier fill's 255 is there again.
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(layer().GetPixel(10, 10), 255);
}

TEST_F(Selection, MaskImportKeepsTheSavedValuesAndAPictureLandsUnderIt) {
    const SelectionMask m = Gradient(Rect{-5, 7, 20, 11});
    SetSelectionFromMask(s, nullptr, &m.values, m.rect, false);
    ASSERT_TRUE(HasSelection(s));
    // The rectangle is stored as a corner and a size, the box with inclusive corners: -5 + 20 - 1
    // = 14 and 7 + 11 - 1 = 17.
    EXPECT_EQ(s.selectionBox, (Box{-5, 7, 14, 17}));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(s.selectionImage.GetPixel(x - 5, y + 7), m.values.Row(y)[x]) << x << "," << y;

    RgbImage picture;
    ASSERT_TRUE(picture.Create(4, 3));
    picture.Fill(0x40000000u);  // black with alpha 0x40
    // Without mask values the whole rectangle is selected at 255, although the picture puts only
    // 0x40 into the layer.
    SetSelectionFromMask(s, &picture, nullptr, Rect{30, 31, 4, 3}, true);
    EXPECT_EQ(layer().GetPixel(30, 31), 0x40);
    EXPECT_EQ(layer().GetPixel(33, 33), 0x40);
    EXPECT_EQ(s.selectionImage.GetPixel(33, 33), 255);
    EXPECT_EQ(s.selectionImage.GetPixel(0, 10), 0);  // the earlier selection is gone
    // The picture's pixels went into the layer as an undoable step.
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(layer().GetPixel(30, 31), 0);
}

}  // namespace
}  // namespace nibora
