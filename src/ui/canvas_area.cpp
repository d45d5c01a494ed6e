/*
 * Places the canvas beside its scroll bars and keeps bars and view in step in both directions.
 * ViewUpdated from the canvas makes SyncScrollBars copy ranges and positions out of the view,
 * while a bar moved by the user goes through BarMoved into the view and repaints the canvas.
 */
#include "canvas_area.h"

#include <QGridLayout>
#include <QScrollBar>

#include "application.h"
#include "canvas_widget.h"
#include "view/view_commands.h"

namespace nibora::ui {

CanvasArea::CanvasArea(Application& app, MainWindow& window, QWidget* parent) : QWidget(parent), app_(app) {
    canvas_ = new CanvasWidget(app, window, this);
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(vBar_, 0, 1);
    grid->addWidget(hBar_, 1, 0);
    connect(hBar_, &QScrollBar::valueChanged, this, [this](int v) { BarMoved(true, v); });
    connect(vBar_, &QScrollBar::valueChanged, this, [this](int v) { BarMoved(false, v); });
    connect(canvas_, &CanvasWidget::ViewUpdated, this, &CanvasArea::SyncScrollBars);
}

void CanvasArea::SyncScrollBars() {
    ViewState& view = app_.View();
    const bool show = view.settings.showScrollBars;
    hBar_->setVisible(show);
    vBar_->setVisible(show);
    if (!show) return;
    CanvasState& s = app_.State();
    view.UpdateScrollBars(s.doc.width, s.doc.height);
    // setRange and setValue emit valueChanged; the flag stops BarMoved from scrolling the view in
    // answer to its own state.
    syncing_ = true;
    for (auto [bar, state] : {std::pair{hBar_, &view.hBar}, std::pair{vBar_, &view.vBar}}) {
        bar->setRange(state->min, state->QtMaximum());
        bar->setPageStep(state->page);
        bar->setSingleStep(16);
        // A bar stands at its centre plus the view's scroll: centre 500 with scroll -20 gives 480.
        bar->setValue(state->centre + (bar == hBar_ ? view.viewScroll.x : view.viewScroll.y));
    }
    syncing_ = false;
}

void CanvasArea::BarMoved(bool horizontal, int value) {
    if (syncing_) return;
    ScrollBarMoved(app_.View(), app_.State().canvasImage, horizontal, value);
    canvas_->update();
}

}  // namespace nibora::ui
