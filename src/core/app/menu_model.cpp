/*
 * Keeps the program's menus as flat tables and turns them into nested MenuItem trees on request.
 * BuildMenu picks a table and BuildList walks it once, deriving popup ids from their positions;
 * the lookup and text functions then work on the resulting items. A second table links keys to
 * commands in both directions. The shortcut written after the tab in a menu text is only a label,
 * so a changed shortcut has to be edited in the menu table and in kAccelerators alike.
 */
#include "app/menu_model.h"

#include "app/text_table.h"
#include "input/virtual_key.h"

namespace nibora {

namespace {

// A menu written as an indented list: depth 0 is the top list; a popup's items follow it
// one level deeper.
struct MenuDef {
    // May grow by one only, and only right after a popup. At any other jump BuildList returns from
    // every level and the rest of the table is lost.
    int depth;
    MenuItemKind kind;
    int id;  // command id (0 for separators and popups, whose ids are derived)
    std::string_view text;
    bool checkable = false;
};

// C, S and P are the item kinds as written in the table rows below.
constexpr MenuItemKind C = MenuItemKind::Command;
constexpr MenuItemKind S = MenuItemKind::Separator;
constexpr MenuItemKind P = MenuItemKind::Popup;

// Row order carries meaning here. Popup ids come from the position among the popups of the same
// list, so a popup inserted before others renumbers them and everything nested in them, and with
// that the ids under which their texts are looked up. Commands and separators can move without
// changing any id, but some rows noted below are found by their position.
constexpr MenuDef kMain[] = {
    {0, P, 0, "ファイル(&F)"},
    {1, C, 10000, "新規作成(&N)\tCtrl+N"},
    {1, C, 10001, "開く(&O)\tCtrl+O"},
    {1, C, 10002, "クリップボードから開く(&C)"},
    {1, S, 0, ""},
    {1, C, 10003, "上書き保存(&S)\tCtrl+S"},
    {1, C, 10004, "別名で保存(&W)\tCtrl+W"},
    {1, P, 0, "指定形式で保存(&F)"},
    {2, C, 10050, "Colvane (*.cvd)"},
    {2, C, 10051, "BMP (*.bmp)"},
    {2, C, 10052, "PNG (*.png)"},
    {2, C, 10053, "JPEG (*.jpg)"},
    {2, C, 10054, "PhotoShop (*.psd)"},
    {1, S, 0, ""},
    {1, C, 10005, "縮小して保存(&D)"},
    {1, C, 10006, "アルファ付きPNGに保存(&P)"},
    {1, C, 10011, "PSDに結合保存(&D)"},
    {1, S, 0, ""},
    {1, C, 10007, "アニメーションGIF出力(&G)"},
    {1, C, 10008, "各レイヤを連番出力(&L)"},
    {1, S, 0, ""},
    {1, C, 10009, "終了(&X)"},
    {1, S, 0, ""},
    {1, P, 0, "最近使ったファイル(&R)"},  // two places after "終了": filled with 8000 + n

    {0, P, 0, "編集(&E)"},
    {1, C, 10100, "元に戻す(&Z)\tCtrl+Z"},
    {1, C, 10101, "やり直す(&Y)\tCtrl+Y"},
    {1, S, 0, ""},
    {1, C, 10105, "全体のイメージをコピー(&F)\tCtrl+F"},
    {1, C, 10104, "現在のレイヤをコピー(32BIT)(&L)\tCtrl+L"},
    {1, C, 10106, "レイヤに貼り付け(カラーから)(&P)"},
    {1, C, 10107, "レイヤに貼り付け(32BITから)(&J)\tCtrl+J"},
    {1, S, 0, ""},
    {1, C, 10102, "キャンバスサイズ変更(&S)"},
    {1, C, 10110, "キャンバス拡大縮小(&C)"},
    {1, C, 10103, "DPI変更(&D)"},
    {1, S, 0, ""},
    {1, C, 10109, "レイヤを左右反転(&H)\tCtrl+H"},
    {1, C, 10108, "全レイヤを左右反転(&R)\tCtrl+R"},

    {0, P, 0, "選択範囲(&S)"},
    {1, C, 10200, "選択解除(&D)\tCtrl+D"},
    {1, C, 10202, "選択反転(&I)\tCtrl+I"},
    {1, C, 10201, "すべて選択(&A)\tCtrl+A"},
    {1, S, 0, ""},
    {1, C, 10203, "コピー(&C)\tCtrl+C"},
    {1, C, 10204, "切り取り(&X)\tCtrl+X"},
    {1, C, 10205, "新規ﾚｲﾔに貼り付け(&V)\tCtrl+V"},
    {1, S, 0, ""},
    {1, C, 10206, "塗りつぶし(&P)\tIns"},
    {1, C, 10207, "消去(&E)\tDel"},
    {1, S, 0, ""},
    {1, C, 10211, "エクスポート (選択範囲)"},
    {1, C, 10212, "インポート (選択範囲)"},
    {1, S, 0, ""},
    {1, C, 10208, "エクスポート (8bit PNG+選択)"},
    {1, C, 10209, "エクスポート (32bit PNG+選択)"},
    {1, C, 10210, "インポート (PNG+選択)"},

    {0, P, 0, "フィルタ(&L)"},
    {1, P, 0, "色（アルファ値）操作"},
    {2, C, 10300, "反転"},
    {2, C, 10302, "レベル補正"},
    {2, C, 10303, "ガンマ補正"},
    {2, C, 10304, "2値化"},
    {2, C, 10319, "2値化（ディザ）"},
    {2, C, 10301, "テクスチャ適用"},
    {1, P, 0, "ぼかし"},
    {2, C, 10305, "ぼかし"},
    {2, C, 10306, "ガウスぼかし"},
    {2, C, 10307, "モーションブラー"},
    {1, P, 0, "漫画用"},
    {2, C, 10313, "ハーフトーン"},
    {2, C, 10314, "アミトーン生成[1]"},
    {2, C, 10315, "アミトーン生成[2]"},
    {2, C, 10316, "ライン描画（ドット）"},
    {2, C, 10317, "チェック柄描画"},
    {2, C, 10312, "1pxドット線の補正"},
    {1, S, 0, ""},
    {1, C, 10308, "モザイク"},
    {1, C, 10318, "モザイク（網目）"},
    {1, C, 10309, "ノイズ"},
    {1, C, 10310, "縁取り"},
    {1, C, 10311, "水晶"},
    {1, S, 0, ""},
    {1, C, 10320, "他のレイヤと操作"},

    {0, P, 0, "表示(&V)"},  // menu bar position 4: its check marks come from the flags
    {1, C, 10400, "ツールウィンドウ(&T)", true},
    {1, C, 10401, "レイヤウィンドウ(&L)", true},
    {1, C, 10402, "オプションウィンドウ(&O)", true},
    {1, C, 10403, "ブラシウィンドウ(&B)", true},
    {1, C, 10404, "プレビューウィンドウ(&P)", true},
    {1, C, 10405, "イメージビューウィンドウ(&I)", true},
    {1, S, 0, ""},
    {1, C, 10410, "アニメーションテスト(&A)\tF9"},
    {1, C, 10411, "全ウィンドウの表示/非表示(&V)\tTab"},
    {1, S, 0, ""},
    {1, C, 10412, "グリッド表示(&G)\tCtrl+G", true},
    {1, C, 10417, "分割線表示(&C)\tCtrl+M", true},
    {1, C, 10413, "キャンバス左右反転表示(&Q)\tCtrl+Q", true},
    {1, C, 10415, "全画面表示(&F)\tCtrl+Tab", true},
    {1, C, 10416, "キャンバスのスクロールバー表示(&S)", true},
    {1, S, 0, ""},
    {1, P, 0, "アニメーション編集モード"},
    {2, C, 10414, "アニメーション編集モード(&M)", true},
    {2, C, 10460, "先頭と終端をつなげる", true},

    {0, P, 0, "設定(&O)"},
    {1, C, 10500, "環境設定(&O)"},
    {1, C, 10501, "キー設定(&K)\tCtrl+K"},
    {1, C, 10502, "グリッド設定(&G)"},
    {1, S, 0, ""},
    {1, P, 0, "言語(&L)"},  // the last popup: the language files follow as 8100 + n
    {2, C, 10550, "デフォルト", true},

    {0, P, 0, "ヘルプ(&H)"},
    {1, C, 10600, "ヘルプ(&H)"},
    {1, C, 10601, "ホームページへ(&P)"},
    {1, S, 0, ""},
    {1, C, 10602, "バージョン情報(&A)"},
};

// Item ids are unique within one menu only: 10000 is A1 here and "new" in the main menu, so an id
// has to travel together with its menu id. The last digit plus one is the paper number, as in
// 10003 for A4 and 10104 for B5.
constexpr MenuDef kPaperSizes[] = {
    {0, P, 0, "規定ｻｲｽﾞ"},
    {1, C, 10000, "A1 (59.4x84.1cm)"},
    {1, C, 10001, "A2 (42.0x59.4cm)"},
    {1, C, 10002, "A3 (29.7cmx42.0cm)"},
    {1, C, 10003, "A4 (21.0x29.7cm)"},
    {1, C, 10004, "A5 (14.8x21.0cm)"},
    {1, C, 10005, "A6 (10.5x14.8cm)"},
    {1, C, 10006, "A7 (7.4x10.5cm)"},
    {1, S, 0, ""},
    {1, C, 10100, "B1 (72.8x103.0cm)"},
    {1, C, 10101, "B2 (51.5x72.8cm)"},
    {1, C, 10102, "B3 (36.4x51.5cm)"},
    {1, C, 10103, "B4 (25.7x36.4cm)"},
    {1, C, 10104, "B5 (18.2x25.7cm)"},
    {1, C, 10105, "B6 (12.8x18.2cm)"},
    {1, C, 10106, "B7 (9.1×12.8cm)"},
};

// The accelerators from 12000 upwards mean these commands. The player menu reuses 12000 to 12005
// for its playback ranges, so its ids must not be run as layer commands.
constexpr MenuDef kLayer[] = {
    {0, P, 0, "ﾚｲﾔ"},
    {1, C, 12000, "新規作成\tCtrl+Shift+N"},
    {1, C, 12001, "画像から新規作成\tCtrl+Shift+I"},
    {1, C, 12002, "複製\tCtrl+Shift+C"},
    {1, C, 12003, "削除\tCtrl+Shift+D"},
    {1, C, 12015, "ｶﾚﾝﾄﾚｲﾔ消去\tCtrl+Shift+X"},
    {1, S, 0, ""},
    {1, C, 12004, "下ﾚｲﾔに結合移動\tCtrl+Shift+Z"},
    {1, C, 12005, "下ﾚｲﾔと結合\tCtrl+Shift+B"},
    {1, C, 12006, "表示ﾚｲﾔを全て結合"},
    {1, C, 12007, "表示ﾚｲﾔを全て新規ﾚｲﾔに結合"},
    {1, S, 0, ""},
    {1, C, 12008, "上に移動"},
    {1, C, 12009, "下に移動"},
    {1, S, 0, ""},
    {1, C, 12010, "ｶﾚﾝﾄﾚｲﾔのみ表示\tCtrl+Shift+L"},
    {1, C, 12011, "すべて表示\tCtrl+Shift+A"},
    {1, C, 12012, "すべて非表示\tCtrl+Shift+H"},
    {1, C, 12016, "ｸﾞﾙｰﾌﾟﾚｲﾔを表示/非表示\tCtrl+Shift+G"},
    {1, C, 12017, "ﾁｪｯｸﾚｲﾔを表示/非表示\tCtrl+Shift+Q"},
    {1, S, 0, ""},
    {1, C, 12014, "ｱﾙﾌｧ付きPNGに保存"},
};

// The brush window's list menu: the ids are the brush window's own (BrushListItem).
constexpr MenuDef kBrushList[] = {
    {0, P, 0, "ﾌﾞﾗｼ"},
    {1, C, 100, "追加"},
    {1, C, 101, "挿入"},
    {1, C, 102, "複製"},
    {1, C, 103, "削除"},
    {1, C, 104, "設定"},
    {1, S, 0, ""},
    {1, C, 105, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ （ﾃｷｽﾄ形式）"},
    {1, C, 106, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから追加"},
    {1, S, 0, ""},
    {1, C, 110, "\"登録ﾌﾞﾗｼ[1]\" に指定 （ﾃｰﾙｽｲｯﾁ用）"},
    {1, C, 111, "\"登録ﾌﾞﾗｼ[2]\" に指定"},
    {1, C, 112, "\"登録ﾌﾞﾗｼ[3]\" に指定"},
    {1, C, 113, "\"登録ﾌﾞﾗｼ[4]\" に指定"},
    {1, C, 114, "\"登録ﾌﾞﾗｼ[5]\" に指定"},
    {1, C, 115, "登録ﾌﾞﾗｼ指定解除"},
};

// The brush window's preset menu.
constexpr MenuDef kPresets[] = {
    {0, P, 0, "ﾌﾟﾘｾｯﾄ"},
    {1, C, 200, "追加 （サイズ）"},
    {1, C, 201, "追加 （濃度）"},
    {1, C, 202, "削除 [Alt+左ｸﾘｯｸ]"},
};

// The animation test player's menu: its "fps" popup is filled with "1" to "30"
// (kPlayerFpsFirst + n) by the window.
constexpr MenuDef kPlayer[] = {
    {0, P, 0, "設定"},
    {1, P, 0, "fps"},
    {1, S, 0, ""},
    {1, C, 12000, "すべて", true},
    {1, C, 12001, "先頭～カレント", true},
    {1, C, 12002, "カレント～終端", true},
    {1, C, 12003, "カレントの前後1秒", true},
    {1, C, 12004, "カレントの前後2秒", true},
    {1, C, 12005, "カレントの前後3秒", true},
    {1, S, 0, ""},
    {1, C, 10001, "0.5倍縮小表示", true},
    {1, C, 10002, "ループ前にウェイト", true},
    {1, S, 0, ""},
    {1, C, 10000, "終了"},
};

// The image view window's menu (ids: image_view_menu in view/image_view.h).
constexpr MenuDef kImageView[] = {
    {0, P, 0, "ｲﾒｰｼﾞﾋﾞｭｰ"},
    {1, C, 11000, "開く\tO"},
    {1, C, 11001, "次のファイル\t→"},
    {1, C, 11002, "前のファイル\t←"},
    {1, C, 11003, "クリア\tC"},
    {1, S, 0, ""},
    {1, C, 11004, "拡大\t↑"},
    {1, C, 11005, "縮小\t↓"},
    {1, C, 11050, "20%"},
    {1, C, 11051, "40%"},
    {1, C, 11052, "60%"},
    {1, C, 11053, "80%"},
    {1, C, 11054, "100%\tZ"},
    {1, C, 11055, "200%"},
    {1, C, 11056, "400%"},
    {1, S, 0, ""},
    {1, C, 11006, "画像をウィンドウ内に収める", true},
    {1, C, 11007, "ウィンドウを画像に合わせる", true},
};

// The image view's colour menu after a right click on the picture.
constexpr MenuDef kImagePick[] = {
    {0, P, 0, "色"},
    {1, C, 10000, "この色をｶﾚﾝﾄﾚｲﾔの線の色にｾｯﾄ"},
    {1, C, 10001, "この色をｶﾚﾝﾄﾌﾞﾗｼの濃度にｾｯﾄ"},
};

// The preview window's menu (ids: view/preview_view.h).
constexpr MenuDef kPreview[] = {
    {0, P, 0, "ﾌﾟﾚﾋﾞｭｰ"},
    {1, C, 10000, "ｳｨﾝﾄﾞｳに合わせて全体表示", true},
    {1, C, 10001, "左/右ﾎﾞﾀﾝ動作の入れ替え", true},
    {1, S, 0, ""},
    {1, C, 11000, "10%"},
    {1, C, 11001, "20%"},
    {1, C, 11002, "30%"},
    {1, C, 11003, "40%"},
    {1, C, 11004, "50%"},
    {1, C, 11005, "60%"},
    {1, C, 11006, "70%"},
    {1, C, 11007, "80%"},
    {1, C, 11008, "90%"},
    {1, C, 11009, "100%"},
    {1, C, 11010, "200%"},
    {1, C, 11011, "300%"},
    {1, C, 11012, "400%"},
};

// The modifier sets used in the table; TranslateAccelerator compares them as a whole, not bit by
// bit.
constexpr unsigned kCtrl = kControlModifier;
constexpr unsigned kCtrlShift = kControlModifier | kShiftModifier;

// Covers the main menu and the layer menu. No key and modifier pair occurs twice, and no command
// does either, so the first match in either direction is the only one; a duplicate row added later
// would never be reached by the lookup that finds the earlier one. Letter keys are given by their
// upper-case character.
constexpr Accelerator kAccelerators[] = {
    {'N', kCtrl, 10000, "Ctrl+N"},
    {'O', kCtrl, 10001, "Ctrl+O"},
    {'S', kCtrl, 10003, "Ctrl+S"},
    {'W', kCtrl, 10004, "Ctrl+W"},
    {'Z', kCtrl, 10100, "Ctrl+Z"},
    {'Y', kCtrl, 10101, "Ctrl+Y"},
    {'F', kCtrl, 10105, "Ctrl+F"},
    {'L', kCtrl, 10104, "Ctrl+L"},
    {'J', kCtrl, 10107, "Ctrl+J"},
    {'H', kCtrl, 10109, "Ctrl+H"},
    {'R', kCtrl, 10108, "Ctrl+R"},
    {'D', kCtrl, 10200, "Ctrl+D"},
    {'I', kCtrl, 10202, "Ctrl+I"},
    {'A', kCtrl, 10201, "Ctrl+A"},
    {'C', kCtrl, 10203, "Ctrl+C"},
    {'X', kCtrl, 10204, "Ctrl+X"},
    {'V', kCtrl, 10205, "Ctrl+V"},
    {vk::kInsert, 0, 10206, "Ins"},
    {vk::kDelete, 0, 10207, "Del"},
    {vk::kF9, 0, 10410, "F9"},
    {vk::kTab, 0, 10411, "Tab"},
    {'G', kCtrl, 10412, "Ctrl+G"},
    {'M', kCtrl, 10417, "Ctrl+M"},
    {'Q', kCtrl, 10413, "Ctrl+Q"},
    {vk::kTab, kCtrl, 10415, "Ctrl+Tab"},
    {'K', kCtrl, 10501, "Ctrl+K"},
    {'N', kCtrlShift, 12000, "Ctrl+Shift+N"},
    {'I', kCtrlShift, 12001, "Ctrl+Shift+I"},
    {'C', kCtrlShift, 12002, "Ctrl+Shift+C"},
    {'D', kCtrlShift, 12003, "Ctrl+Shift+D"},
    {'Z', kCtrlShift, 12004, "Ctrl+Shift+Z"},
    {'B', kCtrlShift, 12005, "Ctrl+Shift+B"},
    {'L', kCtrlShift, 12010, "Ctrl+Shift+L"},
    {'A', kCtrlShift, 12011, "Ctrl+Shift+A"},
    {'H', kCtrlShift, 12012, "Ctrl+Shift+H"},
    {'X', kCtrlShift, 12015, "Ctrl+Shift+X"},
    {'G', kCtrlShift, 12016, "Ctrl+Shift+G"},
    {'Q', kCtrlShift, 12017, "Ctrl+Shift+Q"},
};

// Builds the list at defs[pos] of the given depth with popup base `base`; pos moves past it.
std::vector<MenuItem> BuildList(std::span<const MenuDef> defs, size_t& pos, int depth, int base) {
    std::vector<MenuItem> items;
    // Counts popups only, so the commands and separators between them do not affect the ids.
    int popups = 0;
    // Ends at the first row of another depth. For a nested list that is normally the parent's next
    // row, which the caller then goes on with.
    while (pos < defs.size() && defs[pos].depth == depth) {
        // pos is shared by all levels of the recursion. It moves past the popup's own row before
        // the nested call, and that call leaves it behind the last of the children.
        const MenuDef& d = defs[pos++];
        MenuItem item;
        item.kind = d.kind;
        item.text = d.text;
        item.checkable = d.checkable;
        item.id = d.id;
        if (d.kind == MenuItemKind::Popup) {
            // With the top base of 16, the first popup gets 0x8010 and the second 0x8011. The high
            // bit value 0x8000 keeps these ids apart from the command ids in the tables, which end
            // at 12017.
            item.id = 0x8000 + base + popups;
            // Gives each popup's children a block of 16 ids. Under the first top popup the base is
            // 16 * 16 + 16 * 1 = 272, so its first nested popup is 0x8110 and the next 0x8111;
            // under the second top popup they start at 0x8120. More than 16 popups in one nested
            // list would run into the block of the next.
            item.items = BuildList(defs, pos, depth + 1, 16 * base + 16 * (popups + 1));
            ++popups;
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

// Each call builds a new tree that belongs to the caller, so entries filled in at run time, such
// as recent files, do not show up in a later call. An unknown menu id gives an empty list.
std::vector<MenuItem> BuildMenu(int menuId) {
    std::span<const MenuDef> defs;
    switch (menuId) {
        case kMainMenu: defs = kMain; break;
        case kPaperSizeMenu: defs = kPaperSizes; break;
        case kLayerMenu: defs = kLayer; break;
        case kBrushListMenu: defs = kBrushList; break;
        case kPresetMenu: defs = kPresets; break;
        case kPlayerMenu: defs = kPlayer; break;
        case kImageViewMenu: defs = kImageView; break;
        case kImagePickMenu: defs = kImagePick; break;
        case kPreviewMenu: defs = kPreview; break;
        default: return {};
    }
    size_t pos = 0;
    // Depth 0 is the outermost list, and base 16 makes its popup ids start at 0x8010.
    return BuildList(defs, pos, 0, 16);
}

// Searches depth first in menu order and returns the first match, which may be a popup. The
// pointer refers into the caller's list: keep that list in a variable, and search again after
// adding or removing items.
const MenuItem* FindMenuItem(std::span<const MenuItem> items, int id) {
    for (const MenuItem& item : items) {
        // Separators keep id 0 from the tables, so without this test a search for 0 would return
        // one of them.
        if (item.kind != MenuItemKind::Separator && item.id == id) return &item;
        if (const MenuItem* found = FindMenuItem(item.items, id)) return found;
    }
    return nullptr;
}

// Without a tab, find gives npos and substr returns the whole text. The result is a view into the
// argument and must not outlive it.
std::string_view MenuLabel(std::string_view text) { return text.substr(0, text.find('\t')); }

std::string_view MenuShortcutLabel(std::string_view text) {
    // The npos case needs its own branch: npos + 1 wraps to 0, and the whole text would come back
    // as the shortcut.
    const size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
}

std::string MenuItemText(const TextTable& table, int menuId, const MenuItem& item) {
    // The menu id serves as the section of the language file, which keeps equal item ids of
    // different menus apart. The item's own text goes along as the default.
    return table.Text(menuId, item.id, item.text);
}

std::string RecentFileItemText(int n, std::string_view path) {
    // The "&" makes the number the item's mnemonic: n = 1 with "a.png" gives "&1 a.png".
    return "&" + std::to_string(n) + " " + std::string(path);
}

std::span<const Accelerator> MainAccelerators() { return kAccelerators; }

int TranslateAccelerator(int key, unsigned modifiers) {
    // The modifiers must match exactly. 'N' with Ctrl gives 10000 and with Ctrl and Shift 12000,
    // while a further modifier bit matches neither. The result 0 can stand for "no accelerator"
    // because no row has command 0.
    for (const Accelerator& a : kAccelerators) {
        if (a.key == key && a.modifiers == modifiers) return a.command;
    }
    return 0;
}

const Accelerator* AcceleratorForCommand(int command) {
    // The reverse lookup, for commands of the main and layer menus. The pointer refers to the
    // constant table and stays valid for the whole run; null means that the command has no
    // built-in shortcut.
    for (const Accelerator& a : kAccelerators) {
        if (a.command == command) return &a;
    }
    return nullptr;
}

}  // namespace nibora
