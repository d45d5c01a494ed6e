/*
 * Judges a finished read by its result and by whether the current layer survived it, and fills in
 * what an incomplete document lacks.
 */
#include "app/open_result.h"

#include "app/document_setup.h"
#include "doc/document_ops.h"
#include "session/canvas_state.h"

namespace nibora {

OpenFate OpenOutcome::Fate() const {
    if (result == ReadResult::Ok) return OpenFate::Opened;
    return oldDocumentKept ? OpenFate::Unchanged : OpenFate::Untitled;
}

bool OldDocumentKept(const CanvasState& state, const Layer* currentBefore) {
    return currentBefore != nullptr && state.doc.currentLayer == currentBefore;
}

bool CompleteOpenedDocument(CanvasState& state) {
    // Must precede the SetCurrent step, since index 0 needs a layer to name.
    if (state.doc.layers.Count() == 0 && !NewBlankDocument(state)) return false;
    if (state.doc.currentLayer == nullptr) SetCurrent(state.doc, 0, false);
    return true;
}

}  // namespace nibora
