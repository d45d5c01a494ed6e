#include "main_window.h"

#include "application.h"
#include "canvas_widget.h"
#include "image/compose.h"

namespace nibora::ui {

MainWindow::MainWindow(Application& app) : app_(app) {
    setObjectName(QStringLiteral("Main"));
    canvas_ = new CanvasWidget(app.State(), app.View(), this);
    setCentralWidget(canvas_);
    UpdateTitle();
    RefreshAll();
}

void MainWindow::UpdateTitle() { setWindowTitle(QStringLiteral("Nibora2 - new")); }

void MainWindow::RefreshAll() {
    CanvasState& s = app_.State();
    RecomposeRect(s, Rect{0, 0, s.width, s.height});
    app_.View().ResetViewOrigin(s.width, s.height);
    canvas_->RedrawView();
}

}  // namespace nibora::ui
