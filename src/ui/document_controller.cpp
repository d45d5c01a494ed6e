#include "document_controller.h"

#include <algorithm>

#include "app/file_jobs.h"
#include "session/undo_ops.h"
#include "application.h"
#include "canvas_widget.h"
#include "image/layer.h"
#include "main_window.h"

namespace nibora::ui {

void DocumentController::InitDocument(Application& app) {
    CanvasState& s = app.State();
    AttachUndoRecorder(s);
    s.undo.limit = std::max<int>(1, app.Config().env.undoCnt);
    s.undo.storage.tempDir = app.TempDir();
    s.undo.storage.preferFiles = app.Config().env.optFlag & 0x08;
    s.drawContext.canvasWidth = s.doc.width;
    s.drawContext.canvasHeight = s.doc.height;
    s.doc.paperColour = PaperColour(app.Config().env);
    if (MainWindow* w = app.Window()) {
        s.editObserver = w->Canvas();
        s.messages = w->Canvas();
    }
}

void DocumentController::ClearHistory(Application& app) {
    app.State().undo.Clear();
    app.State().undo.modified = 0;
}

static bool ApplyUndoResult(Application& app, const UndoResult& r) {
    if (!r.done) return false;
    CanvasState& s = app.State();
    s.drawContext.canvasWidth = s.doc.width;
    s.drawContext.canvasHeight = s.doc.height;
    if (r.action == UndoResult::CanvasSize || r.action == UndoResult::CanvasSizeDpi) {
        // The canvas changed size: the composed image follows, every thumbnail too.
        s.canvasImage.Create(s.doc.width, s.doc.height);
        for (Layer* l = s.doc.layers.Bottom(); l; l = l->above) BuildThumbnail(*l, s.doc.width, s.doc.height);
        app.View().ResetViewOrigin(s.doc.width, s.doc.height);
    } else if (s.doc.currentLayer && s.doc.currentLayer->thumbnailStale) {
        BuildThumbnail(*s.doc.currentLayer, s.doc.width, s.doc.height);
    }
    return true;
}

bool DocumentController::Undo(Application& app) { return ApplyUndoResult(app, nibora::Undo(app.State())); }
bool DocumentController::Redo(Application& app) { return ApplyUndoResult(app, nibora::Redo(app.State())); }
bool DocumentController::IsModified(Application& app) { return app.State().undo.modified != 0; }
void DocumentController::SetModified(Application& app, bool modified) { app.State().undo.modified = modified ? 1 : 0; }


static FileJobOptions JobOptions(Application& app) {
    FileJobOptions options;
    options.pngLevel = static_cast<int>((app.Config().env.saveOpt >> 8) & 15);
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
            const QString untitled;
            w->RefreshDocument(&untitled);
            break;
        }
        case OpenFate::Unchanged:
            w->RefreshAll();
            break;
    }
    if (const int message = outcome.MessageId()) app.ShowError(message);
}

Job DocumentController::SaveJob(Application& app, const QString& path) {
    return MakeSaveJob(app.State(), path.toStdString(), JobOptions(app));
}

}  // namespace nibora::ui
