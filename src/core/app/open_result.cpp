#include "app/open_result.h"

#include "session/canvas_state.h"
#include "doc/document_ops.h"

namespace nibora {

namespace {
constexpr int kFallbackSide = 400;
constexpr int kFallbackDpi = 96;
}  // namespace

OpenFate OpenOutcome::Fate() const {
    if (result == ReadResult::Ok) return OpenFate::Opened;
    return oldDocumentKept ? OpenFate::Unchanged : OpenFate::Untitled;
}

bool OldDocumentKept(const CanvasState& state, const Layer* currentBefore) {
    return currentBefore != nullptr && state.doc.currentLayer == currentBefore;
}

bool CompleteOpenedDocument(CanvasState& state) {
    if (state.doc.layers.Count() == 0 && !NewCanvas(state, kFallbackSide, kFallbackSide, kFallbackDpi, true)) {
        return false;
    }
    if (state.doc.currentLayer == nullptr) SetCurrent(state.doc, 0, false);
    return true;
}

}  // namespace nibora
