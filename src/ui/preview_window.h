#pragma once
// The preview window: a floating tool window showing the whole composed canvas at a fixed
// or fitted scale (view/preview_view.h). It follows every edit while shown; a press jumps
// the main view to the canvas point under the pointer or scrolls the preview; its menu
// button chooses the scale. The close box sends command 10404.
#include <QWidget>

#include "image/box.h"
#include "view/preview_view.h"

namespace nibora {
struct WindowLayout;
}

namespace nibora::ui {

class Application;
class MainWindow;
class MenuButton;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(Application& app, MainWindow& main);

    // The whole picture again (a new document size is refitted first).
    void Refresh();
    // canvasImage changed over box: the window rectangle over it.
    void UpdateRect(const Box& canvasBox);
    // A new, opened, resized or scaled document.
    void Reset();
    // A command of the window's menu (preview_view.h).
    void Command(int id);
    void ShowMenu();

    void PlaceFromLayout(const WindowLayout& layout);
    void StoreLayout(WindowLayout& layout) const;

    const PreviewView& Preview() const { return preview_; }
    MenuButton* Button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int CanvasW() const;
    int CanvasH() const;
    void RenderAll();
    void Jump(QPoint pos);

    Application& app_;
    MainWindow& main_;
    PreviewView preview_;
    MenuButton* button_ = nullptr;
    int shownW_ = 0, shownH_ = 0;  // the canvas size the picture was made for
    PreviewDrag drag_ = PreviewDrag::None;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint last_;
};

}  // namespace nibora::ui
