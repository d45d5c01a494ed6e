#include "settings_flow.h"

#include <QDir>
#include <QStringList>

#include "app/document_setup.h"
#include "application.h"
#include "canvas_widget.h"
#include "dialogs.h"
#include "main_window.h"
#include "option_window.h"
#include "session/option_flags.h"
#include "view/view_flags.h"

namespace nibora::ui {

namespace {

// The cursor files in the data folders, each name once, in name order.
QStringList CursorFiles(const Application& app) {
    QStringList names;
    for (const std::filesystem::path& dir : app.Paths().dataDirs) {
        const QStringList found =
            QDir(QString::fromStdString(dir.string())).entryList({QStringLiteral("*.cur")}, QDir::Files, QDir::Name);
        for (const QString& name : found) {
            if (!names.contains(name, Qt::CaseInsensitive)) names << name;
        }
    }
    return names;
}

void Environment(Application& app, MainWindow& window) {
    Settings& cfg = app.Config();
    const uint32_t before = cfg.env.optFlag;
    if (!app.Ui().AskEnvironment(&window, cfg, CursorFiles(app))) return;
    ApplyEnvironment(app.State(), app.View().settings, cfg.env);
    window.Canvas()->SetCursorFile(cfg.env.cursorName);
    window.UpdateTitle();
    window.RefreshAll();
    if ((before ^ cfg.env.optFlag) & kOptFillsUseBrushDensity) window.Options()->Refresh();
}

// OK: the view takes the grid; the canvas is redrawn when the grid or the split lines show.
void Grid(Application& app, MainWindow& window) {
    Settings& cfg = app.Config();
    if (!app.Ui().AskGrid(&window, cfg)) return;
    ApplyEnvironment(app.State(), app.View().settings, cfg.env);
    if (cfg.env.etcViewFlag & (kViewFlagGrid | kViewFlagSplit)) window.Canvas()->RedrawView();
}

// OK saves key.dat at once (atomically: a failed write keeps the old file, and the table
// stays modified so that the exit tries again).
void Keys(Application& app, MainWindow& window) {
    if (!app.Ui().AskKeys(&window, app.Keys())) return;
    PrepareConfigDir(app.Paths());
    SaveKeys(app.ConfigFile("key.dat"), app.Keys());
}

}  // namespace

void RunSettingsDialog(Application& app, MainWindow& window, int command) {
    switch (command) {
        case 10500: Environment(app, window); break;
        case 10501: Keys(app, window); break;
        case 10502: Grid(app, window); break;
        default: break;
    }
}

}  // namespace nibora::ui
