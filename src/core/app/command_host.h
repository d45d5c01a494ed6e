#pragma once
// What a command needs from the window it runs in (app/command_table.h): the document-level
// flows with their dialogs and questions, message boxes, the wait dialog, the window itself,
// and showing what the command changed. The main window implements it; tests record the
// calls. Texts and paths are UTF-8.
#include <filesystem>
#include <string>

#include "app/job.h"
#include "filter/filter_table.h"
#include "util/message_sink.h"

namespace nibora {

class RgbImage;
struct AnimGifOptions;
struct NumberedOutputOptions;

// What taking a picture from the clipboard gave.
enum class ClipboardTake { None, TooLarge, NoMemory, Taken };

// ShowMessage (MessageSink): the message box of a numbered text.
class CommandHost : public MessageSink {
public:
    // The flows of the File menu, each with its dialogs, questions and messages.
    virtual void NewDocument() = 0;
    // path empty with ask: the open dialog first. The open result (0: opened).
    virtual int OpenFlow(const std::string& path, bool ask) = 0;
    // format: -1 all formats, else the save-in-format index. True when saved.
    virtual bool SaveFlow(bool alwaysAsk, int format) = 0;
    // True when the document may be discarded (not modified, saved, or "No").
    virtual bool ModifiedCheck() = 0;
    virtual void RemoveRecentFile(int index) = 0;
    // Empty for an untitled document.
    virtual std::string DocumentPath() const = 0;
    // The merged-PSD export with its mode question and save dialog.
    virtual void MergedPsdFlow() {}
    // Save reduced: the size, kernel and format, a path with the format's options, the job.
    virtual void SaveReducedFlow() {}

    // File dialogs. filter: "Name\t*.a;*.b\t" pairs as the language texts hold them.
    // Empty when cancelled.
    virtual std::string AskOpenPath(const std::string& filter, const std::string& dir) = 0;
    virtual std::string AskSavePath(const std::string& filter, const std::string& suffix, const std::string& dir,
                                    const std::u16string& name) = 0;

    // The filter's dialog built from spec, with its live preview when the filter has one;
    // values hold the initial values and receive the confirmed ones. False when cancelled.
    virtual bool AskFilterValues(const FilterCommand& f, const FilterDialogSpec& spec, FilterValues& values) {
        (void)f; (void)spec; (void)values;
        return false;
    }
    // The export dialogs: the animated GIF's (fps, colours, output size) and the numbered
    // output's (folder, which must exist, name and format). False when cancelled.
    virtual bool AskAnimGif(AnimGifOptions&) { return false; }
    virtual bool AskNumberedOutput(NumberedOutputOptions&) { return false; }
    // Opens the animation test player, which runs until it is closed.
    virtual void OpenAnimationPlayer() {}

    // Runs a job behind the wait dialog and returns its result.
    virtual int RunJob(const Job& job) = 0;

    // Message boxes with a plain text.
    virtual void ShowWarningText(const std::string& text) = 0;
    virtual void ShowErrorText(const std::string& text) = 0;

    // The window and the desktop.
    virtual void CloseWindow() = 0;
    virtual void SetFullScreen(bool on) = 0;
    virtual void ShowVersion() = 0;
    // Opens a local file (the help page) in the desktop's viewer, at the named section
    // (an HTML anchor) when section is not empty.
    virtual void OpenLocalFile(const std::filesystem::path& path, const std::string& section) = 0;
    // Loads the language with that code (empty: the built-in texts).
    virtual void ChooseLanguage(const std::string& code) = 0;

    // Showing what changed.
    virtual void RefreshAll() = 0;          // the layers: recompose everything and redraw
    // The composed image is already current: redraw the view and what shows the layers.
    virtual void ShowComposed() { RefreshAll(); }
    virtual void RedrawView() = 0;          // what the view draws over the canvas
    virtual void ViewChanged() = 0;         // zoom, angle, mirror, scroll or the scroll bars
    virtual void StatusTextsChanged() = 0;  // size, DPI and zoom texts
    virtual void ToolChanged() = 0;         // the tool or its sub-type: chooser and hint
    virtual void TextsChanged() = 0;        // the language: menus and labels
    virtual void FloatingWindowsChanged() {}  // WindowFlags: show or hide the floating windows
    // The settings dialogs: 10500 environment, 10501 keys, 10502 grid.
    virtual void ShowSettingsDialog(int command) { (void)command; }
    // Another document now stands in the session: title, history, view and display anew.
    virtual void DocumentReplaced() { RefreshAll(); }

    // The system clipboard. Put: image as a bitmap of depth 24 (its fourth bytes left out)
    // or 32 (they are its alpha). Take: the clipboard's bitmap as 32-bit pixels and its
    // depth (32 only when it has alpha); a bitmap wider or taller than maxSide is refused
    // before it is copied.
    virtual void PutClipboardImage(const RgbImage& image, int depth) { (void)image, (void)depth; }
    virtual ClipboardTake TakeClipboardImage(RgbImage& image, int& depth, int maxSide) {
        return (void)image, (void)depth, (void)maxSide, ClipboardTake::None;
    }

    // The canvas dialogs, each false when cancelled: the new size with one of the nine
    // anchors (0 top-left .. 8 bottom-right, row by row); the scaled size, the method
    // (0 Lanczos2, 1 Lanczos3) and a new dpi (0 when none was entered); the dpi alone.
    virtual bool AskCanvasSize(int& width, int& height, int& anchor) { return (void)width, (void)height, (void)anchor, false; }
    virtual bool AskCanvasScale(int& width, int& height, int& method, int& dpi) {
        return (void)width, (void)height, (void)method, (void)dpi, false;
    }
    virtual bool AskDpi(int& dpi) { return (void)dpi, false; }
};

}  // namespace nibora
