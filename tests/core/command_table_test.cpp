// The command table run without a display: a real editing session, the window's part
// recorded by a fake host.
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/menu_model.h"
#include "doc/document_ops.h"
#include "format/image_reader.h"
#include "format/png_codec.h"
#include "input/virtual_key.h"
#include "scratch_dir.h"
#include "session/undo_ops.h"
#include "util/utf.h"
#include "view/view_flags.h"

namespace nibora {
namespace {

// Records every call as text and answers as the test says.
class FakeHost : public CommandHost {
public:
    std::vector<std::string> calls;
    bool mayDiscard = true;
    std::string openPath, savePath, documentPath;
    std::string lastSaveDir;
    std::u16string lastSaveName;

    void ShowMessage(int textId) override { Log("ShowMessage " + std::to_string(textId)); }
    void NewDocument() override { Log("NewDocument"); }
    int OpenFlow(const std::string& path, bool ask) override {
        Log("OpenFlow " + path + (ask ? " ask" : ""));
        return 0;
    }
    bool SaveFlow(bool alwaysAsk, int format) override {
        Log("SaveFlow " + std::to_string(alwaysAsk) + " " + std::to_string(format));
        return true;
    }
    bool ModifiedCheck() override {
        Log("ModifiedCheck");
        return mayDiscard;
    }
    void RemoveRecentFile(int index) override { Log("RemoveRecentFile " + std::to_string(index)); }
    std::string DocumentPath() const override { return documentPath; }
    std::string AskOpenPath(const std::string&, const std::string& dir) override {
        Log("AskOpenPath " + dir);
        return openPath;
    }
    std::string AskSavePath(const std::string&, const std::string& suffix, const std::string& dir,
                            const std::u16string& name) override {
        Log("AskSavePath " + suffix);
        lastSaveDir = dir;
        lastSaveName = name;
        return savePath;
    }
    // Answers the filter dialogs: null cancels them.
    std::function<void(FilterValues&)> filterDialog;
    bool AskFilterValues(const FilterCommand& f, const FilterDialogSpec&, FilterValues& values) override {
        Log("AskFilterValues " + std::to_string(f.resource));
        if (!filterDialog) return false;
        filterDialog(values);
        return true;
    }
    int RunJob(const Job& job) override {
        Log("RunJob");
        NullProgress progress;
        return nibora::RunJob(job, progress);
    }
    void ShowWarningText(const std::string& text) override { Log("Warning " + text); }
    void ShowErrorText(const std::string& text) override { Log("Error " + text); }
    void CloseWindow() override { Log("CloseWindow"); }
    void SetFullScreen(bool on) override { Log("SetFullScreen " + std::to_string(on)); }
    void ShowVersion() override { Log("ShowVersion"); }
    void OpenLocalFile(const std::filesystem::path& path, const std::string& section) override {
        Log("OpenLocalFile " + path.string() + "#" + section);
    }
    void ChooseLanguage(const std::string& code) override { Log("ChooseLanguage " + code); }
    void RefreshAll() override { Log("RefreshAll"); }
    void RedrawView() override { Log("RedrawView"); }
    void ViewChanged() override { Log("ViewChanged"); }
    void StatusTextsChanged() override { Log("StatusTextsChanged"); }
    void ToolChanged() override { Log("ToolChanged"); }
    void TextsChanged() override { Log("TextsChanged"); }

private:
    void Log(std::string call) { calls.push_back(std::move(call)); }
};

using Calls = std::vector<std::string>;

// An editing session with everything the commands reach: a 64 x 48 document with two
// layers, "Layer1" below with ink on its left part and "Layer2" above (current) with ink
// in one corner, so every flip and merge shows.
struct Bench {
    CanvasState s;
    ViewState view;
    Settings settings;
    BrushList brushes;
    KeyTable keys;
    ToolState tool;
    TextTable texts;
    AppPaths paths;
    FakeHost host;

    explicit Bench(const std::filesystem::path& dir) {
        NewCanvas(s, 64, 48, 96, true);
        Ink(*s.doc.currentLayer, 2, 2, 30, 40, 200);
        NewLayer(s.doc, false);
        Ink(*s.doc.currentLayer, 50, 3, 60, 9, 120);
        AttachUndoRecorder(s);
        s.undo.storage.tempDir = dir;
        view.Init();
        view.clientW = 100;
        view.clientH = 80;
        view.EnsureWindowBuffer();
        view.ResetViewOrigin(s.doc.width, s.doc.height);
        paths.dataDirs = {dir};
    }
    ~Bench() { s.undo.Clear(); }

    static void Ink(Layer& layer, int x0, int y0, int x1, int y1, int v) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) layer.image.SetPixelRaw(x, y, v);
    }

    CommandContext Context() { return {s, view, settings, brushes, keys, tool, texts, paths, host}; }
    CommandResult Run(int id) {
        CommandContext c = Context();
        return RunCommand(c, id);
    }
    CommandResult Key(int code, unsigned modifiers = 0) {
        CommandContext c = Context();
        return KeyDownCommand(c, code, modifiers);
    }
    bool Enabled(int id) { return CommandEnabled(Context(), id); }
    bool Checked(int id) { return CommandChecked(Context(), id); }
    // The host calls since the last look.
    Calls TakeCalls() { return std::exchange(host.calls, {}); }

    // The layers top first: name, visibility, opacity and where the ink lies (a moment
    // that tells a flipped layer from its original), and which one is current.
    std::string Describe() const {
        std::string out = "current " + std::to_string(s.doc.currentIndex);
        for (int i = 0; i < s.doc.layers.Count(); ++i) {
            const Layer* l = s.doc.layers.LayerAt(i);
            long long sum = 0, moment = 0;
            for (int y = 0; y < s.doc.height; ++y)
                for (int x = 0; x < s.doc.width; ++x) {
                    const int v = l->image.GetPixel(x, y);
                    sum += v;
                    moment += static_cast<long long>(v) * (x + 1);
                }
            out += " | " + Utf16ToUtf8(l->name) + (l->Visible() ? "" : " hidden") + " o" +
                   std::to_string(l->opacity) + " " + std::to_string(sum) + "/" + std::to_string(moment);
        }
        return out;
    }
};

using CommandTableTest = ScratchDirTest;

TEST_F(CommandTableTest, LayerCommandsChangeTheLayersUndoRestoresThemAndRedoRepeats) {
    const int commands[] = {
        12000,  // new layer
        12002,  // duplicate
        12003,  // delete
        12015,  // clear the current layer
        12004,  // merge into the layer below and move there
        12005,  // merge with the layer below
        12006,  // merge the visible layers (a job)
        12007,  // the visible layers into a new one (a job)
        12009,  // move down
        10109,  // flip the current layer
        10108,  // flip every layer
    };
    for (int id : commands) {
        SCOPED_TRACE(id);
        Bench b(dir_);
        const std::string before = b.Describe();
        const uint64_t records = b.s.undo.added;
        ASSERT_EQ(b.Run(id), CommandResult::Done);
        const std::string after = b.Describe();
        EXPECT_NE(after, before);
        EXPECT_GT(b.s.undo.added, records);
        EXPECT_EQ(b.TakeCalls().back(), "RefreshAll");

        ASSERT_EQ(b.Run(10100), CommandResult::Done);
        EXPECT_EQ(b.Describe(), before);
        EXPECT_EQ(b.TakeCalls(), (Calls{"StatusTextsChanged", "RefreshAll"}));
        ASSERT_EQ(b.Run(10101), CommandResult::Done);
        EXPECT_EQ(b.Describe(), after);
    }
}

// The filter menu: a dialog filter runs only when its dialog is confirmed, with the values
// limited to the dialog's ranges; texture apply needs the option window's texture.
TEST_F(CommandTableTest, FilterCommandsRunThroughTheirDialogsAsOneUndoStep) {
    Bench b(dir_);
    const std::string before = b.Describe();
    EXPECT_TRUE(b.Enabled(10306));
    EXPECT_EQ(b.Run(10306), CommandResult::Done);  // cancelled
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskFilterValues 604"}));
    EXPECT_EQ(b.Run(10301), CommandResult::Done);  // no texture
    EXPECT_EQ(b.TakeCalls(), (Calls{"ShowMessage 41014"}));
    EXPECT_EQ(b.Describe(), before);
    EXPECT_EQ(b.s.undo.UndoCount(), 0);

    // Threshold at a value past the slider's end (255): everything below it is cleared.
    b.host.filterDialog = [](FilterValues& v) { v.slider[0] = 999; };
    EXPECT_EQ(b.Run(10304), CommandResult::Done);
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskFilterValues 601", "RunJob"}));
    const TileImage& img = b.s.doc.currentLayer->image;
    EXPECT_EQ(img.GetPixel(55, 5), 0);  // 120 < 255
    EXPECT_EQ(b.s.undo.UndoCount(), 1);
    b.Run(10100);
    EXPECT_EQ(img.GetPixel(55, 5), 120);
    b.TakeCalls();
    // Invert runs without a dialog.
    EXPECT_EQ(b.Run(10300), CommandResult::Done);
    EXPECT_EQ(b.TakeCalls(), (Calls{"RunJob"}));
    EXPECT_EQ(img.GetPixel(55, 5), 135);
    EXPECT_EQ(img.GetPixel(0, 0), 255);
}

TEST_F(CommandTableTest, CommandsThatChangeNothingRedrawNothing) {
    // The current layer is the top one and cannot move up; there is nothing to undo or redo.
    Bench b(dir_);
    const std::string before = b.Describe();
    for (int id : {12008, 10100, 10101}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(b.Run(id), CommandResult::Done);
        EXPECT_EQ(b.Describe(), before);
        EXPECT_EQ(b.TakeCalls(), Calls{});
    }
}

TEST_F(CommandTableTest, VisibilityCommandsAndLayerSteps) {
    struct Case {
        int id;
        const char* expected;  // the current index, then each layer's visibility and opacity, top first
    };
    const Case cases[] = {
        {1201, "c1 o128, o128"},                 // the layer below becomes current
        {12012, "c1 hidden o128, hidden o128"},  // hide all
        {12011, "c1 o128, o128"},                // show all
        {12010, "c1 hidden o128, o128"},         // only the current one
        {1200, "c0 hidden o128, o128"},          // the layer above becomes current
        {1202, "c0 hidden o127, o128"},          // its opacity one step down
        {1203, "c0 hidden o128, o128"},          // and up again
        {1204, "c0 o128, o128"},                 // its visibility toggled
    };
    Bench b(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(b.Run(c.id), CommandResult::Done);
        std::string got = "c" + std::to_string(b.s.doc.currentIndex);
        for (int i = 0; i < 2; ++i) {
            const Layer* l = b.s.doc.layers.LayerAt(i);
            got += std::string(i ? "," : "") + (l->Visible() ? " o" : " hidden o") + std::to_string(l->opacity);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(CommandTableTest, ViewFlagTogglesFollowTheViewAndTheCheckMarks) {
    struct Case {
        int id;
        uint16_t bit;
        const char* shown;  // what the window is told
    };
    const Case cases[] = {
        {10412, kViewFlagGrid, "RedrawView"},           {10417, kViewFlagSplit, "RedrawView"},
        {10411, kViewFlagWindowsHidden, "RedrawView"},  {10413, kViewFlagMirror, "ViewChanged"},
        {10416, kViewFlagScrollBars, "ViewChanged"},
    };
    Bench b(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const uint16_t before = b.settings.env.etcViewFlag;
        for (int round = 1; round <= 2; ++round) {
            ASSERT_EQ(b.Run(c.id), CommandResult::Done);
            const bool on = (b.settings.env.etcViewFlag & c.bit) != 0;
            EXPECT_EQ(on, ((before & c.bit) != 0) != (round == 1));  // flipped, then back
            EXPECT_EQ(b.settings.env.etcViewFlag & ~c.bit, before & ~c.bit);
            EXPECT_EQ(b.TakeCalls(), Calls{c.shown});
            if (c.id != 10411) {
                EXPECT_EQ(b.Checked(c.id), on);
            }
        }
    }
    // The view follows its bits.
    b.settings.env.etcViewFlag = 0;
    b.view.ApplyViewFlags(0);
    for (int id : {10412, 10417, 10416, 10413}) b.Run(id);
    EXPECT_TRUE(b.view.settings.showGrid && b.view.settings.showSplit && b.view.settings.showScrollBars &&
                b.view.mirrored);
    b.TakeCalls();

    // Full screen: the window sets the bit when it switches.
    b.Run(10415);
    b.settings.env.etcViewFlag |= kViewFlagFullScreen;
    b.Run(10415);
    EXPECT_EQ(b.TakeCalls(), (Calls{"SetFullScreen 1", "SetFullScreen 0"}));
}

TEST_F(CommandTableTest, FloatingWindowChecksFollowTheirBits) {
    Bench b(dir_);
    b.settings.env.winViewFlag = WindowFlagBit(FloatingWindow::Brush) | WindowFlagBit(FloatingWindow::Preview);
    // Menu order: tool, layer, option, brush, preview, image view.
    std::string checks;
    for (int id = 10400; id <= 10405; ++id) checks += b.Checked(id) ? '1' : '0';
    EXPECT_EQ(checks, "000110");
    // Each window's command flips its bit and has the windows follow.
    for (const auto& [id, window] :
         {std::pair{10400, FloatingWindow::Tool}, std::pair{10402, FloatingWindow::Option},
          std::pair{10403, FloatingWindow::Brush}, std::pair{10404, FloatingWindow::Preview},
          std::pair{10405, FloatingWindow::ImageView}}) {
        const uint16_t before = b.settings.env.winViewFlag;
        EXPECT_EQ(b.Run(id), CommandResult::Done);
        EXPECT_EQ(b.settings.env.winViewFlag, before ^ WindowFlagBit(window)) << id;
    }
}

TEST_F(CommandTableTest, DisabledAndUnknownCommandsDoNothing) {
    struct Case {
        int id;
        CommandResult result;
    };
    const Case cases[] = {
        {10203, CommandResult::Disabled},  // copy: in the menu, not in the program yet
        {8000, CommandResult::Disabled},   // an empty recent-file entry
        {1100, CommandResult::Disabled},   // a draw type while the tool has none (below)
        {12013, CommandResult::Unknown},
        {10350, CommandResult::Unknown},
        {0, CommandResult::Unknown},
    };
    Bench b(dir_);
    b.s.tools.toolNo = 4;  // fill
    const std::string before = b.Describe();
    const auto drawTypes = b.s.tools.toolDrawType;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_FALSE(b.Enabled(c.id));
        EXPECT_EQ(b.Run(c.id), c.result);
    }
    EXPECT_EQ(b.Describe(), before);
    EXPECT_EQ(b.s.tools.toolDrawType, drawTypes);
    EXPECT_EQ(b.TakeCalls(), Calls{});

    // Undo and redo wait while a drag runs.
    ASSERT_EQ(b.Run(12000), CommandResult::Done);
    const std::string edited = b.Describe();
    b.tool.drag.dragState = DragState::BrushLine;
    EXPECT_EQ(b.Run(10100), CommandResult::Disabled);
    EXPECT_EQ(b.Describe(), edited);
    b.tool.drag.dragState = DragState::Idle;
    EXPECT_EQ(b.Run(10100), CommandResult::Done);
    EXPECT_EQ(b.Describe(), before);

    // Saving the current layer needs one.
    ASSERT_TRUE(NewCanvas(b.s, 8, 8, 96, false));
    EXPECT_EQ(b.Run(12014), CommandResult::Disabled);
}

TEST_F(CommandTableTest, WindowCommandsGoToTheHost) {
    struct Case {
        int id;
        Calls calls;
    };
    const Case cases[] = {
        {10000, {"NewDocument"}},
        {10001, {"OpenFlow  ask"}},
        {10003, {"SaveFlow 0 -1"}},
        {10004, {"SaveFlow 1 -1"}},
        {10052, {"SaveFlow 1 2"}},
        {10009, {"CloseWindow"}},
        {10602, {"ShowVersion"}},
        {10600, {}},  // no help file anywhere
        {10601, {}},
        {10550, {"ChooseLanguage ", "TextsChanged"}},
    };
    Bench b(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(b.Run(c.id), CommandResult::Done);
        EXPECT_EQ(b.TakeCalls(), c.calls);
    }
    std::ofstream(dir_ / "help.html") << "<html></html>";
    b.Run(10600);
    EXPECT_EQ(b.TakeCalls(), Calls{"OpenLocalFile " + (dir_ / "help.html").string() + "#"});
    b.Run(10601);
    EXPECT_EQ(b.TakeCalls(), Calls{"OpenLocalFile " + (dir_ / "help.html").string() + "#about"});
}

TEST_F(CommandTableTest, RecentFilesOpenAfterTheModifiedCheckAndGoneOnesAreDropped) {
    Bench b(dir_);
    const std::string there = (dir_ / "there.nbd").string();
    std::ofstream(there) << "x";
    b.settings.recentFiles[0] = (dir_ / "gone.nbd").string();
    b.settings.recentFiles[1] = there;

    EXPECT_EQ(b.Run(8000), CommandResult::Done);
    EXPECT_EQ(b.TakeCalls(), (Calls{"Warning no file", "RemoveRecentFile 0"}));
    b.host.mayDiscard = false;
    b.Run(8001);
    EXPECT_EQ(b.TakeCalls(), Calls{"ModifiedCheck"});
    b.host.mayDiscard = true;
    b.Run(8001);
    EXPECT_EQ(b.TakeCalls(), (Calls{"ModifiedCheck", "OpenFlow " + there}));
}

TEST_F(CommandTableTest, LanguageCommandsCountTheFilesInCodeOrder) {
    Bench b(dir_);
    for (const char* name : {"lang_zz.txt", "lang_aa.txt"}) std::ofstream(dir_ / name) << "[1]\r\n";
    b.Run(kLanguageCommandFirst + 1);
    EXPECT_EQ(b.TakeCalls(), (Calls{"ChooseLanguage zz", "TextsChanged"}));
    b.Run(kLanguageCommandFirst + 2);  // a file gone since the menu was made: the menu is rebuilt
    EXPECT_EQ(b.TakeCalls(), Calls{"TextsChanged"});
}

TEST_F(CommandTableTest, LayerFromAPictureIsNamedAfterTheFile) {
    Bench b(dir_);
    RgbImage picture;
    ASSERT_TRUE(picture.Create(10, 6));
    picture.Fill(0xFFFFFFFF);
    picture.Row(0)[0] = 0xFF000000;
    const std::filesystem::path file = dir_ / "ink.v2.png";
    ASSERT_TRUE(savePng(picture, file, 6, false, -1));
    b.settings.env.imgViewDir = "/pictures";

    b.host.openPath = "";  // cancelled
    b.Run(12001);
    EXPECT_EQ(b.TakeCalls(), Calls{"AskOpenPath /pictures"});
    b.host.openPath = (dir_ / "missing.png").string();
    b.Run(12001);
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskOpenPath /pictures", "ShowMessage 41000"}));
    EXPECT_EQ(b.s.doc.layers.Count(), 2);

    b.host.openPath = file.string();
    b.Run(12001);
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskOpenPath /pictures", "RefreshAll"}));
    ASSERT_EQ(b.s.doc.layers.Count(), 3);
    EXPECT_EQ(b.s.doc.currentLayer->name, u"ink.v2");
    EXPECT_EQ(b.s.doc.currentLayer->image.GetPixel(0, 0), 255);
    EXPECT_EQ(b.s.doc.currentLayer->image.GetPixel(1, 0), 0);
}

TEST_F(CommandTableTest, LayerAsPngStartsInTheDocumentsFolder) {
    Bench b(dir_);
    b.s.doc.currentLayer->colour = 0x3366CC;
    b.s.doc.currentLayer->SetName(u"corner");
    b.settings.env.saveDir = "/saved";
    b.host.savePath = (dir_ / "layer.png").string();
    b.Run(12014);
    EXPECT_EQ(b.host.lastSaveDir, "/saved");  // untitled
    EXPECT_EQ(b.host.lastSaveName, u"corner");
    b.host.documentPath = "/work/pages/page1.nbd";
    b.Run(12014);
    EXPECT_EQ(b.host.lastSaveDir, "/work/pages");
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskSavePath png", "AskSavePath png"}));
    LoadedImage out;
    ASSERT_EQ(loadImage(b.host.savePath, out), ReadResult::Ok);
    EXPECT_TRUE(out.hasAlpha);
    EXPECT_EQ(out.image.GetPixel(55, 5) & 0xFFFFFF, 0x3366CCu);
    EXPECT_GT(out.image.GetPixel(55, 5) >> 24, 0u);
    EXPECT_EQ(out.image.GetPixel(10, 10) >> 24, 0u);  // the lower layer plays no part

    b.host.savePath = (dir_ / "no such folder" / "layer.png").string();
    b.Run(12014);
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskSavePath png", "Error save error"}));
}

TEST_F(CommandTableTest, MergedPngWithAlphaKeepsTransparencyAndFollowsTheFolder) {
    Bench b(dir_);
    b.s.doc.dpi = 200;
    b.settings.env.saveDir = "/saved";
    b.host.savePath = "";  // cancelled
    b.Run(10006);
    EXPECT_EQ(b.TakeCalls(), Calls{"AskSavePath png"});
    EXPECT_EQ(b.host.lastSaveName, u"");

    b.host.savePath = (dir_ / "merged.png").string();
    b.Run(10006);
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskSavePath png", "RunJob"}));
    EXPECT_EQ(b.settings.env.saveDir, dir_.string());
    LoadedImage out;
    ASSERT_EQ(loadImage(b.host.savePath, out), ReadResult::Ok);
    EXPECT_TRUE(out.hasAlpha);
    EXPECT_EQ(out.dpi, 200);
    EXPECT_GT(out.image.GetPixel(10, 10) >> 24, 0u);  // both layers show
    EXPECT_GT(out.image.GetPixel(55, 5) >> 24, 0u);
    EXPECT_EQ(out.image.GetPixel(40, 45) >> 24, 0u);  // no paper
    EXPECT_EQ(b.s.undo.modified, 0);

    b.host.savePath = (dir_ / "no such folder" / "merged.png").string();
    b.Run(10006);
    EXPECT_EQ(b.TakeCalls(), (Calls{"AskSavePath png", "RunJob", "ShowMessage 41011"}));
    EXPECT_EQ(b.settings.env.saveDir, (dir_ / "no such folder").string());
}

TEST_F(CommandTableTest, AssignedKeysRunTheirCommandsButNotUnderAnAccelerator) {
    Bench b(dir_);
    ASSERT_TRUE(b.keys.Bind(1003, 'C'));          // tool 3
    ASSERT_TRUE(b.keys.Bind(1102, 'B'));          // draw type 2
    ASSERT_TRUE(b.keys.Bind(1300, vk::kF1 + 1));  // zoom in
    ASSERT_TRUE(b.keys.Bind(12000, 'N'));         // new layer
    ASSERT_TRUE(b.keys.Bind(1400, 'H'));          // a held tool: nothing at key-down

    EXPECT_EQ(b.Key('C', kControlModifier), CommandResult::Unknown);  // Ctrl+C is the copy accelerator
    EXPECT_EQ(b.s.tools.toolNo, 0);
    EXPECT_EQ(b.Key('C'), CommandResult::Done);
    EXPECT_EQ(b.s.tools.toolNo, 3);
    EXPECT_EQ(b.Key('B'), CommandResult::Disabled);  // draw types are the brush's and the dot pen's
    EXPECT_EQ(b.Key('H'), CommandResult::Unknown);
    EXPECT_EQ(b.TakeCalls(), Calls{"ToolChanged"});

    const int zoom = b.view.zoom;
    EXPECT_EQ(b.Key(vk::kF1 + 1), CommandResult::Done);
    EXPECT_GT(b.view.zoom, zoom);
    EXPECT_EQ(b.TakeCalls(), Calls{"ViewChanged"});

    EXPECT_EQ(b.Key('N', kControlModifier | kShiftModifier), CommandResult::Unknown);  // an accelerator
    EXPECT_EQ(b.Key('N'), CommandResult::Done);
    EXPECT_EQ(b.s.doc.layers.Count(), 3);

    b.tool.drag.dragState = DragState::Scroll;  // the drag takes the keys
    EXPECT_EQ(b.Key('N'), CommandResult::Unknown);
    EXPECT_EQ(b.s.doc.layers.Count(), 3);
}

TEST_F(CommandTableTest, ToolWindowChoosesToolsAndTheirSubTypes) {
    struct Case {
        int tool;
        int subType;
    };
    // brush, dot pen, shape erase, closed-area fill, gradation, rectangle edit, selection
    const Case cases[] = {{0, 7}, {1, 3}, {3, 2}, {6, 1}, {7, 2}, {12, 3}, {13, 0}};
    Bench b(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(b.Run(2000 + c.tool), CommandResult::Done);
        EXPECT_EQ(b.s.tools.toolNo, c.tool);
        ASSERT_EQ(b.Run(SubTypeCommand(c.tool, c.subType)), CommandResult::Done);
        EXPECT_EQ(b.s.tools.toolDrawType[c.tool], c.subType);
        EXPECT_EQ(b.TakeCalls(), (Calls{"ToolChanged", "ToolChanged"}));
    }
    EXPECT_EQ(SubTypeCommand(4, 0), 0);  // the fill has no sub-types
}

TEST_F(CommandTableTest, EveryMenuItemAcceleratorAndKeyCommandHasOneRow) {
    std::set<int> ids;
    for (const CommandEntry& e : CommandTable()) {
        for (int id = e.first; id <= e.last; ++id) EXPECT_TRUE(ids.insert(id).second) << "two rows hold " << id;
    }
    std::vector<int> wanted;
    auto collect = [&](auto& self, const std::vector<MenuItem>& items) -> void {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItemKind::Command) wanted.push_back(item.id);
            self(self, item.items);
        }
    };
    collect(collect, BuildMenu(kMainMenu));
    collect(collect, BuildMenu(kLayerMenu));
    for (const Accelerator& a : MainAccelerators()) wanted.push_back(a.command);
    for (const KeyCommandRange& r : KeyCommandRanges()) {
        if (r.group == KeyCommandGroup::MainMenu || r.group == KeyCommandGroup::LayerMenu || IsHeldGroup(r.group)) {
            continue;  // those numbers are the menus' own
        }
        for (int n = 0; n < r.count; ++n) wanted.push_back(r.first + n);
    }
    for (int id : wanted) EXPECT_TRUE(FindCommand(id)) << id;
}

}  // namespace
}  // namespace nibora
