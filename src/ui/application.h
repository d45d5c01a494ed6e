#pragma once
// The program's process-wide state and its start-up and shutdown: settings, language
// texts, brush, gradation and key lists, the temporary directory, the document with its
// view and tool state, and the main window.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <string>

#include "session/canvas_state.h"
#include "app/paths.h"
#include "session/settings.h"
#include "app/text_table.h"
#include "draw/brush_list.h"
#include "draw/glyph_source.h"
#include "draw/gradation_list.h"
#include "input/key_table.h"
#include "input/tool_state.h"
#include "session/text_tool.h"
#include "view/view_state.h"

namespace nibora::ui {

class MainWindow;
class Dialogs;
class AutosaveController;

class Application {
public:
    struct Options {
        // Folder of config.ini and the list files, and of the data files; empty: beside
        // the executable as the file-location rules say. Tests point them at a folder of
        // their own.
        std::filesystem::path configDir;
        std::filesystem::path dataDir;
        bool showWindow = true;
        bool jobPauses = true;  // the cosmetic pauses of the file jobs
    };

    Application();
    explicit Application(Options options);
    ~Application();

    // Reads the settings and lists, builds the first canvas and the windows, then opens
    // a path given on the command line. False ends the process quietly.
    bool StartUp(const QStringList& arguments);
    // Writes the settings and lists and clears the undo history (the main window is
    // being destroyed).
    void Shutdown();
    // After the event loop ended: removes the temporary directory.
    void Finish();

    CanvasState& State() { return state_; }
    ViewState& View() { return view_; }
    Settings& Config() { return settings_; }
    WindowLayout& Layout() { return layout_; }
    TextTable& Texts() { return texts_; }
    BrushList& Brushes() { return brushes_; }
    GradationList& Gradations() { return gradations_; }
    KeyTable& Keys() { return keys_; }
    ToolState& Tool() { return tool_; }
    // The text tool: the installed fonts, the font list (built at start-up), the text.
    TextTool& TextPlacing() { return textTool_; }
    const std::vector<FontEntry>& FontList() const { return fonts_; }
    MainWindow* Window() { return window_.get(); }
    AutosaveController* Autosave() { return autosave_.get(); }
    Dialogs& Ui() { return *dialogs_; }
    void SetDialogs(std::unique_ptr<Dialogs> dialogs);
    const AppPaths& Paths() const { return paths_; }
    const Options& GetOptions() const { return options_; }
    // This process's temporary directory (undo files); empty when it could not be made.
    std::filesystem::path TempDir() const { return tempDir_.ready ? tempDir_.dir : std::filesystem::path(); }

    // The document's path; empty for an untitled document.
    QString documentPath;
    std::filesystem::path languageFile;  // the loaded language file; empty: built-in texts

    // Texts by number (string table) and message boxes.
    QString Text(int id) const;
    void ShowError(int textId);
    // Yes / No / Cancel as QMessageBox::StandardButton.
    int AskQuestion(int textId, bool withCancel);

    // The language: a code ("en"), or empty for the built-in texts.
    void ChooseLanguage(const std::string& code);

    std::filesystem::path ConfigFile(const char* name) const;

private:
    void LoadLists();
    void SaveLists();

    Options options_;
    AppPaths paths_;
    Settings settings_;
    WindowLayout layout_;
    TextTable texts_;
    BrushList brushes_;
    GradationList gradations_;
    KeyTable keys_;
    TempDirChoice tempDir_;
    CanvasState state_;
    ViewState view_;
    ToolState tool_;
    std::unique_ptr<GlyphSource> glyphs_;
    std::vector<FontEntry> fonts_;
    TextTool textTool_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AutosaveController> autosave_;
    bool shutDown_ = false;
};

}  // namespace nibora::ui
