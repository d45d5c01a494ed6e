#pragma once
// What opening a file did to the document, and what the window makes of it. A read that
// fails part-way has already cleared the old document, so what is shown afterwards must
// not keep the old file's path (a save would overwrite that file with the partial
// picture) nor its undo history (whose records describe the old layers). A read refused
// before anything was replaced leaves the old document, its path and its history alone.
#include "format/read_result.h"

namespace nibora {

struct CanvasState;
struct Layer;

enum class OpenFate {
    Opened,     // read completely: the document takes the file's path, its history starts empty
    Unchanged,  // refused before anything was replaced: document, path and history stay
    Untitled,   // the old document is gone: what was read (or a blank document) is shown
                // untitled with an empty history, so a save asks for a name
};

struct OpenOutcome {
    ReadResult result = ReadResult::Ok;
    bool oldDocumentKept = false;  // a failure left the old, usable document untouched

    OpenFate Fate() const;
    // The error message to show (41000-41005); 0 when the file was opened.
    int MessageId() const { return ReadResultMessageId(result); }
};

// The readers clear the document (and its current layer with it) before they put anything
// in it, and make a layer current only when they succeed. So after a failed read the old
// document is still there exactly when it had a current layer and that is still current.
bool OldDocumentKept(const CanvasState& state, const Layer* currentBefore);

// Makes a document that a read left incomplete usable: without layers it becomes the
// blank document (NewBlankDocument), otherwise its top layer becomes current when none is. False when even the blank document cannot be made.
bool CompleteOpenedDocument(CanvasState& state);

}  // namespace nibora
