#pragma once
// What the settings give the editing session: the first document and its view at
// start-up, the set-up every new or opened document gets, the blank document that stands
// in when no other can be made, and the tool settings handed back at shutdown.
#include <cstdint>
#include <filesystem>

#include "session/canvas_state.h"
#include "session/option_flags.h"
#include "session/settings.h"
#include "view/view_state.h"

namespace nibora {

// The blank document: 400 x 400 at 96 DPI with one layer. False when even that cannot be
// made.
bool NewBlankDocument(CanvasState& state);

struct NewDocumentOutcome {
    bool asked = false;   // the asked size was made
    bool usable = false;  // the asked size or the blank document was made
    // The message to show: 0, or "not enough memory" (41005) when the asked size failed.
    int MessageId() const;
};

// A w x h document at dpi with one layer, or the blank document when that size cannot be
// made (a side above 9999, or no memory for it).
NewDocumentOutcome NewDocumentOrBlank(CanvasState& state, int w, int h, int dpi);

// Every new or opened document: the document's operations leave their records in the undo
// history, which keeps UndoCnt steps (at least one) in undoDir, written to files first
// when OptFlag has kOptUndoInFiles; the drawing context takes the canvas size and the
// document the paper colour (PaperColour).
void SetUpDocument(CanvasState& state, const EnvSettings& env, const std::filesystem::path& undoDir);

// Start-up: the tool settings and taper presets go to the session, the drawing engine's
// generator takes seed, the view its settings (at the DefScale zoom), and the first
// document is DefImgW x DefImgH at LastDPI, or the blank one, set up by SetUpDocument.
// False when not even the blank document can be made.
bool StartSession(CanvasState& state, ViewState& view, const Settings& settings,
                  const std::filesystem::path& undoDir, uint32_t seed);

// After the environment or grid settings changed: the view takes its settings (zoom
// steps, canvas background, grid), the undo history its step count and storage rule.
void ApplyEnvironment(CanvasState& state, ViewSettings& view, const EnvSettings& env);

// Shutdown: the session's tool settings and taper presets go back into settings.
void KeepSessionSettings(const CanvasState& state, Settings& settings);

}  // namespace nibora
