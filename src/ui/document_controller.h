#pragma once
// Ties the document to the undo history and the drawing engine, and offers what the
// windows share about it (the modified flag, the open and save jobs; undo and redo are
// commands of app/command_table.h).
#include <QString>

#include "app/job.h"
#include "app/open_result.h"

namespace nibora::ui {

class Application;

class DocumentController {
public:
    // After a new or opened document: drawing context, undo recorder and limits.
    static void InitDocument(Application& app);
    static void ClearHistory(Application& app);
    static bool IsModified(Application& app);
    static void SetModified(Application& app, bool modified);

    // The open job: reads path into the document; the reader's result code, and what the
    // read did in outcome (which must outlive the job).
    static Job OpenJob(Application& app, const QString& path, OpenOutcome& outcome);
    // After the open job: the document shown takes path with an empty history, or stays
    // as it was with its path and history, or is shown untitled with an empty history;
    // the canvas is recomposed and repainted in every case, then a failure's message
    // is shown.
    static void FinishOpen(Application& app, const QString& path, const OpenOutcome& outcome);
    // The save job: writes the document to path by its extension; non-zero on success.
    static Job SaveJob(Application& app, const QString& path);
    // The merged-PSD export of the document (depth 1 or 8) to path.
    static Job MergedPsdJob(Application& app, const QString& path, int depth);
};

}  // namespace nibora::ui
