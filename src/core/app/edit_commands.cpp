/*
 * Runs the canvas and clipboard commands by menu id: each asks the host for what it needs, changes
 * the document or the clipboard, and then has the host refresh or show a message. When the host's
 * question returns false, the command ends before the document changes. Canvas size and scale both
 * finish in AfterResize, and the commands that read the clipboard share TakeImage, which reports
 * its own failures so that callers just return.
 */
#include "app/edit_commands.h"

#include "app/document_setup.h"
#include "doc/compose.h"
#include "doc/document_ops.h"
#include "select/canvas_anchor.h"
#include "session/canvas_transform.h"

namespace nibora {

namespace {

constexpr int kNoMemory = 41005;
constexpr int kLoadFailed = 41000;
constexpr int kTooLarge = 41002;
constexpr int kNot32Bit = 41010;

void CanvasSizeChanged(CommandContext& c) {
    c.view.ResetViewOrigin(c.state.doc.width, c.state.doc.height);
    c.host.StatusTextsChanged();
    c.host.RefreshAll();
}

// Results other than these two need no action, so an unchanged canvas keeps its view origin.
void AfterResize(CommandContext& c, CanvasResult r) {
    if (r == CanvasResult::NoMemory) c.host.ShowMessage(kNoMemory);
    if (r == CanvasResult::Changed) CanvasSizeChanged(c);
}

void AskCanvasSize(CommandContext& c) {
    const Document& doc = c.state.doc;
    int w = doc.width, h = doc.height, anchor = 0;
    if (!c.host.AskCanvasSize(w, h, anchor)) return;
    // doc refers to the live document, so the shift must be worked out before ResizeCanvas changes
    // the old size it is based on.
    const CanvasShift shift = AnchorShift(anchor, doc.width, doc.height, w, h);
    AfterResize(c, ResizeCanvas(c.state, w, h, shift.dx, shift.dy));
}

void AskCanvasScale(CommandContext& c) {
    int w = c.state.doc.width, h = c.state.doc.height, dpi = 0;
    int method = c.settings.env.scaleCanvOpt ? 1 : 0;
    if (!c.host.AskCanvasScale(w, h, method, dpi)) return;
    // The chosen kernel is remembered as soon as the dialog is accepted, even if the scaling then
    // fails for lack of memory.
    c.settings.env.scaleCanvOpt = static_cast<uint8_t>(method ? 1 : 0);
    CanvasScaleWork work{w, h, method ? LanczosKernel::Lanczos3 : LanczosKernel::Lanczos2, dpi, {}, {}, {}};
    CanvasState& s = c.state;
    const CanvasResult r = BeginCanvasScale(s, work);
    // Scaling has three steps: begin, scale the layers inside the job, finish. The job holds s and
    // work by reference, so it has to be over before FinishCanvasScale reads work and this
    // function returns.
    if (r == CanvasResult::Changed) {
        c.host.RunJob([&s, &work](Progress& progress) {
            ScaleLayers(s, work, progress);
            return 1;
        });
        FinishCanvasScale(s, work);
    }
    AfterResize(c, r);
}

// The clipboard's bitmap for a new layer or document; false (with its message) when there
// is none, it is larger than a canvas may be, or memory runs out.
bool TakeImage(CommandContext& c, RgbImage& image, int& depth) {
    switch (c.host.TakeClipboardImage(image, depth, kMaxCanvasSide)) {
        case ClipboardTake::Taken: return true;
        case ClipboardTake::None: c.host.ShowWarningText("Clipboard No Data"); return false;
        case ClipboardTake::TooLarge: c.host.ShowMessage(kTooLarge); return false;
        case ClipboardTake::NoMemory: c.host.ShowMessage(kNoMemory); return false;
    }
    // Reached only if the host returns a value outside the four cases; it then counts as no image.
    return false;
}

void PasteAsLayer(CommandContext& c, bool fromAlpha) {
    RgbImage image;
    int depth = 0;
    if (!TakeImage(c, image, depth)) return;
    // Only the paste that uses alpha needs 32 bits: a 24-bit bitmap gets the message here and no
    // layer, while the paste by colour takes any depth.
    if (fromAlpha && depth != 32) {
        c.host.ShowMessage(kNot32Bit);
        return;
    }
    const DocResult r = NewLayerFromRgb(c.state.doc, image, fromAlpha);
    if (r == DocResult::NoMemory) c.host.ShowMessage(kNoMemory);
    if (r == DocResult::Changed) c.host.RefreshAll();
}

void OpenFromClipboard(CommandContext& c) {
    RgbImage image;
    int depth = 0;
    // The clipboard is read first, so the host's check of the current document runs only when
    // there is an image to open.
    if (!TakeImage(c, image, depth) || !c.host.ModifiedCheck()) return;
    if (!DocumentFromImage(c.state, image)) c.host.ShowMessage(kNoMemory);
    // Told on failure too, because DocumentFromImage may by then have put the blank document in
    // place of the old one.
    c.host.DocumentReplaced();
}

void CopyToClipboard(CommandContext& c, bool wholeImage) {
    const Document& doc = c.state.doc;
    RgbImage image;
    if (wholeImage) {
        if (!ComposeForExport(doc, image, true)) return c.host.ShowMessage(kNoMemory);
        c.host.PutClipboardImage(image, 24);
        return;
    }
    // With no current layer the clipboard keeps what it had.
    if (!doc.currentLayer) return;
    if (!image.Create(doc.width, doc.height)) return c.host.ShowMessage(kNoMemory);
    doc.currentLayer->image.ColourWithAlpha(image, Rect{0, 0, doc.width, doc.height}, doc.currentLayer->colour);
    c.host.PutClipboardImage(image, 32);
}

}  // namespace

void RunCanvasCommand(CommandContext& c, int id) {
    switch (id) {
        case 10102: AskCanvasSize(c); break;
        case 10103: {
            int dpi = c.state.doc.dpi;
            // A resolution below 1 is dropped just like a cancelled dialog. Otherwise only the
            // number changes, not the pixels, so the status texts are all that is refreshed.
            if (!c.host.AskDpi(dpi) || dpi < 1) return;
            c.state.doc.dpi = dpi;
            c.host.StatusTextsChanged();
            break;
        }
        case 10110: AskCanvasScale(c); break;
        default: break;
    }
}

void RunClipboardCommand(CommandContext& c, int id) {
    switch (id) {
        case 10002: OpenFromClipboard(c); break;
        case 10104: CopyToClipboard(c, false); break;
        case 10105: CopyToClipboard(c, true); break;
        case 10106: PasteAsLayer(c, false); break;
        case 10107: PasteAsLayer(c, true); break;
        default: break;
    }
}

bool DocumentFromImage(CanvasState& s, const RgbImage& image) {
    if (!NewDocumentOrBlank(s, image.Width(), image.Height(), 96).asked) return false;
    if (!s.doc.currentLayer || !s.doc.currentLayer->image.FromRgbImage(image, false)) {
        // The new document did not take the picture, so it is given up instead of being handed
        // back half made. The result stays false even when the replacement succeeds.
        NewDocumentOrBlank(s, 0, 0, 96);
        return false;
    }
    // The layer got its picture after it was created, so its thumbnail is built from the new
    // content here.
    BuildThumbnail(*s.doc.currentLayer, s.doc.width, s.doc.height);
    return true;
}

}  // namespace nibora
