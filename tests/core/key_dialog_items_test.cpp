// The key settings tree: every group in order with its items' texts in the current
// language, and item labels that name the bound key.
#include <gtest/gtest.h>

#include "app/key_dialog_items.h"
#include "app/text_table.h"
#include "input/virtual_key.h"

namespace nibora {
namespace {

// Walks the groups in tree order and returns the first item with that command. The pointer leads
// into the tree's own item vector, so it holds only while the tree lives and is not changed; null
// means no group lists the command.
const KeyDialogItem* Find(const std::vector<KeyDialogGroup>& tree, int command) {
    for (const KeyDialogGroup& g : tree) {
        for (const KeyDialogItem& item : g.items) {
            if (item.command == command) return &item;
        }
    }
    return nullptr;
}

TEST(KeyDialogItems, EveryGroupInOrderWithItsTexts) {
    // No language file is loaded here, so the Japanese names and texts expected below are the ones
    // a default-constructed table supplies.
    const TextTable builtin;
    const std::vector<KeyDialogGroup> tree = KeyDialogTree(builtin);
    // Tree and ranges are read with the same index in the loop, so a different size has to end the
    // test here.
    ASSERT_EQ(tree.size(), KeyCommandRanges().size());
    for (size_t i = 0; i < tree.size(); ++i) {
        const KeyCommandRange& r = KeyCommandRanges()[i];
        EXPECT_EQ(tree[i].group, r.group);
        EXPECT_FALSE(tree[i].name.empty()) << i;
        ASSERT_FALSE(tree[i].items.empty()) << i;
        for (const KeyDialogItem& item : tree[i].items) {
            EXPECT_EQ(GroupOfCommand(item.command), r.group) << item.command;
            EXPECT_FALSE(item.text.empty()) << item.command;
        }
    }
    EXPECT_EQ(tree[0].name, "ﾒｲﾝﾒﾆｭｰｺﾏﾝﾄﾞ");
    EXPECT_EQ(tree[10].name, "キー+操作 [その他]");
    struct Case {
        int command;
        const char* text;
    };
    for (const Case& c : {Case{10501, "キー設定(K)"}, {1000, "ﾌﾞﾗｼ描画"}, {1414, "スポイト"},
                          {1107, "ｽﾌﾟﾗｲﾝ曲線"}, {1204, "ｶﾚﾝﾄﾚｲﾔ表示"}, {1308, "1段階右にｷｬﾝﾊﾞｽ回転"},
                          {1654, "登録ブラシ[5]"}, {1700, "ﾄﾞﾗｯｸﾞ表示倍率変更"}}) {
        const KeyDialogItem* item = Find(tree, c.command);
        ASSERT_NE(item, nullptr) << c.command;
        EXPECT_EQ(item->text, c.text) << c.command;
    }
    // A command can lie in the gap after a group, as 1205 does after 1204, and must then get no
    // item, not one with an empty text.
    EXPECT_EQ(Find(tree, 1205), nullptr);  // the sixth text of the layer operations is not used
    EXPECT_NE(Find(tree, 12000), nullptr);
}

TEST(KeyDialogItems, TextsFollowTheLanguage) {
    TextTable en;
    ASSERT_EQ(en.LoadFile(std::filesystem::path(NIBORA_TEST_DATA_DIR) / ".." / ".." / "data" / "lang_en.txt"),
              TextTable::LoadResult::Ok);
    const std::vector<KeyDialogGroup> tree = KeyDialogTree(en);
    EXPECT_EQ(tree[0].name, "Main Menu Commands");
    EXPECT_EQ(Find(tree, 1200)->text, "Current Layer Up");
    EXPECT_EQ(Find(tree, 1302)->text, "Zoom 100%");
}

TEST(KeyDialogItems, LabelsNameTheBoundKey) {
    KeyTable keys;
    // Labels need only a command number and a text, so the items are made by hand without a tree.
    const KeyDialogItem zoomIn{1300, "1段階拡大"};
    const KeyDialogItem tool{1001, "ﾄﾞｯﾄﾍﾟﾝ"};
    ASSERT_TRUE(keys.Bind(1300, vk::kF1));
    EXPECT_EQ(KeyItemLabel(zoomIn, keys), "1段階拡大 <<F1>>");
    // Binding F1 to a tool takes it from the zoom command.
    ASSERT_TRUE(keys.Bind(1001, vk::kF1));
    // The label is worked out from the key table at each call: the same unchanged item loses its
    // suffix once F1 belongs to 1001, and an unbound command shows its bare text without empty
    // brackets.
    EXPECT_EQ(KeyItemLabel(zoomIn, keys), "1段階拡大");
    EXPECT_EQ(KeyItemLabel(tool, keys), "ﾄﾞｯﾄﾍﾟﾝ <<F1>>");
}

}  // namespace
}  // namespace nibora
