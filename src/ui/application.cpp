#include "application.h"

#include "app/document_ops.h"
#include "main_window.h"

namespace nibora::ui {

Application::Application() = default;
Application::~Application() = default;

bool Application::StartUp(const QStringList& arguments) {
    (void)arguments;
    if (!NewCanvas(state_, 400, 400, 96, true)) return false;
    view_.Init();
    window_ = std::make_unique<MainWindow>(*this);
    window_->resize(800, 700);
    window_->show();
    return true;
}

void Application::Finish() {}

}  // namespace nibora::ui
