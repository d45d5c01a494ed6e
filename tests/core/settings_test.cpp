// config.ini: every key survives a write and a read, the value forms read as the file
// format defines them, and a bad file never leaves a value other than its default.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <string_view>

#include "scratch_dir.h"
#include "app/ini_file.h"
#include "app/settings_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// Checks the settings reader and writer against each other and against literal texts. Read passes
// a string to the reader as raw bytes, so those cases need no file, while the round trip goes
// through WriteSettings and ReadSettings on disk. ChangeEverything fills both structures, which
// are written, read into other ones and compared. A table of short file bodies then pins single
// reading rules; WithVersion puts the version line in front, since without it the reader returns
// false and leaves the defaults.
bool Read(std::string_view text, Settings& s, WindowLayout& w) {
    return ReadSettingsFromBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), s, w);
}

// A file with the version line and the given body.
std::string WithVersion(std::string_view body) { return "[Nibora2]\r\nver=0\r\n" + std::string(body); }

// Gives every member a value different from its default and from every other member,
// so a key missing from the writer or read into the wrong member shows up.
void ChangeEverything(Settings& s, WindowLayout& w) {
    // The values go in by order of declaration, so a member inserted in the middle of WindowLayout
    // shifts those after it. A member added at the end gets no value here, and the round trip
    // would not notice that its key is missing. The -5 covers a negative position.
    w = {-5, 11, 12, 13, 3, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
         29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
    int n = 1;
    // Gives 1007, 1014, 1021 and so on. The eight calls below end at 1056, so the casts to 16
    // bits, signed or unsigned, lose nothing and no two results are equal.
    auto next = [&n] { return 1000 + 7 * n++; };

    EnvSettings& e = s.env;
    e.winViewFlag = 0xFFFF;
    e.winViewBkFlag = static_cast<uint16_t>(next());
    // The reader drops those two bits, so with either of them set the whole-structure comparison
    // after the round trip would fail.
    e.etcViewFlag = 0x2ED;  // without bits 0x02 and 0x10
    // As a signed 32-bit number this is -2147418107; reading it back has to restore the same 32
    // bits.
    e.optFlag = 0x80010005;  // top bit set: written as a negative decimal
    e.lang = "fr";
    e.scaleAddDown = -3;
    e.scaleAddUp = static_cast<int16_t>(next());
    e.rotateAdd = static_cast<int16_t>(next());
    e.prevScale = 123456;
    e.prevFlag = static_cast<uint16_t>(next());
    e.imgVFlag = static_cast<uint16_t>(next());
    e.defImgW = 9999;
    e.defImgH = 1;
    e.defScale = static_cast<int16_t>(next());
    e.canvasBkCol = 0x123456;
    e.gridW = static_cast<int16_t>(next());
    e.gridH = static_cast<int16_t>(next());
    e.gridCol = 0xFF00FF00;
    e.lastDpi = 350;
    e.gridCouX = 255;
    e.gridCouY = 7;
    e.gridCouCol = 0x7F102030;
    e.undoCnt = 400;
    e.brushSizeAdd = 1000;
    e.scaleRotOpt = 0xDEADBEEF;
    e.rBttFunc = 2;
    e.wheelFunc = 1;
    e.brushCirSize = 400;
    e.sideFunc1 = 5;
    e.sideFunc2 = 4;
    e.optTabSel = 3;
    e.optHtType = 2;
    e.brushTabSel = 4;
    e.saveOpt = 0x964;
    e.scaleCanvOpt = 1;
    e.colImgBkReg = {1, 2, 0xFFFFFFFF, 4, 5};
    // Index 3 picks the fourth colour above, the value 4, which the round trip test expects from
    // PaperColour.
    e.colImgBkSel = 3;
    e.headTail = {0x6464, 1, 0x0A00, 65535};
    e.ruleSaveAngle = {-359, 1, 2, 3, 4, 32767};
    e.ruleSavePos = {-32768, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    e.openDir = "/home/u/画像";
    e.saveDir = "/tmp/a=b,c";  // "=" and "," inside a text value
    e.imgViewDir = "/x";
    e.texSel = "tex 1.png";
    e.cursorName = "pen.cur";

    DrawSettings& d = s.draw;
    d.toolNo = 14;
    d.toolDot = 0x1234;
    d.toolPolyPaint = 0x0801;
    d.toolPolyErase = 0x0102;
    d.toolPaint = 0x80FF0103;
    d.toolPaintErase = 1;
    d.toolPaintClose = 0x8005;
    d.toolGrad = 0x1F80;
    d.toolMove = 2;
    d.toolSel = 0x01020304;
    d.toolSel2 = 9;
    // The factor 17 is odd, so the first 256 products stay distinct after the cut to 8 bits: index
    // 15 gives 255 and index 16 gives 272, stored as 16.
    for (size_t i = 0; i < d.toolDrawType.size(); ++i) d.toolDrawType[i] = static_cast<uint8_t>(i * 17);

    // With the top bit set these need eight hex digits, the most the reader takes for one number.
    for (size_t i = 0; i < s.anim.colours.size(); ++i) s.anim.colours[i] = 0x81000000u + static_cast<uint32_t>(i);
    s.anim.testOpt = 77;

    s.exOut = {2, 3, 0x1234, 0xABCDEF, 0x10, "/seq", "frame_", 0x55};
    s.text = {"Noto Sans CJK JP", -20, 3, -4, 0x301};
    for (size_t i = 0; i < s.layerPal.size(); ++i) s.layerPal[i] = 0x010101u * static_cast<uint32_t>(i + 1);
    for (size_t i = 0; i < s.gridList.size(); ++i) s.gridList[i] = 0x00100020u + static_cast<uint32_t>(i);
    // Counting down crosses the 16-bit halves: the entries run 0x270F0001, 0x270F0000, 0x270EFFFF,
    // so both halves change within three steps.
    for (size_t i = 0; i < s.recentNew.size(); ++i) s.recentNew[i] = 0x270F0001u - static_cast<uint32_t>(i);
    for (size_t i = 0; i < s.newList.size(); ++i) {
        // The first number of the file's entry sits in the upper 16 bits and the second in the
        // lower 16. Entry 2 holds 102 and 202 with dpi 74.
        s.newList[i] = {static_cast<uint32_t>((100 + i) << 16 | (200 + i)), static_cast<uint16_t>(72 + i)};
    }
    for (size_t i = 0; i < s.recentFiles.size(); ++i) s.recentFiles[i] = "/docs/file" + std::to_string(i) + ".nbd";
}

using SettingsFile = ScratchDirTest;

TEST_F(SettingsFile, EveryValueSurvivesWriteAndRead) {
    Settings written;
    WindowLayout layout;
    ChangeEverything(written, layout);
    const fs::path path = dir_ / "config.ini";
    ASSERT_TRUE(WriteSettings(path, written, layout));

    Settings read;
    WindowLayout readLayout;
    ASSERT_TRUE(ReadSettings(path, read, readLayout));
    EXPECT_EQ(readLayout, layout);
    EXPECT_EQ(read.env, written.env);
    EXPECT_EQ(read.draw, written.draw);
    EXPECT_EQ(read.anim, written.anim);
    EXPECT_EQ(read.exOut, written.exOut);
    EXPECT_EQ(read.text, written.text);
    // The comparisons above narrow a failure down to one group. This one also covers what they
    // leave out, such as the palette, the grid and size lists and the recent files.
    EXPECT_EQ(read, written);
    EXPECT_EQ(PaperColour(read.env), 4u);

    // The two view bits that never survive a restart.
    written.env.etcViewFlag = 0xFFFF;
    // 0xFFFF without 0x02 and 0x10 is 0xFFED. The file and both target structures are reused, so
    // the second read has to replace what the first one left there.
    ASSERT_TRUE(WriteSettings(path, written, layout));
    ASSERT_TRUE(ReadSettings(path, read, readLayout));
    EXPECT_EQ(read.env.etcViewFlag, 0xFFED);
    // Putting the two dropped bits back by hand lets the full comparison show that no other member
    // changed.
    read.env.etcViewFlag = 0xFFFF;
    EXPECT_EQ(read, written);
}

TEST_F(SettingsFile, WrittenTextHasTheFixedForms) {
    const std::string text = FormatSettings(Settings{}, WindowLayout{});
    // With a start position of 0, rfind can match at the very beginning or not at all, which makes
    // this a test for a prefix.
    EXPECT_EQ(text.rfind("[Nibora2]\r\nver=0\r\n[Window]\r\nMainLeft=-10000\r\nMainTop=0\r\n", 0), 0u);
    // The line breaks around each piece tie it to whole lines, so a longer key or extra digits
    // would not match. The forms differ by key: GridCol is decimal, ScaleRotOpt is hex without
    // leading zeros, and ColImgBkReg ends in a comma while a NewList entry does not.
    for (const char* line : {"\r\nColImgBkReg=16777215,16777215,16777215,16777215,16777215,\r\n",
                             "\r\nScaleRotOpt=2ff00cc\r\n", "\r\nGridCol=1073758463\r\n", "\r\nHeadTail4=0\r\n",
                             "\r\nLang=\r\n", "\r\n[Anim]\r\n0=80000000\r\n1=400000ff\r\n", "\r\nTestOpt=10\r\n",
                             "\r\nTool_Sel=338000ff\r\n", "\r\nAnimGif3=ffffff\r\n",
                             "\r\n[NewList]\r\n0=400,400,96\r\n", "\r\n[GridList]\r\n0=640064\r\n",
                             "\r\n[RecentFile]\r\n0=\r\n", "\r\n9=\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The tenth recent file closes the text, written as an empty value and with its line end.
    EXPECT_EQ(text.substr(text.size() - 5), "\n9=\r\n");
}

TEST_F(SettingsFile, MissingOrUnversionedFileGivesDefaults) {
    Settings s;
    WindowLayout w;
    // Both structures start with values that are not defaults, so the checks below prove that a
    // failed read resets them and does not merely leave them alone.
    s.env.undoCnt = 5;
    w.mainLeft = 3;
    EXPECT_FALSE(ReadSettings(dir_ / "absent.ini", s, w));
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(w, WindowLayout{});
    EXPECT_EQ(s.env.defImgW, 400);
    EXPECT_EQ(s.env.lastDpi, 96);

    // Keys without the version line are not used at all; neither is ver=-1.
    for (const char* text : {"[Env]\r\nUndoCnt=5\r\n", "[Nibora2]\r\nver=-1\r\n[Env]\r\nUndoCnt=5\r\n",
                             "[Nibora2]\r\n[Env]\r\nver=0\r\nUndoCnt=5\r\n", ""}) {
        // In the third text the ver line stands under [Env], where it does not count as the
        // version; the last text is empty.
        EXPECT_FALSE(Read(text, s, w)) << text;
        EXPECT_EQ(s.env.undoCnt, 60) << text;
    }
}

TEST_F(SettingsFile, OversizedFileIsNotRead) {
    std::string text = WithVersion("[Env]\r\nUndoCnt=5\r\n");
    // One byte over the limit, padded with line ends. The start is a valid file with UndoCnt=5, so
    // its size is the one reason left for refusing it.
    text.resize(kMaxSettingsFileSize + 1, '\n');
    Settings s;
    WindowLayout w;
    EXPECT_FALSE(Read(text, s, w));
    EXPECT_EQ(s.env.undoCnt, 60);
}

// One row of the table: the body goes after the version line and so begins with a section header,
// and the description is printed when the row fails.
struct ValueCase {
    const char* body;
    const char* what;
    std::function<bool(const Settings&, const WindowLayout&)> check;
};

TEST(SettingsValues, ReadAsTheFileFormatDefines) {
    // Some results follow from small sums: 1023 without the bits 2 and 16 is 1005, and eleven
    // full-width letters of three UTF-8 bytes are cut to ten whole ones, 30 bytes.
    const ValueCase cases[] = {
        {"[env]\r\nundocnt=\r\n", "lower-case names, empty decimal reads 0",
         [](const Settings& s, const WindowLayout&) { return s.env.undoCnt == 0; }},
        {"[Env]\r\nColImgBkReg=255,65280\r\n", "short list keeps the other defaults",
         [](const Settings& s, const WindowLayout&) {
             return s.env.colImgBkReg == std::array<uint32_t, 5>{255, 65280, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
         }},
        {"[Env]\r\nColImgBkReg=1,,3,4,5\r\n", "a list stops at an empty piece",
         [](const Settings& s, const WindowLayout&) { return s.env.colImgBkReg[0] == 1 && s.env.colImgBkReg[2] == 0xFFFFFF; }},
        {"[Draw]\r\nTool_Sel=338000ffzz\r\n", "hex stops at a foreign character",
         [](const Settings& s, const WindowLayout&) { return s.draw.toolSel == 0x338000FF; }},
        {"[Draw]\r\nTool_Sel=\r\n", "empty hex reads 0",
         [](const Settings& s, const WindowLayout&) { return s.draw.toolSel == 0; }},
        {"[Draw]\r\nTool_Sel=123456789\r\n", "hex takes at most 8 digits",
         [](const Settings& s, const WindowLayout&) { return s.draw.toolSel == 0x12345678; }},
        {"[Env]\r\nUndoCnt=7\r\nUndoCnt=9\r\n[Draw]\r\nDefImgW=5\r\n", "first occurrence, own section only",
         [](const Settings& s, const WindowLayout&) { return s.env.undoCnt == 7 && s.env.defImgW == 400; }},
        {"[Env]\r\nUndoCnt=  -12abc\r\nDefScale=x5\r\n", "atoi-like decimal",
         [](const Settings& s, const WindowLayout&) { return s.env.undoCnt == -12 && s.env.defScale == 0; }},
        {"[Env]\r\nDefImgW=70000\r\nGridCouX=258\r\nOptFlag=99999999999\r\n", "truncated to the member's width",
         [](const Settings& s, const WindowLayout&) {
             // 70000 - 65536 is 4464 and 258 - 256 is 2, so these two wrap. The number too large
             // for 32 bits stops at the signed maximum instead.
             return s.env.defImgW == 4464 && s.env.gridCouX == 2 && s.env.optFlag == 0x7FFFFFFF;
         }},
        {"[Env]\r\nEtcViewFlag=1023\r\n", "mirror and full screen bits dropped",
         [](const Settings& s, const WindowLayout&) { return s.env.etcViewFlag == 1005; }},
        {"[Env]\r\nColImgBkReg=1,2,3,4,5\r\nColImgBkSel=7\r\n", "paper index above 4 kept, the colour is entry 0",
         [](const Settings& s, const WindowLayout&) { return s.env.colImgBkSel == 7 && PaperColour(s.env) == 1; }},
        {"[Env]\r\nLang=english\r\n[Text]\r\nName=ＡＢＣＤＥＦＧＨＩＪＫ\r\n", "text cut to capacity on a character",
         [](const Settings& s, const WindowLayout&) { return s.env.lang == "eng" && s.text.name == "ＡＢＣＤＥＦＧＨＩＪ"; }},
        {"[NewList]\r\n3=800,600\r\n", "registered size keeps its default dpi",
         [](const Settings& s, const WindowLayout&) { return s.newList[3] == NewListEntry{800u << 16 | 600u, 96}; }},
        {"[Window]\rMainLeft=12\nShowCmd=2\r\nTextX=7", "CR, LF and a last line without an end",
         [](const Settings&, const WindowLayout& w) { return w.mainLeft == 12 && w.showCmd == 2 && w.textX == 7; }},
        {"[Window]x\r\n MainLeft=3\r\nMainLeft =4\r\nMainTopX=5\r\n[Windows]\r\nMainTop=6\r\n",
         "key must start the line and be followed by =",
         [](const Settings&, const WindowLayout& w) { return w.mainLeft == -10000 && w.mainTop == 0; }},
        {"[RecentFile]\r\n0=/a/b c.nbd\r\n1=\r\n2=/x.png", "recent files taken as they stand",
         [](const Settings& s, const WindowLayout&) {
             return s.recentFiles[0] == "/a/b c.nbd" && s.recentFiles[1].empty() && s.recentFiles[2] == "/x.png";
         }},
    };
    for (const ValueCase& c : cases) {
        // Fresh structures for each row, because several checks expect members missing from the
        // body to hold their defaults.
        Settings s;
        WindowLayout w;
        // A refused text ends the test here, since the check would then look at defaults; a failed
        // check below lets the remaining rows run.
        ASSERT_TRUE(Read(WithVersion(c.body), s, w)) << c.what;
        EXPECT_TRUE(c.check(s, w)) << c.what;
    }
}

TEST(SettingsValues, LineBreakInATextValueCannotInjectLines) {
    Settings s;
    // Written as it stands, this value would spread over three lines, the last two looking like a
    // section header and a key.
    s.recentFiles[0] = "/evil\r\n[Env]\r\nUndoCnt=3";
    s.recentFiles[1] = "/fine.nbd";
    Settings read;
    WindowLayout w;
    ASSERT_TRUE(Read(FormatSettings(s, WindowLayout{}), read, w));
    // The value is dropped as a whole and not cut at the line break, which would have left
    // "/evil". The next entry keeps its place.
    EXPECT_EQ(read.recentFiles[0], "");
    EXPECT_EQ(read.recentFiles[1], "/fine.nbd");
    EXPECT_EQ(read.env.undoCnt, 60);
}

}  // namespace
}  // namespace nibora
