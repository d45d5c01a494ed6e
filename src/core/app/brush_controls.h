#pragma once
// Which control of the brush window changes which field of the current brush record: the
// main page (513) and the five tab pages (516, 518, 519, 517, 520). The widgets only bind
// to this table: they show ReadBrushControl, build the edited record with
// WriteBrushControl and hand it to the brush list's working copy.
#include <cstdint>
#include <span>

#include "draw/brush_list.h"
#include "draw/brush_record.h"

namespace nibora {

namespace brush_page {
inline constexpr int kMain = 513;
inline constexpr int kPressure = 516;  // tab 0
inline constexpr int kRandom = 518;    // tab 1
inline constexpr int kCurves = 519;    // tab 2
inline constexpr int kTip = 517;       // tab 3
inline constexpr int kTexture = 520;   // tab 4
}  // namespace brush_page
inline constexpr int kBrushTabCount = 5;
// The page of tab 0..4.
int BrushTabPage(int tab);

// Controls of the pages that are not fields of their own.
namespace brush_control {
inline constexpr int kStore = 1051;        // main page: store the working copy (save mode 1)
inline constexpr int kSizeMaxMenu = 1052;  // main page: the menu of the eight maxima
inline constexpr int kTipName = 1003;      // tip page: the tip's file name box
inline constexpr int kTextureName = 1001;  // texture page: the texture's file name box
}  // namespace brush_control

enum class BrushField : uint8_t {
    SaveMode, Size, Density, Smoothing, SmoothingCount, DrawType,
    MinSize, MinDensity, Spacing, RandomSizeMin, Scatter, SizeGamma, DensityGamma,
    RotationMode, Angle, RandomAngle, Flags,
};

enum class BrushControlKind : uint8_t {
    Slider,  // low..high (Size: up to the record's sizeMax)
    Combo,   // the entry index
    Check,   // flag bit `bit` of the flags
    Radio,   // flags bit `bit` equals value
    Curve,   // a pressure curve box with up-downs, 1..600
};

struct BrushControl {
    int page;
    int control;
    BrushControlKind kind;
    BrushField field;
    int low;   // Slider, Combo: the lowest value; Radio: the value
    int high;
    int bit = 0;    // Check, Radio: the flag bit
    int label = 0;  // a label of its own; 0: the control shows its text
};

std::span<const BrushControl> BrushControls();
std::span<const BrushControl> PageBrushControls(int page);
const BrushControl* FindBrushControl(int page, int control);

// The value a control shows for record r; its high end (Size: r.sizeMax).
int ReadBrushControl(const BrushRecord& r, const BrushControl& c);
int BrushControlHigh(const BrushRecord& r, const BrushControl& c);
// r with the control's field set to value, limited to the control's range.
BrushRecord WriteBrushControl(BrushRecord r, const BrushControl& c, int value);

// A new maximum (one of kSizeMaxima): the size is kept within it.
BrushRecord WithSizeMax(BrushRecord r, int sizeMax);
// The brush window's tip or texture choice for the working copy (a name inside the
// "brush" or "texture" folder; "" the default tip or no texture, "?" the option window's
// texture). A file that cannot be used gives its message (41008 for a tip, 41000 for a
// texture) and leaves the brush as it was; 0 when the choice was taken.
int ChooseBrushImage(BrushList& brushes, BrushImageKind kind, const std::string& name);

// Tenths of a pixel as the size slider shows them ("12.5").
std::string SizeText(int tenths);

}  // namespace nibora
