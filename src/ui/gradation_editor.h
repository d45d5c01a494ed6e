#pragma once
// The gradation editor: a modal dialog editing a copy of the current gradation on a bar
// with a marker per point (press to pick, drag to move, press elsewhere to insert,
// Ctrl+press to space evenly, Alt+press to delete), the current point's density slider,
// previous/next/delete buttons and its position. OK stores the copy as the current
// gradation; Cancel discards it.
#include <QDialog>
#include <QWidget>

#include "draw/gradation.h"

class QLabel;
class QSlider;

namespace nibora::ui {

class Application;
class GradationEditor;

// The bar with the markers.
class GradationBar : public QWidget {
    Q_OBJECT
public:
    explicit GradationBar(GradationEditor& editor);
    QSize sizeHint() const override { return QSize(268, 36); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    GradationEditor& editor_;
    int dragging_ = -1;
};

class GradationEditor : public QDialog {
    Q_OBJECT
public:
    GradationEditor(Application& app, QWidget* parent);

    // Runs the editor; true when OK stored a new current gradation.
    static bool Run(Application& app, QWidget* parent);

    Gradation& Edited() { return edited_; }
    int Current() const { return current_; }
    void SetCurrent(int index);
    // The points changed: the bar, the slider and the position text follow.
    void Changed();
    void Full();  // a point was to be inserted into a full gradation
    GradationBar* Bar() const { return bar_; }

private:
    Application& app_;
    Gradation edited_;
    int current_ = 0;
    GradationBar* bar_ = nullptr;
    QSlider* density_ = nullptr;
    QLabel* position_ = nullptr;
    bool syncing_ = false;
};

}  // namespace nibora::ui
