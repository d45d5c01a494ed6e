#pragma once
// The open and save jobs of the main window's file commands. The open job reads a native
// document, or any image the generic reader knows, into the document; the save job writes
// the document by the path's extension. Both run through a Progress, synchronously for
// the command line and the tests, or on the wait dialog's worker thread.
#include <filesystem>

#include "session/canvas_state.h"
#include "app/job.h"
#include "app/open_result.h"
#include "format/read_result.h"
#include "util/code_page.h"
#include "util/progress.h"

namespace nibora {

struct FileJobOptions {
    int pngLevel = 6;                     // deflate level of PNG saves (SaveOpt bits 8-11)
    int jpegQuality = 85;                 // quality of JPEG saves (SaveOpt bits 0-7)
    const char* codePage = kDefaultCodePage;  // legacy names in version 0 documents
    JobPauses pauses;                     // the wait dialog's cosmetic pauses
};

enum class SaveFormat { None, Nbd, Cvd, Psd, Bmp, Png, Jpeg };

// The writer for a path, chosen by its extension without regard to case.
SaveFormat SaveFormatFor(const std::filesystem::path& path);

// Opens path into state: a file starting with the native, sibling or PSD signature is
// read by that format's reader, whatever its name; else a file named ".nbd", ".cvd" or
// ".psd" by the reader of its extension; anything else through the generic image reader, becoming a document of
// the image's size and DPI with one layer taken from its alpha when it has one, else from
// its darkness. A failure found before the document was touched leaves it exactly as it
// was (outcome.oldDocumentKept); after any other failure the document is what was read,
// completed by CompleteOpenedDocument. The composed image is rebuilt in every case.
OpenOutcome OpenDocumentFile(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                             const FileJobOptions& options = {});
// The same, for callers that need only the reader's result.
ReadResult OpenFile(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                    const FileJobOptions& options = {});

// Saves state to path by its extension: ".nbd", ".cvd" and ".psd" the document; ".bmp" (24-bit), ".png" and
// ".jpg" the picture composed over the paper colour at the document's DPI. False for any other extension or a failed
// write; the file at path is then untouched.
bool SaveFile(CanvasState& state, const std::filesystem::path& path, Progress& progress,
              const FileJobOptions& options = {});

// The same as jobs: the open job's result is the reader's code (0 success), and the whole
// outcome goes to *outcome when given (it must outlive the job); the save job's result is
// non-zero on success.
Job MakeOpenJob(CanvasState& state, std::filesystem::path path, FileJobOptions options = {},
                OpenOutcome* outcome = nullptr);
Job MakeSaveJob(CanvasState& state, std::filesystem::path path, FileJobOptions options = {});

// The merged-PSD export: the document composed over the paper colour, written as a
// one-channel PSD of depth 1 or 8 at the document's DPI. The document is unchanged.
bool SaveMergedPsd(CanvasState& state, const std::filesystem::path& path, int depth, Progress& progress,
                   const JobPauses& pauses = {});
Job MakeMergedPsdJob(CanvasState& state, std::filesystem::path path, int depth, JobPauses pauses = {});

}  // namespace nibora
