#pragma once
// The main window: the menu bar, the status bar, the canvas window and the command
// dispatch, with the document-level file flows (new, open, save, save as, save in a
// format), recent files, the modified check, dropped files and full screen.
#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>

class QLabel;
class QMenu;
class QProgressBar;

namespace nibora {
struct CommandContext;
struct FilterCommand;
struct FilterDialogSpec;
struct FilterValues;
struct MenuItem;
struct Box;
struct ViewPoint;
}

namespace nibora::ui {

class Application;
class CanvasArea;
class CanvasWidget;
class LayerWindow;
class ToolWindow;
class OptionWindow;
class BrushWindow;
class TextDialog;
class PreviewWindow;
class ImageViewWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Application& app);
    ~MainWindow() override;

    CanvasWidget* Canvas() const;
    CanvasArea* Area() const { return area_; }
    LayerWindow* Layers() const { return layerWindow_; }
    ToolWindow* Tools() const { return toolWindow_; }
    OptionWindow* Options() const { return optionWindow_; }
    BrushWindow* BrushSettings() const { return brushWindow_; }
    PreviewWindow* Preview() const { return previewWindow_; }
    ImageViewWindow* ImageView() const { return imageViewWindow_; }
    // The current brush or the brush list changed outside the brush window.
    void BrushChanged();

    // Runs a command of the command table (app/command_table.h): menu items,
    // accelerators, the tool bar. False when it is unknown or not enabled.
    bool Dispatch(int command);
    bool IsEnabled(int command);
    // A key went down on the canvas or the main window (virtual-key code, with the
    // modifiers held): the assigned keys, unless the combination is an accelerator.
    void OnKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers);

    // The flows of the File menu. path empty: ask for it. Returns the open result (0 ok).
    int OpenFlow(const QString& path, bool ask);
    // Returns true when the document was saved.
    bool SaveFlow(bool alwaysAsk, int format);
    // The merged-PSD export: the mode, a path, the job; the document's path stays.
    void MergedPsdFlow();
    // True when the document may be discarded (not modified, saved, or "No").
    bool ModifiedCheck();
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(int index);
    void RebuildRecentMenu();
    void RebuildLanguageMenu();
    // After new, open, canvas size change: title, history, view, redraw.
    void RefreshDocument(const QString* path);
    // Recomposes the whole canvas and redraws the view.
    void RefreshAll();
    void ShowComposed();  // the composed image is current: view, scroll bars, layer window
    void UpdateTitle();
    void UpdateStatusTexts();
    void ShowStatusHint(const QString& text);
    void ShowZoomText();
    void SetFullScreen(bool on);
    void ApplyLanguage();
    // The floating windows shown or hidden as WindowFlags say.
    void SyncFloatingWindows();
    // An edit of the layer at index ended (its thumbnail is stale).
    void LayerEdited(int index);
    // canvasImage was recomposed over box: the preview follows while shown.
    void CanvasBoxChanged(const Box& box);
    // The main view shows canvas point p at its centre (scroll 0, full redraw).
    void ShowCanvasPoint(const ViewPoint& p);
    // The layers moved or the current layer changed (the canvas tools).
    void LayersChanged();

    void PlaceFromLayout();
    void ShowFromLayout();
    void StoreLayout();

    // The text tool's dialog for a new placing (made on first use).
    void OpenTextDialog(bool focusPreview);
    TextDialog* TextInput() const { return textDialog_; }

    QAction* Action(int command) const;
    QLabel* StatusPart(int i) const { return status_[i]; }
    QMenu* RecentMenu() const { return recentMenu_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenus();
    void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items, int menuId);
    void BuildStatusBar();
    void UpdateViewChecks();
    // What the commands work on, with this window as their host.
    CommandContext Context();
    void NewDocument();
    // The tool or its sub-type changed: the tool window, the option window's tool page,
    // the hint.
    void ToolChanged();
    void ViewUpdated();
    void ShowVersion();
    // The filter's dialog with its preview over the current layer.
    bool AskFilterValues(const FilterCommand& f, const FilterDialogSpec& spec, FilterValues& values);

    class Host;

    Application& app_;
    std::unique_ptr<Host> host_;
    CanvasArea* area_ = nullptr;
    LayerWindow* layerWindow_ = nullptr;
    ToolWindow* toolWindow_ = nullptr;
    OptionWindow* optionWindow_ = nullptr;
    BrushWindow* brushWindow_ = nullptr;
    PreviewWindow* previewWindow_ = nullptr;
    ImageViewWindow* imageViewWindow_ = nullptr;
    TextDialog* textDialog_ = nullptr;
    QLabel* status_[4] = {};
    QProgressBar* statusProgress_ = nullptr;
    std::map<int, QAction*> actions_;
    QMenu* recentMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QRect normalGeometry_;
    bool fullScreen_ = false;
    bool shownOnce_ = false;
};

}  // namespace nibora::ui
