/*
 * Runs the area tools on the current layer as single undo steps. The fills choose a reference
 * image, let StartFill prepare a job from the seed, and pass it to Run, which opens the step,
 * paints and closes it. The gradation has no job: it works out a box and draws straight into the
 * open step. Tests that can end in Nothing come before BeginDraw, so an operation with no effect
 * opens no step. The options are packed as bits in the session's tool words.
 */
#include "session/fill_operation.h"

#include "draw/brush_list.h"
#include "draw/flood_fill.h"
#include "session/draw_operation.h"
#include "session/option_flags.h"
#include "util/message_sink.h"

namespace nibora {
namespace {

constexpr int kMessageNoMemory = 41005;

FillOutcome NoMemory(CanvasState& s) {
    if (s.messages) s.messages->ShowMessage(kMessageNoMemory);
    return FillOutcome::NoMemory;
}

// Runs a prepared job as one undo step on the current layer.
FillOutcome Run(CanvasState& s, FillJob& job, int tool, Progress* progress) {
    // Fills take no brush record, hence the null list and the index -1. The density is already in
    // the job.
    SetupDrawContext(s, nullptr, tool, -1, false);
    BeginDraw(s);
    const bool ok = RunFill(job, s.drawContext, progress);
    // Closed even when the fill failed, so that pixels written up to then are shown and the
    // capture is released.
    EndDrawWithStep(s);
    return ok ? FillOutcome::Done : NoMemory(s);
}

}  // namespace

int FillDensity(const CanvasState& s, int tool, uint32_t optFlag, const BrushList& brushes) {
    // Both the option bit and a selected brush are needed; otherwise the density is bits 8 to 15
    // of the tool's own word, so 0x6400 gives 100.
    if ((optFlag & kOptFillsUseBrushDensity) && brushes.Current()) return brushes.Working().record.density;
    const uint32_t word = tool == kToolClosedFill ? s.tools.toolPaintClose : s.tools.toolPaint;
    return static_cast<int>((word >> 8) & 0xFF);
}

FillOutcome FillAt(CanvasState& s, int tool, int x, int y, bool altHeld, int density, Progress* progress) {
    Layer* layer = s.doc.currentLayer;
    if (!layer) return FillOutcome::Nothing;
    const bool erase = tool == kToolOpaqueErase;
    // Bit 0 of the tool's word switches the reference layers on, and Alt overrides it for this one
    // press.
    const bool references = ((erase ? s.tools.toolPaintErase : s.tools.toolPaint) & 1) && !altHeld;
    const TileImage* reference = s.doc.layers.FillReferenceChain(&layer->image, references);
    FillMode mode = FillMode::OpaqueErase;
    // Bits 1 and 2 hold the mode: the value 1 (word 0x2) compares with the threshold, and the
    // other values fill with anti-aliasing.
    if (!erase) mode = ((s.tools.toolPaint >> 1) & 3) == 1 ? FillMode::BelowThreshold : FillMode::AntiAlias;
    const int threshold = static_cast<int>((s.tools.toolPaint >> 16) & 0xFF);
    FillJob job;
    const FillStart r = StartFill(job, layer->image, *reference, s.doc.width, s.doc.height, x, y, density, threshold,
                                  mode);
    if (r == FillStart::Nothing) return FillOutcome::Nothing;
    if (r == FillStart::NoMemory) return NoMemory(s);
    return Run(s, job, tool, progress);
}

FillOutcome ClosedAreaFill(CanvasState& s, const TileImage& outline, const Box& dirty, int density,
                           Progress* progress) {
    Layer* layer = s.doc.currentLayer;
    if (!layer || dirty.Empty()) return FillOutcome::Nothing;
    const TileImage* reference = s.doc.layers.FillReferenceChain(&layer->image, s.tools.toolPaintClose & 1);
    TileImage prepared;
    if (!PrepareClosedArea(outline, dirty, *reference, prepared)) return NoMemory(s);
    FillJob job;
    // The seed is the pixel diagonally outside the outline's box: a box starting at (10, 20) is
    // seeded at (9, 19). For a box at the canvas corner it is (-1, -1), so the seed may lie off
    // the canvas.
    const FillStart r = StartFill(job, layer->image, prepared, s.doc.width, s.doc.height, dirty.x1 - 1, dirty.y1 - 1,
                                  density, 0, FillMode::ClosedArea);
    if (r == FillStart::Nothing) return FillOutcome::Nothing;
    if (r == FillStart::NoMemory) return NoMemory(s);
    return Run(s, job, kToolClosedFill, progress);
}

FillOutcome GradationAt(CanvasState& s, const Gradation& g, GradPoint32 p0, GradPoint32 p1, Progress* progress) {
    Layer* layer = s.doc.currentLayer;
    // Two equal points give the gradation no direction or length.
    if (!layer || (p0.x == p1.x && p0.y == p1.y)) return FillOutcome::Nothing;
    const uint16_t word = s.tools.toolGrad;
    GradTable table;
    // The low byte and bit 11 shape the colour table, bit 12 is passed to DrawGradient below, and
    // bits 8 to 10 are the draw type that SetupDrawContext reads.
    MakeGradTable(g, word & 0xFF, (word & 0x800) != 0, table);
    Box box;
    if (s.selectionImage.CountTiles() > 0) {
        const PixelBounds b = s.selectionImage.TilesBox();
        // TilesBox has exclusive right and bottom edges while Box is inclusive, hence the minus
        // one: edges 0 and 64 become 0 to 63.
        box = Box{b.left, b.top, b.right - 1, b.bottom - 1};
        // The selection's own extent: its tiles bound it, the canvas and layer clip it.
        box = IntersectBox(box, layer->image.ReachBox(s.doc.width, s.doc.height));
    } else {
        box = layer->image.ReachBox(s.doc.width, s.doc.height);
    }
    if (box.Empty()) return FillOutcome::Nothing;
    SetupDrawContext(s, nullptr, kToolGradation, -1, false);
    BeginDraw(s);
    const int shape = s.tools.toolDrawType[kToolGradation];
    // A stored shape above 2 is drawn as Linear.
    DrawGradient(shape <= 2 ? static_cast<GradShape>(shape) : GradShape::Linear, s.drawContext, p0, p1, box, table,
                 (word & 0x1000) != 0, progress);
    EndDrawWithStep(s);
    return FillOutcome::Done;
}

}  // namespace nibora
