#pragma once
// Ties the document to the undo history and the drawing engine, and offers the editing
// commands the windows share (undo, redo, the modified flag).
#include <QString>

#include "app/job.h"

namespace nibora::ui {

class Application;

class DocumentController {
public:
    // After a new or opened document: drawing context, undo recorder and limits.
    static void InitDocument(Application& app);
    static void ClearHistory(Application& app);
    // True when something changed.
    static bool Undo(Application& app);
    static bool Redo(Application& app);
    static bool IsModified(Application& app);
    static void SetModified(Application& app, bool modified);

    // The open job: reads path into the document (replacing it); the reader's result code.
    static Job OpenJob(Application& app, const QString& path);
    // The save job: writes the document to path by its extension; non-zero on success.
    static Job SaveJob(Application& app, const QString& path);
};

}  // namespace nibora::ui
