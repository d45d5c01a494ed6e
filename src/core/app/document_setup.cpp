/*
 * Moves settings into an editing session and back out again, and makes the document a session
 * starts from. StartSession works in a fixed order: tools and view first, then the first document,
 * and SetUpDocument last, because that reads the size of the document just made. ApplyEnvironment
 * shares the view copy with start-up, but leaves the document, its paper colour and the undo
 * folder alone.
 */
#include "app/document_setup.h"

#include <algorithm>

#include "format/read_result.h"
#include "session/undo_ops.h"

namespace nibora {

namespace {

constexpr int kBlankSide = 400;
constexpr int kBlankDpi = 96;

void TakeViewSettings(ViewSettings& view, const EnvSettings& env) {
    view.defScale = env.defScale;
    view.scaleAddUp = env.scaleAddUp;
    view.scaleAddDown = env.scaleAddDown;
    view.rotateAdd = env.rotateAdd;
    view.canvasBkCol = env.canvasBkCol;
    view.gridW = env.gridW;
    view.gridH = env.gridH;
    view.gridCol = env.gridCol;
    view.gridCouX = env.gridCouX;
    view.gridCouY = env.gridCouY;
    view.gridCouCol = env.gridCouCol;
}

}  // namespace

void ApplyEnvironment(CanvasState& state, ViewSettings& view, const EnvSettings& env) {
    TakeViewSettings(view, env);
    // A stored count of 0 or less becomes 1, so the history is never given a limit of zero steps.
    state.undo.limit = std::max<int>(1, env.undoCnt);
    state.undo.storage.preferFiles = (env.optFlag & kOptUndoInFiles) != 0;
}

bool NewBlankDocument(CanvasState& state) { return NewCanvas(state, kBlankSide, kBlankSide, kBlankDpi, true); }

// Depends on asked alone, so the message is still due when the blank document stood in.
int NewDocumentOutcome::MessageId() const { return asked ? 0 : ReadResultMessageId(ReadResult::NoMemory); }

NewDocumentOutcome NewDocumentOrBlank(CanvasState& state, int w, int h, int dpi) {
    NewDocumentOutcome out;
    out.asked = NewCanvas(state, w, h, dpi, true);
    // The || tries the blank document only after the asked size failed, so it never replaces a
    // good one.
    out.usable = out.asked || NewBlankDocument(state);
    return out;
}

void SetUpDocument(CanvasState& state, const EnvSettings& env, const std::filesystem::path& undoDir) {
    AttachUndoRecorder(state);
    state.undo.limit = std::max<int>(1, env.undoCnt);
    state.undo.storage.tempDir = undoDir;
    state.undo.storage.preferFiles = (env.optFlag & kOptUndoInFiles) != 0;
    state.drawContext.canvasWidth = state.doc.width;
    state.drawContext.canvasHeight = state.doc.height;
    state.doc.paperColour = PaperColour(env);
}

bool StartSession(CanvasState& state, ViewState& view, const Settings& settings,
                  const std::filesystem::path& undoDir, uint32_t seed) {
    const EnvSettings& env = settings.env;
    state.drawContext.random.Seed(seed);
    state.tools = settings.draw;
    state.headTail = env.headTail;
    TakeViewSettings(view.settings, env);
    view.Init();
    // On this early exit the tools and view are already set, but no undo recorder has been
    // attached by this call.
    if (!NewDocumentOrBlank(state, env.defImgW, env.defImgH, env.lastDpi).usable) return false;
    SetUpDocument(state, env, undoDir);
    return true;
}

void KeepSessionSettings(const CanvasState& state, Settings& settings) {
    settings.draw = state.tools;
    settings.env.headTail = state.headTail;
}

}  // namespace nibora
