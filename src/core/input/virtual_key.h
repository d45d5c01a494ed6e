#pragma once
// Keyboard keys as the program numbers them: virtual-key codes 0..255, the numbering the
// key table (key.dat), the accelerator table and the key-settings dialog use. Letters and
// digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
//
// The UI turns a key event into a code with VirtualKeyFromQtKey, passing QKeyEvent::key()
// and whether Qt::KeypadModifier is set. The function holds the one table from Qt's key
// numbers (the documented, stable values of the Qt::Key enumeration) to these codes, so
// the core owns the mapping and tests it without Qt.
#include <cstdint>
#include <string>

namespace nibora {

namespace vk {
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kClear = 0x0C;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;  // Caps Lock
inline constexpr int kKana = 0x15;
inline constexpr int kKanji = 0x19;
inline constexpr int kEscape = 0x1B;
inline constexpr int kConvert = 0x1C;
inline constexpr int kNonConvert = 0x1D;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;  // Page Up
inline constexpr int kNext = 0x22;   // Page Down
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kSelect = 0x29;
inline constexpr int kPrint = 0x2A;
inline constexpr int kExecute = 0x2B;
inline constexpr int kSnapshot = 0x2C;  // Print Screen
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kHelp = 0x2F;
inline constexpr int k0 = 0x30;  // '0'..'9' = 0x30..0x39
inline constexpr int kA = 0x41;  // 'A'..'Z' = 0x41..0x5A
inline constexpr int kLWin = 0x5B;
inline constexpr int kRWin = 0x5C;
inline constexpr int kApps = 0x5D;  // context-menu key
inline constexpr int kSleep = 0x5F;
inline constexpr int kNumpad0 = 0x60;  // ..kNumpad9 = 0x69
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSeparator = 0x6C;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // ..kF24 = 0x87
inline constexpr int kF9 = 0x78;
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
inline constexpr int kVolumeMute = 0xAD;
inline constexpr int kVolumeDown = 0xAE;
inline constexpr int kVolumeUp = 0xAF;
inline constexpr int kMediaNext = 0xB0;
inline constexpr int kMediaPrev = 0xB1;
inline constexpr int kMediaStop = 0xB2;
inline constexpr int kMediaPlay = 0xB3;
inline constexpr int kOem1 = 0xBA;       // ";:" (US)
inline constexpr int kOemPlus = 0xBB;    // "=+"
inline constexpr int kOemComma = 0xBC;   // ",<"
inline constexpr int kOemMinus = 0xBD;   // "-_"
inline constexpr int kOemPeriod = 0xBE;  // ".>"
inline constexpr int kOem2 = 0xBF;       // "/?"
inline constexpr int kOem3 = 0xC0;       // "`~"
inline constexpr int kOem4 = 0xDB;       // "[{"
inline constexpr int kOem5 = 0xDC;       // "\|"
inline constexpr int kOem6 = 0xDD;       // "]}"
inline constexpr int kOem7 = 0xDE;       // "'\""
inline constexpr int kOem102 = 0xE2;     // "\_" (Japanese) or "<>" (European)
inline constexpr int kOemAttn = 0xF0;    // Eisu (alphanumeric) on Japanese keyboards
inline constexpr int kOemCopy = 0xF2;    // Hiragana/Katakana
inline constexpr int kOemAuto = 0xF3;    // Zenkaku/Hankaku
}  // namespace vk

// Modifier bits of a key press.
enum KeyModifier : unsigned {
    kShiftModifier = 1,
    kControlModifier = 2,
    kAltModifier = 4,
};

// The code of a Qt key (QKeyEvent::key()); keypad tells whether Qt::KeypadModifier was set
// (digits and operators of the numeric pad have codes of their own). A shifted symbol of
// the US layout gives its key's code ('!' gives '1'). 0 for keys without a code.
int VirtualKeyFromQtKey(int qtKey, bool keypad);

// A short English name for a code ("F1", "A", "Num 5", "Page Up"), used by the key-settings
// dialog; "0x%02X" for codes without a name.
std::string VirtualKeyName(int code);

}  // namespace nibora
