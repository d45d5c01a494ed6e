#include "autosave_controller.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <unistd.h>

#include "application.h"
#include "session/canvas_redraw.h"
#include "dialogs.h"
#include "document_controller.h"
#include "main_window.h"
#include "wait_dialog.h"

namespace nibora::ui {

namespace {

constexpr int kCheckMilliseconds = 5000;

}  // namespace

AutosaveController::AutosaveController(Application& app)
    : app_(app), clock_(app.Config().env.autosaveMinutes, AutosaveClock::Clock::now()) {
    connect(&timer_, &QTimer::timeout, this, &AutosaveController::Tick);
}

AutosaveController::~AutosaveController() {
    if (worker_.joinable()) worker_.join();
}

void AutosaveController::Start() { timer_.start(kCheckMilliseconds); }

bool AutosaveController::StartWrite() {
    if (worker_.joinable() || app_.TempDir().empty()) return false;
    CanvasState& s = app_.State();
    // The snapshot's thumbnail is made from the composed picture without the selection.
    RecomposeSelectionBox(s, false);
    std::unique_ptr<DocumentSnapshot> snapshot = SnapshotDocument(s.doc, s.canvasImage);
    RecomposeSelectionBox(s, true);
    if (!snapshot) return false;
    writing_ = MarkOf(s.undo);
    done_ = false;
    const std::filesystem::path path = app_.TempDir() / kAutosaveName;
    worker_ = std::thread([this, path, snap = std::move(snapshot)] {
        ok_ = WriteSnapshot(*snap, path);
        done_ = true;
    });
    return true;
}

void AutosaveController::FinishWrite() {
    worker_.join();
    // A failed write is tried again at the next check; the old autosave stays meanwhile.
    if (ok_) clock_.Written(writing_, AutosaveClock::Clock::now());
}

void AutosaveController::Tick() {
    if (worker_.joinable()) {
        if (done_) FinishWrite();
        return;
    }
    clock_.SetMinutes(app_.Config().env.autosaveMinutes);
    if (clock_.Due(app_.State().undo, AutosaveClock::Clock::now())) StartWrite();
}

bool AutosaveController::SaveNow() {
    if (worker_.joinable()) FinishWrite();
    if (!StartWrite()) return false;
    FinishWrite();
    return ok_;
}

void AutosaveController::DocumentSaved() {
    if (worker_.joinable()) FinishWrite();
    clock_.Written(MarkOf(app_.State().undo), AutosaveClock::Clock::now());
    if (app_.TempDir().empty()) return;
    for (const char* name : {kAutosaveName, kRecoveredName}) ::unlink((app_.TempDir() / name).c_str());
}

void AutosaveController::OfferRecovery(const std::filesystem::path& file) {
    MainWindow* w = app_.Window();
    const QString path = QString::fromStdString(file.string());
    const QDateTime when = QFileInfo(path).lastModified();
    const QString question = QStringLiteral("Recover the drawing from %1?")
                                 .arg(QLocale().toString(when, QLocale::ShortFormat));
    if (app_.Ui().Question(w, question, false) != QMessageBox::Yes) {
        ::unlink(file.c_str());
        return;
    }
    OpenOutcome outcome;
    WaitDialog::Run(w, DocumentController::OpenJob(app_, path, outcome));
    // Shown untitled (no path) and modified, so that Save asks where to keep it.
    DocumentController::FinishOpen(app_, QString(), outcome);
    if (outcome.Fate() != OpenFate::Unchanged) DocumentController::SetModified(app_, true);
}

}  // namespace nibora::ui
