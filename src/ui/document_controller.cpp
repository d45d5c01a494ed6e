/*
 * Static helpers that work on the one CanvasState held by Application, so the windows need no
 * state of their own. Opening takes two steps: OpenJob builds a job that fills an OpenOutcome, and
 * once it has run FinishOpen turns that outcome into a window refresh and perhaps an error box.
 * The save and open jobs take their format options from the settings at the moment the job is
 * made.
 */
#include "document_controller.h"

#include "app/document_setup.h"
#include "app/file_jobs.h"
#include "app/save_options.h"
#include "application.h"
#include "canvas_widget.h"
#include "main_window.h"

namespace nibora::ui {

void DocumentController::InitDocument(Application& app) {
    CanvasState& s = app.State();
    SetUpDocument(s, app.Config().env, app.TempDir());
    // Without a window the setup still runs, and the canvas is simply not attached as edit
    // observer and message target.
    if (MainWindow* w = app.Window()) {
        s.editObserver = w->Canvas();
        s.messages = w->Canvas();
    }
}

void DocumentController::ClearHistory(Application& app) {
    app.State().undo.Clear();
    // Reset along with the history so that IsModified answers false afterwards.
    app.State().undo.modified = 0;
}

bool DocumentController::IsModified(Application& app) { return app.State().undo.modified != 0; }
void DocumentController::SetModified(Application& app, bool modified) { app.State().undo.modified = modified ? 1 : 0; }


// Unpacks the PNG level and JPEG quality from the single saveOpt setting; a later change of
// settings does not reach options already built.
static FileJobOptions JobOptions(Application& app) {
    FileJobOptions options;
    const SaveFormatFields fields = UnpackSaveOpt(app.Config().env.saveOpt);
    options.pngLevel = fields.pngLevel;
    options.jpegQuality = fields.jpegQuality;
    options.pauses.enabled = app.GetOptions().jobPauses;
    return options;
}

Job DocumentController::OpenJob(Application& app, const QString& path, OpenOutcome& outcome) {
    return MakeOpenJob(app.State(), path.toStdString(), JobOptions(app), &outcome);
}

void DocumentController::FinishOpen(Application& app, const QString& path, const OpenOutcome& outcome) {
    MainWindow* w = app.Window();
    switch (outcome.Fate()) {
        case OpenFate::Opened:
            w->RefreshDocument(&path);
            break;
        case OpenFate::Untitled: {
            // An empty path, as opposed to the RefreshAll below, replaces the path shown.
            const QString untitled;
            w->RefreshDocument(&untitled);
            break;
        }
        case OpenFate::Unchanged:
            w->RefreshAll();
            break;
    }
    // A message number of 0 means there is nothing to report.
    if (const int message = outcome.MessageId()) app.ShowError(message);
}

Job DocumentController::MergedPsdJob(Application& app, const QString& path, int depth) {
    return MakeMergedPsdJob(app.State(), path.toStdString(), depth, JobOptions(app).pauses);
}

Job DocumentController::SaveJob(Application& app, const QString& path) {
    return MakeSaveJob(app.State(), path.toStdString(), JobOptions(app));
}

}  // namespace nibora::ui
