/*
 * Runs the placing of a text as a small state machine: PlaceTextAt starts it, NudgeText and
 * UpdateTextPreview re-render the preview into the session's work image, and FinishText ends it
 * and, if asked, draws into the layer. While placing is false, the calls other than PlaceTextAt
 * return an empty box and change nothing.
 */
#include "session/text_tool.h"

#include "draw/draw_context.h"
#include "draw/text_render.h"
#include "session/draw_operation.h"

namespace nibora {
namespace {

Box CanvasBox(const CanvasState& s) { return Box{0, 0, s.doc.width - 1, s.doc.height - 1}; }

// Takes the preview away; the box it covered.
Box ClearPreview(CanvasState& s, TextTool& t) {
    const Box old = t.previewBox;
    s.workImage.FreeTiles();
    t.previewBox = Box{};
    return old;
}

}  // namespace

Box UpdateTextPreview(CanvasState& s, TextTool& t, bool rebuildFont) {
    if (!t.placing || !t.settings) return Box{};
    const Box old = ClearPreview(s, t);
    if (!(t.settings->flag & kTextPreview)) return old;
    if ((rebuildFont || !t.previewFont) && t.glyphs) t.previewFont = MakeFont(*t.glyphs, *t.settings);
    if (!t.previewFont) return old;
    // A context of its own leaves s.drawContext alone and sends the pixels to the work image
    // instead of the layer.
    DrawContext dc;
    dc.canvasWidth = s.doc.width;
    dc.canvasHeight = s.doc.height;
    dc.pixelSink = PixelSink::OverlayPlain;
    dc.target = &s.workImage;
    t.previewBox = RenderText(dc, *t.previewFont, t.x, t.y, t.text, *t.settings, CanvasBox(s));
    // After a move, the place the text has left must be repainted as well as the new one.
    return UnionBox(old, t.previewBox);
}

Box PlaceTextAt(CanvasState& s, TextTool& t, int32_t x, int32_t y) {
    if (!t.placing) {
        s.workImage.Free();
        // If the image cannot be made, placing stays false and the next press starts afresh.
        if (!s.workImage.Init(s.doc.width, s.doc.height)) return Box{};
        s.workImageMoving = true;
        t.placing = true;
        t.previewFont.reset();
    }
    t.x = x;
    t.y = y;
    return UpdateTextPreview(s, t, false);
}

Box NudgeText(CanvasState& s, TextTool& t, int key) {
    if (!t.placing) return Box{};
    switch (key) {
        case 0x25: --t.x; break;
        case 0x26: --t.y; break;
        case 0x27: ++t.x; break;
        case 0x28: ++t.y; break;
        default: return Box{};
    }
    return UpdateTextPreview(s, t, false);
}

Box FinishText(CanvasState& s, TextTool& t, bool ok) {
    if (!t.placing) return Box{};
    const Box old = ClearPreview(s, t);
    s.workImage.Free();
    s.workImageMoving = false;
    t.previewFont.reset();
    t.placing = false;
    if (!ok || !t.settings || !t.glyphs || !s.doc.currentLayer) return old;
    // Made anew from the present settings, since there may be no preview font when the preview was
    // switched off.
    std::unique_ptr<Font> font = MakeFont(*t.glyphs, *t.settings);
    if (!font) return old;  // a font that cannot be made draws nothing
    SetupDrawContext(s, nullptr, kToolText, -1, false);
    BeginDraw(s);
    s.drawContext.ClearDirty();
    RenderText(s.drawContext, *font, t.x, t.y, t.text, *t.settings, CanvasBox(s));
    EndDrawWithStep(s);
    return old;
}

}  // namespace nibora
