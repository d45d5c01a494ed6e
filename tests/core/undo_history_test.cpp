// The undo history: every record kind undone and redone against snapshots of the whole
// document, the edge cases of the history's rules, and random sequences of strokes, layer
// operations, undo and redo compared with snapshots after every step (with a tiny limit,
// and with every record spilled to temporary files).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "session/brush_stroke.h"
#include "session/canvas_redraw.h"
#include "doc/document_ops.h"
#include "session/draw_operation.h"
#include "util/message_sink.h"
#include "session/undo_ops.h"
#include "draw/random.h"
#include "draw/brush_list.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// --- the document as a value ---

struct LayerShot {
    std::u16string name;
    uint16_t frameTicks;
    uint32_t colour;
    uint8_t opacity, flags, frameKind;
    Box table;
    std::vector<uint8_t> pixels;  // the table box, row by row
};

// Holds plain copies with no pointers into the document, so a shot stays valid after layers are
// deleted, merged or have their images replaced. Which layer is current and the paper colour are
// not part of it.
struct Shot {
    int width, height, dpi;
    std::vector<LayerShot> layers;  // top first
};

// Walks the layers from the top down, copying each one's properties and unpacking its tiles into
// one dense buffer over the table box. Missing tiles stay as zeros, so a shot can't tell an absent
// tile from one full of zeros; tests that care compare CountTiles or GetGeometry as well.
Shot TakeShot(const CanvasState& s) {
    Shot shot{s.doc.width, s.doc.height, s.doc.dpi, {}};
    for (const Layer* l = s.doc.layers.Top(); l; l = l->below) {
        const TileImage& img = l->image;
        LayerShot ls{l->name, l->frameTicks, l->colour, l->opacity, l->flags, l->frameKind, img.TableBox(), {}};
        // An empty table gets a buffer of size zero, without asking the empty box for its width or
        // height.
        const int w = ls.table.Empty() ? 0 : ls.table.Width();
        ls.pixels.assign(static_cast<size_t>(w) * (ls.table.Empty() ? 0 : ls.table.Height()), 0);
        for (int ty = 0; ty < img.TilesY(); ++ty) {
            for (int tx = 0; tx < img.TilesX(); ++tx) {
                const uint8_t* t = img.Tile(tx, ty);
                // Skipping leaves the zeros from assign in place, which is what a missing tile
                // stands for.
                if (!t) continue;
                int x0, y0;
                img.TileOrigin(tx, ty, x0, y0);
                // TileOrigin gives canvas coordinates, so the table's own corner is subtracted to
                // get the place in the buffer: a tile at the corner starts at column 0, row 0, its
                // right neighbour at column kTileSide. Copying whole tile rows needs a table box
                // made up of whole tiles.
                for (int v = 0; v < kTileSide; ++v)
                    std::memcpy(&ls.pixels[static_cast<size_t>(y0 + v - ls.table.y1) * w + (x0 - ls.table.x1)],
                                t + v * kTileSide, kTileSide);
            }
        }
        shot.layers.push_back(std::move(ls));
    }
    return shot;
}

// Takes canvas coordinates. The box edges x2 and y2 are inclusive, and a point outside the box
// reads as 0, the same as an empty pixel. This lets Diff compare layers whose tables cover
// different areas.
int PixelOf(const LayerShot& l, int x, int y) {
    if (x < l.table.x1 || x > l.table.x2 || y < l.table.y1 || y > l.table.y2) return 0;
    return l.pixels[static_cast<size_t>(y - l.table.y1) * l.table.Width() + (x - l.table.x1)];
}

// Empty when equal, else the first difference.
std::string Diff(const Shot& a, const Shot& b) {
    std::ostringstream o;
    // Sizes, dpi and the layer count are compared first, because the loop below indexes both layer
    // lists with the same i.
    if (a.width != b.width || a.height != b.height || a.dpi != b.dpi) return "canvas size or dpi";
    if (a.layers.size() != b.layers.size())
        return "layer count " + std::to_string(a.layers.size()) + " vs " + std::to_string(b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const LayerShot& p = a.layers[i];
        const LayerShot& q = b.layers[i];
        if (p.name != q.name || p.frameTicks != q.frameTicks || p.colour != q.colour ||
            p.opacity != q.opacity || p.flags != q.flags || p.frameKind != q.frameKind) {
            o << "properties of layer " << i;
            return o.str();
        }
        // A quick way out for the common case. Tables that differ are not yet a difference: a
        // table that has grown by nothing but zero pixels shows the same picture, so the slow
        // comparison below decides.
        if (p.table == q.table && p.pixels == q.pixels) continue;
        // The union covers pixels that lie in just one of the two tables; going through one box
        // alone would miss paint that exists only in the other.
        const Box u = UnionBox(p.table, q.table);
        for (int y = u.y1; y <= u.y2; ++y)
            for (int x = u.x1; x <= u.x2; ++x)
                if (PixelOf(p, x, y) != PixelOf(q, x, y)) {
                    o << "layer " << i << " pixel (" << x << "," << y << "): " << PixelOf(p, x, y) << " vs "
                      << PixelOf(q, x, y);
                    return o.str();
                }
    }
    return {};
}

// --- a document with undo ---

struct FakeMessages : MessageSink {
    // Ids are kept in the order they arrive, so a test can check the sequence as well as which
    // messages came.
    std::vector<int> shown;
    void ShowMessage(int id) override { shown.push_back(id); }
};

// Parses the file anew on each call and returns the points by value, so Stroke can shift its copy
// without affecting later strokes.
std::vector<StrokePoint> Fixture(const char* name) {
    std::ifstream in(std::string(NIBORA_TEST_DATA_DIR) + "/strokes/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseStrokeSamples(ss.str());
}

// A canvas of 300 x 200 at 96 dpi with its undo history, brushes and a temporary directory of its
// own. The state holds a pointer to the messages member, so a Doc has to stay where it was built;
// copying or moving it would leave the pointer aimed at the old object.
struct Doc {
    CanvasState s;
    BrushList brushes;
    FakeMessages messages;
    fs::path temp;

    explicit Doc(int layers = 1, int limit = 60, bool files = false) {
        // The process id keeps test programs running side by side apart, and the counter separates
        // the Docs of one process, so TempFiles counts the files of this Doc alone.
        static int serial = 0;
        temp = fs::temp_directory_path() / ("nibora_undo_test_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(serial++));
        fs::create_directories(temp);
        NewCanvas(s, 300, 200, 96, true);
        // Starts at 1 because NewCanvas already supplies the first layer. The recorder is attached
        // after this loop, so building the document leaves nothing in the history and a test can
        // expect a count of 1 after its first edit.
        for (int i = 1; i < layers; ++i) NewLayer(s.doc, false);
        AttachUndoRecorder(s);
        s.undo.limit = limit;
        s.undo.storage.tempDir = temp;
        s.undo.storage.preferFiles = files;
        s.messages = &messages;
        brushes.AddBrush();
    }
    ~Doc() {
        // Clearing the history removes its temporary files while the directory still exists. The
        // members are destroyed only after this body has run, which would be too late for that.
        s.undo.Clear();
        fs::remove_all(temp);
    }

    // A stroke from a fixture, shifted, with the brush's draw type and size.
    void Stroke(const char* name, double dx, double dy, int drawType = 0, int sizeTenths = 120,
                int spacing = 10) {
        // Starts from the working record, so changes a test made to other settings, such as
        // cleared flags, carry over into the stroke. Draw type, size and spacing are written on
        // every call, so an eraser setting doesn't leak into the next stroke. Sizes are in tenths:
        // 120 means 12.0.
        BrushRecord r = brushes.Working().record;
        r.drawType = static_cast<uint8_t>(drawType);
        r.size = static_cast<uint16_t>(sizeTenths);
        r.spacing = static_cast<uint16_t>(spacing);
        brushes.EditWorking(r);
        std::vector<StrokePoint> pts = Fixture(name);
        for (StrokePoint& p : pts) {
            p.x += dx;
            p.y += dy;
        }
        DrawStrokeSamples(s, brushes, pts);
    }

    // Counts the files on disk independently of the storage's own bookkeeping, so the two can be
    // compared. Along the way it checks that each name is four characters followed by .tmp.
    int TempFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(temp)) {
            const std::string f = e.path().filename().string();
            EXPECT_EQ(f.size(), 8u);
            EXPECT_EQ(f.substr(4), ".tmp");
            ++n;
        }
        return n;
    }
};

void SetupLayer(CanvasState& s, int index, const char16_t* name, uint32_t colour, uint8_t opacity,
                uint8_t flags) {
    // Index 0 is the top layer. The fields are written directly, past the undo recorder, so this
    // leaves no record. The flags are replaced as a whole: passing 0 also takes away kLayerVisible
    // and hides the layer.
    Layer* l = s.doc.layers.LayerAt(index);
    l->SetName(name);
    l->colour = colour;
    l->opacity = opacity;
    l->flags = flags;
}

// Fills a w x h block at (x, y) with a pattern of values around v.
void Blob(TileImage& img, int x, int y, int w, int h, int v) {
    // The different steps across (3) and down (5) make a shifted or flipped block differ from the
    // original. Values wrap at 256: with v = 210, i = 89 and j = 0 the sum 477 is stored as 221.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) img.SetPixelRaw(x + i, y + j, (v + i * 3 + j * 5) & 255);
}

// --- every kind: undo gives the state before, redo the state after ---

struct KindCase {
    const char* name;
    // Has to leave exactly one record in the history. Selecting a layer first with SetCurrent(...,
    // false) is fine, as that adds none.
    std::function<void(Doc&)> op;
};

// The record is made after the move and gets just the offset, whereas the canvas helpers below
// record before they change anything.
void MoveTool(Doc& d, int dx, int dy) {
    d.s.doc.layers.ClearMoved();
    d.s.doc.layers.MoveLayers(d.s.doc.currentLayer, dx, dy, MoveMode::Single);
    RecordLayerMove(d.s, dx, dy);
}

void ResizeCanvas(Doc& d, int dx, int dy, int w, int h) {
    // Must come before the size is changed: the width and height passed here are the old ones,
    // which undo has to return to.
    RecordCanvasResize(d.s, dx, dy, d.s.doc.width, d.s.doc.height);
    d.s.doc.layers.MoveAll(dx, dy);
    d.s.doc.width = w;
    d.s.doc.height = h;
}

// Halves the canvas by keeping every second pixel of every second row, so 300 x 200 becomes 150 x
// 100 and an odd size rounds down, 75 to 37. The record is made first, while the layers still hold
// their full-size images.
void ScaleCanvas(Doc& d) {
    RecordCanvasScale(d.s);
    for (Layer* l = d.s.doc.layers.Bottom(); l; l = l->above) {
        TileImage half;
        half.Init(d.s.doc.width / 2, d.s.doc.height / 2);
        for (int y = 0; y < d.s.doc.height / 2; ++y)
            for (int x = 0; x < d.s.doc.width / 2; ++x) half.SetPixelRaw(x, y, l->image.GetPixel(2 * x, 2 * y));
        // The new image was filled from the canvas area alone, so pixels a layer had outside the
        // canvas are gone after this. Undo can bring them back only from the record.
        l->image = std::move(half);
    }
    // Changed after the loop, since each layer is sampled using the old size.
    d.s.doc.width /= 2;
    d.s.doc.height /= 2;
    d.s.doc.dpi = 48;
}

// Each operation runs on a fresh document, once with records in memory and once with files
// preferred. The second round matters as much as the first: it replays records that undo and redo
// themselves have rebuilt.
TEST(UndoHistory, EveryKindUndoesAndRedoes) {
    const KindCase cases[] = {
        {"0 layer move", [](Doc& d) { MoveTool(d, -70, 15); }},
        {"1 delete", [](Doc& d) { DeleteLayer(d.s.doc, true); }},
        {"2 new", [](Doc& d) { NewLayer(d.s.doc, true); }},
        {"2 duplicate", [](Doc& d) { DuplicateLayer(d.s.doc); }},
        {"3 move down", [](Doc& d) { MoveDown(d.s.doc, true); }},
        {"4 move up", [](Doc& d) { SetCurrent(d.s.doc, 2, false); MoveUp(d.s.doc, true); }},
        {"5 merge down", [](Doc& d) { MergeDown(d.s.doc); }},
        {"5 combine visible", [](Doc& d) { NullProgress p; CombineVisible(d.s.doc, p); }},
        {"7 move to", [](Doc& d) { SetCurrent(d.s.doc, 3, false); MoveTo(d.s.doc, 1, true); }},
        {"8 clear", [](Doc& d) { ClearLayer(d.s.doc); }},
        {"8 merge move down", [](Doc& d) { MergeMoveDown(d.s.doc); }},
        {"9 stroke", [](Doc& d) { d.Stroke("spiral_edge.txt", 40, 20); }},
        {"9 erase", [](Doc& d) { SetCurrent(d.s.doc, 3, false); d.Stroke("pressure_arc.txt", 30, 60, 3, 300); }},
        {"11 canvas resize", [](Doc& d) { ResizeCanvas(d, 30, -20, 250, 260); }},
        {"12 flip layer", [](Doc& d) { FlipLayer(d.s.doc); }},
        {"13 flip all", [](Doc& d) { FlipAllLayers(d.s.doc); }},
        {"14 canvas scale", [](Doc& d) { ScaleCanvas(d); }},
    };
    for (bool files : {false, true}) {
        for (const KindCase& c : cases) {
            Doc d(4, 60, files);
            // The blocks step by 30 across and 25 down, so neighbours share an area of 60 x 25
            // pixels. Merges therefore have to blend overlapping paint, and each layer still has a
            // part of its own.
            for (int i = 0; i < 4; ++i) Blob(d.s.doc.layers.LayerAt(i)->image, 20 + 30 * i, 30 + 25 * i, 90, 50, 60 + 50 * i);
            SetupLayer(d.s, 1, u"hidden", 0x123456, 77, 0);  // a hidden layer between visible ones
            // The bottom layer is the mask layer: it limits the strokes of the others.
            SetupLayer(d.s, 3, u"mask", 0xFF0000, 100, kLayerVisible | kLayerMaskLayer);
            SetCurrent(d.s.doc, 0, false);
            // Drops whatever the preparation may have recorded, so the count below belongs to the
            // operation alone.
            d.s.undo.Clear();
            const Shot before = TakeShot(d.s);
            c.op(d);
            const Shot after = TakeShot(d.s);
            // Without a visible change the comparisons after undo and redo would hold even if both
            // did nothing.
            ASSERT_NE(Diff(before, after), "") << c.name << ": the operation changed nothing";
            ASSERT_EQ(d.s.undo.Count(), 1) << c.name;
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(Undo(d.s).done) << c.name;
                ASSERT_EQ(Diff(TakeShot(d.s), before), "") << c.name << " undo " << round;
                ASSERT_TRUE(Redo(d.s).done) << c.name;
                ASSERT_EQ(Diff(TakeShot(d.s), after), "") << c.name << " redo " << round;
            }
            if (files) {
                // A file left behind by a dropped or rebuilt record would show up here as a
                // surplus on disk.
                EXPECT_EQ(d.TempFiles(), d.s.undo.storage.FilesInUse());
            }
        }
    }
}

// What a window shows of the session: the composed image and every layer's thumbnail.
struct Shown {
    int width, height;
    std::vector<uint32_t> canvas;
    std::vector<std::vector<uint32_t>> thumbnails;  // bottom first
    bool operator==(const Shown&) const = default;
};

std::vector<uint32_t> Pixels(const RgbImage& img) {
    std::vector<uint32_t> v;
    for (int y = 0; y < img.Height(); ++y) v.insert(v.end(), img.Row(y), img.Row(y) + img.Width());
    return v;
}

Shown WhatIsShown(const CanvasState& s) {
    Shown shown{s.canvasImage.Width(), s.canvasImage.Height(), Pixels(s.canvasImage), {}};
    for (const Layer* l = s.doc.layers.Bottom(); l; l = l->above) shown.thumbnails.push_back(Pixels(l->thumbnail));
    return shown;
}

// The composed image, recomposed, and all thumbnails follow an undone or redone canvas
// size change without anyone else's help.
TEST(UndoHistory, ComposedImageAndThumbnailsFollowTheCanvasSize) {
    const KindCase cases[] = {
        {"11 canvas resize", [](Doc& d) { ResizeCanvas(d, 30, -20, 250, 260); }},
        {"14 canvas scale", [](Doc& d) { ScaleCanvas(d); }},
    };
    // Called after the setup and after the operation, but deliberately not after Undo or Redo,
    // which have to bring the image and thumbnails up to date themselves. A failed ASSERT in here
    // leaves just this lambda, not the test.
    auto composeAndThumbnails = [](CanvasState& s) {
        ASSERT_TRUE(FitCanvasImage(s));
        RecomposeAll(s);
        for (Layer* l = s.doc.layers.Bottom(); l; l = l->above) BuildThumbnail(*l, s.doc.width, s.doc.height);
    };
    for (const KindCase& c : cases) {
        Doc d(2);
        Blob(d.s.doc.layers.LayerAt(0)->image, 20, 30, 90, 50, 60);
        Blob(d.s.doc.layers.LayerAt(1)->image, 150, 100, 100, 60, 200);
        d.s.doc.layers.LayerAt(0)->colour = 0xFF0000;
        d.s.doc.paperColour = 0x20C0E0;
        composeAndThumbnails(d.s);
        const Shown before = WhatIsShown(d.s);
        c.op(d);
        composeAndThumbnails(d.s);
        const Shown after = WhatIsShown(d.s);
        // Thumbnails that stayed the same through the operation would match after undo even if
        // nobody had rebuilt them.
        for (size_t i = 0; i < before.thumbnails.size(); ++i)
            ASSERT_NE(before.thumbnails[i], after.thumbnails[i]) << c.name << ": thumbnail " << i << " the same";
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(Undo(d.s).done) << c.name;
            // The draw context keeps its own copy of the canvas size, which has to follow the
            // document's.
            EXPECT_EQ(d.s.drawContext.canvasWidth, 300) << c.name;
            EXPECT_EQ(d.s.drawContext.canvasHeight, 200) << c.name;
            EXPECT_TRUE(WhatIsShown(d.s) == before) << c.name << " undo " << round;
            ASSERT_TRUE(Redo(d.s).done) << c.name;
            EXPECT_EQ(d.s.drawContext.canvasWidth, after.width) << c.name;
            EXPECT_TRUE(WhatIsShown(d.s) == after) << c.name << " redo " << round;
        }
    }
}

TEST(UndoHistory, LimitOfTwo) {
    // With room for two records, the third stroke pushes out the record of the first. Two undos
    // therefore lead back to the state after stroke one, and a third finds nothing to do.
    Doc d(1, 2);
    d.Stroke("pressure_arc.txt", 0, 0);
    d.Stroke("pressure_arc.txt", 0, 40);
    const Shot two = TakeShot(d.s);
    d.Stroke("pressure_arc.txt", 0, 80);
    const Shot three = TakeShot(d.s);
    EXPECT_TRUE(Undo(d.s).done);
    EXPECT_EQ(Diff(TakeShot(d.s), two), "");
    EXPECT_TRUE(Undo(d.s).done);
    EXPECT_FALSE(Undo(d.s).done);  // the first stroke is out of reach
    EXPECT_TRUE(Redo(d.s).done);
    EXPECT_TRUE(Redo(d.s).done);
    EXPECT_FALSE(Redo(d.s).done);
    EXPECT_EQ(Diff(TakeShot(d.s), three), "");
}

TEST(UndoHistory, StrokeIntoNewTilesOnly) {
    Doc d;
    d.Stroke("pressure_arc.txt", 0, 0);
    // Tile counts are used because a snapshot would accept zeroed tiles left behind; undo has to
    // free the tiles the stroke created.
    const int tiles = d.s.doc.currentLayer->image.CountTiles();
    ASSERT_GT(tiles, 0);
    Undo(d.s);
    EXPECT_EQ(d.s.doc.currentLayer->image.CountTiles(), 0);
    Redo(d.s);
    EXPECT_EQ(d.s.doc.currentLayer->image.CountTiles(), tiles);
}

TEST(UndoHistory, GrowthAfterAMove) {
    Doc d;
    Blob(d.s.doc.currentLayer->image, 30, 50, 100, 40, 90);
    MoveTool(d, 100, 0);  // the table now starts 100 px right of the canvas edge
    // Geometry is compared alongside the pixels, since Diff treats a table that is too large but
    // empty there as equal.
    const TileGeometry before = d.s.doc.currentLayer->image.GetGeometry();
    d.Stroke("pressure_arc.txt", 0, 0);  // over the blob and past the table's left end
    const TileGeometry grown = d.s.doc.currentLayer->image.GetGeometry();
    ASSERT_LT(grown.tileOffsetX, before.tileOffsetX);  // grown to the left: table positions shift
    const Shot after = TakeShot(d.s);
    Undo(d.s);
    EXPECT_EQ(d.s.doc.currentLayer->image.GetGeometry(), before);
    const Shot undone = TakeShot(d.s);
    Redo(d.s);
    EXPECT_EQ(d.s.doc.currentLayer->image.GetGeometry(), grown);
    EXPECT_EQ(Diff(TakeShot(d.s), after), "");
    Undo(d.s);  // the undo record rebuilt from the grown table
    EXPECT_EQ(d.s.doc.currentLayer->image.GetGeometry(), before);
    EXPECT_EQ(Diff(TakeShot(d.s), undone), "");
}

TEST(UndoHistory, CombineVisibleAroundAHiddenLayer) {
    // The layers above and below the hidden one merge into one, leaving two. Undo has to split
    // them again with the hidden layer back in the middle, at index 1.
    Doc d(3);
    SetupLayer(d.s, 1, u"between", 0, 128, 0);
    d.Stroke("spiral_edge.txt", 0, 0);
    SetCurrent(d.s.doc, 2, false);
    d.Stroke("zigzag_repeats.txt", 0, 0);
    d.s.undo.Clear();
    const Shot before = TakeShot(d.s);
    NullProgress p;
    ASSERT_TRUE(CombineVisible(d.s.doc, p));
    EXPECT_EQ(d.s.doc.layers.Count(), 2);
    Undo(d.s);
    EXPECT_EQ(Diff(TakeShot(d.s), before), "");
    EXPECT_EQ(d.s.doc.layers.LayerAt(1)->name, u"between");
}

TEST(UndoHistory, MoveToAndBack) {
    Doc d(4);
    SetupLayer(d.s, 3, u"bottom", 0, 128, 1);
    SetCurrent(d.s.doc, 3, false);
    ASSERT_TRUE(MoveTo(d.s.doc, 1, true));
    EXPECT_EQ(d.s.doc.layers.LayerAt(1)->name, u"bottom");
    Undo(d.s);
    EXPECT_EQ(d.s.doc.layers.LayerAt(3)->name, u"bottom");
    Redo(d.s);
    EXPECT_EQ(d.s.doc.layers.LayerAt(1)->name, u"bottom");
}

TEST(UndoHistory, DeletedEdgeLayersComeBackInPlace) {
    // The top and the bottom layer have a neighbour on one side only, so putting them back in the
    // chain differs from the middle case.
    for (int index : {0, 2}) {
        Doc d(3);
        SetupLayer(d.s, index, u"edge", 0x00AA00, 64, kLayerVisible | kLayerLinked);
        SetCurrent(d.s.doc, index, false);
        // Adds a record of its own below the deletion; the single Undo that follows must reverse
        // the deletion and leave this stroke in place.
        d.Stroke("pressure_arc.txt", 5, 5);
        const Shot before = TakeShot(d.s);
        DeleteLayer(d.s.doc, true);
        Undo(d.s);
        EXPECT_EQ(Diff(TakeShot(d.s), before), "") << index;
        EXPECT_EQ(d.s.doc.layers.LayerAt(index)->name, u"edge");
    }
}

// A layer brought back by undo has its flags without the mask-layer flag, whether or not
// another layer became the mask layer meanwhile: there is never a second mask layer.
TEST(UndoHistory, RestoredLayerComesBackWithoutTheMaskFlag) {
    for (bool otherMarked : {false, true}) {
        Doc d(3);
        SetupLayer(d.s, 1, u"mask", 0x00AA00, 64, kLayerVisible | kLayerLinked | kLayerMaskLayer);
        SetCurrent(d.s.doc, 1, false);
        DeleteLayer(d.s.doc, true);
        // Set directly and without a record, so the history knows nothing of the new mask layer
        // when it restores the old one.
        if (otherMarked) d.s.doc.layers.LayerAt(0)->flags |= kLayerMaskLayer;
        ASSERT_TRUE(Undo(d.s).done);
        const Layer* back = d.s.doc.layers.LayerAt(1);
        EXPECT_EQ(back->name, u"mask");
        EXPECT_EQ(back->flags, kLayerVisible | kLayerLinked) << otherMarked;
        int masks = 0;
        for (const Layer* l = d.s.doc.layers.Bottom(); l; l = l->above) masks += l->Has(kLayerMaskLayer);
        EXPECT_EQ(masks, otherMarked ? 1 : 0);
    }
}

TEST(UndoHistory, ModifiedFlagAndRedoWithoutNewRecord) {
    Doc d;
    d.Stroke("pressure_arc.txt", 0, 0);
    EXPECT_EQ(d.s.undo.modified, 1);
    d.s.undo.modified = 0;  // saved
    Undo(d.s);
    // Undoing past the saved state makes the document differ from what was saved, so undo sets the
    // flag just as an edit does.
    EXPECT_EQ(d.s.undo.modified, 1);
    const int count = d.s.undo.Count();
    d.s.undo.modified = 0;
    Redo(d.s);
    EXPECT_EQ(d.s.undo.Count(), count);
    // Reset again so that the check after the next Undo sees that call's own effect and not what
    // Redo left.
    d.s.undo.modified = 0;
    Undo(d.s);  // reuses the record made by the first undo
    EXPECT_EQ(d.s.undo.Count(), count);
    EXPECT_EQ(d.s.undo.modified, 1);
    d.s.undo.Clear();
    EXPECT_EQ(d.s.undo.modified, 0);
}

TEST(UndoHistory, EditsThatChangeNothingOrFail) {
    Doc d;
    d.Stroke("pressure_arc.txt", 0, 0, 3);  // erasing an empty layer
    EXPECT_EQ(d.s.undo.Count(), 0);
    EXPECT_EQ(d.s.doc.currentLayer->image.CountTiles(), 0);
    // A dab that only reaches outside the canvas changes nothing either.
    d.Stroke("pressure_arc.txt", -400, 0);
    EXPECT_EQ(d.s.undo.Count(), 0);

    d.Stroke("pressure_arc.txt", 0, 0);
    ASSERT_EQ(d.s.undo.Count(), 1);
    // Out of layer memory: reported, no record; out of undo memory: history cleared.
    for (uint16_t flag : {uint16_t{kErrorLayerTile}, uint16_t{kErrorCaptureTile}}) {
        SetupDrawContext(d.s, &d.brushes, kToolBrush, -1, true);
        BeginDraw(d.s);
        WriteWithCapture(d.s.drawContext, 150, 150, 255);
        // Simulates the failure by setting the flag between the write and EndStep, as if an
        // allocation had failed during the step. The first pass sets the layer error and yields
        // message 41006; the second sets the capture error, yields 41007 and empties the history.
        d.s.drawContext.errorFlags |= flag;
        EndStep(d.s, false);
        EndDraw(d.s);
    }
    EXPECT_EQ(d.messages.shown, (std::vector<int>{41006, 41007}));
    EXPECT_EQ(d.s.undo.Count(), 0);
}

TEST(UndoHistory, ErasedTilesAreFreedAndRestored) {
    Doc d;
    d.Stroke("pressure_arc.txt", 0, 0, 0, 60);
    const int tiles = d.s.doc.currentLayer->image.CountTiles();
    BrushRecord r = d.brushes.Working().record;
    r.flags &= ~BrushRecord::kAntialias;  // full-strength erasing
    d.brushes.EditWorking(r);
    // The same path with a brush of 90.0 instead of 6.0 covers everything the first stroke
    // painted, so each tile ends up empty and is released. Undo must allocate them again.
    d.Stroke("pressure_arc.txt", 0, 0, 3, 900);
    EXPECT_EQ(d.s.doc.currentLayer->image.CountTiles(), 0);
    Undo(d.s);
    EXPECT_EQ(d.s.doc.currentLayer->image.CountTiles(), tiles);
}

TEST(UndoHistory, AllDataInFilesWhenAsked) {
    Doc d(2, 60, true);
    d.Stroke("spiral_edge.txt", 0, 0);
    DeleteLayer(d.s.doc, true);
    // One file for the stroke and one for the deleted layer.
    EXPECT_EQ(d.TempFiles(), 2);
    // A file number of zero or more marks a record whose data is in a file.
    for (int i = 0; i < d.s.undo.Count(); ++i) EXPECT_GE(d.s.undo.At(i)->fileNumber, 0);
    d.s.undo.Clear();
    EXPECT_EQ(d.TempFiles(), 0);
}

// --- what undo and redo tell the view ---

// Full-strength dots into the current layer, as one edit.
void Dots(Doc& d, std::initializer_list<std::pair<int, int>> points) {
    SetupDrawContext(d.s, &d.brushes, kToolBrush, -1, true);
    BeginDraw(d.s);
    for (auto [x, y] : points) WriteWithCapture(d.s.drawContext, x, y, 255);
    EndStep(d.s, false);
    EndDraw(d.s);
}

// Builds the result of a successful step. Edits pass a layer index and zeros for the size; canvas
// changes pass -1 for the layer and the size being returned to.
UndoResult Expect(UndoResult::Action action, Rect rect, int layer, int width, int height) {
    UndoResult r;
    r.done = true;
    r.action = action;
    r.rect = rect;
    r.layerIndex = layer;
    r.width = width;
    r.height = height;
    return r;
}

auto Seen(const UndoResult& r) {
    // Gathers the fields into a tuple so that one EXPECT_EQ compares them all and prints them on
    // failure; the action is turned into an int for the same reason.
    return std::tuple(r.done, static_cast<int>(r.action), r.rect.x, r.rect.y, r.rect.w, r.rect.h, r.layerIndex,
                      r.width, r.height);
}

// The result comes from the values the record keeps: an edit names its layer and the part
// of the canvas to redraw (none, a plain recompose, when the change lies wholly outside
// the canvas); a canvas change names the size it returns to. The same again after a
// round, from the records that undo and redo rebuilt.
TEST(UndoHistory, ResultsNameWhatTheViewRedraws) {
    struct Case {
        const char* name;
        std::function<void(Doc&)> op;
        UndoResult undo, redo;
    };
    const Case cases[] = {
        {"dots on layer 1",
         [](Doc& d) {
             SetCurrent(d.s.doc, 1, false);
             // Both ends count: x from 150 to 160 is 11 pixels and y from 150 to 170 is 21, which
             // gives the expected rectangle.
             Dots(d, {{150, 150}, {160, 170}});
         },
         Expect(UndoResult::RedrawRect, Rect{150, 150, 11, 21}, 1, 0, 0),
         Expect(UndoResult::RedrawRect, Rect{150, 150, 11, 21}, 1, 0, 0)},
        {"dots outside the canvas",
         [](Doc& d) {
             // The block covers x 250 to 289 and, once moved by 40, 290 to 329. The canvas ends at
             // x = 299, so the dots at 320 and 330 are outside it and the expected rectangle has x
             // = -1.
             Blob(d.s.doc.currentLayer->image, 250, 40, 40, 20, 0);
             MoveTool(d, 40, 0);  // the layer's table now reaches past the right edge
             // Removes the record of the move, so the dots are the one record that is undone and
             // redone.
             d.s.undo.Clear();
             Dots(d, {{320, 45}, {330, 50}});
         },
         Expect(UndoResult::Recompose, Rect{-1, 0, 0, 0}, 0, 0, 0),
         Expect(UndoResult::Recompose, Rect{-1, 0, 0, 0}, 0, 0, 0)},
        {"canvas resize", [](Doc& d) { ResizeCanvas(d, 30, -20, 250, 260); },
         Expect(UndoResult::CanvasSize, Rect{}, -1, 300, 200), Expect(UndoResult::CanvasSize, Rect{}, -1, 250, 260)},
        {"canvas scale", [](Doc& d) { ScaleCanvas(d); }, Expect(UndoResult::CanvasSizeDpi, Rect{}, -1, 300, 200),
         Expect(UndoResult::CanvasSizeDpi, Rect{}, -1, 150, 100)},
    };
    for (const Case& c : cases) {
        Doc d(3);
        c.op(d);
        ASSERT_EQ(d.s.undo.Count(), 1) << c.name;
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Seen(Undo(d.s)), Seen(c.undo)) << c.name << " undo " << round;
            EXPECT_EQ(Seen(Redo(d.s)), Seen(c.redo)) << c.name << " redo " << round;
        }
    }
}

// --- random sequences against snapshots ---

void RandomSequence(int limit, bool files, uint32_t seed, int steps) {
    // Checks the history against a simple model: states holds a snapshot for each recorded step,
    // pos is the one the document should match now, and undoable is how many undos should still
    // succeed. Undo and redo just move pos; a recorded edit adds a snapshot.
    Doc d(3, limit, files);
    SetupLayer(d.s, 1, u"hidden", 0x0000FF, 90, 0);
    Random rnd(seed);
    // The brush's own random numbers are seeded too, so a failing seed and step can be reproduced
    // exactly.
    d.s.drawContext.random.Seed(seed);
    const char* fixtures[] = {"pressure_arc.txt", "zigzag_repeats.txt", "spiral_edge.txt"};

    std::vector<Shot> states{TakeShot(d.s)};
    size_t pos = 0;
    int undoable = 0;
    const int lim = std::max(limit, 1);
    for (int step = 0; step < steps; ++step) {
        // Out of 22 values, 0 to 3 undo, 4 to 6 redo and the rest edit, with 7 to 10 all drawing
        // strokes. Undo being likelier than redo leaves redo steps pending, so later edits often
        // have to discard them.
        const int what = static_cast<int>(rnd.Rand32() % 22);
        std::string name;
        bool recorded = false;
        // Tells whether an operation was recorded. Count() wouldn't do: once the limit is reached,
        // a new record replaces an old one and the count can stay the same.
        const uint64_t added = d.s.undo.added;
        if (what < 4) {
            name = "undo";
            const bool done = Undo(d.s).done;
            // Undo must fail exactly when the limit or the start of the history is reached, even
            // though older snapshots remain in states.
            ASSERT_EQ(done, undoable > 0) << "step " << step;
            if (done) {
                --pos;
                --undoable;
            }
        } else if (what < 7) {
            name = "redo";
            const bool done = Redo(d.s).done;
            ASSERT_EQ(done, pos + 1 < states.size()) << "step " << step;
            if (done) {
                ++pos;
                ++undoable;
            }
        } else {
            SetCurrent(d.s.doc, static_cast<int>(rnd.Rand32() % d.s.doc.layers.Count()), false);
            // a runs from -40 to 119 and b from -30 to 89, so strokes and moves also reach beyond
            // the canvas edges.
            const int a = static_cast<int>(rnd.Rand32() % 160) - 40, b = static_cast<int>(rnd.Rand32() % 120) - 30;
            switch (what) {
                case 7: case 8: case 9: case 10:
                    name = "stroke";
                    d.Stroke(fixtures[rnd.Rand32() % 3], a, b, static_cast<int>(rnd.Rand32() % 6),
                             20 + static_cast<int>(rnd.Rand32() % 140), 40);
                    break;
                case 11: name = "new"; NewLayer(d.s.doc, true); break;
                case 12: name = "duplicate"; DuplicateLayer(d.s.doc); break;
                case 13: name = "delete"; DeleteLayer(d.s.doc, true); break;
                case 14: name = "merge down"; MergeDown(d.s.doc); break;
                case 15: {
                    name = "combine";
                    NullProgress p;
                    CombineVisible(d.s.doc, p);
                    break;
                }
                // The target runs from -1 to 4, which includes positions outside the layer list;
                // such a call has to leave the document unchanged or be recorded.
                case 16: name = "move to"; MoveTo(d.s.doc, static_cast<int>(rnd.Rand32() % 6) - 1, true); break;
                case 17: name = rnd.Rand32() & 1 ? "up" : "down"; name == "up" ? MoveUp(d.s.doc, true) : MoveDown(d.s.doc, true); break;
                case 18: name = "clear or merge move down"; (rnd.Rand32() & 1) ? ClearLayer(d.s.doc) : MergeMoveDown(d.s.doc); break;
                case 19: name = "layer move"; MoveTool(d, a, b); break;
                case 20: name = "flip"; (rnd.Rand32() & 1) ? FlipLayer(d.s.doc) : FlipAllLayers(d.s.doc); break;
                default: {
                    name = "canvas";
                    // A resize picks a size from 160 x 120 to 319 x 239 regardless of the present
                    // one. Scaling stops once the width is 60 or less, so repeated halving can't
                    // shrink the canvas to nothing: 300, 150, 75, 37.
                    if (rnd.Rand32() & 1)
                        ResizeCanvas(d, a / 4, b / 4, 200 + a, 150 + b);
                    else if (d.s.doc.width > 60)
                        ScaleCanvas(d);
                    break;
                }
            }
            recorded = d.s.undo.added != added;
            if (recorded) {
                // A new edit discards what could be redone. With five states and pos at 2, three
                // are kept, the new one is added and pos becomes 3.
                states.resize(pos + 1);
                states.push_back(TakeShot(d.s));
                ++pos;
                // The oldest record falls out at the limit: with a limit of 3, a fourth edit in a
                // row still leaves three undos.
                undoable = std::min(undoable + 1, lim);
            }
        }
        // Runs after unrecorded operations too, so an edit that changes the document without
        // leaving a record is caught here.
        ASSERT_EQ(Diff(TakeShot(d.s), states[pos]), "") << "seed " << seed << " step " << step << " " << name;
        ASSERT_EQ(d.s.undo.UndoCount(), undoable) << "step " << step << " " << name;
        if (files) {
            ASSERT_EQ(d.TempFiles(), d.s.undo.storage.FilesInUse());
        }
    }
}

TEST(UndoHistory, RandomSequencesWithTinyLimit) {
    // A limit of 3 makes records fall out of the history constantly during the 100 steps.
    for (uint32_t seed = 1; seed <= 3; ++seed) RandomSequence(3, false, seed, 100);
}

TEST(UndoHistory, RandomSequencesSpilledToFiles) {
    // The higher limit keeps more records alive at once, each step checking that the files on disk
    // match those the storage counts as in use.
    for (uint32_t seed = 11; seed <= 13; ++seed) RandomSequence(20, true, seed, 100);
}

}  // namespace
}  // namespace nibora
