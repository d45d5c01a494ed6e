#pragma once
// The tool window: a floating tool window owned by the main window with the tool buttons
// (commands 2000..2014, rows of 10 and 5), undo, redo and the mirror and animation
// switches; the sub-type bar of the current tool (at most one shown); and the view panel
// with the zoom and angle sliders and their step buttons. Every button runs its command
// through the main window; Sync shows the settings as they are.
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QSlider;
class QToolButton;

namespace nibora {
struct WindowLayout;
}

namespace nibora::ui {

class Application;
class MainWindow;

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    ToolWindow(Application& app, MainWindow& main);

    // The tool, its sub-type bar, the switches, undo and redo as the settings are now.
    void Sync();
    // The sliders as the view is now.
    void SyncView();
    void ApplyLanguage();
    void PlaceFromLayout(const WindowLayout& layout);
    void StoreLayout(WindowLayout& layout) const;

    QToolButton* Button(int command) const;
    QWidget* SubTypeBar(int bar) const { return bars_[bar]; }
    QSlider* ZoomSlider() const { return zoom_; }
    QSlider* AngleSlider() const { return angle_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* AddButton(QWidget* parent, int command, const QIcon& icon, bool checkable);
    QWidget* BuildToolBar();
    QWidget* BuildSubTypeBar(int bar);
    QWidget* BuildViewPanel();

    Application& app_;
    MainWindow& main_;
    QButtonGroup* tools_ = nullptr;
    QWidget* bars_[5] = {};
    QButtonGroup* barGroups_[5] = {};
    QSlider* zoom_ = nullptr;
    QSlider* angle_ = nullptr;
    bool syncing_ = false;
};

}  // namespace nibora::ui
