/*
 * Opens a file into the canvas state and saves the state back, choosing the reader by content
 * first and the writer by extension alone. Opening passes through ReadAny to a document reader, or
 * through the image loader and DocumentFromImage, after which OpenDocumentFile completes the
 * document and rebuilds the composed image whatever the reader returned. Saving hides the
 * selection, runs one writer and shows the selection again. The Make functions wrap these calls as
 * jobs that hold the state by reference, so it must outlive them.
 */
#include "app/file_jobs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "session/canvas_redraw.h"
#include "doc/document_ops.h"
#include "format/cvd_format.h"
#include "format/image_reader.h"
#include "format/nbd_format.h"
#include "format/picture_writer.h"
#include "format/psd_reader.h"
#include "format/psd_writer.h"
#include "doc/compose.h"
#include "image/layer.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

// Returns the extension without its dot, or an empty string when there is none. The unsigned char
// parameter matters: tolower is undefined for the negative values a plain char may hold.
std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

enum class DocumentKind { None, Nbd, Cvd, Psd };

// The document reader for path: by its first bytes, else by its extension.
DocumentKind DocumentKindOf(const std::filesystem::path& path) {
    uint8_t head[8];
    size_t got = 0;
    // A file whose head cannot be read falls through to its extension, so a reader still gets to
    // report the failure. Checking got before each memcmp keeps a file shorter than a signature
    // from being compared with bytes that were never filled.
    if (ReadFileHead(path, head, sizeof head, got)) {
        if (got >= sizeof kNbdMagic && std::memcmp(head, kNbdMagic, sizeof kNbdMagic) == 0) return DocumentKind::Nbd;
        if (got >= sizeof kCvdMagic && std::memcmp(head, kCvdMagic, sizeof kCvdMagic) == 0) return DocumentKind::Cvd;
        if (HasPsdSignature(head, got)) return DocumentKind::Psd;
    }
    const std::string ext = LowerExtension(path);
    if (ext == "nbd") return DocumentKind::Nbd;
    if (ext == "cvd") return DocumentKind::Cvd;
    if (ext == "psd") return DocumentKind::Psd;
    return DocumentKind::None;
}

// An image becomes a document of its size and DPI with one layer.
ReadResult DocumentFromImage(CanvasState& state, const LoadedImage& loaded) {
    const RgbImage& img = loaded.image;
    // From here on the old document may be gone: a later NoMemory return can leave a canvas
    // without a layer or pixels, which OpenDocumentFile has to sort out.
    if (!NewCanvas(state, img.Width(), img.Height(), loaded.dpi, false)) return ReadResult::NoMemory;
    Layer* layer = state.doc.layers.CreateLayer(state.doc.width, state.doc.height);
    if (!layer) return ReadResult::NoMemory;
    // The pixels must be in the layer before BuildThumbnail runs, as it gets nothing but the layer
    // and the canvas size.
    if (!layer->image.FromRgbImage(img, loaded.hasAlpha)) return ReadResult::NoMemory;
    BuildThumbnail(*layer, state.doc.width, state.doc.height);
    return ReadResult::Ok;
}

ReadResult ReadAny(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                   const FileJobOptions& options) {
    switch (DocumentKindOf(path)) {
        case DocumentKind::Nbd: return ReadDocument(state.doc, path, progress, options.codePage);
        case DocumentKind::Cvd: return ReadSiblingDocument(state.doc, path, progress, options.codePage);
        case DocumentKind::Psd: return ReadPsd(state.doc, path, progress, options.codePage);
        case DocumentKind::None: break;
    }
    // loadImage takes no Progress, so a plain image counts as a single step, taken even when
    // loading fails.
    progress.SetRange(1);
    LoadedImage loaded;
    const ReadResult r = loadImage(path, loaded, kMaxCanvasSide);
    progress.Step();
    if (r != ReadResult::Ok) return r;
    return DocumentFromImage(state, loaded);
}

}  // namespace

SaveFormat SaveFormatFor(const std::filesystem::path& path) {
    const std::string ext = LowerExtension(path);
    if (ext == "nbd") return SaveFormat::Nbd;
    if (ext == "bmp") return SaveFormat::Bmp;
    if (ext == "cvd") return SaveFormat::Cvd;
    if (ext == "psd") return SaveFormat::Psd;
    if (ext == "png") return SaveFormat::Png;
    if (ext == "jpg") return SaveFormat::Jpeg;
    return SaveFormat::None;
}

OpenOutcome OpenDocumentFile(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                             const FileJobOptions& options) {
    options.pauses.Sleep(50);
    // Noted before the reader runs, because OldDocumentKept needs the earlier pointer to judge a
    // failed read. The layer it points to may no longer exist by then, so do not dereference it
    // here.
    const Layer* currentBefore = state.doc.currentLayer;
    OpenOutcome outcome;
    outcome.result = ReadAny(state, path, progress, options);
    if (outcome.result == ReadResult::Ok) {
        options.pauses.Sleep(10);
    } else {
        outcome.oldDocumentKept = OldDocumentKept(state, currentBefore);
    }
    // A document built from an image, or cut short, has no current layer yet.
    if (!outcome.oldDocumentKept && !CompleteOpenedDocument(state)) outcome.result = ReadResult::NoMemory;
    // Runs after failed reads too, since the canvas size may have changed; running out of memory
    // here replaces the reader's own code.
    if (!FitCanvasImage(state)) outcome.result = ReadResult::NoMemory;
    RecomposeAll(state);
    return outcome;
}

ReadResult OpenFile(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                    const FileJobOptions& options) {
    return OpenDocumentFile(state, path, progress, options).result;
}

bool SaveFile(CanvasState& state, const std::filesystem::path& path, Progress& progress,
              const FileJobOptions& options) {
    options.pauses.Sleep(50);
    // One step per layer suits the document writers; the picture formats set their own range of 2
    // below.
    progress.SetRange(state.doc.layers.Count());
    bool ok = false;
    // The composed picture the document writers reduce to a thumbnail shows no selection.
    RecomposeSelectionBox(state, false);
    // The destructor brings the selection back on every way out of the switch, including the early
    // return for an unknown extension. Keep it declared after the call that hides the selection
    // and before the first return.
    struct OverlayBack {
        CanvasState& state;
        ~OverlayBack() { RecomposeSelectionBox(state, true); }
    } overlayBack{state};
    switch (SaveFormatFor(path)) {
        case SaveFormat::Nbd:
            ok = WriteDocument(state.doc, state.canvasImage, path, progress);
            break;
        case SaveFormat::Cvd:
            ok = WriteSiblingDocument(state.doc, state.canvasImage, path, progress, options.codePage);
            break;
        case SaveFormat::Psd:
            ok = WritePsd(state.doc, state.canvasImage, path, progress, options.codePage);
            break;
        case SaveFormat::Bmp:
        case SaveFormat::Png:
        case SaveFormat::Jpeg: {
            progress.SetRange(2);
            progress.SetPosition(0);
            RgbImage picture;
            ok = ComposeForExport(state.doc, picture, true);
            progress.Step();
            // Only three formats reach this case, so whatever is neither BMP nor PNG is JPEG.
            const PictureFormat format = SaveFormatFor(path) == SaveFormat::Bmp   ? PictureFormat::Bmp
                                         : SaveFormatFor(path) == SaveFormat::Png ? PictureFormat::Png
                                                                                  : PictureFormat::Jpeg;
            // A failed composition skips the writer, yet both steps are still taken so that the
            // progress reaches its end.
            ok = ok && SavePicture(picture, path, format, {options.pngLevel, options.jpegQuality}, state.doc.dpi);
            progress.Step();
            break;
        }
        case SaveFormat::None:
            return false;
    }
    options.pauses.Sleep(100);
    return ok;
}

// The path and options are copied into the job, but options.codePage is a bare pointer, so its
// text must stay valid until the job has run. The outcome is stored before the job returns its
// code, so it can be read once the result is known.
Job MakeOpenJob(CanvasState& state, std::filesystem::path path, FileJobOptions options, OpenOutcome* outcome) {
    return [&state, path = std::move(path), options, outcome](Progress& progress) {
        const OpenOutcome done = OpenDocumentFile(state, path, progress, options);
        if (outcome) *outcome = done;
        return static_cast<int>(done.result);
    };
}

Job MakeSaveJob(CanvasState& state, std::filesystem::path path, FileJobOptions options) {
    return [&state, path = std::move(path), options](Progress& progress) {
        return SaveFile(state, path, progress, options) ? 1 : 0;
    };
}

bool SaveMergedPsd(CanvasState& state, const std::filesystem::path& path, int depth, Progress& progress,
                   const JobPauses& pauses) {
    progress.SetRange(3);
    progress.SetPosition(0);
    RgbImage picture;
    bool ok = ComposeForExport(state.doc, picture, true);
    progress.Step();
    // The && keeps an incomplete picture from being written; the steps and the pause below happen
    // either way.
    ok = ok && WriteMergedPsd(picture, depth, state.doc.dpi, picture, path);
    progress.Step();
    progress.Step();  // the displayed composition was not touched: nothing to recompose
    pauses.Sleep(50);
    return ok;
}

// Returns 1 for success like the save job, whereas the open job returns 0 for it.
Job MakeMergedPsdJob(CanvasState& state, std::filesystem::path path, int depth, JobPauses pauses) {
    return [&state, path = std::move(path), depth, pauses](Progress& progress) {
        return SaveMergedPsd(state, path, depth, progress, pauses) ? 1 : 0;
    };
}

}  // namespace nibora
