// The open and save jobs: images become one-layer documents (from alpha or darkness),
// the first bytes decide the reader, failures leave a usable document, saves choose
// their writer by extension, and the conversions the command line runs round-trip.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "session/selection_ops.h"
#include "doc/document_ops.h"
#include "app/file_jobs.h"
#include "app/job.h"
#include "app/open_result.h"
#include "format/image_reader.h"
#include "format/nbd_format.h"
#include "format/png_codec.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

class FileJobsTest : public ScratchDirTest {
protected:

    fs::path WritePng(const char* name, const RgbImage& img, bool want32, int dpi) {
        const fs::path p = dir_ / name;
        EXPECT_TRUE(savePng(img, p, 6, want32, dpi));
        return p;
    }

};

RgbImage Picture(int w, int h) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t a = static_cast<uint32_t>((x * 255) / (w - 1));
            img.Row(y)[x] = (a << 24) | (y < h / 2 ? 0x000000u : 0xFFFFFFu);
        }
    }
    return img;
}

TEST_F(FileJobsTest, ImagesBecomeOneLayerDocuments) {
    const RgbImage img = Picture(70, 40);
    // RGBA: the layer is the alpha.
    CanvasState s;
    RecordingProgress p;
    ASSERT_EQ(OpenFile(s, WritePng("alpha.png", img, true, 300), p), ReadResult::Ok);
    EXPECT_EQ(p.range, 1);
    EXPECT_EQ(p.steps, 1);
    EXPECT_EQ(s.doc.width, 70);
    EXPECT_EQ(s.doc.height, 40);
    EXPECT_EQ(s.doc.dpi, 300);
    ASSERT_EQ(s.doc.layers.Count(), 1);
    EXPECT_EQ(s.doc.currentLayer, s.doc.layers.Top());
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(69, 0), 255);
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(69, 39), 255);
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(0, 0), 0);
    // RGB without pHYs: the layer is the darkness, at 96 DPI; a ".jpg" name does not matter.
    CanvasState t;
    ASSERT_EQ(OpenFile(t, WritePng("named.jpg", img, false, -1), p), ReadResult::Ok);
    EXPECT_EQ(t.doc.dpi, 96);
    EXPECT_EQ(t.doc.currentLayer->image.GetPixel(69, 0), 255);  // black
    EXPECT_EQ(t.doc.currentLayer->image.GetPixel(69, 39), 0);   // white
    // The composed image is ready for display and saving.
    EXPECT_EQ(t.canvasImage.GetPixel(5, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(t.canvasImage.GetPixel(5, 39) & 0xFFFFFF, 0xFFFFFFu);
    // A native document read as a picture gives its thumbnail.
    ASSERT_TRUE(SaveFile(t, dir_ / "doc.nbd", p));
    LoadedImage loaded;
    ASSERT_EQ(loadImage(dir_ / "doc.nbd", loaded), ReadResult::Ok);
    EXPECT_EQ(loaded.image.Width(), 70);
}

TEST_F(FileJobsTest, FailedOpensLeaveAUsableDocument) {
    NullProgress p;
    // Nothing read into an empty state: a blank 400 x 400 document at 96 DPI.
    CanvasState empty;
    EXPECT_EQ(OpenFile(empty, dir_ / "missing.png", p), ReadResult::CannotOpen);
    EXPECT_EQ(empty.doc.width, 400);
    EXPECT_EQ(empty.doc.layers.Count(), 1);
    EXPECT_NE(empty.doc.currentLayer, nullptr);
    // Unknown content and a PNG cut after its first four bytes: load failure (41000).
    std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 'x', 'x', 'x', 'x', 1, 2, 3};
    ASSERT_TRUE(WriteFileAtomic(dir_ / "junk.png", junk));
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 33, 44, 72, true));
    EXPECT_EQ(OpenFile(s, dir_ / "junk.png", p), ReadResult::LoadFailed);
    EXPECT_EQ(ReadResultMessageId(ReadResult::LoadFailed), 41000);
    // A bad document header changes nothing.
    ASSERT_TRUE(WriteFileAtomic(dir_ / "bad.nbd", std::vector<uint8_t>{'N', 'B', 'R', 'W', 'D', 'A', 'T', 2}));
    EXPECT_EQ(OpenFile(s, dir_ / "bad.nbd", p), ReadResult::FormatError);
    EXPECT_EQ(s.doc.width, 33);
    EXPECT_EQ(s.doc.dpi, 72);
    // An image above 9999 pixels: too large (41002), refused before it is decoded.
    RgbImage wide;
    ASSERT_TRUE(wide.Create(10000, 1));
    ASSERT_TRUE(savePng(wide, dir_ / "wide.png", 1, false, -1));
    EXPECT_EQ(OpenFile(s, dir_ / "wide.png", p), ReadResult::TooLarge);
    // A document cut short keeps what was read, with its top layer current.
    CanvasState full;
    ASSERT_TRUE(NewCanvas(full, 200, 200, 96, true));
    for (int i = 0; i < 3; ++i) {
        Layer* l = full.doc.layers.CreateLayer(200, 200);
        for (int y = 0; y < 200; ++y) l->image.SetPixelRaw((y * 7 + i) % 200, y, 255);
    }
    ASSERT_TRUE(SaveFile(full, dir_ / "full.nbd", p));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(dir_ / "full.nbd", bytes), FileReadResult::Ok);
    bytes.resize(bytes.size() - 100);
    ASSERT_TRUE(WriteFileAtomic(dir_ / "cut.nbd", bytes));
    EXPECT_EQ(OpenFile(s, dir_ / "cut.nbd", p), ReadResult::Damaged);
    EXPECT_EQ(s.doc.layers.Count(), 4);
    EXPECT_EQ(s.doc.currentIndex, 0);
    EXPECT_EQ(s.doc.currentLayer, s.doc.layers.Top());
}

// A two-layer document whose second (top) layer's last tile fails its checksum: the read
// fails after the old document was cleared, with the first layer complete.
fs::path WriteDamagedSecondLayer(const fs::path& path) {
    CanvasState doc;
    EXPECT_TRUE(NewCanvas(doc, 100, 80, 96, true));
    Layer* second = doc.doc.layers.CreateLayer(100, 80);
    for (int x = 0; x < 100; ++x) {
        doc.doc.layers.Bottom()->image.SetPixelRaw(x, 10, 255);
        second->image.SetPixelRaw(x, 70, 255);
    }
    NullProgress p;
    EXPECT_TRUE(SaveFile(doc, path, p));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(path, bytes), FileReadResult::Ok);
    bytes.back() ^= 0xFF;  // the last tile's stream ends with its checksum
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
}

// A document whose header claims a canvas 10000 pixels wide: refused before it is read.
fs::path WriteOversizedDocument(const fs::path& path) {
    CanvasState doc;
    EXPECT_TRUE(NewCanvas(doc, 20, 20, 96, true));
    NullProgress p;
    EXPECT_TRUE(SaveFile(doc, path, p));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadWholeFile(path, bytes), FileReadResult::Ok);
    const size_t header = 16 + LoadU32LE(bytes.data() + 12);  // after the magic and the text block
    bytes[header + 2] = 0x10;  // width 10000
    bytes[header + 3] = 0x27;
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
}

// Whether a failed open kept the old document (so its path and undo history still belong
// to it) or replaced it (so the window must show it untitled with an empty history).
TEST_F(FileJobsTest, FailedOpenTellsWhetherTheOldDocumentSurvived) {
    ASSERT_TRUE(WriteFileAtomic(dir_ / "junk.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', 'x', 1, 2, 3}));
    ASSERT_TRUE(WriteFileAtomic(dir_ / "v2.nbd", std::vector<uint8_t>{'N', 'B', 'R', 'W', 'D', 'A', 'T', 2}));
    RgbImage wide;
    ASSERT_TRUE(wide.Create(10000, 1));
    ASSERT_TRUE(savePng(wide, dir_ / "wide.png", 1, false, -1));
    WriteDamagedSecondLayer(dir_ / "damaged.nbd");
    WriteOversizedDocument(dir_ / "huge.nbd");

    struct Case {
        const char* file;
        ReadResult result;
        int message;
        OpenFate fate;
    };
    const Case cases[] = {
        {"missing.nbd", ReadResult::CannotOpen, 41003, OpenFate::Unchanged},
        {"junk.png", ReadResult::LoadFailed, 41000, OpenFate::Unchanged},
        {"v2.nbd", ReadResult::FormatError, 41004, OpenFate::Unchanged},
        {"wide.png", ReadResult::TooLarge, 41002, OpenFate::Unchanged},
        {"huge.nbd", ReadResult::NoMemory, 41005, OpenFate::Unchanged},
        {"damaged.nbd", ReadResult::Damaged, 41001, OpenFate::Untitled},
    };
    for (const Case& c : cases) {
        CanvasState s;
        ASSERT_TRUE(NewCanvas(s, 33, 44, 72, true));
        s.doc.currentLayer->image.SetPixelRaw(5, 5, 200);
        const Layer* old = s.doc.currentLayer;
        NullProgress p;
        const OpenOutcome out = OpenDocumentFile(s, dir_ / c.file, p);
        EXPECT_EQ(out.result, c.result) << c.file;
        EXPECT_EQ(out.MessageId(), c.message) << c.file;
        EXPECT_EQ(out.Fate(), c.fate) << c.file;
        ASSERT_NE(s.doc.currentLayer, nullptr) << c.file;
        if (c.fate == OpenFate::Unchanged) {
            EXPECT_EQ(s.doc.currentLayer, old) << c.file;
            EXPECT_EQ(s.doc.layers.Count(), 1) << c.file;
            EXPECT_EQ(s.doc.width, 33) << c.file;
            EXPECT_EQ(s.doc.dpi, 72) << c.file;
            EXPECT_EQ(s.doc.currentLayer->image.GetPixel(5, 5), 200) << c.file;
        } else {
            // What was read is shown, complete with a current layer.
            EXPECT_EQ(s.doc.width, 100) << c.file;
            EXPECT_EQ(s.doc.layers.Count(), 2) << c.file;
            EXPECT_EQ(s.doc.currentLayer, s.doc.layers.Top()) << c.file;
            EXPECT_EQ(s.doc.layers.Bottom()->image.GetPixel(50, 10), 255) << c.file;
        }
    }

    // A state without a usable document has nothing to keep: it gets the blank one.
    CanvasState empty;
    NullProgress p;
    const OpenOutcome out = OpenDocumentFile(empty, dir_ / "missing.nbd", p);
    EXPECT_EQ(out.Fate(), OpenFate::Untitled);
    EXPECT_EQ(empty.doc.width, 400);
    EXPECT_EQ(empty.doc.layers.Count(), 1);

    // The open job hands the same outcome to the window.
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 10, 10, 96, true));
    ASSERT_TRUE(SaveFile(s, dir_ / "ok.nbd", p));
    OpenOutcome fromJob;
    EXPECT_EQ(RunJob(MakeOpenJob(s, dir_ / "v2.nbd", {}, &fromJob), p), 3);
    EXPECT_EQ(fromJob.Fate(), OpenFate::Unchanged);
    EXPECT_EQ(RunJob(MakeOpenJob(s, dir_ / "damaged.nbd", {}, &fromJob), p), 6);
    EXPECT_EQ(fromJob.Fate(), OpenFate::Untitled);
    EXPECT_EQ(RunJob(MakeOpenJob(s, dir_ / "ok.nbd", {}, &fromJob), p), 0);
    EXPECT_EQ(fromJob.Fate(), OpenFate::Opened);
    EXPECT_EQ(fromJob.MessageId(), 0);
}

TEST_F(FileJobsTest, SaveChoosesTheWriterByExtension) {
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 64, 32, 144, true));
    s.doc.paperColour = 0x204060;
    s.doc.currentLayer->colour = 0xFF0000;
    for (int x = 0; x < 64; ++x) s.doc.currentLayer->image.SetPixelRaw(x, 3, 255);
    // PNG: the picture over the paper colour at the document's DPI; the bar goes 0..2.
    RecordingProgress p;
    ASSERT_TRUE(SaveFile(s, dir_ / "out.PNG", p));
    EXPECT_EQ(p.range, 2);
    EXPECT_EQ(p.position, 2);
    RgbImage img;
    bool alpha = true;
    int dpi = 0;
    ASSERT_TRUE(loadPng(dir_ / "out.PNG", img, alpha, dpi));
    EXPECT_FALSE(alpha);
    EXPECT_EQ(dpi, 144);
    EXPECT_EQ(img.GetPixel(0, 0) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(img.GetPixel(0, 3) & 0xFFFFFF, 0xFF0000u);
    // No writer for the extension: failure and no file.
    for (const char* name : {"out.jpeg", "out", "out.nbd.tmp"}) {
        EXPECT_FALSE(SaveFile(s, dir_ / name, p)) << name;
        EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    }
    // The jobs wrap the same work: the open job returns the reader's code, the save job
    // non-zero on success.
    EXPECT_EQ(RunJob(MakeSaveJob(s, dir_ / "job.nbd"), p), 1);
    EXPECT_EQ(RunJob(MakeSaveJob(s, dir_ / "job.bmpx"), p), 0);
    CanvasState t;
    EXPECT_EQ(RunJob(MakeOpenJob(t, dir_ / "job.nbd"), p), 0);
    EXPECT_EQ(t.doc.dpi, 144);
    EXPECT_EQ(t.doc.layers.Top()->colour, 0xFF0000u);
    EXPECT_EQ(RunJob(MakeOpenJob(t, dir_ / "nothing.nbd"), p), 2);
}

TEST_F(FileJobsTest, SavedThumbnailShowsNoSelectionButTheWindowKeepsIt) {
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 40, 30, 96, true));
    s.doc.paperColour = 0xFFFFFF;
    s.tools.toolSel = 0x800000FF;  // opaque blue tint
    SelectAll(s);
    RecomposeAll(s);
    ASSERT_EQ(s.canvasImage.GetPixel(5, 5) & 0xFFFFFF, 0x0000FFu);
    RecordingProgress p;
    ASSERT_TRUE(SaveFile(s, dir_ / "sel.nbd", p));
    RgbImage thumb;
    ASSERT_EQ(ReadThumbnail(dir_ / "sel.nbd", thumb), ThumbnailResult::Ok);
    EXPECT_EQ(thumb.GetPixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(s.canvasImage.GetPixel(5, 5) & 0xFFFFFF, 0x0000FFu);
}

// The conversions of nibora2-cli: PNG -> document -> PNG -> document keeps the picture, and
// document -> document keeps every byte.
TEST_F(FileJobsTest, ConvertRoundTrips) {
    NullProgress p;
    RgbImage img = Picture(90, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 90; ++x) img.Row(y)[x] |= 0xFF000000u;
    }
    const fs::path png = WritePng("in.png", img, false, 200);
    CanvasState a;
    ASSERT_EQ(OpenFile(a, png, p), ReadResult::Ok);
    ASSERT_TRUE(SaveFile(a, dir_ / "a.nbd", p));
    CanvasState b;
    ASSERT_EQ(OpenFile(b, dir_ / "a.nbd", p), ReadResult::Ok);
    ASSERT_TRUE(SaveFile(b, dir_ / "b.png", p));
    ASSERT_TRUE(SaveFile(b, dir_ / "b.nbd", p));
    std::vector<uint8_t> first, second;
    ASSERT_EQ(ReadWholeFile(dir_ / "a.nbd", first), FileReadResult::Ok);
    ASSERT_EQ(ReadWholeFile(dir_ / "b.nbd", second), FileReadResult::Ok);
    EXPECT_EQ(first, second);
    RgbImage back;
    bool alpha = false;
    int dpi = 0;
    ASSERT_TRUE(loadPng(dir_ / "b.png", back, alpha, dpi));
    EXPECT_EQ(dpi, 200);
    // Black and white survive exactly (darkness 255 and 0 over white paper).
    EXPECT_EQ(back.GetPixel(10, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(back.GetPixel(10, 49) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace nibora
