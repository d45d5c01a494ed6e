#pragma once
// The bits of OptFlag (config.ini key OptFlag, default 69: bits 0, 2 and 6), the
// environment settings' check boxes. Each bit is named here once.
#include <cstdint>

namespace nibora {

inline constexpr uint32_t kOptAskOverwrite = 0x01;          // save: ask before overwriting
inline constexpr uint32_t kOptTitleNameOnly = 0x02;         // window title: the file name without its folder
inline constexpr uint32_t kOptAutoActivate = 0x04;          // the canvas activates the main window
inline constexpr uint32_t kOptUndoInFiles = 0x08;           // undo records go to temporary files first
inline constexpr uint32_t kOptPenTailSwitchesBrush = 0x10;  // the pen's other end selects registered brush [1]
inline constexpr uint32_t kOptBrushCircle = 0x20;           // a circle shows the brush size while drawing
inline constexpr uint32_t kOptAskNonNbd = 0x40;             // save: offer .nbd when overwriting another format
inline constexpr uint32_t kOptLineStatus = 0x80;            // line-like drags show length and angle
inline constexpr uint32_t kOptFillsUseBrushDensity = 0x100;  // fills take the current brush's density
inline constexpr uint32_t kOptUseMousePosition = 0x10000;   // pen drags read the cursor, not the packets

}  // namespace nibora
