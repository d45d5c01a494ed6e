#pragma once
// The application's display switches as config.ini keeps them: ViewFlags (key
// EtcViewFlag) and WindowFlags (keys WinViewFlag and WinViewBkFlag). Each bit is named
// here once; the view, the settings file, the commands and the windows use these names.
#include <cstdint>

namespace nibora {

// ViewFlags bits (16 bits, default 584: scroll bars, split lines, last frame joined to the first).
inline constexpr uint16_t kViewFlagGrid = 0x001;
inline constexpr uint16_t kViewFlagMirror = 0x002;         // canvas shown mirrored left-right
inline constexpr uint16_t kViewFlagAnimEdit = 0x004;       // animation edit mode
inline constexpr uint16_t kViewFlagScrollBars = 0x008;     // canvas scroll bars shown
inline constexpr uint16_t kViewFlagFullScreen = 0x010;
inline constexpr uint16_t kViewFlagWindowsHidden = 0x020;  // floating windows hidden by show/hide all
inline constexpr uint16_t kViewFlagOpenPreview = 0x040;    // preview in the open-file dialog
inline constexpr uint16_t kViewFlagSplit = 0x080;          // split lines shown
inline constexpr uint16_t kViewFlagAnimLoop = 0x100;       // animation edit mode joins last frame to first
inline constexpr uint16_t kViewFlagSavePreview = 0x200;    // preview in the save-file dialog
inline constexpr uint16_t kViewFlagOptionTabRows = 0x400;  // the option window's tabs wrap into rows
// Bits that never survive a restart: they are cleared when the settings are read.
inline constexpr uint16_t kViewFlagsNotKept = kViewFlagMirror | kViewFlagFullScreen;

// WindowFlags: bit i of the low half (WinViewFlag) means floating window i is shown; the
// high half (WinViewBkFlag) is the copy that show/hide all takes.
enum class FloatingWindow : uint8_t { Tool = 0, Layer = 1, Brush = 2, Option = 3, Preview = 4, ImageView = 5 };
inline constexpr uint16_t WindowFlagBit(FloatingWindow w) { return static_cast<uint16_t>(1u << static_cast<unsigned>(w)); }

}  // namespace nibora
