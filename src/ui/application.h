#pragma once
// The program's process-wide state: the document, its view and the main window, with
// start-up and shutdown.
#include <QStringList>
#include <memory>

#include "app/canvas_state.h"
#include "view/view_state.h"

namespace nibora::ui {

class MainWindow;

class Application {
public:
    Application();
    ~Application();

    // Builds the first canvas and the windows; false ends the process quietly.
    bool StartUp(const QStringList& arguments);
    // After the event loop ended.
    void Finish();

    CanvasState& State() { return state_; }
    ViewState& View() { return view_; }
    MainWindow* Window() { return window_.get(); }

private:
    CanvasState state_;
    ViewState view_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace nibora::ui
