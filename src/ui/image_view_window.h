#pragma once
// The image view window: a floating tool window showing a reference picture from disk
// (view/image_view.h), stepping through the pictures of its folder, zooming and
// scrolling; a right click on the picture offers its colour for the current layer or its
// darkness for the current brush. The close box sends command 10405.
#include <QWidget>

#include "view/image_view.h"

namespace nibora {
struct WindowLayout;
}

namespace nibora::ui {

class Application;
class MainWindow;
class MenuButton;

class ImageViewWindow : public QWidget {
    Q_OBJECT
public:
    ImageViewWindow(Application& app, MainWindow& main);

    // Reads the picture at path; a failure shows 41000 and leaves the window empty.
    // remember: ImgViewDir becomes its folder (the open dialog, a drop).
    bool LoadImage(const QString& path, bool remember);
    // A command of the window's menu (image_view_menu in view/image_view.h).
    void Command(int id);
    void ShowMenu();
    // The colour menu for the picture's pixel under pos (nothing outside the picture).
    void ShowPickMenu(QPoint pos);
    void ApplyLanguage();

    void PlaceFromLayout(const WindowLayout& layout);
    void StoreLayout(WindowLayout& layout) const;

    const ImageViewState& Viewer() const { return viewer_; }
    MenuButton* Button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenImage();
    void StepImage(bool next);
    // After a new picture or zoom: caption, the window fitted when asked, picture.
    void Shown();
    void RenderAll();
    void UseColour(int id, const PickedColour& picked);

    Application& app_;
    MainWindow& main_;
    ImageViewState viewer_;
    MenuButton* button_ = nullptr;
    bool dragging_ = false;
    QPoint last_;
};

}  // namespace nibora::ui
