/*
 * Turns the settings and the window layout into ini text and back by walking both structures with
 * a visitor. VisitAll announces a section, then hands its members over by reference; ReadVisitor
 * replaces them with what IniReader returns, while WriteVisitor passes them on to IniWriter.
 * Reading starts from default values and first checks the ver key in the Nibora2 section, which
 * FormatSettings writes ahead of the visited sections. ReadSettings and WriteSettings only put
 * file access around the two functions that work in memory.
 */
#include "app/settings_file.h"

#include <string_view>
#include <type_traits>

#include "app/ini_file.h"
#include "util/atomic_file.h"
#include "util/whole_file.h"
#include "view/view_flags.h"

namespace nibora {

namespace {

// One list of every key per section serves both directions, so the reader and the
// writer can never disagree about names, forms or order. A visitor has:
//   Dec(key, integer&)   decimal, truncated to the member's width when read
//   Hex(key, uint32_t&)  hexadecimal
//   Text(key, string&, maxBytes)
//   List(key, array&)    decimals separated (and ended) by ","
//   Fields(key, array&)  decimals separated by "," (no "," after the last)

template <class V>
void VisitWindow(V& v, WindowLayout& w) {
    v.Dec("MainLeft", w.mainLeft);
    v.Dec("MainTop", w.mainTop);
    v.Dec("MainRight", w.mainRight);
    v.Dec("MainBottom", w.mainBottom);
    v.Dec("ShowCmd", w.showCmd);
    v.Dec("ToolX", w.toolX);
    v.Dec("ToolY", w.toolY);
    v.Dec("LayerX", w.layerX);
    v.Dec("LayerY", w.layerY);
    v.Dec("LayerH", w.layerH);
    v.Dec("OptLeft", w.optLeft);
    v.Dec("OptTop", w.optTop);
    v.Dec("OptRight", w.optRight);
    v.Dec("OptBottom", w.optBottom);
    v.Dec("BrushLeft", w.brushLeft);
    v.Dec("BrushTop", w.brushTop);
    v.Dec("BrushRight", w.brushRight);
    v.Dec("BrushBottom", w.brushBottom);
    v.Dec("BrushH1", w.brushH1);
    v.Dec("BrushH2", w.brushH2);
    v.Dec("ImgVLeft", w.imgVLeft);
    v.Dec("ImgVTop", w.imgVTop);
    v.Dec("ImgVRight", w.imgVRight);
    v.Dec("ImgVBottom", w.imgVBottom);
    v.Dec("PrevLeft", w.prevLeft);
    v.Dec("PrevTop", w.prevTop);
    v.Dec("PrevRight", w.prevRight);
    v.Dec("PrevBottom", w.prevBottom);
    v.Dec("TextX", w.textX);
    v.Dec("TextY", w.textY);
}

// Key strings are the file format: renaming a member is harmless, but a changed key no longer
// finds the value in existing files.
template <class V>
void VisitEnv(V& v, EnvSettings& e) {
    v.Dec("WinViewFlag", e.winViewFlag);
    v.Dec("WinViewBkFlag", e.winViewBkFlag);
    v.Dec("EtcViewFlag", e.etcViewFlag);
    v.Dec("OptFlag", e.optFlag);
    // The byte limit matters only when reading, because WriteVisitor ignores it and writes the
    // string as it is.
    v.Text("Lang", e.lang, 3);
    v.Dec("ScaleAddDown", e.scaleAddDown);
    v.Dec("ScaleAddUp", e.scaleAddUp);
    v.Dec("RotateAdd", e.rotateAdd);
    v.Dec("PrevScale", e.prevScale);
    v.Dec("PrevFlag", e.prevFlag);
    v.Dec("ImgVFlag", e.imgVFlag);
    v.Dec("DefImgW", e.defImgW);
    v.Dec("DefImgH", e.defImgH);
    v.Dec("DefScale", e.defScale);
    v.Dec("CanvasBkCol", e.canvasBkCol);
    v.Dec("GridW", e.gridW);
    v.Dec("GridH", e.gridH);
    v.Dec("GridCol", e.gridCol);
    v.Dec("LastDPI", e.lastDpi);
    v.Dec("GridCouX", e.gridCouX);
    v.Dec("GridCouY", e.gridCouY);
    v.Dec("GridCouCol", e.gridCouCol);
    v.Dec("UndoCnt", e.undoCnt);
    v.Dec("BrushSizeAdd", e.brushSizeAdd);
    // Hexadecimal among decimal neighbours. Swapping Hex and Dec would change the meaning of
    // stored values: the digits 10 are 16 in one form and ten in the other.
    v.Hex("ScaleRotOpt", e.scaleRotOpt);
    v.Dec("RBttFunc", e.rBttFunc);
    v.Dec("WheelFunc", e.wheelFunc);
    v.Dec("BrushCirSize", e.brushCirSize);
    v.Dec("SideFunc1", e.sideFunc1);
    v.Dec("SideFunc2", e.sideFunc2);
    v.Dec("OptTabSel", e.optTabSel);
    v.Dec("OptHTType", e.optHtType);
    v.Dec("BrushTabSel", e.brushTabSel);
    v.Dec("SaveOpt", e.saveOpt);
    v.Dec("ScaleCanvOpt", e.scaleCanvOpt);
    v.List("ColImgBkReg", e.colImgBkReg);
    v.Dec("ColImgBkSel", e.colImgBkSel);
    // These keys count from 1, so headTail[0] is HeadTail1; the numbered keys of the other
    // sections count from 0.
    for (size_t i = 0; i < e.headTail.size(); ++i) {
        v.Dec("HeadTail" + std::to_string(i + 1), e.headTail[i]);
    }
    v.List("RuleSaveAngle", e.ruleSaveAngle);
    v.List("RuleSavePos", e.ruleSavePos);
    v.Text("OpenDir", e.openDir, 0);
    v.Text("SaveDir", e.saveDir, 0);
    v.Text("ImgViewDir", e.imgViewDir, 0);
    v.Text("TexSel", e.texSel, 0);
    v.Text("CursorName", e.cursorName, 0);
    v.Dec("AutoSaveMin", e.autosaveMinutes);
}

template <class V>
void VisitDraw(V& v, DrawSettings& d) {
    v.Dec("ToolNo", d.toolNo);
    v.Dec("Tool_Dot", d.toolDot);
    v.Dec("Tool_PolyPaint", d.toolPolyPaint);
    v.Dec("Tool_PolyErase", d.toolPolyErase);
    v.Dec("Tool_Paint", d.toolPaint);
    v.Dec("Tool_PaintErase", d.toolPaintErase);
    v.Dec("Tool_PaintClose", d.toolPaintClose);
    v.Dec("Tool_Grad", d.toolGrad);
    v.Dec("Tool_Move", d.toolMove);
    v.Hex("Tool_Sel", d.toolSel);
    v.Dec("Tool_Sel2", d.toolSel2);
    v.List("Tool_DrawType", d.toolDrawType);
}

template <class V>
void VisitAnim(V& v, AnimSettings& a) {
    // The colours use bare numbers as keys and share the section with TestOpt.
    for (size_t i = 0; i < a.colours.size(); ++i) v.Hex(std::to_string(i), a.colours[i]);
    v.Dec("TestOpt", a.testOpt);
}

template <class V>
void VisitExOut(V& v, ExOutSettings& x) {
    v.Dec("CombPSD", x.combPsd);
    v.Dec("Resize", x.resize);
    v.Dec("AnimGif1", x.animGif1);
    v.Hex("AnimGif2", x.animGif2);
    v.Hex("AnimGif3", x.animGif3);
    v.Text("Succ_Dir", x.succDir, 0);
    v.Text("Succ_TopName", x.succTopName, 0);
    v.Hex("Succ1", x.succ1);
}

template <class V>
void VisitText(V& v, TextSettings& t) {
    v.Text("Name", t.name, 31);
    v.Dec("Size", t.size);
    v.Dec("CharSpace", t.charSpace);
    v.Dec("LineSpace", t.lineSpace);
    v.Dec("Flag", t.flag);
}

// N comes from the array, so the number of keys follows the member's size without a change here.
template <class V, size_t N>
void VisitHexIndexed(V& v, std::array<uint32_t, N>& values) {
    for (size_t i = 0; i < N; ++i) v.Hex(std::to_string(i), values[i]);
}

// An entry's size packs two 16-bit halves, which the file shows as separate numbers followed by
// the dpi. A size of 0x03200258 with dpi 300 is handed over as 800, 600, 300.
template <class V>
void VisitNewList(V& v, std::array<NewListEntry, 8>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::array<int32_t, 3> item = {static_cast<int32_t>(list[i].size >> 16),
                                       static_cast<int32_t>(list[i].size & 0xFFFF), list[i].dpi};
        v.Fields(std::to_string(i), item);
        // Runs in both directions. After a read it packs the new numbers, keeping the low 16 bits
        // of each half, so 65537 becomes 1; when writing, the items are unchanged and the same
        // size is put back.
        list[i].size = ((static_cast<uint32_t>(item[0]) & 0xFFFF) << 16) | (static_cast<uint32_t>(item[1]) & 0xFFFF);
        list[i].dpi = static_cast<uint16_t>(item[2]);
    }
}

template <class V>
void VisitRecentFiles(V& v, std::array<std::string, 10>& files) {
    for (size_t i = 0; i < files.size(); ++i) v.Text(std::to_string(i), files[i], 0);
}

// Every section in file order; section(name) is called before its keys.
template <class V>
void VisitAll(V& v, Settings& s, WindowLayout& w) {
    // Each Section call must come before its keys: names such as "0" occur in several sections,
    // and only the selected section tells them apart.
    v.Section("Window");
    VisitWindow(v, w);
    v.Section("Env");
    VisitEnv(v, s.env);
    v.Section("Draw");
    VisitDraw(v, s.draw);
    v.Section("Anim");
    VisitAnim(v, s.anim);
    v.Section("ExOut");
    VisitExOut(v, s.exOut);
    v.Section("Text");
    VisitText(v, s.text);
    v.Section("LayerPal");
    VisitHexIndexed(v, s.layerPal);
    v.Section("GridList");
    VisitHexIndexed(v, s.gridList);
    v.Section("RecentNew");
    VisitHexIndexed(v, s.recentNew);
    v.Section("NewList");
    VisitNewList(v, s.newList);
    v.Section("RecentFile");
    VisitRecentFiles(v, s.recentFiles);
}

// Fills the members from the ini data. It keeps a reference to the IniReader, which must outlive
// it.
class ReadVisitor {
public:
    explicit ReadVisitor(IniReader& ini) : ini_(ini) {}
    void Section(std::string_view name) { ini_.SelectSection(name); }
    template <class T>
    void Dec(std::string_view key, T& value) {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
        // The member's present value goes in as the fallback, which is why the structures are
        // reset to defaults before the visit. The result is narrowed by the cast, so 70000 read
        // into a uint16_t gives 4464.
        value = static_cast<T>(ini_.GetInt(key, static_cast<int32_t>(value)));
    }
    void Hex(std::string_view key, uint32_t& value) { value = ini_.GetHex(key, value); }
    void Text(std::string_view key, std::string& value, size_t maxBytes) {
        value = ini_.GetText(key, value, maxBytes);
    }
    template <class T, size_t N>
    void List(std::string_view key, std::array<T, N>& values) {
        // GetList works on int32_t, so the values pass through a temporary array. It is filled
        // from the member first, so any item GetList does not set keeps its value.
        std::array<int32_t, N> items;
        for (size_t i = 0; i < N; ++i) items[i] = static_cast<int32_t>(values[i]);
        ini_.GetList(key, items);
        for (size_t i = 0; i < N; ++i) values[i] = static_cast<T>(items[i]);
    }
    template <size_t N>
    void Fields(std::string_view key, std::array<int32_t, N>& values) {
        ini_.GetList(key, values);
    }

private:
    IniReader& ini_;
};

// Sends the members to the IniWriter. Its parameters are non-const only to match the calls that
// ReadVisitor also serves; no method here changes a value.
class WriteVisitor {
public:
    explicit WriteVisitor(IniWriter& out) : out_(out) {}
    void Section(std::string_view name) { out_.Section(name); }
    template <class T>
    void Dec(std::string_view key, T& value) {
        // A uint32_t above 0x7FFFFFFF goes out as a negative number: 0xFFFFFFFF becomes -1, and
        // the cast in ReadVisitor::Dec turns -1 back into 0xFFFFFFFF.
        out_.Int(key, static_cast<int32_t>(value));
    }
    void Hex(std::string_view key, uint32_t& value) { out_.Hex(key, value); }
    void Text(std::string_view key, std::string& value, size_t) { out_.Text(key, value); }
    template <class T, size_t N>
    void List(std::string_view key, std::array<T, N>& values) {
        std::array<int32_t, N> items;
        for (size_t i = 0; i < N; ++i) items[i] = static_cast<int32_t>(values[i]);
        out_.List(key, items);
    }
    template <size_t N>
    void Fields(std::string_view key, std::array<int32_t, N>& values) {
        // The false is what sets this form apart from List: no comma after the last number.
        out_.List(key, values, false);
    }

private:
    IniWriter& out_;
};

}  // namespace

bool ReadSettingsFromBytes(std::span<const uint8_t> bytes, Settings& settings, WindowLayout& layout) {
    // Both are reset before any check, so a false return leaves complete defaults and nothing of
    // the caller's earlier values.
    settings = Settings{};
    layout = WindowLayout{};
    if (bytes.empty() || bytes.size() > kMaxSettingsFileSize) return false;
    IniReader ini;
    ini.Open(bytes);
    ini.SelectSection("Nibora2");
    // A result of -1 means the data is not accepted as settings. Any other number passes,
    // including the 0 that FormatSettings writes.
    if (ini.GetInt("ver", -1) == -1) return false;

    ReadVisitor reader(ini);
    VisitAll(reader, settings, layout);

    // Mirror display and full screen always start off. A paper index above 4 stays as
    // read (and is written back so); PaperColour takes entry 0 for it.
    settings.env.etcViewFlag = static_cast<uint16_t>(settings.env.etcViewFlag & ~kViewFlagsNotKept);
    return true;
}

bool ReadSettings(const std::filesystem::path& path, Settings& settings, WindowLayout& layout) {
    std::vector<uint8_t> bytes;
    // A failed read may leave bytes behind; clearing them sends every failure through the
    // empty-input path, which gives defaults and false.
    if (ReadWholeFile(path, bytes, kMaxSettingsFileSize) != FileReadResult::Ok) bytes.clear();
    return ReadSettingsFromBytes(bytes, settings, layout);
}

std::string FormatSettings(const Settings& settings, const WindowLayout& layout) {
    // The visitors take the values by reference; the writer only reads them.
    Settings s = settings;
    WindowLayout w = layout;
    IniWriter out;
    // This section has to be written, as ReadSettingsFromBytes rejects text without its ver key.
    out.Section("Nibora2");
    out.Int("ver", 0);
    WriteVisitor writer(out);
    VisitAll(writer, s, w);
    return out.Str();
}

bool WriteSettings(const std::filesystem::path& path, const Settings& settings, const WindowLayout& layout) {
    const std::string text = FormatSettings(settings, layout);
    // The span only views the characters of text, so text must stay alive until the write returns.
    return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace nibora
