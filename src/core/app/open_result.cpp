#include "app/open_result.h"

#include "app/canvas_state.h"
#include "app/document_ops.h"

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
    return currentBefore != nullptr && state.currentLayer == currentBefore;
}

bool CompleteOpenedDocument(CanvasState& state) {
    if (state.layers.Count() == 0 && !NewCanvas(state, kFallbackSide, kFallbackSide, kFallbackDpi, true)) {
        return false;
    }
    if (state.currentLayer == nullptr) SetCurrent(state, 0, false);
    return true;
}

}  // namespace nibora
