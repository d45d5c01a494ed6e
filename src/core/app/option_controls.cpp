/*
 * Binds the option pages' controls to bit fields in the tool words through one constant table. A
 * caller finds the page for the tool or tab, takes that page's rows and passes each row with the
 * tool number to ReadOption, WriteOption or OptionEnabled. Word and SetWord pick the stored member
 * and widen or narrow it, so the masking works on 32 bits throughout. The tool number matters for
 * the shape page, where two tools share rows but have separate words.
 */
#include "app/option_controls.h"

#include <algorithm>

#include "session/option_flags.h"

namespace nibora {

namespace {

using K = OptionKind;
using W = ToolWord;
using R = OptionRule;
namespace p = option_page;

// Tool 2 and this one use the same rows; this number selects toolPolyErase over toolPolyPaint and
// lifts the fill density rule.
constexpr int kShapeEraseTool = 3;

// Pages in the order of the tools; each page's controls together.
constexpr OptionControl kControls[] = {
    // Dot pen: the dot size, thin lines, the eraser brush and the right button's eraser.
    {p::kDotPen, 1351, K::Radio, W::Dot, 0, 8, 0, 0},
    {p::kDotPen, 1352, K::Radio, W::Dot, 0, 8, 1, 0},
    {p::kDotPen, 1353, K::Radio, W::Dot, 0, 8, 2, 0},
    {p::kDotPen, 1401, K::Check, W::Dot, 8, 1, 0, 0},
    {p::kDotPen, 1402, K::Check, W::Dot, 9, 1, 0, 0},
    {p::kDotPen, 1403, K::Check, W::Dot, 10, 1, 0, 0},
    // Shape fill and shape eraser.
    {p::kShape, 1001, K::Slider, W::Shape, 0, 8, 1, 255, R::FillDensity, 1101},
    {p::kShape, 1301, K::Combo, W::Shape, 8, 3, 0, 2, R::ShapeFillOnly},
    {p::kShape, 1401, K::Check, W::Shape, 11, 1, 0, 0},
    // Opaque-range erase.
    {p::kOpaqueErase, 1401, K::Check, W::PaintErase, 0, 1, 0, 0},
    // Fill: density, region rule, write mode, threshold, reference layers.
    {p::kFill, 1001, K::Slider, W::Paint, 8, 8, 1, 255, R::FillDensity, 1101},
    {p::kFill, 1301, K::Combo, W::Paint, 1, 2, 0, 1},
    {p::kFill, 1302, K::Combo, W::Paint, 3, 3, 0, 3},
    {p::kFill, 1002, K::Slider, W::Paint, 16, 8, 0, 255, R::ThresholdRule, 1102},
    {p::kFill, 1401, K::Check, W::Paint, 0, 1, 0, 0},
    // Closed-area fill.
    {p::kClosedFill, 1001, K::Slider, W::PaintClose, 8, 8, 1, 255, R::FillDensity, 1101},
    {p::kClosedFill, 1301, K::Combo, W::PaintClose, 1, 3, 0, 3},
    {p::kClosedFill, 1401, K::Check, W::PaintClose, 0, 1, 0, 0},
    // Gradation (the preview and the edit and list buttons are the page's own).
    {p::kGradation, 1001, K::Slider, W::Grad, 0, 8, 1, 255, R::Always, 1101},
    {p::kGradation, 1301, K::Combo, W::Grad, 8, 3, 0, 3},
    {p::kGradation, 1401, K::Check, W::Grad, 11, 1, 0, 0},
    {p::kGradation, 1402, K::Check, W::Grad, 12, 1, 0, 0},
    // Move: which layers move.
    {p::kMove, 1351, K::Radio, W::Move, 0, 8, 0, 0},
    {p::kMove, 1352, K::Radio, W::Move, 0, 8, 1, 0},
    {p::kMove, 1353, K::Radio, W::Move, 0, 8, 2, 0},
    // Selection (the colour button is the page's own): density and brush-adds.
    {p::kSelection, 1001, K::Percent, W::Sel, 24, 8, 0, 100, R::Always, 1101},
    {p::kSelection, 1401, K::Check, W::Sel2, 0, 1, 0, 0},
};

uint32_t Word(const DrawSettings& t, int tool, ToolWord w) {
    switch (w) {
        case W::Dot: return t.toolDot;
        case W::Shape: return tool == kShapeEraseTool ? t.toolPolyErase : t.toolPolyPaint;
        case W::Paint: return t.toolPaint;
        case W::PaintErase: return t.toolPaintErase;
        case W::PaintClose: return t.toolPaintClose;
        case W::Grad: return t.toolGrad;
        case W::Move: return t.toolMove;
        case W::Sel: return t.toolSel;
        case W::Sel2: return t.toolSel2;
    }
    return 0;
}

// The casts drop high bits, so a row's shift plus bits must fit the width cast to here: 16 for
// Dot, Shape and Grad, 8 for PaintErase, Move and Sel2.
void SetWord(DrawSettings& t, int tool, ToolWord w, uint32_t v) {
    switch (w) {
        case W::Dot: t.toolDot = static_cast<uint16_t>(v); break;
        case W::Shape:
            (tool == kShapeEraseTool ? t.toolPolyErase : t.toolPolyPaint) = static_cast<uint16_t>(v);
            break;
        case W::Paint: t.toolPaint = v; break;
        case W::PaintErase: t.toolPaintErase = static_cast<uint8_t>(v); break;
        case W::PaintClose: t.toolPaintClose = v; break;
        case W::Grad: t.toolGrad = static_cast<uint16_t>(v); break;
        case W::Move: t.toolMove = static_cast<uint8_t>(v); break;
        case W::Sel: t.toolSel = v; break;
        case W::Sel2: t.toolSel2 = static_cast<uint8_t>(v); break;
    }
}

// Three bits at shift 8 give 0x700. The shift of 1u requires bits below 32.
uint32_t Mask(const OptionControl& c) { return ((1u << c.bits) - 1u) << c.shift; }

int Field(const DrawSettings& t, int tool, const OptionControl& c) {
    return static_cast<int>((Word(t, tool, c.word) & Mask(c)) >> c.shift);
}

}  // namespace

int OptionPageForTool(int tool) {
    switch (tool) {
        case 1: return p::kDotPen;
        case 2: case 3: return p::kShape;
        case 4: return p::kFill;
        case 5: return p::kOpaqueErase;
        case 6: return p::kClosedFill;
        case 7: return p::kGradation;
        case 10: return p::kMove;
        case 13: return p::kSelection;
        default: return 0;
    }
}

int FixedOptionPage(int tab) {
    // Tabs follow this order, not the page numbers: tab 2 is the texture page 509, tab 3 is 508.
    constexpr int kPages[] = {p::kRuler, p::kTexture, p::kHeadTail, p::kSettings};
    return tab >= 1 && tab <= 4 ? kPages[tab - 1] : 0;
}

std::span<const OptionControl> OptionControls() { return kControls; }

std::span<const OptionControl> PageOptionControls(int page) {
    // Takes the first unbroken run of rows with that page, so a row placed apart from its page's
    // others would be left out. A page without rows gives an empty span.
    const auto first = std::find_if(std::begin(kControls), std::end(kControls),
                                    [page](const OptionControl& c) { return c.page == page; });
    const auto last = std::find_if(first, std::end(kControls), [page](const OptionControl& c) { return c.page != page; });
    return {first, last};
}

// Full density is 128, not 255: 50 % gives 64 and 33 % gives 42.
int DensityByteFromPercent(int percent) { return static_cast<int>(std::clamp(percent, 0, 100) * 1.28 + 0.5); }

// Adding 64, half the divisor, rounds to nearest, so every percent survives the trip to a byte and
// back: 42 gives 33. Bytes above 128 read as 100.
int PercentFromDensityByte(int byte) { return std::min((std::clamp(byte, 0, 255) * 100 + 64) / 128, 100); }

int ReadOption(const DrawSettings& tools, int tool, const OptionControl& c) {
    const int field = Field(tools, tool, c);
    switch (c.kind) {
        case K::Check: return field;
        // Radio buttons of a group share one field, so at most one reads 1, and none does when the
        // field holds another value.
        case K::Radio: return field == c.value ? 1 : 0;
        case K::Percent: return PercentFromDensityByte(field);
        case K::Slider:
        case K::Combo: return field;
    }
    return field;
}

bool WriteOption(DrawSettings& tools, int tool, const OptionControl& c, int value) {
    int field = 0;
    switch (c.kind) {
        case K::Check: field = value ? 1 : 0; break;
        case K::Radio:
            if (!value) return false;  // a radio button is only ever switched on
            field = c.value;
            break;
        case K::Percent: field = DensityByteFromPercent(value); break;
        case K::Slider:
        // For these kinds value is the low end, so a density slider with range 1..255 stores 1
        // when given 0.
        case K::Combo: field = std::clamp(value, c.value, c.high); break;
    }
    const uint32_t before = Word(tools, tool, c.word);
    // Replaces only this control's bits: fill density 200 turns 0x00406403 into 0x0040C803.
    const uint32_t after = (before & ~Mask(c)) | ((static_cast<uint32_t>(field) << c.shift) & Mask(c));
    SetWord(tools, tool, c.word, after);
    return after != before;
}

bool OptionEnabled(const DrawSettings& tools, uint32_t optFlag, int tool, const OptionControl& c) {
    switch (c.rule) {
        case R::Always: return true;
        case R::FillDensity: return !(optFlag & kOptFillsUseBrushDensity) || tool == kShapeEraseTool;
        case R::ShapeFillOnly: return tool == 2;
        // This is the field of the fill page's combo 1301, so a change there can switch the
        // threshold slider on or off: 0x02 enables it, 0x04 does not.
        case R::ThresholdRule: return ((tools.toolPaint >> 1) & 3) == 1;
    }
    return true;
}

}  // namespace nibora
