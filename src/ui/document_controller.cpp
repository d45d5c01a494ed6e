#include "document_controller.h"

#include "application.h"

namespace nibora::ui {

void DocumentController::InitDocument(Application& app) { (void)app; }
void DocumentController::ClearHistory(Application& app) { (void)app; }
bool DocumentController::Undo(Application& app) { (void)app; return false; }
bool DocumentController::Redo(Application& app) { (void)app; return false; }
bool DocumentController::CanUndo(Application& app) { (void)app; return false; }
bool DocumentController::CanRedo(Application& app) { (void)app; return false; }
bool DocumentController::IsModified(Application& app) { (void)app; return false; }
void DocumentController::SetModified(Application& app, bool modified) { (void)app; (void)modified; }

}  // namespace nibora::ui

namespace nibora::ui {

Job DocumentController::OpenJob(Application& app, const QString& path) {
    (void)app; (void)path;
    return [](Progress&) { return 2; };
}

Job DocumentController::SaveJob(Application& app, const QString& path) {
    (void)app; (void)path;
    return [](Progress&) { return 0; };
}

}  // namespace nibora::ui
