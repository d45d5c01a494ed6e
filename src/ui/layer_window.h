#pragma once
// The layer window: a floating tool window owned by the main window, with a tool bar of
// nine buttons over the layer list. It is shown and hidden through its WindowFlags bit
// (command 10401), placed from and kept in [Window] (LayerX, LayerY, LayerH), takes image
// files dropped on it as new layers and runs its commands: 100 the layer menu, 101 the
// layer settings of the current layer, the layer commands (12000..) through the main
// window's command table.
#include <QWidget>

namespace nibora {
struct WindowLayout;
}

class QToolBar;

namespace nibora::ui {

class Application;
class LayerListPane;
class MainWindow;

inline constexpr int kLayerMenuCommand = 100;
inline constexpr int kLayerSettingsCommand = 101;

class LayerWindow : public QWidget {
    Q_OBJECT
public:
    LayerWindow(Application& app, MainWindow& main);

    LayerListPane* List() const { return list_; }
    QToolBar* ToolBar() const { return toolBar_; }

    // The list follows the document: resetRange after layers were added, removed or moved.
    void Refresh(bool resetRange);
    void RedrawCurrentEntry();
    // An edit of that layer ended: its thumbnail is rebuilt.
    void LayerEdited(int index);
    // The layers moved or another layer became current: the current layer's thumbnail
    // when stale, and the whole list.
    void LayersChanged();
    // Recomposes the canvas and refreshes the list (the main window's refresh).
    void Recompose();

    void Command(int id);
    // Files dropped on the window, in order, each a new layer; stops at the first that
    // fails. False when any failed.
    bool AddFiles(const QStringList& paths);

    void ApplyLanguage();
    void PlaceFromLayout(const WindowLayout& layout);
    void StoreLayout(WindowLayout& layout) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildToolBar();
    void ShowLayerMenu();
    void ShowSettings();

    Application& app_;
    MainWindow& main_;
    QToolBar* toolBar_ = nullptr;
    LayerListPane* list_ = nullptr;
};

}  // namespace nibora::ui
