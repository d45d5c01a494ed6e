/*
 * Connects the text operations of the session to the canvas window: each call changes the placed
 * text, then redraws and repaints the box that operation returns. PressText opens the placing and
 * sets drag state Text, and FinishTextPlacing returns it to Idle.
 */
#include "input/text_placing.h"

#include "input/pointer_host.h"
#include "session/canvas_redraw.h"
#include "session/text_tool.h"

namespace nibora {
namespace {

void Show(ToolEnv& env, const Box& box) {
    if (const auto r = UpdateCanvasBox(env.canvas, env.view, box)) env.host.RepaintWindow(*r);
}

}  // namespace

void PressText(ToolEnv& env) {
    if (!env.text || !env.canvas.doc.currentLayer) return;
    const bool first = !env.text->placing;
    const ViewPoint w = env.host.CursorPos();
    const ViewPoint c = env.view.WindowToCanvas(w.x, w.y);
    Show(env, PlaceTextAt(env.canvas, *env.text, c.x, c.y));
    // Later clicks only move the text, and a placing that did not start must leave no drag state
    // behind.
    if (!first || !env.text->placing) return;
    DragRecord& d = env.tool.drag;
    d.dragState = DragState::Text;
    d.dragSub = 0;
    d.anchor = d.current = d.anchor2 = w;
    env.host.TextPlacingStarted();
}

void TextChanged(ToolEnv& env, bool rebuildFont) {
    if (env.text) Show(env, UpdateTextPreview(env.canvas, *env.text, rebuildFont));
}

void NudgeTextPlacing(ToolEnv& env, int key) {
    if (env.text) Show(env, NudgeText(env.canvas, *env.text, key));
}

void FinishTextPlacing(ToolEnv& env, bool ok) {
    if (!env.text) return;
    Show(env, FinishText(env.canvas, *env.text, ok));
    if (env.tool.drag.dragState == DragState::Text) env.tool.drag.dragState = DragState::Idle;
}

}  // namespace nibora
