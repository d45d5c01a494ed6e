#pragma once
// Placing a text: from the first press of the text tool to "描画" or "ｷｬﾝｾﾙ" a preview of
// the text shows over the current layer (in its colour and opacity), re-rendered as the
// text, the position or the settings change; drawing puts it into the current layer as one
// undo step. The preview image is canvas-sized and sparse: only tiles the text covers on
// the canvas are allocated.
#include <cstdint>
#include <memory>
#include <string>

#include "draw/glyph_source.h"
#include "draw/text_settings.h"
#include "image/box.h"
#include "session/canvas_state.h"

namespace nibora {

struct TextTool {
    GlyphSource* glyphs = nullptr;   // the installed fonts (or a test's)
    TextSettings* settings = nullptr;
    std::u16string text;             // kept from one placing to the next
    bool placing = false;
    int32_t x = 0, y = 0;            // canvas point of the text's top-left
    std::unique_ptr<Font> previewFont;
    Box previewBox;                  // canvas box the preview covers; empty when none
};

// Each returns the canvas box whose picture changed (recompose and show it), maybe empty.

// The first press: makes the preview image, remembers the point and renders. Later
// presses move the text there.
Box PlaceTextAt(CanvasState& s, TextTool& t, int32_t x, int32_t y);
// An arrow key while placing (virtual keys Left 0x25, Up 0x26, Right 0x27, Down 0x28):
// one pixel that way.
Box NudgeText(CanvasState& s, TextTool& t, int key);
// Renders the preview again after a change of the text or the settings; rebuildFont when
// the face, size, bold, italic or vertical switch changed. With the preview switch off
// only the old preview is taken away.
Box UpdateTextPreview(CanvasState& s, TextTool& t, bool rebuildFont);
// Ends the placing: the preview goes; with ok the text is drawn into the current layer
// through the text tool's draw context (one undo step, none when nothing was drawn).
Box FinishText(CanvasState& s, TextTool& t, bool ok);

}  // namespace nibora
