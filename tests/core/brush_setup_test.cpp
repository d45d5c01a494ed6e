// From the stored brush to the run-time parameters and the draw context; the tool set-up
// of the draw context; brush images; the pressure exponent arithmetic.
#include <gtest/gtest.h>

#include "doc/document_ops.h"
#include "session/draw_operation.h"
#include "draw/brush_image_cache.h"
#include "draw/brush_params.h"
#include "draw/brush_setup.h"
#include "draw/draw_context.h"
#include "draw/pressure_curve.h"
#include "image/rgb_image.h"
#include "draw/brush_list.h"

namespace nibora {
namespace {

// Each test builds its own state, but the calls inside a test build on one another. The first test
// applies one record three times to the same parameters and draw context, so values left by an
// earlier call show whether the next one replaces or keeps them. The tool test likewise lets mask
// flags and selection content pile up in one canvas state. The cache test swaps file reading for a
// recording loader, so folders, reuse and reloading can be read off the requested paths. The
// pressure test is plain integer and power arithmetic without state.
TEST(BrushSetup, RecordToParameters) {
    GreyImage tip = GreyImage::Disc(8), own, option;
    own.Create(4, 4);
    option.Create(2, 2);
    BrushRecord r = BrushRecord::Default();
    r.drawType = 5;
    // The stored integers are scaled: size is in tenths (123 gives 12.3), minSize in thousandths
    // (250 gives 0.25) and sizeGamma in hundredths (150 gives 1.5).
    r.size = 123;
    r.minSize = 250;
    r.sizeGamma = 150;
    r.randomSizeMin = 400;
    r.scatter = 0;
    r.rotationMode = 1;
    r.randomAngle = 30;
    r.smoothing = 2;
    r.smoothingCount = 7;
    r.flags = BrushRecord::kCurve | BrushRecord::kRectScatter;
    BrushParams bp;
    // A nonzero carry makes the keep argument visible: false resets it to 0, true leaves the 5
    // alone.
    bp.carry = 5;
    DrawContext dc;
    // The tip image is null, so the default tip must be used. A texture image is passed too, which
    // shows that the texture name decides, not whether an image is there.
    ApplyBrushRecord(r, BrushImages{nullptr, &own}, &option, tip, false, bp, dc);
    EXPECT_EQ(dc.drawType, DrawType::Overwrite);  // type 5: overwrite that also clears
    EXPECT_EQ(bp.overwriteClear, 1);
    EXPECT_EQ(dc.brushShape, &tip);
    EXPECT_EQ(dc.texture, &option);  // "?": the option window's texture
    EXPECT_DOUBLE_EQ(bp.size, 12.3);
    EXPECT_DOUBLE_EQ(bp.minSizeRatio, 0.25);
    EXPECT_EQ(bp.gammaFlags, 1);
    EXPECT_DOUBLE_EQ(bp.sizeGamma, 1.5);
    EXPECT_EQ(bp.randomFlags, 1 | 4);
    EXPECT_EQ(bp.rotationFlags, 1 | 2);
    // The stored count 7 gives 8 while smoothing is on. With smoothing 0 the later call yields 0,
    // although the count is still 7.
    EXPECT_EQ(bp.smoothingN, 8);
    EXPECT_EQ(bp.antialias, 0);
    EXPECT_EQ(bp.curve, 1);
    EXPECT_EQ(bp.carry, 0);  // not kept

    r.drawType = 4;  // blur: spacing from the density
    r.density = 204;
    r.SetTextureName("grain.png");
    r.smoothing = 0;
    bp.carry = 5;
    ApplyBrushRecord(r, BrushImages{&own, &own}, &option, tip, true, bp, dc);
    EXPECT_EQ(dc.drawType, DrawType::Blur);
    EXPECT_DOUBLE_EQ(bp.spacing, 51 / 255.0 + 0.02);
    EXPECT_EQ(dc.texture, &own);
    // Now that the brush brings its own tip image, it takes precedence over the default tip.
    EXPECT_EQ(dc.brushShape, &own);
    EXPECT_EQ(bp.smoothingN, 0);
    EXPECT_EQ(bp.carry, 5);  // kept

    r.SetTextureName("?");
    // The context still points to the texture of the previous call, so the set-up has to write
    // null and not just skip the assignment.
    ApplyBrushRecord(r, BrushImages{}, nullptr, tip, true, bp, dc);
    EXPECT_EQ(dc.texture, nullptr);  // "?" without an option texture: none
}

TEST(BrushSetup, ToolsAndMaskLayer) {
    CanvasState s;
    NewCanvas(s, 100, 100, 96, true);
    NewLayer(s.doc, false);
    NewLayer(s.doc, false);  // three layers; index 0 current
    s.tools.toolDot = 0x102;
    // The shifted part sits at a different bit in each word: bit 3 here, bit 8 in toolGrad, bit 1
    // in toolPaintClose. The other set bits must not alter the resulting draw type.
    s.tools.toolPaint = 0xFFFF01 | (3 << 3);
    s.tools.toolGrad = 255 | (1 << 8);
    s.tools.toolPaintClose = 0xFF01 | (2 << 1);
    s.tools.toolPolyPaint = 0x8FF | (7 << 8);  // out of range: the plain overlay
    struct Case {
        int tool;
        DrawType type;
    };
    const Case cases[] = {{kToolDot, DrawType::Overwrite},   {kToolShapeFill, DrawType::Overlay},
                          {kToolShapeErase, DrawType::Erase}, {kToolFill, DrawType::Erase},
                          {kToolOpaqueErase, DrawType::Erase}, {kToolClosedFill, DrawType::Overwrite},
                          {kToolGradation, DrawType::Compare}, {kToolText, DrawType::Overlay},
                          {kToolSelection, DrawType::Overwrite}};
    // The same context is set up again for each tool, so a type left from the previous case would
    // show up as a mismatch.
    for (const Case& c : cases) {
        SetupDrawContext(s, nullptr, c.tool, -1, false);
        EXPECT_EQ(s.drawContext.drawType, c.type) << c.tool;
    }
    // The loop ended on the selection tool, so the dot tool is set up again before its plot kind
    // and thin line are read.
    SetupDrawContext(s, nullptr, kToolDot, -1, false);
    EXPECT_EQ(s.drawContext.plotKind, PlotKind::Plot3);
    EXPECT_TRUE(s.drawContext.thinLine);

    // The designated mask layer limits drawing on every layer, itself included.
    s.doc.layers.LayerAt(2)->flags |= kLayerMaskLayer;
    SetupDrawContext(s, nullptr, kToolFill, -1, false);
    EXPECT_EQ(s.drawContext.limitImage, &s.doc.layers.LayerAt(2)->image);
    // Masked by the layer below: the nearest lower layer without that flag.
    s.doc.layers.LayerAt(0)->flags |= kLayerMaskByLower;
    // Layer 1 carries the flag as well and cannot serve as the mask for layer 0; index 2, the
    // bottom layer, is the next one without it.
    s.doc.layers.LayerAt(1)->flags |= kLayerMaskByLower;
    SetupDrawContext(s, nullptr, kToolFill, -1, false);
    EXPECT_EQ(s.drawContext.limitImage, &s.doc.layers.LayerAt(2)->image);
    // Rectangle editing ignores masks: the limit is null although all the mask flags are still
    // set.
    SetupDrawContext(s, nullptr, kToolRectEdit, -1, false);
    EXPECT_EQ(s.drawContext.limitImage, nullptr);

    // A selection holding tiles gates; an empty one does not.
    s.selectionImage.Init(100, 100);
    SetupDrawContext(s, nullptr, kToolFill, -1, false);
    EXPECT_EQ(s.drawContext.selectionImage, nullptr);
    // Init only gives the selection its size. Writing one pixel creates the first tile, and from
    // then on the context points to the state's own image, not to a copy.
    s.selectionImage.SetPixelRaw(5, 5, 255);
    SetupDrawContext(s, nullptr, kToolFill, -1, false);
    EXPECT_EQ(s.drawContext.selectionImage, &s.selectionImage);
}

TEST(BrushImageCache, LoadsConvertsAndCounts) {
    BrushImageCache cache;
    cache.SetFolders("B", "T");
    std::vector<std::string> asked;
    cache.SetLoader([&](const std::string& path, RgbImage& out, bool& alpha) {
        asked.push_back(path);
        // The loader reports success for the 4 x 2 image, so the refusal has to come from the
        // cache.
        if (path == "B/wide.png") {
            out.Create(4, 2);
            return true;
        }
        out.Create(2, 2);
        // Alpha and blue differ so that the grey value tells which one was used: 0x80 from alpha,
        // or 255 - 64 = 191 from blue.
        out.Bits()[0] = 0x80FFFF40;  // alpha 0x80, blue 0x40
        alpha = path.find("alpha") != std::string::npos;
        return path != "B/missing.png";
    });
    // The loader would succeed for these names, so the null results come from the cache's own
    // check of the name.
    EXPECT_EQ(cache.AcquireBrushImage(BrushImageKind::Tip, ""), nullptr);
    EXPECT_EQ(cache.AcquireBrushImage(BrushImageKind::Texture, "?x"), nullptr);
    EXPECT_EQ(cache.AcquireBrushImage(BrushImageKind::Tip, "missing.png"), nullptr);
    EXPECT_EQ(cache.AcquireBrushImage(BrushImageKind::Tip, "wide.png"), nullptr);  // not square
    const GreyImage* a = cache.AcquireBrushImage(BrushImageKind::Tip, "Round.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Data()[0], 255 - 0x40);  // no alpha: 255 minus blue
    // Names match regardless of case: the same image comes back and its reference count rises to
    // 2.
    EXPECT_EQ(cache.AcquireBrushImage(BrushImageKind::Tip, "ROUND.PNG"), a);
    EXPECT_EQ(cache.References(a), 2);
    const GreyImage* b = cache.AcquireBrushImage(BrushImageKind::Texture, "alpha.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Data()[0], 0x80);
    EXPECT_EQ(asked.back(), "T/alpha.png");
    const size_t loads = asked.size();
    // Two releases balance the two acquires. After the second, the pointer must not be used again;
    // only the texture remains in the cache.
    cache.ReleaseBrushImage(a);
    cache.ReleaseBrushImage(a);
    EXPECT_EQ(cache.Count(), 1);
    cache.AcquireBrushImage(BrushImageKind::Tip, "round.png");
    EXPECT_EQ(asked.size(), loads + 1);  // freed at zero: loaded again
}

TEST(PressureCurve, DragAndSteps) {
    // Exponents are in hundredths, so 100 is the straight line. With size 110 the full drag is 100
    // long, covering 99 steps down to 1 or 500 steps up to 600.
    EXPECT_EQ(PressureExponentFromDrag(0, 0, 110), 100);
    EXPECT_EQ(PressureExponentFromDrag(-100, 0, 110), 1);
    EXPECT_EQ(PressureExponentFromDrag(0, 300, 110), 600);     // beyond the box: clamped
    // The drag is 50 long (a 30-40-50 triangle); 50 * 99 / 100 truncates to 49, which gives 51.
    EXPECT_EQ(PressureExponentFromDrag(30, -40, 110), 100 - 50 * 99 / 100);
    EXPECT_EQ(PressureExponentFromDrag(0, 1, 510), 100);       // 101 snaps to 100
    EXPECT_EQ(PressureExponentFromDrag(0, 2, 110), 110);
    EXPECT_EQ(PressureExponentFromDrag(5, 5, 5), 100);         // no room to drag
    // Stepping stops at the same ends, 1 and 600, as dragging.
    EXPECT_EQ(StepPressureExponent(600, 1), 600);
    EXPECT_EQ(StepPressureExponent(1, -1), 1);
    EXPECT_DOUBLE_EQ(PressureCurve(0.25, 200), 0.0625);
    EXPECT_DOUBLE_EQ(PressureCurve(0.25, 100), 0.25);
}

}  // namespace
}  // namespace nibora
