// The menu description: popup ids for the language files, the places the UI relies on,
// and the agreement between the shortcut labels and the accelerator table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/menu_model.h"
#include "input/virtual_key.h"

namespace nibora {
namespace {

// Flattens the tree depth first, each popup before its children. The pointers refer into the
// caller's vectors, so the menu must outlive the list and must not be changed while the list is in
// use.
void Collect(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const MenuItem& item : items) {
        out.push_back(&item);
        Collect(item.items, out);
    }
}

TEST(MenuModel, PopupIdsFollowTheirPositions) {
    const std::vector<MenuItem> menu = BuildMenu(kMainMenu);
    ASSERT_EQ(menu.size(), 7u);
    const struct {
        int id;
        const char* text;
    } popups[] = {
        {0x8010, "ファイル(&F)"},           {0x8016, "ヘルプ(&H)"},   {0x8110, "指定形式で保存(&F)"},
        {0x8111, "最近使ったファイル(&R)"}, {0x8140, "色（アルファ値）操作"}, {0x8141, "ぼかし"},
        {0x8142, "漫画用"},                 {0x8150, "アニメーション編集モード"}, {0x8160, "言語(&L)"},
    };
    for (const auto& p : popups) {
        const MenuItem* item = FindMenuItem(menu, p.id);
        // ASSERT rather than EXPECT, because the next lines dereference the item.
        ASSERT_NE(item, nullptr) << std::hex << p.id;
        EXPECT_EQ(item->kind, MenuItemKind::Popup);
        EXPECT_EQ(item->text, p.text);
    }
    // Top-level ids run on from 0x8010 by position: with seven menus, index 6 gives 0x8016, the
    // help popup in the table above. Inserting or reordering a top-level menu therefore shifts
    // these ids.
    for (size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(menu[i].id, 0x8010 + static_cast<int>(i));

    // The recent-files list is two places after "終了"; the language list is the last
    // popup of the settings menu; the view menu is at position 4.
    const std::vector<MenuItem>& file = menu[0].items;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i].id == 10009) {
            // Stops the test before file[i + 2] could read past the end.
            ASSERT_LT(i + 2, file.size());
            EXPECT_EQ(file[i + 2].id, kRecentFilesPopup);
        }
    }
    EXPECT_EQ(menu[5].items.back().id, kLanguagePopup);
    EXPECT_EQ(menu[4].id, kViewMenuPopup);
    EXPECT_EQ(RecentFileItemText(3, "/a b.nbd"), "&3 /a b.nbd");
}

TEST(MenuModel, EveryCommandOnceAndShortcutLabelsMatchTheAccelerators) {
    std::set<int> commands;
    std::set<int> labelled;
    for (int menuId : {kMainMenu, kLayerMenu, kPaperSizeMenu}) {
        const std::vector<MenuItem> menu = BuildMenu(menuId);
        std::vector<const MenuItem*> items;
        Collect(menu, items);
        // Fresh for each menu, so an id may recur in another menu but not within one; popup ids
        // count as well.
        std::set<int> ids;
        for (const MenuItem* item : items) {
            if (item->kind == MenuItemKind::Separator) continue;
            EXPECT_TRUE(ids.insert(item->id).second) << "menu " << menuId << " id " << item->id;
            // The paper size menu is checked for unique ids only; its items take no part in the
            // command and shortcut checks.
            if (menuId == kPaperSizeMenu || item->kind != MenuItemKind::Command) continue;
            commands.insert(item->id);
            const std::string_view label = MenuShortcutLabel(item->text);
            if (label.empty()) continue;
            labelled.insert(item->id);
            const Accelerator* a = AcceleratorForCommand(item->id);
            ASSERT_NE(a, nullptr) << item->id;
            EXPECT_EQ(a->keyText, label) << item->id;
            // The way back: the accelerator's own key and modifiers must lead to the same command,
            // so two labelled commands cannot share one accelerator.
            EXPECT_EQ(TranslateAccelerator(a->key, a->modifiers), item->id);
        }
    }
    // The loop goes from labels to accelerators. Equal counts close the other direction: an
    // accelerator whose command shows no label would make the table larger.
    EXPECT_EQ(labelled.size(), MainAccelerators().size());
    for (int id = 10300; id <= 10320; ++id) EXPECT_TRUE(commands.count(id)) << id;
    EXPECT_EQ(BuildMenu(999).size(), 0u);

    // Exact modifiers only.
    EXPECT_EQ(TranslateAccelerator('N', kControlModifier), 10000);
    EXPECT_EQ(TranslateAccelerator('N', kControlModifier | kShiftModifier), 12000);
    // 0 means no accelerator matched; an extra modifier must not fall back to plain Ctrl+N.
    EXPECT_EQ(TranslateAccelerator('N', kControlModifier | kAltModifier), 0);
    EXPECT_EQ(TranslateAccelerator(vk::kTab, 0), 10411);
    EXPECT_EQ(TranslateAccelerator(vk::kTab, kControlModifier), 10415);
    EXPECT_EQ(TranslateAccelerator(vk::kDelete, kShiftModifier), 0);
}

}  // namespace
}  // namespace nibora
