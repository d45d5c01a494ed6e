// Language files: parsing, fallback to the built-in texts, the choice of file, and the
// shipped English file covering every built-in text and menu item.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "app/builtin_texts.h"
#include "app/dialog_texts.h"
#include "app/layer_entry_menu.h"
#include "app/menu_model.h"
#include "app/text_table.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// UTF-16 LE bytes of text, with the byte-order mark unless told otherwise.
std::vector<uint8_t> Utf16(std::u16string_view text, bool bom = true) {
    // Units go out low byte first, as the cast keeps the low eight bits and the shift fetches the
    // high ones: U+3042 becomes 42 30. Surrogates pass through unpaired or not, so a test can feed
    // in broken text.
    std::vector<uint8_t> bytes;
    if (bom) bytes = {0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

TEST(TextTable, ParsesSectionsItemsAndEscapes) {
    TextTable t;
    // Several rules share this one text. A lone CR ends item 1202, whose last backslash therefore
    // has nothing to escape and stays, as does the unknown escape \x. The header [100 lacks its
    // closing bracket yet still opens a section, and the last line has no line break. The second
    // 505 header drops its letter but still counts as a duplicate.
    const std::u16string file =
        u"10=before any section\r\n"
        u"[D505] caption section\r\n"
        u"0=新規作成\r\n"
        u"1201==two equals\n"
        u"1202=a\\nb\\tc\\\\d\\xe\\\r"
        u"1203=\r\n"
        u" 1204=indented: ignored\r\n"
        u"1201=later duplicate\r\n"
        u"65537=wraps to 1\r\n"
        u"[s901]\r\n"
        u"41012=\U0001F600\xD800x\r\n"
        u"[505]\r\n"
        u"7=duplicate section never found\r\n"
        u"[100\r\n"
        u"32784=&File";
    ASSERT_EQ(t.Load(Utf16(file)), TextTable::LoadResult::Ok);
    // Item 10 stood before the first header, so it belongs to no section, not even the one that
    // follows.
    EXPECT_EQ(t.Find(505, 10), nullptr);
    EXPECT_EQ(t.Text(505, 0, 0), "新規作成");
    // Only the first equals sign separates id from text, together with a second one directly after
    // it. The later line for 1201 does not replace the first.
    EXPECT_EQ(t.Text(505, 1201, 0), "two equals");
    EXPECT_EQ(t.Text(505, 1202, 0), "a\nb\tc\\d\\xe\\");
    ASSERT_NE(t.Find(505, 1203), nullptr);
    // An empty text counts as found, unlike a missing item, for which Find gives null.
    EXPECT_EQ(*t.Find(505, 1203), "");
    EXPECT_EQ(t.Find(505, 1204), nullptr);
    // Ids are kept to 16 bits: 65537 - 65536 = 1.
    EXPECT_EQ(t.Text(505, 1, 0), "wraps to 1");
    EXPECT_EQ(t.Find(505, 7), nullptr);
    // The surrogate pair joins into one four-byte UTF-8 character, while the lone 0xD800 turns
    // into U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(t.QuestionText(41012), "\xF0\x9F\x98\x80\xEF\xBF\xBDx");
    EXPECT_EQ(t.Text(100, 0x8010, 0), "&File");
    // The kind comes from the letter in the header: 1 for D, 2 for s, 0 for none, and -1 when
    // there is no such section.
    EXPECT_EQ(t.SectionKind(505), 1);
    EXPECT_EQ(t.SectionKind(901), 2);
    EXPECT_EQ(t.SectionKind(100), 0);
    EXPECT_EQ(t.SectionKind(999), -1);
    EXPECT_EQ(t.SectionItems(100), (std::vector<std::pair<int, std::string>>{{0x8010, "&File"}}));

    // Missing items fall back to the built-in texts.
    EXPECT_EQ(t.ErrorText(41003), "ﾌｧｲﾙが開けません");
    // An integer as third argument is the id of a built-in text to fall back on; a string, as in
    // the next check, is the fallback itself.
    EXPECT_EQ(t.Text(900, 41007, 41007), "ｱﾝﾄﾞｩ用ﾒﾓﾘが確保できませんでした。\n現在のｱﾝﾄﾞｩはすべてｸﾘｱされます。");
    EXPECT_EQ(t.Text(800, 3, "fallback"), "fallback");
}

TEST(TextTable, MalformedFileLeavesTheBuiltInTexts) {
    TextTable t;
    const std::u16string file = u"[900]\r\n41003=Cannot open\r\n";
    ASSERT_EQ(t.Load(Utf16(file)), TextTable::LoadResult::Ok);
    EXPECT_EQ(t.ErrorText(41003), "Cannot open");

    std::vector<uint8_t> bigEndian = {0xFE, 0xFF, 0, '[', 0, '9', 0, '0', 0, '0', 0, ']'};
    // The bytes begin with a valid mark and valid text, so only the size can be the reason for
    // refusing them.
    std::vector<uint8_t> huge = Utf16(file);
    huge.resize(TextTable::kMaxFileSize + 2, 0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        TextTable::LoadResult result;
    } cases[] = {
        {"no byte-order mark", Utf16(file, false), TextTable::LoadResult::NoByteOrderMark},
        {"big-endian", bigEndian, TextTable::LoadResult::NoByteOrderMark},
        {"empty", {}, TextTable::LoadResult::NoByteOrderMark},
        {"one byte", {0xFF}, TextTable::LoadResult::NoByteOrderMark},
        {"too large", huge, TextTable::LoadResult::TooLarge},
    };
    for (const auto& c : cases) {
        // A good file is loaded before each bad one, so the checks below prove that a failed load
        // also clears the texts that were there, instead of leaving the old translation in place.
        ASSERT_EQ(t.Load(Utf16(file)), TextTable::LoadResult::Ok);
        EXPECT_EQ(t.Load(c.bytes), c.result) << c.what;
        EXPECT_TRUE(t.Empty()) << c.what;
        EXPECT_EQ(t.ErrorText(41003), "ﾌｧｲﾙが開けません") << c.what;
    }
    // An odd last byte is dropped; a trailing backslash stays.
    std::vector<uint8_t> odd = Utf16(u"[1]\n2=x\\");
    // With the mark and whole units before it, this byte is half a unit. The load still succeeds
    // and the text ends at the backslash.
    odd.push_back('y');
    ASSERT_EQ(t.Load(odd), TextTable::LoadResult::Ok);
    EXPECT_EQ(t.Text(1, 2, 0), "x\\");
}

TEST(TextTable, SectionHundredRelabelsTheMainMenu) {
    TextTable t;
    // 32784 is 0x8010 in decimal. The doubled backslash puts a literal \t into the text, which the
    // parser turns into the tab before the shortcut.
    ASSERT_EQ(t.Load(Utf16(u"[100]\r\n32784=&File\r\n10000=&New\\tCtrl+N\r\n33120=&Language\r\n")),
              TextTable::LoadResult::Ok);
    const std::vector<MenuItem> menu = BuildMenu(kMainMenu);
    EXPECT_EQ(MenuItemText(t, kMainMenu, *FindMenuItem(menu, 0x8010)), "&File");
    EXPECT_EQ(MenuItemText(t, kMainMenu, *FindMenuItem(menu, 10000)), "&New\tCtrl+N");
    EXPECT_EQ(MenuItemText(t, kMainMenu, *FindMenuItem(menu, kLanguagePopup)), "&Language");
    // Item 10001 is not in the loaded section, so the menu's own text shows: a partial translation
    // mixes with the built-in one item by item.
    EXPECT_EQ(MenuItemText(t, kMainMenu, *FindMenuItem(menu, 10001)), "開く(&O)\tCtrl+O");
    // The same ids in another menu's section are not used.
    EXPECT_EQ(MenuItemText(t, kLayerMenu, *FindMenuItem(BuildMenu(kLayerMenu), 0x8010)), "ﾚｲﾔ");
}

TEST(TextTable, SegmentsOfListTexts) {
    // A segment counts here only once its separator has been seen, so the unterminated c is lost,
    // whereas TextSegment below still returns it.
    EXPECT_EQ(TerminatedSegments("a;b;c"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TerminatedSegments("a;;b;"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TextSegment("ﾂｰﾙ;定規;ﾃｸｽﾁｬ;入り抜き;設定1;", 1), "定規");
    EXPECT_EQ(TextSegment("a;b;c", 2), "c");
    EXPECT_EQ(TextSegment("a;b;", 2), "");
    EXPECT_EQ(TextSegment("72/96/150/", 1, '/'), "96");
    // The slash divides this list, but in the next one, which has semicolons, it stays inside the
    // entries.
    EXPECT_EQ(ListEntries("なし/強/中/弱/"), (std::vector<std::string>{"なし", "強", "中", "弱"}));
    EXPECT_EQ(ListEntries("直線/通常時;直線/+Alt時;"), (std::vector<std::string>{"直線/通常時", "直線/+Alt時"}));
}

class LanguageChoice : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        fs::create_directories(dir_ / "share");
        fs::create_directories(dir_ / "exe");
    }
    void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a test loads them. Binary mode keeps the line breaks as given.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void WriteLang(const fs::path& dir, const std::string& name, std::u16string_view title) {
        // Item 0 of section 800 serves as a marker: reading it back tells which of the files was
        // loaded.
        Write(dir / name, Utf16(std::u16string(u"[800]\r\n0=") + std::u16string(title)));
    }
};

TEST_F(LanguageChoice, SettingThenSystemLanguageThenEnglish) {
    WriteLang(dir_ / "share", "lang_en.txt", u"en-share");
    WriteLang(dir_ / "exe", "LANG_DE.TXT", u"de");
    WriteLang(dir_ / "share", "lang_de.txt", u"de-share");
    Write(dir_ / "exe" / "lang_xx.txt", Utf16(u"[800]\r\n0=xx", false));  // no byte-order mark
    WriteLang(dir_ / "exe", "lang_abc.txt", u"not a two-letter code");
    // The order matters: the executable's folder comes first, so its LANG_DE.TXT wins over
    // lang_de.txt in the share folder.
    const std::vector<fs::path> dirs = {dir_ / "exe", dir_ / "share"};

    struct Case {
        const char* lang;
        const char* system;
        const char* title;  // empty: nothing loaded
    };
    // The setting is tried first, then the system language, then English. With "fr" and "ja" the
    // missing French file leads on to Japanese, which stops the search with nothing loaded, so
    // English is not reached. A setting of "abc" loads its file although the list further down
    // leaves it out.
    const Case cases[] = {
        {"", "fr", "en-share"},  // no lang_fr.txt: English
        {"", "ja", ""},          // a Japanese system keeps the built-in texts
        {"", "de", "de"},        // the folder beside the executable first, any case
        {"de", "ja", "de"},
        {"fr", "ja", ""},
        {"xx", "fr", "en-share"},  // a broken file counts as missing
        {"abc", "fr", "not a two-letter code"},
    };
    for (const Case& c : cases) {
        TextTable t;
        const fs::path loaded = LoadLanguage(t, c.lang, c.system, dirs);
        EXPECT_EQ(loaded.empty(), std::string(c.title).empty()) << c.lang << "/" << c.system;
        EXPECT_EQ(t.Text(800, 0, ""), c.title) << c.lang << "/" << c.system;
    }

    const std::vector<LanguageFile> files = FindLanguageFiles(dirs);
    // Five files give three entries: the two German ones merge into the first folder's, and the
    // three-letter code is left out. The one without a byte-order mark is listed all the same,
    // though loading it fails.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].code, "DE");
    EXPECT_EQ(files[0].path, dir_ / "exe" / "LANG_DE.TXT");
    EXPECT_EQ(files[1].code, "en");
    EXPECT_EQ(files[2].code, "xx");
    // The result is the position in the list plus one, because 0 stands for no choice: "en" at
    // index 1 gives 2. Case is ignored, and a code that is not listed also gives 0.
    EXPECT_EQ(CheckedLanguageItem(files, "en"), 2);
    EXPECT_EQ(CheckedLanguageItem(files, "de"), 1);
    EXPECT_EQ(CheckedLanguageItem(files, ""), 0);
    EXPECT_EQ(CheckedLanguageItem(files, "fr"), 0);
}

TEST(BuiltinTexts, SortedAndEveryTextHasAPlace) {
    const auto texts = BuiltinTexts();
    // Strictly rising ids also rule out duplicates.
    for (size_t i = 1; i < texts.size(); ++i) EXPECT_LT(texts[i - 1].id, texts[i].id) << texts[i].id;
    for (const BuiltinTextEntry& e : texts) {
        EXPECT_EQ(BuiltinText(e.id), e.text);
        bool placed = false;
        for (const TextPlace& p : BuiltinTextPlaces()) placed = placed || p.textId == e.id;
        EXPECT_TRUE(placed) << e.id;
    }
    // The reverse direction: no place may name an id without a text, since an unknown id yields an
    // empty string.
    for (const TextPlace& p : BuiltinTextPlaces()) EXPECT_FALSE(BuiltinText(p.textId).empty()) << p.textId;
    EXPECT_EQ(BuiltinText(40999), "");
}

// Items of a menu (popups included) in depth-first order.
void CollectItems(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    // The collected pointers refer to the items passed in, so that menu must outlive the list and
    // stay unchanged.
    for (const MenuItem& item : items) {
        if (item.kind != MenuItemKind::Separator) out.push_back(&item);
        CollectItems(item.items, out);
    }
}

fs::path SourceRoot() { return (fs::path(NIBORA_TEST_DATA_DIR) / ".." / "..").lexically_normal(); }

TEST(EnglishTexts, CoverEveryBuiltInTextAndMenuItem) {
    const fs::path path = SourceRoot() / "data" / "lang_en.txt";
    TextTable en;
    ASSERT_EQ(en.LoadFile(path), TextTable::LoadResult::Ok) << path;

    for (const TextPlace& p : BuiltinTextPlaces()) {
        const std::string_view builtin = BuiltinText(p.textId);
        // Zero segments means the whole text sits in one item; otherwise its segments occupy
        // consecutive items from firstItem on, so 3 segments from item 5 need items 5, 6 and 7.
        if (p.segments == 0) {
            const std::string* text = en.Find(p.section, p.firstItem);
            ASSERT_NE(text, nullptr) << p.textId << " in [" << p.section << "] " << p.firstItem;
            // A list text keeps its number of entries; other texts keep their tab fields.
            if (p.textId >= 42000 && p.textId < 43000) {
                // The translation must end with its separator: "a;b" would count as one entry
                // here, "a;b;" as two.
                EXPECT_EQ(TerminatedSegments(*text).size(), ListEntries(builtin).size()) << p.textId;
            } else {
                // Tooltips of the layer tool bar share the layer menu's items: they show
                // the part before the shortcut.
                const std::string_view shown = p.section == kLayerMenu ? MenuLabel(*text) : std::string_view(*text);
                EXPECT_EQ(std::count(shown.begin(), shown.end(), '\t'), std::count(builtin.begin(), builtin.end(), '\t'))
                    << p.textId;
            }
        } else {
            for (int i = 0; i < p.segments; ++i) {
                EXPECT_NE(en.Find(p.section, p.firstItem + i), nullptr)
                    << p.textId << " segment " << i << " in [" << p.section << "]";
            }
        }
    }

    for (int menuId : {kMainMenu, kPaperSizeMenu, kLayerMenu, kBrushListMenu, kPresetMenu, kLayerEntryMenu, kPlayerMenu}) {
        // The menu is held in a local because the collected items point into it.
        const std::vector<MenuItem> menu = menuId == kLayerEntryMenu ? BuildLayerEntryMenu() : BuildMenu(menuId);
        std::vector<const MenuItem*> items;
        CollectItems(menu, items);
        for (const MenuItem* item : items) {
            if (item->text.empty()) continue;  // the palette's items show their colour
            const std::string* text = en.Find(menuId, item->id);
            ASSERT_NE(text, nullptr) << "menu " << menuId << " item " << item->id;
            // Labels differ between languages, but the shortcut shown must be the same in both.
            EXPECT_EQ(MenuShortcutLabel(*text), MenuShortcutLabel(item->text)) << item->id;
        }
    }
}

bool IsAscii(std::string_view text) {
    // The cast is needed where char is signed: a UTF-8 byte such as 0xE3 would be negative there
    // and pass as below 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every text of every dialog (caption, labels) is in the English file, in English, under
// its own id: no list text of the same dialog and no other control uses that item.
TEST(EnglishTexts, CoverEveryDialogText) {
    TextTable en;
    ASSERT_EQ(en.LoadFile(SourceRoot() / "data" / "lang_en.txt"), TextTable::LoadResult::Ok);
    std::set<int> dialogs;
    for (const DialogTexts& d : AllDialogTexts()) {
        // The insertion reports false for an id already present, so a dialog listed twice fails
        // here; controls are checked the same way below.
        EXPECT_TRUE(dialogs.insert(d.dialog).second) << d.dialog;
        EXPECT_EQ(en.SectionKind(d.dialog), 1) << "[D" << d.dialog << "]";
        std::set<int> controls;
        for (const DialogText& t : d.texts) {
            EXPECT_TRUE(controls.insert(t.control).second) << d.dialog << "/" << t.control;
            EXPECT_EQ(BuiltinDialogText(d.dialog, t.control), t.text);
            for (const TextPlace& p : BuiltinTextPlaces()) {
                // Both kinds of text are looked up by section and item, so a shared pair would
                // force one translation onto two different texts.
                EXPECT_FALSE(p.section == d.dialog && p.firstItem == t.control) << d.dialog << "/" << t.control;
            }
            const std::string* text = en.Find(d.dialog, t.control);
            ASSERT_NE(text, nullptr) << "dialog " << d.dialog << " control " << t.control;
            EXPECT_FALSE(text->empty()) << d.dialog << "/" << t.control;
            EXPECT_TRUE(IsAscii(*text)) << d.dialog << "/" << t.control << ": " << *text;
        }
    }
}

// The windows hold no Japanese text of their own: every text they show comes from the
// tables above, which the English file is checked against.
TEST(EnglishTexts, InterfaceTextsComeFromTheTables) {
    // A backslash is matched together with the character after it, so an escaped quote does not
    // end the literal.
    static const std::regex literal(R"re("(?:[^"\\]|\\.)*")re");
    const fs::path ui = SourceRoot() / "src" / "ui";
    // Stops the test with the path shown; iterating over a missing directory would throw instead.
    ASSERT_TRUE(fs::is_directory(ui)) << ui;
    for (const fs::directory_entry& e : fs::directory_iterator(ui)) {
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            // Comments may hold any text. Without a comment find returns npos, and substr then
            // keeps the whole line.
            const std::string code = line.substr(0, line.find("//"));
            // The default-constructed second iterator marks the end of the matches. The matches
            // refer into the line held in code, so it must stay alive and unchanged during the
            // loop.
            for (std::sregex_iterator m(code.begin(), code.end(), literal), end; m != end; ++m) {
                EXPECT_TRUE(IsAscii(m->str())) << e.path().filename().string() << ":" << n << ": " << m->str();
            }
        }
    }
}

}  // namespace
}  // namespace nibora
