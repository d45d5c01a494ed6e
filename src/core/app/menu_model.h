#pragma once
// The menus of the main window, the paper-size menu and the layer window's menu as data:
// items with their command ids, built-in texts, check marks, separators and submenus,
// and the accelerator table. The UI builds its menus from it and asks the language table
// for each item's text by its id (MenuItemText).
//
// Texts are UTF-8 as stored: "&" marks the mnemonic, "\t" separates the shortcut label.
// A popup item has an id too, for the language file: the items of a list with base a
// get 0x8000 + a + n, n counting only the popups of that list; the menu bar's base is 16
// and the list inside the k-th popup of a list with base a has the base 16 a + 16 (k + 1).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nibora {

class TextTable;

enum class MenuItemKind : uint8_t { Command, Separator, Popup };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    int id = 0;                   // command id, or the popup's text id
    std::string_view text;        // built-in text; empty for a separator
    bool checkable = false;       // shows a check mark (the UI sets it from the flags)
    std::vector<MenuItem> items;  // contents of a popup
};

// Menu resources.
inline constexpr int kMainMenu = 100;
inline constexpr int kPaperSizeMenu = 103;
inline constexpr int kLayerMenu = 104;
inline constexpr int kBrushListMenu = 105;  // the brush window's list (items: its own ids)
inline constexpr int kPresetMenu = 106;     // the brush window's presets
inline constexpr int kPlayerMenu = 107;  // the animation test player's
inline constexpr int kImageViewMenu = 102;  // the image view window's (one popup)
inline constexpr int kImagePickMenu = 197;  // the image view's colour menu
inline constexpr int kPreviewMenu = 199;    // the preview window's

// The menu with that resource number (kMainMenu: the menu bar's popups; kPaperSizeMenu and
// kLayerMenu: one popup holding the items); empty for an unknown number. Built fresh on
// each call.
std::vector<MenuItem> BuildMenu(int menuId);
// The item with that id (command or popup), searched depth first; null when none.
const MenuItem* FindMenuItem(std::span<const MenuItem> items, int id);

// The part of a menu text before "\t", and the shortcut label after it.
std::string_view MenuLabel(std::string_view text);
std::string_view MenuShortcutLabel(std::string_view text);
// The text to show: the language table's item (section = menu id) or the built-in text.
std::string MenuItemText(const TextTable& table, int menuId, const MenuItem& item);

// Popup ids of menu 100 that the UI fills or finds.
inline constexpr int kFileMenuPopup = 0x8010;
inline constexpr int kViewMenuPopup = 0x8014;
inline constexpr int kSettingsMenuPopup = 0x8015;
inline constexpr int kSaveAsFormatPopup = 0x8110;
inline constexpr int kRecentFilesPopup = 0x8111;
inline constexpr int kLanguagePopup = 0x8160;

// The animation test player's menu: the popup filled with the frame rates, whose items
// are kPlayerFpsFirst + fps (1..30); the ranges are kPlayerRangeFirst + range.
inline constexpr int kPlayerFpsPopup = 0x8110;
inline constexpr int kPlayerFpsFirst = 11000;
inline constexpr int kPlayerRangeFirst = 12000;
inline constexpr int kPlayerHalfSize = 10001;
inline constexpr int kPlayerWaitBeforeLoop = 10002;
inline constexpr int kPlayerClose = 10000;

// Recent files: entry n is command 8000 + n with the text "&" + n + " " + path.
inline constexpr int kRecentFileCommandFirst = 8000;
inline constexpr int kRecentFileCount = 10;
std::string RecentFileItemText(int n, std::string_view path);

// Accelerator table 101. modifiers are KeyModifier bits (input/virtual_key.h); a key
// matches only with exactly these modifiers. keyText is in Qt's portable key-sequence
// form ("Ctrl+Shift+N", "Ins", "Tab").
struct Accelerator {
    int key;  // virtual-key code
    unsigned modifiers;
    int command;
    std::string_view keyText;
};
std::span<const Accelerator> MainAccelerators();
// The command of the accelerator for key and modifiers, 0 when none. Offered before the
// key assignments, and only while no modal window is up.
int TranslateAccelerator(int key, unsigned modifiers);
// The accelerator of a command (null when it has none).
const Accelerator* AcceleratorForCommand(int command);

}  // namespace nibora
