/*
 * Keeps the canvas state in step with its document and the settings: a new document drops the
 * selection and gets a display image of its own size. None of these functions recomposes pixels,
 * so the caller has to redraw afterwards.
 */
#include "session/canvas_state.h"

#include "doc/document_ops.h"
#include "view/view_flags.h"

namespace nibora {

bool NewCanvas(CanvasState& s, int w, int h, int dpi, bool withLayer) {
    // A new document starts without a selection.
    s.selectionImage.Free();
    s.selectionValid = false;
    // The image is fitted only once the document exists, since it takes its size from there. If
    // either fails, the old selection is already gone.
    return NewCanvas(s.doc, w, h, dpi, withLayer) && FitCanvasImage(s);
}

void ApplyAnimationSettings(CanvasState& s, const Settings& settings) {
    const uint16_t flags = settings.env.etcViewFlag;
    s.animationEdit = (flags & kViewFlagAnimEdit) != 0;
    s.onionSkin.joinEnds = (flags & kViewFlagAnimLoop) != 0;
    s.onionSkin.colours = settings.anim.colours;
}

bool FitCanvasImage(CanvasState& s) {
    // A matching image is kept along with its pixels; the Empty test stops an unallocated image
    // from passing as a match.
    if (s.canvasImage.Width() == s.doc.width && s.canvasImage.Height() == s.doc.height && !s.canvasImage.Empty())
        return true;
    return s.canvasImage.Create(s.doc.width, s.doc.height);
}

}  // namespace nibora
