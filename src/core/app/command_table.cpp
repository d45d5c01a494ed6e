/*
 * Maps numeric command ids to actions on the session. Menus, the layer and tool windows and
 * assigned keys share one table whose rows cover id ranges, each with an action and optional
 * functions for the enabled state and the check mark. RunCommand finds the row, tests its rule and
 * then calls the action, which subtracts the range's base from the id to learn what was meant.
 * Actions change the document, view or settings first and then tell the host what to redraw. Key
 * presses reach the same path through KeyDownCommand, after drags, accelerators and held keys are
 * sorted out.
 */
#include "app/command_table.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "app/anim_gif_export.h"
#include "app/builtin_texts.h"
#include "app/edit_commands.h"
#include "app/export_jobs.h"
#include "app/file_jobs.h"
#include "app/filter_commands.h"
#include "app/layer_from_file.h"
#include "app/menu_model.h"
#include "app/numbered_output.h"
#include "app/sub_type_bars.h"
#include "doc/document_ops.h"
#include "format/png_codec.h"
#include "session/selection_io.h"
#include "session/selection_ops.h"
#include "session/undo_ops.h"
#include "view/view_commands.h"
#include "view/view_flags.h"

namespace nibora {

namespace {

using Ctx = CommandContext;

// --- what the commands share ---

// The help page shipped with the program, at a section; nothing when it is not installed.
void OpenHelp(Ctx& c, const std::string& section) {
    // FindDataPath gives an empty path when the page is not found, and the command then ends
    // without a message.
    const std::filesystem::path help = FindDataPath(c.paths, "help.html");
    if (!help.empty()) c.host.OpenLocalFile(help, section);
}

// Operations that report "nothing changed" skip the full refresh this way. Callers pass the
// operation's own result, so the edit has finished before the host redraws.
void RefreshIfChanged(Ctx& c, bool changed) {
    if (changed) c.host.RefreshAll();
}

// A layer was to be created: a failed allocation has its message.
void LayerCreated(Ctx& c, DocResult r) {
    // The three outcomes differ: NoMemory shows the message without a refresh, Changed refreshes
    // without a message, and any other result does neither.
    if (r == DocResult::NoMemory) c.host.ShowMessage(41005);
    RefreshIfChanged(c, r == DocResult::Changed);
}

void ShowLayers(Ctx& c) { c.host.RefreshAll(); }

// The folder part of a path: up to its last "/", empty when it has none.
std::string DirectoryOf(const std::string& path) {
    // "/home/pics/a.png" gives "/home/pics", without the closing slash, while "a.png" gives an
    // empty string.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The unused id is there because the enabled and checked columns of the table need this exact
// signature. Rows whose action dereferences currentLayer, such as 12014, depend on this rule
// having passed.
bool HasCurrentLayer(const Ctx& c, int) { return c.state.doc.currentLayer != nullptr; }
bool NoDrag(const Ctx& c, int) { return !DragActive(c.tool); }

// Returns a reference into the settings, so flipping a bit through it changes the stored value
// directly. It needs a non-const context, which is why the check mark functions read the field
// themselves.
uint16_t& ViewFlags(Ctx& c) { return c.settings.env.etcViewFlag; }

// ViewFlags bits that only change what the view draws over the canvas.
void ToggleDrawnFlag(Ctx& c, uint16_t bit) {
    // The stored flags change first, because ApplyViewFlags is handed the new value and the redraw
    // must come after the view has it. RedrawView is enough here, as the composed canvas pixels
    // stay the same.
    ViewFlags(c) ^= bit;
    c.view.ApplyViewFlags(ViewFlags(c));
    c.host.RedrawView();
}

// The bit is a template argument because the table holds plain function pointers, which cannot
// carry a captured value. Each flag therefore gets its own instance.
template <uint16_t kBit>
bool ViewFlagSet(const Ctx& c, int) {
    return (c.settings.env.etcViewFlag & kBit) != 0;
}

// Shows or hides a floating window: its WindowFlags bit.
void ToggleWindow(Ctx& c, FloatingWindow window) {
    // XOR flips this window's bit alone and leaves the other windows as they were. WindowShown
    // reads the same bit, so the menu's check mark follows without further work.
    c.settings.env.winViewFlag ^= WindowFlagBit(window);
    c.host.FloatingWindowsChanged();
}

// Show/hide all: hiding keeps the shown windows' bits in the high half and hides them;
// showing again restores exactly those bits.
void ToggleAllWindows(Ctx& c) {
    constexpr uint16_t kAll = 0x3F;  // the six floating windows
    EnvSettings& env = c.settings.env;
    // The flag still has its old value here, since it is flipped only after both branches.
    // Flipping it earlier would swap hiding and showing.
    if (env.etcViewFlag & kViewFlagWindowsHidden) {
        // Only the six window bits come from the backup; higher bits of winViewFlag stay. With
        // 0x0B shown, hiding stores 0x0B and clears the six bits, and showing again puts 0x0B
        // back. Window bits changed in between are overwritten.
        env.winViewFlag = static_cast<uint16_t>((env.winViewFlag & ~kAll) | (env.winViewBkFlag & kAll));
    } else {
        // The backup has to be taken before the next line clears the bits, or there would be
        // nothing to restore.
        env.winViewBkFlag = env.winViewFlag;
        env.winViewFlag &= static_cast<uint16_t>(~kAll);
    }
    ToggleDrawnFlag(c, kViewFlagWindowsHidden);
    c.host.FloatingWindowsChanged();
}

template <FloatingWindow kWindow>
bool WindowShown(const Ctx& c, int) {
    return (c.settings.env.winViewFlag & WindowFlagBit(kWindow)) != 0;
}

// --- file ---

// Recent file id - 8000: gone files leave the list, the others open after the modified check.
void OpenRecentFile(Ctx& c, int id) {
    // The row's range keeps the index inside the list: the first id of the range gives 0, the
    // third gives 2. RecentEntryUsed has already refused empty entries.
    const int index = id - kRecentFileCommandFirst;
    // A copy rather than a reference, so the path handed to OpenFlow stays the same even if the
    // recent list is rearranged while the file opens.
    const std::string path = c.settings.recentFiles[index];
    std::error_code ec;
    // The overload with an error_code reports failures through ec instead of throwing, so a bad
    // path cannot end the command with an exception.
    if (!std::filesystem::exists(std::filesystem::path(path), ec)) {
        c.host.ShowWarningText("no file");
        c.host.RemoveRecentFile(index);
        return;
    }
    // The modified check comes after the existence test, so the user is not asked about unsaved
    // changes for a file that cannot be opened. A false answer leaves the current document alone.
    if (c.host.ModifiedCheck()) c.host.OpenFlow(path, false);
}

bool RecentEntryUsed(const Ctx& c, int id) { return !c.settings.recentFiles[id - kRecentFileCommandFirst].empty(); }

// Save in format id - 10050 (cvd, bmp, png, jpg, psd): enabled when the save job writes it.
constexpr const char* kFormatSuffixes[] = {"cvd", "bmp", "png", "jpg", "psd"};
bool FormatWritable(const Ctx&, int id) {
    // SaveFormatFor judges by suffix, so a dummy name is enough: id 10052 asks about "x.png". The
    // order of the suffixes must match the index that the 10050 row passes to SaveFlow, which is
    // the same id - 10050.
    return SaveFormatFor(std::string("x.") + kFormatSuffixes[id - 10050]) != SaveFormat::None;
}

// --- edit ---

void UndoOrRedo(Ctx& c, int id) {
    CanvasState& s = c.state;
    const UndoResult r = id == 10100 ? Undo(s) : Redo(s);
    // With nothing to undo or redo, no text, view or picture is touched.
    if (!r.done) return;
    const bool resized = r.action == UndoResult::CanvasSize || r.action == UndoResult::CanvasSizeDpi;
    // The origin is reset with the new width and height before anything is shown, since the old
    // scroll position belonged to a canvas of another size.
    if (resized) c.view.ResetViewOrigin(s.doc.width, s.doc.height);
    c.host.StatusTextsChanged();
    if (resized) {
        c.host.ShowComposed();  // undo and redo of a size change recompose the canvas themselves
    } else {
        c.host.RefreshAll();
    }
}

// --- languages ---

void UseLanguage(Ctx& c, const std::string& code) {
    c.host.ChooseLanguage(code);
    c.host.TextsChanged();
}

// Language file id - 8100 of those found now.
void ChooseLanguageFile(Ctx& c, int id) {
    // The folders are searched again on each call, so the id counts into the files present at this
    // moment. The bound check below covers a list that has become shorter: no language is chosen
    // then, though the texts are still announced as changed.
    const std::vector<LanguageFile> files = FindLanguageFiles(c.paths.dataDirs);
    const size_t n = static_cast<size_t>(id - kLanguageCommandFirst);
    if (n < files.size()) c.host.ChooseLanguage(files[n].code);
    c.host.TextsChanged();
}

// --- layers ---

// 12001: a picture becomes a new layer above the current one, named after the file.
void NewLayerFromPicture(Ctx& c, int) {
    const std::string path =
        c.host.AskOpenPath(c.texts.Text(text_section::kFileFilters, 0, 40000), c.settings.env.imgViewDir);
    // An empty path means no file was chosen, and the document stays as it is. The other file
    // commands here use the same convention.
    if (path.empty()) return;
    RefreshIfChanged(c, NewLayerFromFile(c.state.doc, path, c.host));
}

// 12014: the current layer in its colour with its coverage as alpha (its opacity left
// out), canvas-sized, as a 32-bit PNG at level 6 without a resolution chunk.
void SaveLayerAsPng(Ctx& c, int) {
    const Document& doc = c.state.doc;
    // Not tested for null here: the table enables 12014 only with a current layer, and RunCommand
    // checks that rule before calling.
    const Layer* layer = doc.currentLayer;
    const std::string docPath = c.host.DocumentPath();
    // A document that has a path offers its own folder; one without a path falls back to the save
    // folder from the settings. Unlike the merged PNG export, this command does not write the
    // chosen folder back.
    const std::string dir = docPath.empty() ? c.settings.env.saveDir : DirectoryOf(docPath);
    const std::string path =
        c.host.AskSavePath(c.texts.Text(text_section::kFileFilters, 3, 40003), "png", dir, layer->name);
    if (path.empty()) return;
    RgbImage rgb;
    if (!rgb.Create(doc.width, doc.height)) return;
    layer->image.ToRgb(rgb, layer->colour, true);
    if (!savePng(rgb, path, 6, true, -1)) c.host.ShowErrorText("save error");
}

// 10006: the merged picture with its transparency; SaveDir follows the chosen folder
// whether or not the file could be written.
void SaveMergedAlphaPng(Ctx& c, int) {
    const std::string path =
        c.host.AskSavePath(c.texts.Text(text_section::kFileFilters, 3, 40003), "png", c.settings.env.saveDir, u"");
    if (path.empty()) return;
    c.settings.env.saveDir = DirectoryOf(path);
    const Document& doc = c.state.doc;
    // The job's 1 or 0 comes back through RunJob, and 0 leads to the failure message. The path is
    // captured by value and the document by reference, so the document is not copied for the
    // export.
    if (c.host.RunJob([&doc, path](Progress& p) { return SaveAlphaPng(doc, path, p) ? 1 : 0; }) == 0) {
        c.host.ShowMessage(41011);
    }
}

// --- animation ---

void ExportAnimatedGif(Ctx& c, int) {
    const Document& doc = c.state.doc;
    AnimGifOptions options = AnimGifOptions::FromSettings(c.settings.exOut, doc.width, doc.height);
    if (!c.host.AskAnimGif(options)) return;
    // Stored before the check, so the dialog's values are kept for the next time even when the
    // check refuses them or no path is chosen.
    options.Store(c.settings.exOut);
    // Checked before the path is asked for, so the user does not pick a file name for an export
    // that cannot run.
    if (const AnimGifResult check = CheckAnimGif(doc, options); check != AnimGifResult::Ok) {
        c.host.ShowErrorText(AnimGifResultText(check));
        return;
    }
    const std::string path = c.host.AskSavePath("GIF\t*.gif\t", "gif", c.settings.env.saveDir, std::u16string());
    if (path.empty()) return;
    // RunJob only carries a number, so the precise result travels through this captured variable.
    // It decides below between the specific text for CannotCreate and the general message for the
    // other failures.
    AnimGifResult result = AnimGifResult::Ok;
    c.host.RunJob([&](Progress& p) {
        result = WriteAnimatedGif(doc, path, options, p);
        return result == AnimGifResult::Ok ? 1 : 0;
    });
    if (result == AnimGifResult::CannotCreate) {
        c.host.ShowErrorText(AnimGifResultText(result));
    } else if (result != AnimGifResult::Ok) {
        c.host.ShowMessage(41011);
    }
}

void ExportNumbered(Ctx& c, int) {
    NumberedOutputOptions options = NumberedOutputOptions::FromSettings(c.settings.exOut);
    if (!c.host.AskNumberedOutput(options)) return;
    // Cleaned before storing and checking, so the settings, the check and the written file names
    // all use the same prefix.
    options.prefix = CleanPrefix(options.prefix);
    options.Store(c.settings.exOut);
    if (const NumberedResult check = CheckNumberedOutput(options); check != NumberedResult::Ok) {
        c.host.ShowErrorText(NumberedResultText(check));
        return;
    }
    const Document& doc = c.state.doc;
    c.host.RunJob([&](Progress& p) { return WriteNumberedOutput(doc, options, p) == NumberedResult::Ok ? 1 : 0; });
    // Runs whatever the job returned, so the windows are refreshed after a failed export too.
    c.host.RefreshAll();
}

// Edit mode and its joined ends change what every canvas pixel shows.
void ToggleAnimationFlag(Ctx& c, uint16_t bit) {
    ViewFlags(c) ^= bit;
    c.view.ApplyViewFlags(ViewFlags(c));
    // Must follow the flag change, since it works from the settings that hold the flag. A plain
    // redraw as in ToggleDrawnFlag would not do, so a full refresh ends the command.
    ApplyAnimationSettings(c.state, c.settings);
    c.host.RefreshAll();
}

// Key group 1200..1204: current layer up, down, opacity -1, +1, toggle visible.
void LayerStep(Ctx& c, int id) {
    Document& doc = c.state.doc;
    // The selection steps refresh only when the current layer really changed, while the opacity
    // and visibility steps refresh without asking. For StepOpacity, true means down: id 1202
    // lowers the opacity and 1203 raises it.
    switch (id - 1200) {
        case 0: RefreshIfChanged(c, SelectAdjacent(doc, false)); break;
        case 1: RefreshIfChanged(c, SelectAdjacent(doc, true)); break;
        case 2: StepOpacity(doc, true); ShowLayers(c); break;
        case 3: StepOpacity(doc, false); ShowLayers(c); break;
        case 4: ToggleVisible(doc, doc.currentIndex); ShowLayers(c); break;
        default: break;
    }
}

// --- view and brushes ---

// Key group 1300..1308: zoom in, out, 100 %, rotation 0, brush size up, down, registered
// [1] / previous brush, rotate left, right.
void ViewStep(Ctx& c, int id) {
    ViewState& view = c.view;
    const RgbImage& canvas = c.state.canvasImage;
    // Id 1307 gives case 7, which turns the view left. The brush steps share this group although
    // they leave the view alone, so ViewChanged is announced after them as well.
    switch (id - 1300) {
        case 0: StepZoom(view, canvas, true, true, false); break;
        case 1: StepZoom(view, canvas, false, true, false); break;
        case 2: ResetZoom(view, canvas); break;
        case 3: SetAngle(view, canvas, 0, true, false); break;
        case 4: c.brushes.StepBrush(true); break;
        case 5: c.brushes.StepBrush(false); break;
        case 6: c.brushes.ToggleRegistered(2); break;
        case 7: StepAngle(view, canvas, false, true, false); break;
        case 8: StepAngle(view, canvas, true, true, false); break;
        default: break;
    }
    c.host.ViewChanged();
}

void ToggleMirrorView(Ctx& c, int) {
    // Flips the stored flag for the check mark, while ToggleMirror turns the view itself.
    // ApplyViewFlags is not used here, so both calls are needed to keep the two in step.
    ViewFlags(c) ^= kViewFlagMirror;
    ToggleMirror(c.view, c.state.canvasImage, true);
    c.host.ViewChanged();  // the scroll offset went back to 0: the bars follow
}

void ToggleScrollBars(Ctx& c, int) {
    ViewFlags(c) ^= kViewFlagScrollBars;
    // The view's copy is set from the stored flag rather than flipped on its own, so the two
    // cannot drift apart.
    c.view.settings.showScrollBars = (ViewFlags(c) & kViewFlagScrollBars) != 0;
    c.host.ViewChanged();
}

// --- selection ---

bool Selected(const Ctx& c, int) { return HasSelection(c.state); }

// Where the selection files are asked for: the document's folder, else the save folder.
std::string SelectionDir(const Ctx& c) {
    const std::string docPath = c.host.DocumentPath();
    return docPath.empty() ? c.settings.env.saveDir : DirectoryOf(docPath);
}

// The selection file functions return 0 when there is nothing to tell and a message number
// otherwise, so their result can be passed straight in.
void ShowResult(Ctx& c, int message) {
    if (message != 0) c.host.ShowMessage(message);
}

// 10208 .. 10212: the selection with or without its pixels, to and from files.
void SelectionFileCommand(Ctx& c, int id) {
    // Ids up to 10210 use PNG files and the last two use "nbrsel" files. For example, 10209 is a
    // PNG save whose last argument is true, and 10212 is an "nbrsel" load that ends in the default
    // case.
    const bool png = id <= 10210;
    const std::string filter =
        png ? c.texts.Text(text_section::kFileFilters, 4, 40004) : c.texts.Text(text_section::kFileFilters, 5, 40005);
    const bool save = id == 10208 || id == 10209 || id == 10211;
    const std::string path = save ? c.host.AskSavePath(filter, png ? "png" : "nbrsel", SelectionDir(c), u"")
                                  : c.host.AskOpenPath(filter, SelectionDir(c));
    if (path.empty()) return;
    switch (id) {
        case 10208:
        case 10209: ShowResult(c, ExportPngWithSelection(c.state, path, id == 10209)); break;
        case 10210: ShowResult(c, ImportPngWithSelection(c.state, path)); break;
        case 10211: ShowResult(c, ExportSelection(c.state, path)); break;
        default: ShowResult(c, ImportSelection(c.state, path)); break;
    }
}

// --- tools ---

void SelectTool(Ctx& c, int tool) {
    // The tool number is later an index into toolDrawType. The two rows calling this cover 15 ids
    // each, giving 0 to 14.
    c.state.tools.toolNo = static_cast<uint8_t>(tool);
    c.host.ToolChanged();
}

void SetSubType(Ctx& c, int subType) {
    // Each tool remembers its own sub-type, so switching tools and back keeps the choice. toolNo
    // is used as an index without a test; the rows' rules, BrushOrDotPen and ToolKnown, are what
    // bound it.
    c.state.tools.toolDrawType[c.state.tools.toolNo] = static_cast<uint8_t>(subType);
    c.host.ToolChanged();
}

bool BrushOrDotPen(const Ctx& c, int) { return c.state.tools.toolNo <= 1; }
bool ToolKnown(const Ctx& c, int) { return c.state.tools.toolNo < kToolCount; }

// Id ranges must not overlap, because the search stops at the first row that matches. Actions rely
// on both their range and their rule, so widening a range means checking the arithmetic inside the
// action. Most check marks read the setting that their action flips. Full screen is different: its
// row only asks the host for the opposite state and leaves the flag to it.
constexpr CommandEntry kCommands[] = {
    // Assigned keys acting at key-down (input/key_table.h has their groups).
    {1000, 1014, nullptr, [](Ctx& c, int id) { SelectTool(c, id - 1000); }},
    {1100, 1107, BrushOrDotPen, [](Ctx& c, int id) { SetSubType(c, id - 1100); }},
    {1200, 1204, nullptr, LayerStep},
    {1300, 1308, nullptr, ViewStep},
    {1650, 1654, nullptr, [](Ctx& c, int id) { c.brushes.SelectRegistered(id - 1650); }},

    // Tool window: the tool buttons and the sub-type bars.
    {2000, 2014, nullptr, [](Ctx& c, int id) { SelectTool(c, id - 2000); }},
    {kSubTypeCommandFirst, kSubTypeCommandLast, ToolKnown, [](Ctx& c, int id) { SetSubType(c, SubTypeOfCommand(id)); }},

    // Recent files and language files.
    {kRecentFileCommandFirst, kRecentFileCommandFirst + kRecentFileCount - 1, RecentEntryUsed, OpenRecentFile},
    {kLanguageCommandFirst, kLanguageCommandLast, nullptr, ChooseLanguageFile},

    // File.
    {10000, 10000, nullptr, [](Ctx& c, int) { c.host.NewDocument(); }},
    {10001, 10001, nullptr, [](Ctx& c, int) { c.host.OpenFlow(std::string(), true); }},
    {10002, 10002, nullptr, RunClipboardCommand},
    {10003, 10003, nullptr, [](Ctx& c, int) { c.host.SaveFlow(false, -1); }},
    {10004, 10004, nullptr, [](Ctx& c, int) { c.host.SaveFlow(true, -1); }},
    {10005, 10005, nullptr, [](Ctx& c, int) { c.host.SaveReducedFlow(); }},
    {10006, 10006, nullptr, SaveMergedAlphaPng},
    {10007, 10007, nullptr, ExportAnimatedGif},
    {10008, 10008, nullptr, ExportNumbered},
    {10009, 10009, nullptr, [](Ctx& c, int) { c.host.CloseWindow(); }},
    {10011, 10011, nullptr, [](Ctx& c, int) { c.host.MergedPsdFlow(); }},
    {10050, 10054, FormatWritable, [](Ctx& c, int id) { c.host.SaveFlow(true, id - 10050); }},

    // Edit.
    {10100, 10101, NoDrag, UndoOrRedo},
    {10102, 10103, nullptr, RunCanvasCommand},
    {10104, 10107, HasCurrentLayer, RunClipboardCommand},
    {10108, 10108, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, FlipAllLayers(c.state.doc)); }},
    {10109, 10109, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, FlipLayer(c.state.doc)); }},
    {10110, 10110, nullptr, RunCanvasCommand},

    // Selection and filters.
    {10200, 10200, Selected, [](Ctx& c, int) { SelectNone(c.state); }},
    {10201, 10201, nullptr, [](Ctx& c, int) { SelectAll(c.state); }},
    {10202, 10202, nullptr, [](Ctx& c, int) { InvertSelection(c.state); }},
    {10203, 10203, Selected, [](Ctx& c, int) { CopySelection(c.state); }},
    {10204, 10204, Selected, [](Ctx& c, int) { CutSelection(c.state); }},
    {10205, 10205, nullptr, [](Ctx& c, int) { LayerCreated(c, PasteToNewLayer(c.state)); }},
    {10206, 10207, nullptr, [](Ctx& c, int id) { FillSelection(c.state, id == 10207); }},
    {10208, 10209, Selected, SelectionFileCommand},
    {10210, 10210, nullptr, SelectionFileCommand},
    {10211, 10211, Selected, SelectionFileCommand},
    {10212, 10212, nullptr, SelectionFileCommand},
    {kFilterCommandFirst, kFilterCommandLast, HasCurrentLayer, RunFilterCommand},

    // View.
    {10400, 10400, nullptr, [](Ctx& c, int) { ToggleWindow(c, FloatingWindow::Tool); }, WindowShown<FloatingWindow::Tool>},
    {10401, 10401, nullptr, [](Ctx& c, int) { ToggleWindow(c, FloatingWindow::Layer); },
     WindowShown<FloatingWindow::Layer>},
    {10402, 10402, nullptr, [](Ctx& c, int) { ToggleWindow(c, FloatingWindow::Option); }, WindowShown<FloatingWindow::Option>},
    {10403, 10403, nullptr, [](Ctx& c, int) { ToggleWindow(c, FloatingWindow::Brush); }, WindowShown<FloatingWindow::Brush>},
    {10404, 10404, nullptr, [](Ctx& c, int) { ToggleWindow(c, FloatingWindow::Preview); },
     WindowShown<FloatingWindow::Preview>},
    {10405, 10405, nullptr, [](Ctx& c, int) { ToggleWindow(c, FloatingWindow::ImageView); },
     WindowShown<FloatingWindow::ImageView>},
    {10410, 10410, nullptr, [](Ctx& c, int) { c.host.OpenAnimationPlayer(); }},
    {10411, 10411, nullptr, [](Ctx& c, int) { ToggleAllWindows(c); }},
    {10412, 10412, nullptr, [](Ctx& c, int) { ToggleDrawnFlag(c, kViewFlagGrid); }, ViewFlagSet<kViewFlagGrid>},
    {10413, 10413, nullptr, ToggleMirrorView, ViewFlagSet<kViewFlagMirror>},
    {10414, 10414, nullptr, [](Ctx& c, int) { ToggleAnimationFlag(c, kViewFlagAnimEdit); },
     ViewFlagSet<kViewFlagAnimEdit>},
    {10415, 10415, nullptr,
     [](Ctx& c, int) { c.host.SetFullScreen((c.settings.env.etcViewFlag & kViewFlagFullScreen) == 0); },
     ViewFlagSet<kViewFlagFullScreen>},
    {10416, 10416, nullptr, ToggleScrollBars, ViewFlagSet<kViewFlagScrollBars>},
    {10417, 10417, nullptr, [](Ctx& c, int) { ToggleDrawnFlag(c, kViewFlagSplit); }, ViewFlagSet<kViewFlagSplit>},
    {10460, 10460, nullptr, [](Ctx& c, int) { ToggleAnimationFlag(c, kViewFlagAnimLoop); },
     ViewFlagSet<kViewFlagAnimLoop>},

    // Settings.
    {10500, 10502, nullptr, [](Ctx& c, int id) { c.host.ShowSettingsDialog(id); }},  // environment, keys, grid
    {kDefaultLanguageCommand, kDefaultLanguageCommand, nullptr, [](Ctx& c, int) { UseLanguage(c, std::string()); }},

    // Help.
    {10600, 10600, nullptr, [](Ctx& c, int) { OpenHelp(c, ""); }},
    {10601, 10601, nullptr, [](Ctx& c, int) { OpenHelp(c, "about"); }},
    {10602, 10602, nullptr, [](Ctx& c, int) { c.host.ShowVersion(); }},

    // Layer window.
    {12000, 12000, nullptr, [](Ctx& c, int) { LayerCreated(c, NewLayer(c.state.doc, true)); }},
    {12001, 12001, nullptr, NewLayerFromPicture},
    {12002, 12002, nullptr, [](Ctx& c, int) { LayerCreated(c, DuplicateLayer(c.state.doc)); }},
    {12003, 12003, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, DeleteLayer(c.state.doc, true)); }},
    {12004, 12004, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, MergeMoveDown(c.state.doc)); }},
    {12005, 12005, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, MergeDown(c.state.doc)); }},
    {12006, 12006, nullptr,
     [](Ctx& c, int) {
         Document& doc = c.state.doc;
         // CombineVisible's success becomes the job's number, and the layers are refreshed only
         // when that is not 0.
         RefreshIfChanged(c, c.host.RunJob([&doc](Progress& p) { return CombineVisible(doc, p) ? 1 : 0; }) != 0);
     }},
    {12007, 12007, nullptr,
     [](Ctx& c, int) {
         Document& doc = c.state.doc;
         // Starts as Unchanged, so a job that never assigns it leads to neither a message nor a
         // refresh. The job's own return value is ignored, because 1 or 0 could not tell NoMemory
         // from Unchanged.
         DocResult r = DocResult::Unchanged;
         c.host.RunJob([&doc, &r](Progress& p) {
             r = CombineVisibleToNew(doc, p);
             return 0;
         });
         LayerCreated(c, r);
     }},
    {12008, 12008, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, MoveUp(c.state.doc, true)); }},
    {12009, 12009, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, MoveDown(c.state.doc, true)); }},
    {12010, 12010, nullptr, [](Ctx& c, int) { ShowOnlyCurrent(c.state.doc); ShowLayers(c); }},
    {12011, 12011, nullptr, [](Ctx& c, int) { ShowAll(c.state.doc); ShowLayers(c); }},
    {12012, 12012, nullptr, [](Ctx& c, int) { HideAll(c.state.doc); ShowLayers(c); }},
    {12014, 12014, HasCurrentLayer, SaveLayerAsPng},
    {12015, 12015, nullptr, [](Ctx& c, int) { RefreshIfChanged(c, ClearLayer(c.state.doc)); }},
    {12016, 12016, nullptr, [](Ctx& c, int) { ToggleVisibleGroup(c.state.doc); ShowLayers(c); }},
    {12017, 12017, nullptr, [](Ctx& c, int) { ToggleChecked(c.state.doc); ShowLayers(c); }},
};

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

// The pointer leads into the constant table, so it stays valid for the whole run. Both ends of a
// range belong to it: with the row 1200 to 1204, id 1204 is found and 1205 is not.
const CommandEntry* FindCommand(int id) {
    for (const CommandEntry& e : kCommands) {
        if (id >= e.first && id <= e.last) return &e;
    }
    return nullptr;
}

bool CommandEnabled(const CommandContext& c, int id) {
    const CommandEntry* e = FindCommand(id);
    // The missing action is tested before the rule, so a listed row without one is off whatever
    // its rule says. The rule receives the id because one row may cover items with different
    // answers, such as the save formats.
    return e && e->run && (!e->enabled || e->enabled(c, id));
}

bool CommandChecked(const CommandContext& c, int id) {
    const CommandEntry* e = FindCommand(id);
    return e && e->checked && e->checked(c, id);
}

CommandResult RunCommand(CommandContext& c, int id) {
    const CommandEntry* e = FindCommand(id);
    if (!e) return CommandResult::Unknown;
    // The rule is tested again at the moment of running, since keys arrive without passing a
    // greyed menu item and the state may have changed since a menu was drawn.
    if (!CommandEnabled(c, id)) return CommandResult::Disabled;
    e->run(c, id);
    return CommandResult::Done;
}

CommandResult KeyDownCommand(CommandContext& c, int code, unsigned modifiers) {
    // The range test stands first so that no code outside the key table reaches the lookup.
    if (code < 0 || code >= KeyTable::kKeyCount || DragActive(c.tool)) return CommandResult::Unknown;
    if (TranslateAccelerator(code, modifiers) != 0) return CommandResult::Unknown;
    // Looked up only once the accelerators have been ruled out, so an assigned key never runs in
    // place of a menu shortcut.
    const KeyAction action = OnKeyDown(c.keys, code);
    // Keys of a held group are not run as commands on key-down and are reported as Unknown, just
    // like unassigned ones.
    if (!action.used || IsHeldGroup(action.group)) return CommandResult::Unknown;
    return RunCommand(c, action.command);
}

int SubTypeCommand(int tool, int subType) {
    // A negative bar marks a tool without sub-types. 0 can stand for "no command" because no row
    // of the table contains it.
    const int bar = SubTypeBar(tool);
    return bar < 0 ? 0 : SubTypeButtonCommand(bar, subType);
}

}  // namespace nibora
