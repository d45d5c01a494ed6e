// What the settings give the session: the first document and its view at start-up, the
// set-up of every document, the blank document that stands in for a size that cannot be
// made, and the tool settings handed back at shutdown.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/document_setup.h"
#include "doc/document_ops.h"
#include "draw/random.h"
#include "scratch_dir.h"

namespace nibora {
namespace {

// Checks how settings pass into a session and back. StartSession fills a CanvasState and a
// ViewState from the settings, and KeepSessionSettings later copies the tool state the other way.
// SetUpDocument is also tried alone, after NewCanvas has given it a canvas, and NewDocumentOrBlank
// is tried with sizes on both sides of the limit. The fixture supplies the scratch directory that
// the session test passes on as the place for undo files.
class DocumentSetupTest : public ScratchDirTest {};

TEST_F(DocumentSetupTest, StartSessionTakesTheSettingsAndShutdownGivesThemBack) {
    Settings cfg;
    cfg.env.defImgW = 640;
    cfg.env.defImgH = 480;
    cfg.env.lastDpi = 300;
    // Five different colours, so a wrong index shows: selection 2 counts from zero and must give
    // 0x3300FF as the paper.
    cfg.env.colImgBkReg = {0x111111, 0x222222, 0x3300FF, 0x444444, 0x555555};
    cfg.env.colImgBkSel = 2;
    cfg.env.undoCnt = 7;
    cfg.env.optFlag = 0x45 | kOptUndoInFiles;
    cfg.env.defScale = 200;
    cfg.env.gridW = 33;
    cfg.env.gridCouCol = 0x12345678;
    cfg.env.headTail = {0x1020, 0x3040, 0, 0xFFFF};
    cfg.draw.toolNo = 5;
    cfg.draw.toolSel = 0x11223344;
    cfg.draw.toolDrawType[14] = 3;

    CanvasState s;
    ViewState view;
    ASSERT_TRUE(StartSession(s, view, cfg, dir_, 1234));
    EXPECT_EQ(s.doc.width, 640);
    EXPECT_EQ(s.doc.height, 480);
    EXPECT_EQ(s.doc.dpi, 300);
    EXPECT_EQ(s.doc.layers.Count(), 1);
    EXPECT_EQ(s.doc.currentLayer, s.doc.layers.Top());
    EXPECT_EQ(s.canvasImage.Width(), 640);
    EXPECT_EQ(s.canvasImage.Height(), 480);
    EXPECT_EQ(s.doc.paperColour, 0x3300FFu);
    EXPECT_EQ(s.drawContext.canvasWidth, 640);
    EXPECT_EQ(s.drawContext.canvasHeight, 480);
    EXPECT_EQ(s.undo.limit, 7);
    EXPECT_EQ(s.undo.storage.tempDir, dir_);
    EXPECT_TRUE(s.undo.storage.preferFiles);
    EXPECT_EQ(s.tools, cfg.draw);
    EXPECT_EQ(s.headTail, cfg.env.headTail);
    EXPECT_EQ(view.zoom, 200);
    EXPECT_EQ(view.settings.gridW, 33);
    EXPECT_EQ(view.settings.gridCouCol, 0x12345678u);
    // A second generator with the seed given to StartSession must produce the same first number.
    // This fails if start-up ignores the seed or draws from the generator before handing it over.
    Random seeded(1234);
    EXPECT_EQ(s.drawContext.random.Rand32(), seeded.Rand32());
    // The document's operations leave their records.
    EXPECT_EQ(NewLayer(s.doc, true), DocResult::Changed);
    EXPECT_EQ(s.undo.Count(), 1);
    s.undo.Clear();

    // What the tools changed during the session is what the settings keep; nothing else moves.
    s.tools.toolNo = 9;
    s.headTail[2] = 0x5050;
    // The copy starts equal to cfg, so after the tool and head/tail values are put back below,
    // comparing the whole structure reveals any other setting that was touched.
    Settings kept = cfg;
    KeepSessionSettings(s, kept);
    EXPECT_EQ(kept.draw, s.tools);
    EXPECT_EQ(kept.env.headTail, s.headTail);
    kept.draw = cfg.draw;
    kept.env.headTail = cfg.env.headTail;
    EXPECT_EQ(kept, cfg);
}

TEST(DocumentSetup, EveryDocumentFollowsTheSettings) {
    struct Case {
        int16_t undoCnt;
        uint32_t optFlag;
        uint8_t paperSel;
        int limit;
        bool files;
        uint32_t paper;
    };
    // The undo limit has a floor of 1, so both 0 and -5 give 1 while 60 passes unchanged. Only the
    // second row sets the file flag, which shows that the other option bits in 0x45 do not switch
    // it on.
    const Case cases[] = {
        {60, 0x45, 1, 60, false, 0x00FF00},
        {0, kOptUndoInFiles, 4, 1, true, 0x0000FF},  // at least one step
        {-5, 0, 7, 1, false, 0xFF0000},             // an index above 4 takes entry 0
    };
    for (const Case& c : cases) {
        EnvSettings env;
        env.undoCnt = c.undoCnt;
        env.optFlag = c.optFlag;
        env.colImgBkReg = {0xFF0000, 0x00FF00, 0x808080, 0x404040, 0x0000FF};
        env.colImgBkSel = c.paperSel;
        CanvasState s;
        // The canvas must exist first, because SetUpDocument takes the draw context's 50 x 60 from
        // it and not from the settings.
        ASSERT_TRUE(NewCanvas(s, 50, 60, 72, true));
        SetUpDocument(s, env, "undo");
        EXPECT_EQ(s.undo.limit, c.limit) << c.undoCnt;
        EXPECT_EQ(s.undo.storage.preferFiles, c.files) << c.optFlag;
        EXPECT_EQ(s.doc.paperColour, c.paper) << int{c.paperSel};
        EXPECT_EQ(s.drawContext.canvasWidth, 50);
        EXPECT_EQ(s.drawContext.canvasHeight, 60);
    }
}

TEST(DocumentSetup, ASizeThatCannotBeMadeGivesTheBlankDocument) {
    struct Case {
        int w, h, dpi;
        bool asked;
        int width, height, wantDpi;
        int message;
    };
    // A side of 9999 is still accepted and 10000 is refused, whether it is the width or the
    // height. The replacement is 400 x 400 at 96 dpi, so the requested 72 or 300 is dropped as
    // well, and message 41005 reports it.
    const Case cases[] = {
        {640, 480, 300, true, 640, 480, 300, 0},
        {9999, 1, 72, true, 9999, 1, 72, 0},
        {10000, 20, 72, false, 400, 400, 96, 41005},
        {20, 10000, 300, false, 400, 400, 96, 41005},
    };
    for (const Case& c : cases) {
        CanvasState s;
        // Start from an existing document with a layer added, so the later count of one layer
        // proves that the old contents were replaced in the accepted and the refused cases alike.
        ASSERT_TRUE(NewCanvas(s, 33, 44, 150, true));
        NewLayer(s.doc, false);
        const NewDocumentOutcome out = NewDocumentOrBlank(s, c.w, c.h, c.dpi);
        EXPECT_EQ(out.asked, c.asked) << c.w << "x" << c.h;
        EXPECT_TRUE(out.usable);
        EXPECT_EQ(out.MessageId(), c.message);
        EXPECT_EQ(s.doc.width, c.width);
        EXPECT_EQ(s.doc.height, c.height);
        EXPECT_EQ(s.doc.dpi, c.wantDpi);
        EXPECT_EQ(s.doc.layers.Count(), 1);
        EXPECT_NE(s.doc.currentLayer, nullptr);
        EXPECT_EQ(s.canvasImage.Width(), c.width);
        EXPECT_EQ(s.canvasImage.Height(), c.height);
    }
    // The first document likewise.
    Settings cfg;
    // A width of 12000 is over the limit, yet StartSession still succeeds: it falls back to the
    // blank document, and the 600 dpi from the settings gives way to 96.
    cfg.env.defImgW = 12000;
    cfg.env.lastDpi = 600;
    CanvasState s;
    ViewState view;
    ASSERT_TRUE(StartSession(s, view, cfg, {}, 1));
    EXPECT_EQ(s.doc.width, 400);
    EXPECT_EQ(s.doc.height, 400);
    EXPECT_EQ(s.doc.dpi, 96);
    EXPECT_EQ(s.drawContext.canvasWidth, 400);
}

}  // namespace
}  // namespace nibora
