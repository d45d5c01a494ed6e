#pragma once
// The text tool on the canvas: a press places the text (the first one starts the placing,
// in drag state Text without mouse capture, and has the window open the text dialog); the
// dialog then changes, nudges and ends it through these calls, each of which shows what
// changed.
#include "input/tool_state.h"

namespace nibora {

// A text-tool press, or a further click while placing: the text goes to the canvas point
// under the pointer.
void PressText(ToolEnv& env);
// The text or the settings changed (rebuildFont: face, size, bold, italic, vertical).
void TextChanged(ToolEnv& env, bool rebuildFont);
// Alt + an arrow key in the dialog's text field.
void NudgeTextPlacing(ToolEnv& env, int key);
// "描画" (ok) or "ｷｬﾝｾﾙ": the placing ends and the drag state returns to idle.
void FinishTextPlacing(ToolEnv& env, bool ok);

}  // namespace nibora
