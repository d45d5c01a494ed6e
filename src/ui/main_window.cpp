/*
 * Runs the main window: menus, status bar, title, file flows, dropped files, keys and the placing
 * of the floating windows. Menu actions and keys go to the command functions with a
 * CommandContext, and the Host inside it turns what a command asks for back into calls on this
 * window, its dialogs and its jobs. Changes to the picture take the other way: it is recomposed,
 * then ShowComposed brings the view, scroll bars, layer list and preview up to date. The actions_
 * map ties command numbers to actions and is refilled whenever the menus are rebuilt, so an action
 * pointer must not be kept across that.
 */
#include "main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QTimer>
#include <QWindow>

#include "anim_player_window.h"
#include "app/builtin_texts.h"
#include "app/command_table.h"
#include "app/document_setup.h"
#include "app/export_jobs.h"
#include "app/recent_files.h"
#include "app/text_table.h"
#include "app/save_options.h"
#include "session/canvas_redraw.h"
#include "session/filter_session.h"
#include "view/view_commands.h"
#include "app/menu_model.h"
#include "app/new_image_size.h"
#include "application.h"
#include "autosave_controller.h"
#include "canvas_area.h"
#include "canvas_widget.h"
#include "clipboard.h"
#include "text_dialog.h"
#include "dialogs.h"
#include "filter_dialog.h"
#include "file_filter.h"
#include "document_controller.h"
#include "layer_window.h"
#include "tool_window.h"
#include "option_window.h"
#include "preview_window.h"
#include "image_view_window.h"
#include "screen_placement.h"
#include "settings_flow.h"
#include "brush_window.h"
#include "input/virtual_key.h"
#include "session/option_flags.h"
#include "view/view_status_text.h"
#include "wait_dialog.h"

namespace nibora::ui {

namespace {

// The numbered output dialog's format list and its message for a missing folder.
constexpr int kNumberedFormatsText = 42011;
constexpr int kNumberedFormatsSection = 536;
constexpr int kNumberedFormatsItem = 1302;
constexpr int kNoFolderText = 41013;

// The extension in lower case, without its dot. A dot counts only after the last slash:
// "/a/Pic.PNG" gives "png", while "/a.b/pic" has its dot at 2 and its slash at 4 and gives an
// empty string, as does a name without a dot.
QString Extension(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

// The path up to its last slash, without that slash: "/a/b.png" gives "/a". A bare file name gives
// an empty string.
QString DirectoryOf(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash) : QString();
}

// Save reduced: the size, kernel and format, the save dialog of that format with its
// options, and the job. The document, its path and its modified flag stay as they are.
void RunSaveReducedFlow(Application& app, QWidget* window) {
    Settings& cfg = app.Config();
    const Document& doc = app.State().doc;
    ReducedSaveRequest request = ReducedSaveRequest::FromSettings(cfg.exOut, doc.width, doc.height);
    if (!app.Ui().AskSaveReduced(window, doc.width, doc.height, request)) return;
    // Stored as soon as the first dialog is accepted, so the choices are kept even when the path
    // dialog is then cancelled or the job fails.
    request.Store(cfg.exOut);
    // The format is used as an offset from the BMP row, so the request's formats must stand in the
    // same order as the rows of kSaveInFormats from there on.
    const SaveInFormat& format = kSaveInFormats[kSaveInBmp + static_cast<int>(request.format)];
    const QString base = app.documentPath.isEmpty() ? QString() : QFileInfo(app.documentPath).completeBaseName();
    SaveFormatFields fields = UnpackSaveOpt(cfg.env.saveOpt);
    const QString path = app.Ui().AskSavePath(window, QtFilter(format.filter), QString::fromLatin1(format.suffix),
                                              QString::fromStdString(cfg.env.saveDir), base, &fields.pngLevel,
                                              &fields.jpegQuality);
    if (path.isEmpty()) return;
    // The dialog has written its PNG level and JPEG quality into fields. They are packed into the
    // settings and read back, so the job works with the values as the settings hold them.
    cfg.env.saveOpt = PackSaveOpt(cfg.env.saveOpt, fields);
    const SaveFormatFields kept = UnpackSaveOpt(cfg.env.saveOpt);
    const PictureSaveOptions options{kept.pngLevel, kept.jpegQuality};
    const std::filesystem::path target = path.toStdString();
    // The job answers 1 or 0, and 0 is taken as a failure below. The save directory moves only
    // after a success.
    const int saved = WaitDialog::Run(window, [&doc, target, request, options](Progress& progress) {
        const bool ok =
            SaveReducedPicture(doc, target, request.width, request.height, request.kernel, options, progress);
        return ok ? 1 : 0;
    });
    if (saved == 0) {
        app.ShowError(41011);
        return;
    }
    cfg.env.saveDir = DirectoryOf(path).toStdString();
}

}  // namespace

// The window's part of the commands: dialogs, flows, messages and what is shown.
class MainWindow::Host final : public CommandHost {
public:
    // Holds references only. The window owns its Host through host_ and so outlives it, but app_
    // is taken from the window, which must have bound its own app_ before it makes the Host.
    explicit Host(MainWindow& window) : w_(window), app_(window.app_) {}

    void ShowMessage(int textId) override { app_.ShowError(textId); }
    void NewDocument() override { w_.NewDocument(); }
    int OpenFlow(const std::string& path, bool ask) override { return w_.OpenFlow(QString::fromStdString(path), ask); }
    bool SaveFlow(bool alwaysAsk, int format) override { return w_.SaveFlow(alwaysAsk, format); }
    bool ModifiedCheck() override { return w_.ModifiedCheck(); }
    void RemoveRecentFile(int index) override { w_.RemoveRecentFile(index); }
    std::string DocumentPath() const override { return app_.documentPath.toStdString(); }
    void MergedPsdFlow() override { w_.MergedPsdFlow(); }
    void SaveReducedFlow() override { RunSaveReducedFlow(app_, &w_); }
    std::string AskOpenPath(const std::string& filter, const std::string& dir) override {
        return app_.Ui().AskOpenPath(&w_, QtFilter(filter), QString::fromStdString(dir)).toStdString();
    }
    // Passes null for the PNG level and the JPEG quality, so the caller gets a path and nothing
    // else. SaveFlow and RunSaveReducedFlow need those values and call the dialog themselves.
    std::string AskSavePath(const std::string& filter, const std::string& suffix, const std::string& dir,
                            const std::u16string& name) override {
        return app_.Ui()
            .AskSavePath(&w_, QtFilter(filter), QString::fromStdString(suffix), QString::fromStdString(dir),
                         QString::fromStdU16String(name), nullptr, nullptr)
            .toStdString();
    }
    bool AskAnimGif(AnimGifOptions& options) override {
        const Document& doc = app_.State().doc;
        return app_.Ui().AskAnimGif(&w_, options, doc.width, doc.height);
    }
    bool AskNumberedOutput(NumberedOutputOptions& options) override {
        QStringList formats;
        for (const std::string& entry : ListEntries(app_.Texts().Text(kNumberedFormatsSection, kNumberedFormatsItem,
                                                                       BuiltinText(kNumberedFormatsText))))
            formats << QString::fromStdString(entry);
        return app_.Ui().AskNumberedOutput(&w_, options, formats, app_.Text(kNoFolderText));
    }
    void OpenAnimationPlayer() override { AnimPlayerWindow::Open(app_, &w_); }
    int RunJob(const Job& job) override { return WaitDialog::Run(&w_, job); }
    bool AskFilterValues(const FilterCommand& f, const FilterDialogSpec& spec, FilterValues& values) override {
        return w_.AskFilterValues(f, spec, values);
    }
    void ShowWarningText(const std::string& text) override { app_.Ui().Warning(&w_, QString::fromStdString(text)); }
    void ShowErrorText(const std::string& text) override { app_.Ui().Error(&w_, QString::fromStdString(text)); }
    void CloseWindow() override { w_.close(); }
    void SetFullScreen(bool on) override { w_.SetFullScreen(on); }
    void ShowVersion() override { w_.ShowVersion(); }
    void OpenLocalFile(const std::filesystem::path& path, const std::string& section) override {
        QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
        // The section becomes the URL's fragment, the part after "#", which a browser takes as the
        // place to open a page at. An empty section leaves the URL without one.
        if (!section.empty()) url.setFragment(QString::fromStdString(section));
        QDesktopServices::openUrl(url);
    }
    void ChooseLanguage(const std::string& code) override { app_.ChooseLanguage(code); }
    void ShowSettingsDialog(int command) override { RunSettingsDialog(app_, w_, command); }
    void RefreshAll() override { w_.RefreshAll(); }
    void ShowComposed() override { w_.ShowComposed(); }
    void RedrawView() override { w_.Canvas()->RedrawView(); }
    void ViewChanged() override { w_.Canvas()->ViewChanged(); }
    void StatusTextsChanged() override { w_.UpdateStatusTexts(); }
    void ToolChanged() override { w_.ToolChanged(); }
    void TextsChanged() override { w_.ApplyLanguage(); }
    void FloatingWindowsChanged() override { w_.SyncFloatingWindows(); }
    // The pointer is what counts here: a non-null path, though empty, tells RefreshDocument that
    // another document has come, so the title falls back to "new" and the history is cleared. Null
    // would keep path, title and history.
    void DocumentReplaced() override {
        const QString none;
        w_.RefreshDocument(&none);
    }
    void PutClipboardImage(const RgbImage& image, int depth) override { PutClipboard(image, depth); }
    ClipboardTake TakeClipboardImage(RgbImage& image, int& depth, int maxSide) override {
        return TakeClipboard(image, depth, maxSide);
    }
    bool AskCanvasSize(int& width, int& height, int& anchor) override {
        return app_.Ui().AskCanvasSize(&w_, width, height, anchor);
    }
    bool AskCanvasScale(int& width, int& height, int& method, int& dpi) override {
        const Document& doc = app_.State().doc;
        return app_.Ui().AskCanvasScale(&w_, doc.width, doc.height, doc.dpi, width, height, method, dpi);
    }
    bool AskDpi(int& dpi) override { return app_.Ui().AskDpi(&w_, dpi); }

private:
    MainWindow& w_;
    Application& app_;
};

MainWindow::MainWindow(Application& app) : app_(app), host_(std::make_unique<Host>(*this)) {
    setObjectName(QStringLiteral("Main"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMinimumSize(200, 200);
    area_ = new CanvasArea(app, *this, this);
    setCentralWidget(area_);
    connect(Canvas(), &CanvasWidget::ViewUpdated, this, &MainWindow::ViewUpdated);
    layerWindow_ = new LayerWindow(app, *this);
    toolWindow_ = new ToolWindow(app, *this);
    optionWindow_ = new OptionWindow(app, *this);
    brushWindow_ = new BrushWindow(app, *this);
    previewWindow_ = new PreviewWindow(app, *this);
    imageViewWindow_ = new ImageViewWindow(app, *this);
    // The labels must exist before ApplyLanguage, which calls UpdateStatusTexts and writes to
    // them. The floating windows come earlier still, so that the same call reaches them.
    BuildStatusBar();
    BuildMenus();
    ApplyLanguage();
    RebuildRecentMenu();
    app_.View().ApplyViewFlags(app_.Config().env.etcViewFlag);
    ApplyAnimationSettings(app_.State(), app_.Config());
    UpdateTitle();
    UpdateStatusTexts();
    RefreshAll();
    Canvas()->setFocus();
}

// Defaulted here rather than in the header because destroying host_, a unique_ptr, needs Host to
// be a complete type.
MainWindow::~MainWindow() = default;

CanvasWidget* MainWindow::Canvas() const { return area_->Canvas(); }

// Gives null for a command that has no action, so callers test the result. find is used because
// operator[] would add an empty entry to the map.
QAction* MainWindow::Action(int command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// Made afresh for each call rather than kept. It hands out *host_, so the Host must exist before
// anything asks for a context, the menu code in the constructor included.
CommandContext MainWindow::Context() {
    return {app_.State(), app_.View(), app_.Config(), app_.Brushes(), app_.Keys(),
            app_.Tool(),  app_.Texts(), app_.Paths(), *host_};
}

// --- menus ---

void MainWindow::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items, int menuId) {
    // A popup calls this method again for its own items with the same menuId, so submenus can nest
    // to any depth. The command actions get the window as parent, not their menu, which is why
    // clearing the menu bar does not delete them.
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItemKind::Separator:
                menu->addSeparator();
                break;
            case MenuItemKind::Popup: {
                const std::string text = MenuItemText(app_.Texts(), menuId, item);
                QMenu* sub = menu->addMenu(QString::fromStdString(std::string(MenuLabel(text))));
                sub->setObjectName(QString::number(item.id));
                // These two popups have items that change while the program runs. Their pointers
                // are kept so that RebuildRecentMenu and RebuildLanguageMenu can refill them
                // without rebuilding the whole bar.
                if (item.id == kRecentFilesPopup) recentMenu_ = sub;
                if (item.id == kLanguagePopup) languageMenu_ = sub;
                AddMenuItems(sub, item.items, menuId);
                break;
            }
            case MenuItemKind::Command: {
                const std::string text = MenuItemText(app_.Texts(), menuId, item);
                auto* action = new QAction(QString::fromStdString(std::string(MenuLabel(text))), this);
                // The object name is the command number in decimal. RebuildLanguageMenu reads it
                // back with toInt to tell the language items from the rest.
                action->setObjectName(QString::number(item.id));
                action->setCheckable(item.checkable);
                if (const Accelerator* acc = AcceleratorForCommand(item.id)) {
                    action->setShortcut(QKeySequence(QString::fromUtf8(acc->keyText.data(),
                                                                       static_cast<int>(acc->keyText.size()))));
                    action->setShortcutContext(Qt::WindowShortcut);
                }
                action->setEnabled(CommandEnabled(Context(), item.id));
                // The lambda outlives the item, which sits in a local vector of BuildMenus, so it
                // captures a copy of the number instead of a reference to the item.
                const int id = item.id;
                connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
                menu->addAction(action);
                actions_[id] = action;
                break;
            }
        }
    }
}

// Makes the whole bar anew. The old actions and popup pointers must be gone before AddMenuItems
// fills them again, and the recent files and languages come last because they go into popups that
// are only found on the way.
void MainWindow::BuildMenus() {
    menuBar()->clear();
    // The actions belong to the window and survive the clearing of the bar, so they are deleted
    // here. deleteLater waits for the event loop, since a command that changes the texts can bring
    // control here from inside the triggered signal of one of these very actions.
    for (auto& [id, action] : actions_) {
        if (action->parent() == this) action->deleteLater();
    }
    actions_.clear();
    recentMenu_ = languageMenu_ = viewMenu_ = nullptr;
    const std::vector<MenuItem> bar = BuildMenu(kMainMenu);
    for (const MenuItem& popup : bar) {
        const std::string text = MenuItemText(app_.Texts(), kMainMenu, popup);
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(std::string(MenuLabel(text))));
        menu->setObjectName(QString::number(popup.id));
        if (popup.id == kViewMenuPopup) {
            viewMenu_ = menu;
            // The check marks are worked out as the menu opens, so a command that changes the view
            // need not touch them.
            connect(menu, &QMenu::aboutToShow, this, &MainWindow::UpdateViewChecks);
        }
        AddMenuItems(menu, popup.items, kMainMenu);
    }
    // Accelerators of commands that have no menu item here (the layer window's).
    for (const Accelerator& acc : MainAccelerators()) {
        // A command with a menu item got its shortcut in AddMenuItems. A second action with the
        // same key would make the shortcut ambiguous for Qt, and then neither action is triggered.
        if (actions_.count(acc.command)) continue;
        auto* action = new QAction(this);
        action->setObjectName(QString::number(acc.command));
        action->setEnabled(CommandEnabled(Context(), acc.command));
        action->setShortcut(QKeySequence(QString::fromUtf8(acc.keyText.data(), static_cast<int>(acc.keyText.size()))));
        action->setShortcutContext(Qt::WindowShortcut);
        const int id = acc.command;
        connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
        // The action sits in no menu, so it is added to the window itself; without a widget its
        // shortcut would have nowhere to work.
        addAction(action);
        actions_[id] = action;
    }
    RebuildLanguageMenu();
    RebuildRecentMenu();
}

// The null tests let this run before all windows are made. The menus come first and are replaced
// with all their actions, so pointers got from Action before this call are stale after it.
void MainWindow::ApplyLanguage() {
    BuildMenus();
    if (layerWindow_) layerWindow_->ApplyLanguage();
    if (toolWindow_) toolWindow_->ApplyLanguage();
    if (optionWindow_) optionWindow_->ApplyLanguage();
    if (brushWindow_) brushWindow_->ApplyLanguage();
    if (imageViewWindow_) imageViewWindow_->ApplyLanguage();
    UpdateStatusTexts();
    if (toolWindow_) ToolChanged();  // the hint
}

// Swaps the old recent items for new ones, finding the old ones by command number. The list ends
// at its first empty slot: with paths in slots 0 and 1 only, two items appear, numbered
// kRecentFileCommandFirst and one more. Without a recent popup there is nothing to do.
void MainWindow::RebuildRecentMenu() {
    if (!recentMenu_) return;
    for (int n = 0; n < kRecentFileCount; ++n) {
        if (QAction* a = Action(kRecentFileCommandFirst + n)) {
            recentMenu_->removeAction(a);
            actions_.erase(kRecentFileCommandFirst + n);
            // Opening a recent file ends in AddRecentFile and so in this method, while the clicked
            // action is still sending its signal. An immediate delete would destroy it under its
            // own call.
            a->deleteLater();
        }
    }
    // With the old items out, the first action left is the fixed part of the popup. Each new item
    // is inserted before that same action, which keeps the items in list order above it. In an
    // empty popup before is null, and insertAction then appends.
    QAction* before = recentMenu_->actions().isEmpty() ? nullptr : recentMenu_->actions().first();
    const auto& files = app_.Config().recentFiles;
    for (int n = 0; n < kRecentFileCount; ++n) {
        if (files[n].empty()) break;
        auto* a = new QAction(QString::fromStdString(RecentFileItemText(n, files[n])), this);
        const int id = kRecentFileCommandFirst + n;
        a->setObjectName(QString::number(id));
        connect(a, &QAction::triggered, this, [this, id] { Dispatch(id); });
        recentMenu_->insertAction(before, a);
        actions_[id] = a;
    }
}

void MainWindow::RebuildLanguageMenu() {
    if (!languageMenu_) return;
    // actions() returns a list of its own, so taking items out of the menu does not disturb the
    // loop. Only numbers in the language range go; the default language item stays.
    for (QAction* a : languageMenu_->actions()) {
        const int id = a->objectName().toInt();
        if (id >= kLanguageCommandFirst && id <= kLanguageCommandLast) {
            actions_.erase(id);
            languageMenu_->removeAction(a);
            a->deleteLater();
        }
    }
    const std::vector<LanguageFile> files = FindLanguageFiles(app_.Paths().dataDirs);
    // 0 stands for the default language and n + 1 for files[n], so a result of 2 checks the second
    // file, whose n is 1.
    const int checked = CheckedLanguageItem(files, app_.Config().env.lang);
    // A QActionGroup is exclusive unless told otherwise, so checking one language unchecks the
    // others. The popup is its parent and deletes it.
    auto* group = new QActionGroup(languageMenu_);
    if (QAction* def = Action(kDefaultLanguageCommand)) {
        def->setCheckable(true);
        def->setChecked(checked == 0);
        group->addAction(def);
    }
    // At most 60 files get an item, and later ones are left out. The command number is the first
    // language command plus the index in files, so the third file gets first + 2.
    for (size_t n = 0; n < files.size() && n < 60; ++n) {
        auto* a = new QAction(QString::fromStdString(files[n].code), this);
        const int id = kLanguageCommandFirst + static_cast<int>(n);
        a->setObjectName(QString::number(id));
        a->setCheckable(true);
        a->setChecked(checked == static_cast<int>(n) + 1);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, id] { Dispatch(id); });
        languageMenu_->addAction(a);
        actions_[id] = a;
    }
}

// Called when the View menu opens, but it walks the whole command table, so checkable commands
// elsewhere are brought up to date too. An entry can cover a range of numbers, and each number is
// asked about on its own; those without an action are passed over.
void MainWindow::UpdateViewChecks() {
    const CommandContext context = Context();
    for (const CommandEntry& e : CommandTable()) {
        if (!e.checked) continue;
        for (int id = e.first; id <= e.last; ++id) {
            if (QAction* a = Action(id)) {
                a->setCheckable(true);
                a->setChecked(CommandChecked(context, id));
            }
        }
    }
}

// --- tools ---

void MainWindow::ToolChanged() {
    // The floating windows are used here without a null test, so this may run only after the
    // constructor has made them.
    toolWindow_->Sync();
    optionWindow_->ToolChanged();
    Canvas()->ResetCursor();
    ToolEnv env = Canvas()->Env();
    ShowToolHint(env);
}

void MainWindow::ViewUpdated() {
    ShowZoomText();
    // The tool window is made before the brush window, so this one test covers both pointers used
    // below.
    if (!brushWindow_) return;  // still being built
    toolWindow_->Sync();  // the mirror switch
    toolWindow_->SyncView();
    brushWindow_->Refresh();  // the brush keys step or switch the brush
}

void MainWindow::BrushChanged() { brushWindow_->Refresh(); }

// --- status bar ---

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("5000"));
    // Three widths for parts 0 to 2: canvas size, resolution and zoom. Part 3, the hint, gets a
    // stretch of 1 instead and takes the width that is left, so the array is read only while i is
    // below 3.
    const int widths[3] = {100, 70, 60};
    for (int i = 0; i < 4; ++i) {
        status_[i] = new QLabel(bar);
        status_[i]->setObjectName(QStringLiteral("statusPart%1").arg(i));
        if (i < 3) {
            status_[i]->setFixedWidth(widths[i]);
            status_[i]->setAlignment(Qt::AlignCenter);
            bar->addWidget(status_[i]);
        } else {
            bar->addWidget(status_[i], 1);
        }
    }
    statusProgress_ = new QProgressBar(bar);
    statusProgress_->setObjectName(QStringLiteral("5001"));
    statusProgress_->setFixedWidth(130);
    statusProgress_->setTextVisible(false);
    statusProgress_->hide();
    // Permanent widgets stand at the right end, where temporary messages of the status bar do not
    // cover them.
    bar->addPermanentWidget(statusProgress_);
}

static QString StatusText(const std::string& text) {
    // A leading tab centres a text; the labels centre parts 0-2 themselves.
    QString s = QString::fromStdString(text);
    if (s.startsWith(QLatin1Char('\t'))) s.remove(0, 1);
    return s;
}

// Writes the parts that follow the document and the view. The hint in part 3 is left alone, since
// it changes with the tool and not with these values.
void MainWindow::UpdateStatusTexts() {
    const CanvasState& s = app_.State();
    status_[0]->setText(StatusText(CanvasSizeStatusText(s.doc.width, s.doc.height)));
    status_[1]->setText(StatusText(DpiStatusText(s.doc.dpi)));
    ShowZoomText();
}

void MainWindow::ShowZoomText() { status_[2]->setText(StatusText(ZoomStatusText(app_.View().zoom))); }

void MainWindow::ShowStatusHint(const QString& text) { status_[3]->setText(text); }

// --- title and refresh ---

void MainWindow::UpdateTitle() {
    // A document without a path is titled "new". With kOptTitleNameOnly set, "/a/pic.nbd" shows as
    // "Nibora2 - pic.nbd"; without it the whole path is shown.
    QString name = QStringLiteral("new");
    if (!app_.documentPath.isEmpty()) {
        name = (app_.Config().env.optFlag & kOptTitleNameOnly) ? QFileInfo(app_.documentPath).fileName()
                                                               : app_.documentPath;
    }
    setWindowTitle(QStringLiteral("Nibora2 - ") + name);
}

// The full way: the layers are composed again and then shown. When the composed image is already
// up to date, ShowComposed alone saves that work.
void MainWindow::RefreshAll() {
    RecomposeAll(app_.State());
    ShowComposed();
}

// Expects canvasImage to be composed already. update() only queues a repaint, which then finds the
// view drawn above. A hidden preview is left out to save time, because SyncFloatingWindows
// refreshes it before it is shown again.
void MainWindow::ShowComposed() {
    RedrawView(app_.View(), app_.State().canvasImage, true);
    Canvas()->update();
    area_->SyncScrollBars();
    if (layerWindow_) layerWindow_->Refresh(true);
    if (previewWindow_ && previewWindow_->isVisible()) previewWindow_->Refresh();
}

// Passes on just the changed part of the canvas, so that the preview need not be rebuilt as a
// whole for each small change.
void MainWindow::CanvasBoxChanged(const Box& box) {
    if (previewWindow_ && previewWindow_->isVisible()) previewWindow_->UpdateRect(box);
}

// Moves the view over an image that has not changed, so nothing is recomposed; only the repaint
// and the scroll bars have to follow the new origin.
void MainWindow::ShowCanvasPoint(const ViewPoint& p) {
    SetViewOrigin(app_.View(), app_.State().canvasImage, p);
    Canvas()->update();
    area_->SyncScrollBars();
}

// Brings the floating windows in line with winViewFlag, one bit for each. Both conditions must
// hold, so the flags can stay set while the main window is hidden, and the same windows come back
// once it is shown and this is called again.
void MainWindow::SyncFloatingWindows() {
    const uint16_t shown = app_.Config().env.winViewFlag;
    layerWindow_->setVisible(isVisible() && (shown & WindowFlagBit(FloatingWindow::Layer)));
    toolWindow_->setVisible(isVisible() && (shown & WindowFlagBit(FloatingWindow::Tool)));
    optionWindow_->setVisible(isVisible() && (shown & WindowFlagBit(FloatingWindow::Option)));
    brushWindow_->setVisible(isVisible() && (shown & WindowFlagBit(FloatingWindow::Brush)));
    const bool preview = isVisible() && (shown & WindowFlagBit(FloatingWindow::Preview));
    // The preview is rebuilt before it shows.
    if (preview && !previewWindow_->isVisible()) previewWindow_->Refresh();
    previewWindow_->setVisible(preview);
    imageViewWindow_->setVisible(isVisible() && (shown & WindowFlagBit(FloatingWindow::ImageView)));
}

void MainWindow::LayerEdited(int index) { layerWindow_->LayerEdited(index); }

void MainWindow::LayersChanged() { layerWindow_->LayersChanged(); }

// Brings the window in line with a changed document. A given path, even an empty one, becomes the
// document's path and clears the history; null keeps both. The view origin is reset from the new
// size before the picture is drawn, or the first drawing would use the place of the old document.
void MainWindow::RefreshDocument(const QString* path) {
    CanvasState& s = app_.State();
    // A text being placed belongs to the document that was there.
    if (textDialog_ && app_.TextPlacing().placing) textDialog_->Finish(false);
    if (path) {
        app_.documentPath = *path;
        UpdateTitle();
        DocumentController::ClearHistory(app_);
    }
    DocumentController::InitDocument(app_);
    UpdateStatusTexts();
    app_.View().ResetViewOrigin(s.doc.width, s.doc.height);
    RecomposeAll(s);
    // Comes before ShowComposed, which refreshes a visible preview, so that this refresh already
    // starts from the reset state.
    previewWindow_->Reset();
    ShowComposed();
}

// --- recent files ---

void MainWindow::AddRecentFile(const QString& path) {
    // Two paths that differ only in case count as the same file, so opening "/a/Pic.nbd" with
    // "/a/pic.nbd" in the list gives no second entry. The stored strings are UTF-8, and the
    // comparison goes through QString so that letters beyond ASCII are folded as well.
    PutRecentFileFirst(app_.Config().recentFiles, path.toStdString(), [](std::string_view a, std::string_view b) {
        const QString first = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
        return first.compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
    });
    RebuildRecentMenu();
}

void MainWindow::RemoveRecentFile(int index) {
    // The menu is rebuilt only when the list reports a change.
    if (DropRecentFile(app_.Config().recentFiles, index)) RebuildRecentMenu();
}

// --- file flows ---

bool MainWindow::ModifiedCheck() {
    // True means the caller may replace or close the document: it was unmodified, the user gave up
    // the changes, or they were saved. Cancel gives false, and so does a save that is itself
    // cancelled or fails, so the caller stops in those cases too.
    if (!DocumentController::IsModified(app_)) return true;
    const int answer = app_.AskQuestion(41012, true);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) return true;
    return SaveFlow(false, -1);
}

int MainWindow::OpenFlow(const QString& givenPath, bool ask) {
    QString path = givenPath;
    if (ask) {
        // Asked for, the path comes from the dialog and givenPath is ignored, and the question
        // about unsaved changes waits until a file has been chosen. Without ask, the caller must
        // have made that check. Backing out of either returns -1, which differs from the 0 of a
        // successful open.
        path = app_.Ui().AskOpenPath(this, QtFilter(app_.Texts().Text(text_section::kFileFilters, 1, 40001)),
                                     QString::fromStdString(app_.Config().env.openDir));
        if (path.isEmpty()) return -1;
        if (!ModifiedCheck()) return -1;
    }
    // A path that starts with a quote loses its first and last character, so a quoted "a.nbd"
    // becomes a.nbd. The least length of 3 makes sure that something is left between the quotes.
    if (path.size() >= 3 && path.startsWith(QLatin1Char('"'))) path = path.mid(1, path.size() - 2);
    if (Extension(path) == QStringLiteral("lnk")) {
        // A shortcut is replaced by its target, so the recent list and the open directory name the
        // real file. One that cannot be resolved goes on under its own path.
        const QString target = QFileInfo(path).symLinkTarget();
        if (!target.isEmpty()) path = target;
    }
    // Shared by the job and FinishOpen, so it has to live until both are done.
    OpenOutcome outcome;
    const int result = WaitDialog::Run(this, DocumentController::OpenJob(app_, path, outcome));
    if (result == 0) {
        app_.Config().env.openDir = DirectoryOf(path).toStdString();
        AddRecentFile(path);
    }
    // Called after failures as well, with the outcome to act on. Only the open directory and the
    // recent list above depend on a result of 0.
    DocumentController::FinishOpen(app_, path, outcome);
    return result;
}

// format is -1 for the general save filter with the suffix nbd, or else a row of kSaveInFormats;
// it counts only when a path is asked for. False means that the user backed out or that the job
// failed, and ModifiedCheck passes this on to keep the document open.
bool MainWindow::SaveFlow(bool alwaysAsk, int format) {
    Settings& cfg = app_.Config();
    bool ask = alwaysAsk || app_.documentPath.isEmpty();
    if (!ask) {
        // With both options on, a document in another format gets only the first question. For
        // pic.png, Yes leads to the path dialog with the nbd suffix, and any other answer saves to
        // pic.png without the overwrite question. An nbd document goes to the second branch, where
        // anything but Yes ends the save.
        if ((cfg.env.optFlag & kOptAskNonNbd) && Extension(app_.documentPath) != QStringLiteral("nbd")) {
            if (app_.AskQuestion(41501, false) == QMessageBox::Yes) {
                ask = true;
                format = -1;
            }
        } else if (cfg.env.optFlag & kOptAskOverwrite) {
            if (app_.AskQuestion(41500, false) != QMessageBox::Yes) return false;
        }
    }
    if (ask) {
        const QString filter = format < 0 ? QtFilter(app_.Texts().Text(text_section::kFileFilters, 2, 40002))
                                          : QtFilter(kSaveInFormats[format].filter);
        const QString suffix = format < 0 ? QStringLiteral("nbd") : QString::fromLatin1(kSaveInFormats[format].suffix);
        const QString base = app_.documentPath.isEmpty() ? QString() : QFileInfo(app_.documentPath).completeBaseName();
        SaveFormatFields fields = UnpackSaveOpt(cfg.env.saveOpt);
        const QString path = app_.Ui().AskSavePath(this, filter, suffix, QString::fromStdString(cfg.env.saveDir),
                                                   base, &fields.pngLevel, &fields.jpegQuality);
        if (path.isEmpty()) return false;
        // Stored before the job is made, so a job that reads the settings finds the values just
        // chosen. A cancelled dialog has returned above and changes nothing.
        cfg.env.saveOpt = PackSaveOpt(cfg.env.saveOpt, fields);
        app_.documentPath = path;
        cfg.env.saveDir = DirectoryOf(path).toStdString();
    }
    // Here 0 is the failure, the reverse of OpenFlow, where 0 is the success.
    const int result = WaitDialog::Run(this, DocumentController::SaveJob(app_, app_.documentPath));
    if (result == 0) {
        app_.ShowError(41011);
        return false;
    }
    // Reached only after a successful save. The title is set again because the path may have come
    // from the dialog, and a saved file moves to the front of the recent list even if it was there
    // before. The autosave controller can be null, hence the test.
    UpdateTitle();
    AddRecentFile(app_.documentPath);
    DocumentController::SetModified(app_, false);
    if (AutosaveController* autosave = app_.Autosave()) autosave->DocumentSaved();
    return true;
}

void MainWindow::MergedPsdFlow() {
    Settings& cfg = app_.Config();
    bool eightBit = (cfg.exOut.combPsd & 1) != 0;
    if (!app_.Ui().AskMergedPsd(this, eightBit)) return;
    // Only bit 0 holds the choice and the other bits are kept: 6 with the choice on becomes 7, and
    // 7 with it off becomes 6. It is stored even if the path dialog is then cancelled.
    cfg.exOut.combPsd = static_cast<uint8_t>((cfg.exOut.combPsd & ~1u) | (eightBit ? 1u : 0u));
    const QString base = app_.documentPath.isEmpty() ? QString() : QFileInfo(app_.documentPath).completeBaseName();
    const QString path = app_.Ui().AskSavePath(this, QtFilter("PSD (*.psd)\t*.psd\t"), QStringLiteral("psd"),
                                               QString::fromStdString(cfg.env.saveDir), base, nullptr, nullptr);
    if (path.isEmpty()) return;
    // This writes a copy. Unlike SaveFlow it leaves the document's path, title, modified flag and
    // recent files alone, and a success moves only the save directory.
    if (WaitDialog::Run(this, DocumentController::MergedPsdJob(app_, path, eightBit ? 8 : 1)) == 0) {
        app_.ShowError(41011);
        return;
    }
    cfg.env.saveDir = DirectoryOf(path).toStdString();
}

void MainWindow::NewDocument() {
    Settings& cfg = app_.Config();
    // The dialog comes before the question about unsaved changes, so cancelling it costs no
    // further answer. It hands back its result through the settings: the size in the first
    // recentNew entry, one value that packs width and height, and the resolution in lastDpi.
    if (!app_.Ui().AskNewImage(this, cfg)) return;
    const int w = SizeWidth(cfg.recentNew[0]), h = SizeHeight(cfg.recentNew[0]), dpi = cfg.env.lastDpi;
    if (!ModifiedCheck()) return;
    // A message does not end the flow. The refresh below runs in either case, because the document
    // in the state may have been replaced even so.
    if (const int message = NewDocumentOrBlank(app_.State(), w, h, dpi).MessageId()) app_.ShowError(message);
    QString none;
    RefreshDocument(&none);
}

// --- dispatch ---

bool MainWindow::Dispatch(int command) {
    // This one command is handled here and does not reach the command table. All others go through
    // RunCommand, and the result is true only when it reports Done.
    if (command == kRefreshPageCommand) {
        optionWindow_->Refresh();
        return true;
    }
    CommandContext context = Context();
    return RunCommand(context, command) == CommandResult::Done;
}

bool MainWindow::IsEnabled(int command) { return CommandEnabled(Context(), command); }

bool MainWindow::AskFilterValues(const FilterCommand& f, const FilterDialogSpec& spec, FilterValues& values) {
    CanvasState& s = app_.State();
    // The dialog needs the image of the current layer as its source, so without one the answer is
    // the same as for a cancelled dialog.
    if (!s.doc.currentLayer) return false;
    FilterDialogSetup setup;
    setup.resource = f.resource;
    setup.flags = f.flags;
    setup.previewWidth = PreviewSide(f, s.doc.width);
    setup.previewHeight = PreviewSide(f, s.doc.height);
    setup.canvasWidth = s.doc.width;
    setup.canvasHeight = s.doc.height;
    for (int i = 0; i < s.doc.layers.Count(); ++i)
        setup.layerNames.push_back(QString::fromStdU16String(s.doc.layers.LayerAt(i)->name));
    setup.currentLayer = s.doc.currentIndex;
    setup.source = &s.doc.currentLayer->image;
    // The callback holds the state and the filter by reference, and source points into the current
    // layer. They are good for the length of the call below, so setup must not be kept beyond it.
    setup.makePreview = [&s, &f](const FilterValues& v, int x, int y, RgbImage& image) {
        return MakeFilterPreview(s, f, v, x, y, image);
    };
    return app_.Ui().AskFilterValues(this, spec, setup, values);
}

void MainWindow::ShowVersion() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Nibora2"), QStringLiteral("Nibora2\nver 2.02"),
                    QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::OnKeyDown(int code, Qt::KeyboardModifiers modifiers) {
    // Turns Qt's modifiers into the bits that the key commands use. Shift, Control and Alt are
    // carried over; others, such as the keypad flag, are dropped.
    unsigned mods = 0;
    if (modifiers & Qt::ShiftModifier) mods |= kShiftModifier;
    if (modifiers & Qt::ControlModifier) mods |= kControlModifier;
    if (modifiers & Qt::AltModifier) mods |= kAltModifier;
    CommandContext context = Context();
    KeyDownCommand(context, code, mods);
}

// --- full screen ---

void MainWindow::SetFullScreen(bool on) {
    Settings& cfg = app_.Config();
    // A repeated call must stop here. A second request for full screen would store the full-screen
    // rectangle as normalGeometry_, and the way back to the old place would be lost.
    if (on == fullScreen_) return;
    fullScreen_ = on;
    if (on) {
        cfg.env.etcViewFlag |= kViewFlagFullScreen;
        // Read before showFullScreen changes the geometry. StoreLayout also uses it, to save the
        // normal place while full screen is on.
        normalGeometry_ = geometry();
        showFullScreen();
    } else {
        cfg.env.etcViewFlag &= ~kViewFlagFullScreen;
        showNormal();
        setGeometry(normalGeometry_);
    }
}

// --- window placement ---

namespace {
// The floating windows at their saved places, each on a screen that exists; the brush
// window's first place clear of the layer window.
void KeepFloatingOnScreen(MainWindow& w) {
    KeepOnScreen(w.Layers(), true);
    KeepOnScreen(w.Tools(), false);
    KeepOnScreen(w.Options(), true);
    KeepOnScreen(w.BrushSettings(), true);
    KeepOnScreen(w.Preview(), true);
    KeepOnScreen(w.ImageView(), true);
}

void PlaceFloatingWindows(MainWindow& w, const WindowLayout& l) {
    w.Layers()->PlaceFromLayout(l);
    w.Tools()->PlaceFromLayout(l);
    w.Options()->PlaceFromLayout(l);
    w.BrushSettings()->PlaceFromLayout(l);
    w.Preview()->PlaceFromLayout(l);
    w.ImageView()->PlaceFromLayout(l);
    // -10000 marks a place that was never saved. The layer window must have its place by now,
    // since the brush window is put beside it, and the screen check comes last so that it covers
    // this move too.
    if (l.brushLeft == -10000) PlaceBrushBesideLayers(w.BrushSettings(), w.Layers());
    KeepFloatingOnScreen(w);
}

}  // namespace

void MainWindow::PlaceFromLayout() {
    const WindowLayout& l = app_.Layout();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a work area of 1024 by 768 stands in, so the sums below still have a size
    // to work with.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // No saved place: the window gets 800 by 700, or less on a smaller work area, and is centred.
    // On a work area of 1920 by 1040 at the origin the centre is (959, 519), which puts the
    // top-left corner at (559, 169).
    if (l.mainLeft == -10000) {
        resize(std::min(800, work.width()), std::min(700, work.height()));
        move(work.center() - QPoint(width() / 2, height() / 2));
        PlaceFloatingWindows(*this, app_.Layout());
        return;
    }
    // The stored right and bottom lie one past the window, while QRect counts its last pixel,
    // hence the - 1: left 100 and right 900 give a width of 800. StoreLayout adds the 1 back.
    QRect r(QPoint(l.mainLeft, l.mainTop), QPoint(l.mainRight - 1, l.mainBottom - 1));
    r.setWidth(std::max(r.width(), 200));
    r.setHeight(std::max(r.height(), 200));
    // Keep the top-left corner on the screen, and the far edges where possible.
    const QRect virt = screen ? screen->virtualGeometry() : work;
    // The order decides who wins when the window is larger than the screen. With a screen from 0
    // to 1919 and a width of 2200, moveRight puts the left edge at -280, and the later test moves
    // it back to 0, so the title bar's start stays in reach.
    if (r.right() > virt.right()) r.moveRight(virt.right());
    if (r.bottom() > virt.bottom()) r.moveBottom(virt.bottom());
    if (r.left() < virt.left()) r.moveLeft(virt.left());
    if (r.top() < virt.top()) r.moveTop(virt.top());
    setGeometry(r);
    PlaceFloatingWindows(*this, app_.Layout());
}

void MainWindow::ShowFromLayout() {
    // A saved minimised window comes back normal.
    if (app_.Layout().showCmd == 3) showMaximized();
    else show();
    // Must come after the window is shown, since it hides the floating windows as long as the main
    // window is not visible.
    SyncFloatingWindows();
    // Shown, the windows have their real sizes.
    KeepFloatingOnScreen(*this);
}

void MainWindow::StoreLayout() {
    WindowLayout& l = app_.Layout();
    // The normal rectangle is stored even while the window fills the screen: the one kept on
    // entering full screen, Qt's own for a maximised window, or else the present one. The next
    // start can then return to it.
    const QRect r = fullScreen_ ? normalGeometry_ : (isMaximized() ? normalGeometry() : geometry());
    l.mainLeft = r.left();
    l.mainTop = r.top();
    l.mainRight = r.right() + 1;
    l.mainBottom = r.bottom() + 1;
    // ShowFromLayout opens the window maximised for 3 and normal for any other value.
    l.showCmd = isMaximized() ? 3 : 1;
    layerWindow_->StoreLayout(l);
    toolWindow_->StoreLayout(l);
    optionWindow_->StoreLayout(l);
    brushWindow_->StoreLayout(l);
    previewWindow_->StoreLayout(l);
    imageViewWindow_->StoreLayout(l);
}

// --- events ---

void MainWindow::closeEvent(QCloseEvent* event) {
    // A modal dialog may belong to a flow that still uses the document, so closing is refused
    // while one is open. It is tested first, which keeps the save question from appearing on top
    // of that dialog.
    if (QApplication::activeModalWidget() || !ModifiedCheck()) {
        event->ignore();
        return;
    }
    // Leaving full screen clears its bit in etcViewFlag and restores the normal geometry, so
    // Shutdown finds the window in its normal state.
    if (fullScreen_) SetFullScreen(false);
    app_.Shutdown();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !QApplication::activeModalWidget()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    // Tested again, as a dialog may have opened since the drag entered. Of several files dropped
    // at once only the first is opened, and anything but a local file is ignored.
    if (QApplication::activeModalWidget()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    // OpenFlow makes this check only when it asks for a path itself, so here it has to be done
    // beforehand.
    if (!ModifiedCheck()) return;
    OpenFlow(urls.first().toLocalFile(), false);
    activateWindow();
    raise();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Qt gives the digits of the keypad and of the main row the same key and tells them apart by
    // the modifier, so that is passed along.
    const int code = VirtualKeyFromQtKey(event->key(), event->modifiers() & Qt::KeypadModifier);
    // Alt alone never opens the menu bar.
    if (code == vk::kMenu) {
        event->accept();
        return;
    }
    // Keys without a virtual key code, 0 or less, are dropped.
    if (code > 0) OnKeyDown(code, event->modifiers());
}

// A wheel turn that gets as far as the main window is used up here and does nothing.
void MainWindow::wheelEvent(QWheelEvent* event) { event->accept(); }

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events also come when a hidden window is shown again. Only the first may reset the
    // view, or the user would lose the place scrolled to.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Once the window has its size, the view starts centred on the canvas.
    QTimer::singleShot(0, this, [this] {
        // The zero delay lets control return to the event loop first. As the window is the timer's
        // context object, the call is dropped if the window is destroyed before that.
        CanvasState& s = app_.State();
        app_.View().ResetViewOrigin(s.doc.width, s.doc.height);
        RefreshAll();
    });
}

void MainWindow::OpenTextDialog(bool focusPreview) {
    // Made on first use and kept as a child of the window, so later calls open the same dialog
    // again. Until then the pointer is null, which RefreshDocument allows for.
    if (!textDialog_) textDialog_ = new TextDialog(app_, *Canvas(), this);
    textDialog_->Open(focusPreview);
}

}  // namespace nibora::ui
