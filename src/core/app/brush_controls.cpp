/*
 * Ties the brush window's controls to fields of a brush record through one constant table. Reading
 * and writing go through the same row, which names the field, its range and, for flags, the bit,
 * so a new control on an existing field needs only a row. Edits work on a record passed by value
 * and return the changed copy. Choosing a tip or texture image is the exception: it changes the
 * brush list's working copy itself, after a test load.
 */
#include "app/brush_controls.h"

#include <algorithm>
#include <string>

#include "draw/pressure_curve.h"

namespace nibora {

namespace {

using K = BrushControlKind;
using F = BrushField;
namespace p = brush_page;

// Rows of one page must stay together, since a page is handed out as a single span. Control
// numbers repeat between pages (1001 is size on the main page and spacing's neighbour MinSize on
// the first tab), so a row is identified by page and control together. The two radio rows share
// flag bit 2 and differ in low, the bit value each stands for.
constexpr BrushControl kControls[] = {
    // Main page.
    {p::kMain, 1301, K::Combo, F::SaveMode, 0, 2, 0, 1101},
    {p::kMain, 1001, K::Slider, F::Size, 5, 6000, 0, 1102},
    {p::kMain, 1002, K::Slider, F::Density, 1, 255, 0, 1103},
    {p::kMain, 1302, K::Combo, F::Smoothing, 0, 3, 0, 1104},
    {p::kMain, 1303, K::Combo, F::SmoothingCount, 0, 49},
    {p::kMain, 1304, K::Combo, F::DrawType, 0, 5, 0, 1105},
    // Tab 0: pressure minima and spacing.
    {p::kPressure, 1001, K::Slider, F::MinSize, 0, 1000, 0, 1101},
    {p::kPressure, 1002, K::Slider, F::MinDensity, 0, 1000, 0, 1102},
    {p::kPressure, 1003, K::Slider, F::Spacing, 6, 400, 0, 1103},
    // Tab 1: random size and scatter.
    {p::kRandom, 1001, K::Slider, F::RandomSizeMin, 0, 1000, 0, 1101},
    {p::kRandom, 1002, K::Slider, F::Scatter, 0, 500, 0, 1102},
    {p::kRandom, 1351, K::Radio, F::Flags, 0, 0, 2},
    {p::kRandom, 1352, K::Radio, F::Flags, 1, 0, 2},
    // Tab 2: pressure curves.
    {p::kCurves, 1001, K::Curve, F::SizeGamma, kExponentMin, kExponentMax, 0, 1101},
    {p::kCurves, 1002, K::Curve, F::DensityGamma, kExponentMin, kExponentMax, 0, 1102},
    // Tab 3: rotation (the tip's name box is the page's own).
    {p::kTip, 1302, K::Combo, F::RotationMode, 0, 1, 0, 1101},
    {p::kTip, 1001, K::Slider, F::Angle, 0, 359, 0, 1102},
    {p::kTip, 1002, K::Slider, F::RandomAngle, 0, 180, 0, 1103},
    // Tab 4: anti-aliasing and curve (the texture's name box is the page's own).
    {p::kTexture, 1401, K::Check, F::Flags, 0, 0, 0},
    {p::kTexture, 1402, K::Check, F::Flags, 0, 0, 1},
};

int Get(const BrushRecord& r, BrushField f) {
    switch (f) {
        case F::SaveMode: return r.saveMode;
        case F::Size: return r.size;
        case F::Density: return r.density;
        case F::Smoothing: return r.smoothing;
        case F::SmoothingCount: return r.smoothingCount;
        case F::DrawType: return r.drawType;
        case F::MinSize: return r.minSize;
        case F::MinDensity: return r.minDensity;
        case F::Spacing: return r.spacing;
        case F::RandomSizeMin: return r.randomSizeMin;
        case F::Scatter: return r.scatter;
        case F::SizeGamma: return r.sizeGamma;
        case F::DensityGamma: return r.densityGamma;
        case F::RotationMode: return r.rotationMode;
        case F::Angle: return r.angle;
        case F::RandomAngle: return r.randomAngle;
        case F::Flags: return r.flags;
    }
    return 0;
}

// Narrows without a range check, so the value must already fit the field; the limits in the table
// and the clamping in WriteBrushControl see to that.
void Set(BrushRecord& r, BrushField f, int v) {
    const auto u8 = static_cast<uint8_t>(v);
    const auto u16 = static_cast<uint16_t>(v);
    switch (f) {
        case F::SaveMode: r.saveMode = u8; break;
        case F::Size: r.size = u16; break;
        case F::Density: r.density = u8; break;
        case F::Smoothing: r.smoothing = u8; break;
        case F::SmoothingCount: r.smoothingCount = u8; break;
        case F::DrawType: r.drawType = u8; break;
        case F::MinSize: r.minSize = u16; break;
        case F::MinDensity: r.minDensity = u16; break;
        case F::Spacing: r.spacing = u16; break;
        case F::RandomSizeMin: r.randomSizeMin = u16; break;
        case F::Scatter: r.scatter = u16; break;
        case F::SizeGamma: r.sizeGamma = u16; break;
        case F::DensityGamma: r.densityGamma = u16; break;
        case F::RotationMode: r.rotationMode = u8; break;
        case F::Angle: r.angle = u16; break;
        case F::RandomAngle: r.randomAngle = u16; break;
        case F::Flags: r.flags = u8; break;
    }
}

}  // namespace

int BrushTabPage(int tab) {
    // Tab order is not page number order: tab 1 is page 518 and tab 3 is page 517. A tab out of
    // range gives 0, which no table row uses.
    constexpr int kPages[kBrushTabCount] = {p::kPressure, p::kRandom, p::kCurves, p::kTip, p::kTexture};
    return tab >= 0 && tab < kBrushTabCount ? kPages[tab] : 0;
}

std::span<const BrushControl> BrushControls() { return kControls; }

std::span<const BrushControl> PageBrushControls(int page) {
    const auto first = std::find_if(std::begin(kControls), std::end(kControls),
                                    [page](const BrushControl& c) { return c.page == page; });
    // Stops at the first row of another page, so a row placed apart from its group would be left
    // out. For an unknown page both ends meet at the table's end and the span is empty.
    const auto last = std::find_if(first, std::end(kControls), [page](const BrushControl& c) { return c.page != page; });
    return {first, last};
}

const BrushControl* FindBrushControl(int page, int control) {
    for (const BrushControl& c : kControls) {
        if (c.page == page && c.control == control) return &c;
    }
    return nullptr;
}

int ReadBrushControl(const BrushRecord& r, const BrushControl& c) {
    const int v = Get(r, c.field);
    switch (c.kind) {
        case K::Check: return (v >> c.bit) & 1;
        // With flags 4, bit 2 is set: the row with low 0 reads 0 and the row with low 1 reads 1,
        // so exactly one of the pair shows as chosen.
        case K::Radio: return ((v >> c.bit) & 1) == c.low ? 1 : 0;
        default: return v;
    }
}

int BrushControlHigh(const BrushRecord& r, const BrushControl& c) {
    // Limiting sizeMax to the row's range keeps the high end from falling below low, which
    // std::clamp requires in WriteBrushControl. A sizeMax of 0 gives 5.
    return c.field == F::Size ? std::clamp<int>(r.sizeMax, c.low, c.high) : c.high;
}

BrushRecord WriteBrushControl(BrushRecord r, const BrushControl& c, int value) {
    const int v = Get(r, c.field);
    switch (c.kind) {
        case K::Check:
            // The other flag bits survive: clearing bit 0 of flags 5 leaves 4.
            Set(r, c.field, value ? (v | (1 << c.bit)) : (v & ~(1 << c.bit)));
            break;
        case K::Radio:
            // A radio button being switched off changes nothing; the one switched on sets the
            // shared bit to its own value. Acting on both would make the result depend on the
            // order of the two calls.
            if (value) Set(r, c.field, c.low ? (v | (1 << c.bit)) : (v & ~(1 << c.bit)));
            break;
        default:
            // A size of 900 with a sizeMax of 500 is stored as 500.
            Set(r, c.field, std::clamp(value, c.low, BrushControlHigh(r, c)));
            break;
    }
    return r;
}

BrushRecord WithSizeMax(BrushRecord r, int sizeMax) {
    r.sizeMax = static_cast<uint16_t>(sizeMax);
    // The size is only ever lowered: 800 under a new maximum of 500 becomes 500, while 300 stays.
    r.size = static_cast<uint16_t>(std::min<int>(r.size, sizeMax));
    return r;
}

int ChooseBrushImage(BrushList& brushes, BrushImageKind kind, const std::string& name) {
    // Without a current brush there is nothing to change, and 0 means no message is shown.
    if (!brushes.Current()) return 0;
    BrushImageCache& cache = brushes.Images();
    // Loaded once here to see whether it can be used; the working copy takes its own
    // reference before this one is released.
    const GreyImage* image = nullptr;
    // The empty name and names starting with "?" stand for no file in the folder, so they skip the
    // test load and go straight into the record.
    if (!name.empty() && name[0] != '?') {
        image = cache.AcquireBrushImage(kind, name);
        // Returns before the record is touched, which is what leaves the brush as it was.
        if (!image) return kind == BrushImageKind::Tip ? 41008 : 41000;
    }
    BrushRecord r = brushes.Working().record;
    if (kind == BrushImageKind::Tip) r.SetTipName(name);
    else r.SetTextureName(name);
    // Must come before the release below, so that the image stays referenced while the working
    // copy takes it over.
    brushes.EditWorking(r);
    cache.ReleaseBrushImage(image);
    return 0;
}

// The fraction is kept even when it is zero: 120 gives "12.0" and 5 gives "0.5".
std::string SizeText(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

}  // namespace nibora
