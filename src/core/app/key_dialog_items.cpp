/*
 * Builds the key dialog's tree from KeyCommandRanges(), one branch for each range, and takes the
 * labels from one of three sources. The menu groups reuse the menu definitions, the tool and draw
 * type groups use whole built-in texts, and the rest cut a segment out of a list text. Labels pass
 * through the TextTable, so the tree has to be built again after a language change. KeyItemLabel
 * adds the assigned key afterwards and leaves the tree as it is.
 */
#include "app/key_dialog_items.h"

#include "app/builtin_texts.h"
#include "app/menu_model.h"
#include "app/text_table.h"
#include "input/virtual_key.h"

namespace nibora {

namespace {

constexpr int kKeyTextSection = 807;  // group names (items 0..10), operations by command

// A menu text as a plain label: before the tab, without "&".
std::string Plain(std::string_view text) {
    // "上書き保存(&S)\tCtrl+S" becomes "上書き保存(S)".
    std::string out;
    for (const char c : MenuLabel(text)) {
        if (c != '&') out += c;
    }
    return out;
}

void AddMenuCommands(const TextTable& texts, int menuId, const std::vector<MenuItem>& items, int first, int last,
                     std::vector<KeyDialogItem>& out) {
    // A popup adds no entry of its own, but its commands are inserted where it stands, which keeps
    // menu order. The bounds are inclusive.
    for (const MenuItem& item : items) {
        if (item.kind == MenuItemKind::Popup) AddMenuCommands(texts, menuId, item.items, first, last, out);
        if (item.kind == MenuItemKind::Command && item.id >= first && item.id <= last) {
            out.push_back({item.id, Plain(MenuItemText(texts, menuId, item))});
        }
    }
}

// The text of built-in text id at its place in the language file (a whole item).
std::string PlacedText(const TextTable& texts, int id) {
    // A text without a whole-item place falls through to the built-in wording, untranslated.
    for (const TextPlace& p : BuiltinTextPlaces()) {
        if (p.textId == id && p.segments == 0) return texts.Text(p.section, p.firstItem, id);
    }
    return std::string(BuiltinText(id));
}

// Segment i of a ";"-list text that the key section translates item by item from first.
std::string SegmentText(const TextTable& texts, int textId, int i, int item) {
    return texts.Text(kKeyTextSection, item, TextSegment(BuiltinText(textId), i));
}

}  // namespace

std::vector<KeyDialogGroup> KeyDialogTree(const TextTable& texts) {
    std::vector<KeyDialogGroup> tree;
    int index = 0;
    for (const KeyCommandRange& r : KeyCommandRanges()) {
        // The position of the range picks both the segment of text 40400 and the item of the key
        // section, so the order of the ranges must match both.
        KeyDialogGroup g{r.group, SegmentText(texts, 40400, index, index), {}};
        ++index;
        switch (r.group) {
            case KeyCommandGroup::MainMenu:
                AddMenuCommands(texts, kMainMenu, BuildMenu(kMainMenu), r.first, r.first + r.count - 1, g.items);
                break;
            case KeyCommandGroup::LayerMenu:
                AddMenuCommands(texts, kLayerMenu, BuildMenu(kLayerMenu), r.first, r.first + r.count - 1, g.items);
                break;
            case KeyCommandGroup::Tool:
            case KeyCommandGroup::HeldTool:
                for (int i = 0; i < r.count; ++i) g.items.push_back({r.first + i, PlacedText(texts, 40200 + i)});
                break;
            case KeyCommandGroup::DrawType:
            case KeyCommandGroup::HeldDrawType:
                // The held variant shares these labels; only r.first, and so the command numbers,
                // differ.
                for (int i = 0; i < r.count; ++i) g.items.push_back({r.first + i, PlacedText(texts, 40250 + i)});
                break;
            case KeyCommandGroup::LayerOperation:
            case KeyCommandGroup::Other:
            case KeyCommandGroup::HeldBrush:
            case KeyCommandGroup::SwitchBrush:
            case KeyCommandGroup::HeldOther: {
                // The last value, 40403, serves both HeldBrush and SwitchBrush.
                const int textId = r.group == KeyCommandGroup::LayerOperation ? 40401
                                   : r.group == KeyCommandGroup::Other        ? 40402
                                   : r.group == KeyCommandGroup::HeldOther    ? 40404
                                                                              : 40403;
                for (int i = 0; i < r.count; ++i) {
                    // The segment counts from 0 within the group, while the language item is the
                    // command number itself.
                    g.items.push_back({r.first + i, SegmentText(texts, textId, i, r.first + i)});
                }
                break;
            }
            case KeyCommandGroup::None: break;
        }
        tree.push_back(std::move(g));
    }
    return tree;
}

std::string KeyItemLabel(const KeyDialogItem& item, const KeyTable& table) {
    const int code = table.KeyForCommand(item.command);
    return code == 0 ? item.text : item.text + " <<" + VirtualKeyName(code) + ">>";
}

}  // namespace nibora
