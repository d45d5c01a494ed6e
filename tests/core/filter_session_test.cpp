// Filters on the session's current layer: one undo step, the selection as gate and box,
// the mask layer's cap, and the preview that leaves the document alone.
#include <gtest/gtest.h>

#include <vector>

#include "doc/document_ops.h"
#include "filter/filter_table.h"
#include "image/rgb_image.h"
#include "session/filter_session.h"
#include "session/undo_ops.h"
#include "util/message_sink.h"
#include "util/progress.h"

namespace nibora {
namespace {

struct Messages : MessageSink {
    std::vector<int> ids;
    void ShowMessage(int id) override { ids.push_back(id); }
};

struct Session {
    CanvasState s;
    Messages messages;

    Session(int w = 160, int h = 120) {
        NewCanvas(s, w, h, 96, true);
        AttachUndoRecorder(s);
        s.messages = &messages;
        // A layer moved off the grid to negative coordinates, reaching beyond the canvas.
        TileImage& img = s.doc.currentLayer->image;
        img.MoveOrigin(-29, -11, false);
        for (int y = -11; y < 100; ++y)
            for (int x = -29; x < 150; ++x)
                if ((x * 3 + y * 5) % 17 < 4) img.SetPixelRaw(x, y, 60 + (x + y) % 190);
    }
    ~Session() { s.undo.Clear(); }

    std::vector<int> Pixels() const {
        std::vector<int> out;
        const TileImage& img = s.doc.currentLayer->image;
        for (int y = -80; y < 200; ++y)
            for (int x = -80; x < 240; ++x) out.push_back(img.GetPixel(x, y));
        return out;
    }
    FilterValues Defaults(const FilterCommand& f) {
        FilterDialogSpec spec;
        if (f.resource) ParseFilterDialog(FilterDialogResource(f.resource), spec);
        return DefaultFilterValues(spec, s.doc.dpi, s.doc.currentIndex);
    }
};

// Every filter at its dialog defaults: one undo step that gives back the layer exactly, and
// redo gives the filtered layer again.
TEST(FilterSession, EveryFilterUndoesToTheOriginalLayer) {
    for (const FilterCommand& f : FilterCommands()) {
        SCOPED_TRACE(f.name);
        Session t;
        t.s.textureImage.Create(3, 3);
        t.s.textureImage.Data()[4] = 200;
        const std::vector<int> before = t.Pixels();
        RecordingProgress progress;
        FilterValues v = t.Defaults(f);
        // Values that change something where the defaults would not.
        if (f.command == 10302) v.slider[0] = 20;
        if (f.command == 10303) v.slider[0] = 200;
        if (f.command == 10320) v.list[1] = 4;  // add the layer to itself
        ASSERT_TRUE(RunFilter(t.s, f, v, progress));
        const std::vector<int> after = t.Pixels();
        if (f.command == 10312 && after == before) continue;  // no corner in these lines
        EXPECT_NE(after, before);
        EXPECT_EQ(t.s.undo.UndoCount(), 1);
        ASSERT_TRUE(Undo(t.s).done);
        EXPECT_EQ(t.Pixels(), before);
        ASSERT_TRUE(Redo(t.s).done);
        EXPECT_EQ(t.Pixels(), after);
        EXPECT_TRUE(t.messages.ids.empty());
        EXPECT_GT(progress.range, 0);
    }
}

TEST(FilterSession, TheSelectionConfinesTheResult) {
    Session t;
    TileImage& sel = t.s.selectionImage;
    sel.Init(160, 120);
    for (int y = 30; y < 70; ++y)
        for (int x = 20 + y / 2; x < 90; ++x) sel.SetPixelRaw(x, y, 255);
    EXPECT_EQ(FilterRectangle(t.s), (Box{35, 30, 89, 69}));
    const TileImage& img = t.s.doc.currentLayer->image;
    TileImage before;
    before.CopyFrom(img);
    for (int command : {10300, 10306, 10314}) {
        SCOPED_TRACE(command);
        const FilterCommand& f = *FindFilterCommand(command);
        NullProgress progress;
        ASSERT_TRUE(RunFilter(t.s, f, t.Defaults(f), progress));
        int changed = 0;
        for (int y = -11; y < 130; ++y)
            for (int x = -29; x < 170; ++x) {
                if (sel.GetPixel(x, y) == 0) {
                    ASSERT_EQ(img.GetPixel(x, y), before.GetPixel(x, y)) << x << "," << y;
                }
                changed += img.GetPixel(x, y) != before.GetPixel(x, y);
            }
        EXPECT_GT(changed, 100);
        Undo(t.s);
    }
}

TEST(FilterSession, TheMaskLayerCapsTheResult) {
    Session t;
    Layer* mask = t.s.doc.layers.CreateLayer(160, 120);
    mask->flags |= kLayerMaskLayer;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) mask->image.SetPixelRaw(x, y, x < 80 ? 100 : 0);
    NullProgress progress;
    ASSERT_TRUE(RunFilter(t.s, *FindFilterCommand(10300), {}, progress));
    const TileImage& img = t.s.doc.currentLayer->image;
    EXPECT_EQ(img.GetPixel(10, 110), 100);  // empty, inverted to 255, capped
    EXPECT_EQ(img.GetPixel(120, 110), 0);   // masked out
}

TEST(FilterSession, PreviewLeavesTheDocumentAlone) {
    Session t(120, 300);
    const FilterCommand& gauss = *FindFilterCommand(10306);
    FilterValues v = t.Defaults(gauss);
    v.slider[0] = 3;
    const std::vector<int> before = t.Pixels();
    RgbImage preview;
    ASSERT_TRUE(MakeFilterPreview(t.s, gauss, v, 500, 40, preview));  // x moved back into the canvas
    EXPECT_EQ(preview.Width(), 120);
    EXPECT_EQ(preview.Height(), 200);
    EXPECT_EQ(t.Pixels(), before);
    EXPECT_EQ(t.s.undo.Count(), 0);
    // The preview shows what the filter writes there, as grey.
    NullProgress progress;
    ASSERT_TRUE(RunFilter(t.s, gauss, v, progress));
    const TileImage& img = t.s.doc.currentLayer->image;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(preview.GetPixel(x, y) & 0xFFFFFF, 0x010101u * (255 - img.GetPixel(x, y + 40))) << x << "," << y;
    // Filters without a preview box have no preview.
    EXPECT_FALSE(MakeFilterPreview(t.s, *FindFilterCommand(10320), {}, 0, 0, preview));
}

}  // namespace
}  // namespace nibora
