#pragma once
// The option window: a floating tool window with five tabs (OptTabSel). Tab 0 shows the
// page of the current tool (none for a tool without options); tabs 1..4 the ruler,
// texture, head-and-tail and settings pages. The tool pages bind their controls to the
// core table of app/option_controls.h; every page re-reads its settings on Refresh
// (command 9900). Bit 10 of ViewFlags lays the tabs out in several rows.
#include <QWidget>
#include <map>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace nibora {
struct WindowLayout;
}

namespace nibora::ui {

class Application;
class FileNameBox;
class MainWindow;

inline constexpr int kRefreshPageCommand = 9900;
// The items of the ruler page's memory menus: the kept values and their "<- set" items.
inline constexpr int kRulerRecallFirst = 100;
inline constexpr int kRulerStoreFirst = 200;

class OptionWindow : public QWidget {
    Q_OBJECT
public:
    OptionWindow(Application& app, MainWindow& main);

    // Command 9900: every page re-reads its settings.
    void Refresh();
    // The tool changed: tab 0 shows its page.
    void ToolChanged();
    void SelectTab(int tab);
    int CurrentTab() const;
    // The page shown now (its template number as object name), or null.
    QWidget* ShownPage() const;
    QWidget* Page(int templateId) const;
    QAbstractButton* Tab(int tab) const;
    void ApplyLanguage();
    void PlaceFromLayout(const WindowLayout& layout);
    void StoreLayout(WindowLayout& layout) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildToolPage(int page);
    void AddGradationControls(QWidget* page, QGridLayout* grid, int& row);
    void AddSelectionColour(QWidget* page, QGridLayout* grid, int& row);
    QWidget* BuildRulerPage();
    void ShowRulerMemory(QPushButton* anchor, bool angles);
    QWidget* BuildTexturePage();
    QWidget* BuildHeadTailPage();
    QWidget* BuildSettingsPage();
    void LayoutTabs();
    void ShowPage();
    void RefreshToolPage(QWidget* page);
    void RefreshFixedPages();
    void ShowGradationPreview();
    void ShowTexture();
    void ShowGradationList(QWidget* anchor);
    void ChooseTexture(bool clear);
    int Tool() const;

    Application& app_;
    MainWindow& main_;
    QWidget* tabBar_ = nullptr;
    QGridLayout* tabGrid_ = nullptr;
    QButtonGroup* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* empty_ = nullptr;
    std::map<int, QWidget*> pageById_;
    QLabel* gradPreview_ = nullptr;
    QLabel* texturePreview_ = nullptr;
    FileNameBox* textureName_ = nullptr;
    bool syncing_ = false;
};

}  // namespace nibora::ui
