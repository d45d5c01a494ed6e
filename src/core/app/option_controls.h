#pragma once
// Which control of the option window's tool pages changes which tool setting. Each page
// (a dialog template number) lists its controls; a control reads and writes one bit field
// of a tool word of [Draw]. The widgets only bind to this table: they show ReadOption,
// call WriteOption on a change and enable themselves by OptionEnabled.
#include <cstdint>
#include <span>

#include "session/settings.h"

namespace nibora {

// The tool pages' templates.
namespace option_page {
inline constexpr int kMove = 510;
inline constexpr int kDotPen = 511;
inline constexpr int kShape = 521;  // shape fill and shape erase
inline constexpr int kOpaqueErase = 522;
inline constexpr int kFill = 523;
inline constexpr int kClosedFill = 524;
inline constexpr int kGradation = 525;
inline constexpr int kSelection = 531;
// The fixed pages of tabs 1..4.
inline constexpr int kRuler = 507;
inline constexpr int kHeadTail = 508;
inline constexpr int kTexture = 509;
inline constexpr int kSettings = 545;
}  // namespace option_page

// The page tab 0 shows for a tool; 0 for a tool without one.
int OptionPageForTool(int tool);
// The page of tab 1..4; 0 for another tab.
int FixedOptionPage(int tab);
inline constexpr int kOptionTabCount = 5;

enum class OptionKind : uint8_t {
    Check,    // the field (one bit) set or clear
    Radio,    // the field equals value
    Slider,   // the field, low..high
    Percent,  // a slider 0..100 % stored as trunc(percent x 1.28 + 0.5)
    Combo,    // the field is the index of the list entry
};

// The tool word a control changes. Shape is Tool_PolyPaint for the shape fill and
// Tool_PolyErase for the shape eraser (one page serves both).
enum class ToolWord : uint8_t { Dot, Shape, Paint, PaintErase, PaintClose, Grad, Move, Sel, Sel2 };

enum class OptionRule : uint8_t {
    Always,
    FillDensity,     // disabled while OptFlag bit 8 (fills take the brush's density), except for the shape eraser
    ShapeFillOnly,   // enabled for the shape fill only
    ThresholdRule,   // enabled while the fill's region rule (Tool_Paint bits 1..2) is 1
};

struct OptionControl {
    int page;
    int control;  // the control's id; its label is the page's text of that id (or label)
    OptionKind kind;
    ToolWord word;
    uint8_t shift;
    uint8_t bits;
    int value;  // Radio: the value; Slider: the low end
    int high;   // Slider: the high end
    OptionRule rule = OptionRule::Always;
    int label = 0;  // a label control of its own (sliders, combos); 0: the control shows its text
};

std::span<const OptionControl> OptionControls();
// The controls of one page, in table order.
std::span<const OptionControl> PageOptionControls(int page);

int ReadOption(const DrawSettings& tools, int tool, const OptionControl& c);
// Stores value (limited to the control's range) into its field; true when the word changed.
bool WriteOption(DrawSettings& tools, int tool, const OptionControl& c, int value);
bool OptionEnabled(const DrawSettings& tools, uint32_t optFlag, int tool, const OptionControl& c);

// The selection colour's density: percent 0..100 to the stored byte and back.
int DensityByteFromPercent(int percent);
int PercentFromDensityByte(int byte);

}  // namespace nibora
