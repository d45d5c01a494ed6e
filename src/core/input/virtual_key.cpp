/*
 * Translates key codes from Qt into the virtual-key codes of the vk constants, and turns such
 * codes into readable key names. A Qt code is tried as a function key, then against a table of
 * non-character keys, and last as a printable character, with the keypad's own codes tried before
 * the main block's. The naming side works on the translated code alone, so keys merged in the
 * translation, such as Return and keypad Enter, share one name. No state is kept between calls,
 * and 0 is the answer for a key with no translation.
 */
#include "input/virtual_key.h"

#include <cstdio>

namespace nibora {

namespace {

// One row of the lookup table. Several Qt keys may share a code, as Tab and Backtab do, so a row
// can't be reliably read backwards from code to Qt key.
struct QtKeyCode {
    int qtKey;
    int code;
};

// Qt's non-character keys (values of the Qt::Key enumeration).
constexpr QtKeyCode kSpecialKeys[] = {
    {0x01000000, vk::kEscape},    {0x01000001, vk::kTab},      {0x01000002, vk::kTab},  // Backtab
    {0x01000003, vk::kBack},      {0x01000004, vk::kReturn},   {0x01000005, vk::kReturn},  // Enter
    {0x01000006, vk::kInsert},    {0x01000007, vk::kDelete},   {0x01000008, vk::kPause},
    {0x01000009, vk::kSnapshot},  {0x0100000a, vk::kSnapshot},  // SysReq
    {0x0100000b, vk::kClear},     {0x01000010, vk::kHome},     {0x01000011, vk::kEnd},
    {0x01000012, vk::kLeft},      {0x01000013, vk::kUp},       {0x01000014, vk::kRight},
    {0x01000015, vk::kDown},      {0x01000016, vk::kPrior},    {0x01000017, vk::kNext},
    {0x01000020, vk::kShift},     {0x01000021, vk::kControl},  {0x01000022, vk::kLWin},  // Meta
    {0x01000023, vk::kMenu},      {0x01000024, vk::kCapital},  {0x01000025, vk::kNumLock},
    {0x01000026, vk::kScroll},    {0x01000053, vk::kLWin},     {0x01000054, vk::kRWin},
    {0x01000055, vk::kApps},      {0x01000058, vk::kHelp},     {0x01000070, vk::kVolumeDown},
    {0x01000071, vk::kVolumeMute}, {0x01000072, vk::kVolumeUp}, {0x01000080, vk::kMediaPlay},
    {0x01000081, vk::kMediaStop}, {0x01000082, vk::kMediaPrev}, {0x01000083, vk::kMediaNext},
    {0x01001121, vk::kKanji},     {0x01001122, vk::kNonConvert}, {0x01001123, vk::kConvert},
    {0x01001127, vk::kOemCopy},   {0x0100112a, vk::kOemAuto},  {0x01001130, vk::kOemAttn},
    {0x0100117e, vk::kKana},      {0x01020001, 0x03 /* Cancel */}, {0x01020002, vk::kPrint},
    {0x01020003, vk::kExecute},   {0x01020004, vk::kSleep},    {0x01010000, vk::kSelect},
};

// Printable characters (Qt gives the character code, upper case for letters), by the key
// that carries them on a US keyboard.
int CharacterKey(int c) {
    // Letters and digits are their own virtual-key codes; lower case is folded first, so 'a' (97)
    // becomes 97 - 97 + 65 = 65, 'A'.
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
    // Shifted symbols fold onto the unshifted key, so '!' and '1' give the same code. The
    // character decides, not the physical key: a layout with '"' above the 2 still yields kOem7
    // here.
    switch (c) {
        case ' ': return vk::kSpace;
        case '!': return '1';
        case '@': return '2';
        case '#': return '3';
        case '$': return '4';
        case '%': return '5';
        case '^': return '6';
        case '&': return '7';
        case '*': return '8';
        case '(': return '9';
        case ')': return '0';
        case ';': case ':': return vk::kOem1;
        case '=': case '+': return vk::kOemPlus;
        case ',': case '<': return vk::kOemComma;
        case '-': case '_': return vk::kOemMinus;
        case '.': case '>': return vk::kOemPeriod;
        case '/': case '?': return vk::kOem2;
        case '`': case '~': return vk::kOem3;
        case '[': case '{': return vk::kOem4;
        case '\\': case '|': return vk::kOem5;
        case ']': case '}': return vk::kOem6;
        case '\'': case '"': return vk::kOem7;
        case 0xA5: return vk::kOem5;  // yen sign: the backslash key of Japanese keyboards
        default: return 0;
    }
}

// Returns 0 for characters without a keypad code of their own, which lets the caller fall back to
// CharacterKey.
int KeypadKey(int c) {
    if (c >= '0' && c <= '9') return vk::kNumpad0 + (c - '0');
    switch (c) {
        case '*': return vk::kMultiply;
        case '+': return vk::kAdd;
        case '-': return vk::kSubtract;
        // Either decimal separator gives the same code, so the result doesn't depend on which one
        // the layout sends.
        case '.': case ',': return vk::kDecimal;
        case '/': return vk::kDivide;
        default: return 0;
    }
}

}  // namespace

// The keypad flag matters only for printable characters: '*' gives kMultiply with it and '8'
// without. Keypad Enter and the navigation keys are found in the table first, whatever the flag.
int VirtualKeyFromQtKey(int qtKey, bool keypad) {
    // Relies on the 24 function-key codes being consecutive on both sides: 0x0100003B is 11 past
    // the first, giving kF1 + 11, F12.
    if (qtKey >= 0x01000030 && qtKey <= 0x01000047) return vk::kF1 + (qtKey - 0x01000030);  // F1..F24
    for (const QtKeyCode& k : kSpecialKeys) {
        if (k.qtKey == qtKey) return k.code;
    }
    // The limit is 0xFF rather than 0x7F so that the yen sign, 0xA5, still reaches CharacterKey.
    if (qtKey <= 0 || qtKey > 0xFF) return 0;
    if (keypad) {
        // A keypad key without its own code, such as '=', falls through to the main block's
        // kOemPlus.
        if (const int code = KeypadKey(qtKey)) return code;
    }
    return CharacterKey(qtKey);
}

// Always returns a non-empty text. Punctuation keys are named by their unshifted US character, and
// keypad keys carry "Num" to tell them from the main block.
std::string VirtualKeyName(int code) {
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    if (code >= vk::kF1 && code <= vk::kF1 + 23) return "F" + std::to_string(code - vk::kF1 + 1);
    if (code >= vk::kNumpad0 && code <= vk::kNumpad0 + 9) return "Num " + std::to_string(code - vk::kNumpad0);
    switch (code) {
        case vk::kBack: return "Backspace";
        case vk::kTab: return "Tab";
        case vk::kReturn: return "Enter";
        case vk::kShift: return "Shift";
        case vk::kControl: return "Ctrl";
        case vk::kMenu: return "Alt";
        case vk::kPause: return "Pause";
        case vk::kCapital: return "Caps Lock";
        case vk::kEscape: return "Esc";
        case vk::kSpace: return "Space";
        case vk::kPrior: return "Page Up";
        case vk::kNext: return "Page Down";
        case vk::kEnd: return "End";
        case vk::kHome: return "Home";
        case vk::kLeft: return "Left";
        case vk::kUp: return "Up";
        case vk::kRight: return "Right";
        case vk::kDown: return "Down";
        case vk::kSnapshot: return "Print Screen";
        case vk::kInsert: return "Insert";
        case vk::kDelete: return "Delete";
        case vk::kHelp: return "Help";
        case vk::kLWin: return "Left Windows";
        case vk::kRWin: return "Right Windows";
        case vk::kApps: return "Menu";
        case vk::kMultiply: return "Num *";
        case vk::kAdd: return "Num +";
        case vk::kSubtract: return "Num -";
        case vk::kDecimal: return "Num Del";
        case vk::kDivide: return "Num /";
        case vk::kNumLock: return "Num Lock";
        case vk::kScroll: return "Scroll Lock";
        case vk::kOem1: return ";";
        case vk::kOemPlus: return "=";
        case vk::kOemComma: return ",";
        case vk::kOemMinus: return "-";
        case vk::kOemPeriod: return ".";
        case vk::kOem2: return "/";
        case vk::kOem3: return "`";
        case vk::kOem4: return "[";
        case vk::kOem5: return "\\";
        case vk::kOem6: return "]";
        case vk::kOem7: return "'";
        case vk::kOem102: return "\\ (102)";
        case vk::kConvert: return "Henkan";
        case vk::kNonConvert: return "Muhenkan";
        case vk::kKanji: return "Kanji";
        default: break;
    }
    // Codes without a name, such as the volume keys, are shown in hexadecimal. The mask keeps two
    // digits, so the text takes 5 bytes with its terminator and fits the buffer; codes that differ
    // only above the low byte look alike.
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", code & 0xFF);
    return buf;
}

}  // namespace nibora
