#pragma once
// The tree of the key settings dialog: one branch per command group (input/key_table.h),
// in the groups' order, each item a command number with its text in the current language.
#include <string>
#include <vector>

#include "input/key_table.h"

namespace nibora {

class TextTable;

namespace key_dialog {
inline constexpr int kDialog = 537;
inline constexpr int kTree = 1001;
inline constexpr int kClearAll = 1051;
}  // namespace key_dialog

struct KeyDialogItem {
    int command;
    std::string text;  // without the mnemonic "&" and the shortcut label
};

struct KeyDialogGroup {
    KeyCommandGroup group;
    std::string name;
    std::vector<KeyDialogItem> items;
};

// The main menu's commands (10000..10999) and the layer menu's (12000..12999) in menu
// order, the other groups by their command numbers.
std::vector<KeyDialogGroup> KeyDialogTree(const TextTable& texts);

// An item's label: its text, followed by " <<name>>" with the key's name when it has one.
std::string KeyItemLabel(const KeyDialogItem& item, const KeyTable& table);

}  // namespace nibora
