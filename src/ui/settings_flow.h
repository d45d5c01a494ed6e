#pragma once
// The Settings menu's dialogs run from the main window: environment (10500), keys (10501)
// and grid (10502), and what their OK changes at once.
namespace nibora::ui {

class Application;
class MainWindow;

void RunSettingsDialog(Application& app, MainWindow& window, int command);

}  // namespace nibora::ui
