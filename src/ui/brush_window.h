#pragma once
// The brush window: a floating tool window with the brush list, the size and density
// presets, the current brush's main page and five tab pages. Every control binds to the
// core table of app/brush_controls.h and edits the list's working copy of the current
// brush (and, with linked save, the entry itself). The list and the presets have their
// menus; the tip and texture boxes open the image-file chooser.
#include <QWidget>

#include "draw/brush_record.h"

class QGridLayout;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTabBar;

namespace nibora {
struct BrushControl;
struct WindowLayout;
}

namespace nibora::ui {

class Application;
class BrushListView;
class FileNameBox;
class MainWindow;
class PresetPane;

// The list menu's items (menu 105).
namespace brush_menu {
inline constexpr int kAdd = 100;
inline constexpr int kInsert = 101;
inline constexpr int kDuplicate = 102;
inline constexpr int kDelete = 103;
inline constexpr int kRename = 104;
inline constexpr int kCopyText = 105;
inline constexpr int kPasteText = 106;
inline constexpr int kRegisterFirst = 110;  // 110..114: registered slots [1]..[5]
inline constexpr int kUnregister = 115;
inline constexpr int kAddSizes = 200;  // the preset menu (106)
inline constexpr int kAddDensities = 201;
inline constexpr int kRemovePreset = 202;
}  // namespace brush_menu

class BrushWindow : public QWidget {
    Q_OBJECT
public:
    BrushWindow(Application& app, MainWindow& main);

    // The list, the presets and every control as the brush list is now.
    void Refresh();
    void ApplyLanguage();
    void PlaceFromLayout(const WindowLayout& layout);
    void StoreLayout(WindowLayout& layout) const;

    BrushListView* List() const { return list_; }
    PresetPane* Presets() const { return presets_; }
    QTabBar* Tabs() const { return tabs_; }
    // A control of a page (513 the main page, 516..520 the tabs) by its id.
    QWidget* Control(int page, int id) const;

    // What the list and the presets do.
    void SelectBrush(int row);
    void MoveCurrentBrush(int to);
    void ShowListMenu(int row, QPoint globalPos);
    // Runs an item of the list menu on a row (-1: below the last).
    void RunListItem(int item, int row);
    void ShowPresetMenu(int cell, QPoint globalPos);
    void RunPresetItem(int item, int cell);
    void ApplyPreset(int cell);
    void RemovePreset(int cell);
    void SelectTab(int tab);
    // The current brush's density (the image view's darkness), as its slider would set it.
    void SetDensity(int density);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildPage(int page);
    void AddControl(QWidget* page, const BrushControl& c, QGridLayout* grid, int& row);
    void Edit(const BrushRecord& r);
    void RefreshControls();
    void ChooseImage(bool tip, bool clear);
    void ShowSizeMaxMenu();
    void Changed();  // the list changed: everything is redrawn
    // The list and preset panes get the heights of the layout once the window has its size.
    void ApplyPaneHeights();

    Application& app_;
    MainWindow& main_;
    QSplitter* splitter_ = nullptr;
    BrushListView* list_ = nullptr;
    PresetPane* presets_ = nullptr;
    QWidget* mainPage_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* tabPages_ = nullptr;
    FileNameBox* tipName_ = nullptr;
    FileNameBox* textureName_ = nullptr;
    bool syncing_ = false;
    int paneH1_ = 0, paneH2_ = 0;  // heights to apply; 0 when applied
};

}  // namespace nibora::ui
