#pragma once
// The canvas window: shows the window buffer that the core renders through the view
// transform, and hands pointer, tablet, wheel and key input to the program.
#include <QWidget>
#include <functional>

#include "app/canvas_state.h"
#include "view/view_state.h"

namespace nibora::ui {

class CanvasWidget : public QWidget {
    Q_OBJECT
public:
    CanvasWidget(CanvasState& state, ViewState& view, QWidget* parent = nullptr);

    // Re-renders the whole window buffer from canvasImage and repaints.
    void RedrawView();
    // Re-renders the window rectangle over a changed canvas rect and repaints it.
    void UpdateWindowRect(const Rect& windowRect);

    ViewState& View() { return view_; }

signals:
    void ViewChanged();  // zoom, angle, scroll or size changed

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CanvasState& state_;
    ViewState& view_;
};

}  // namespace nibora::ui
