#pragma once
// Autosave: the open document written aside every few minutes of changes, so a crash
// loses at most that much. The drawing thread takes a snapshot (a copy of the layers and
// the thumbnail picture, a few milliseconds for a page of line art); a worker thread
// writes it with the native writer into this process's temporary directory, replacing
// the previous autosave only once the new one is complete.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/paths.h"
#include "doc/document.h"
#include "image/rgb_image.h"
#include "undo/undo_history.h"

namespace nibora {

// Where the document stands in its history: equal marks mean nothing changed between them
// (an undo followed by its redo comes back to the same mark).
struct HistoryMark {
    uint64_t added = 0;
    int undoCount = 0;
    int redoCount = 0;
    bool operator==(const HistoryMark&) const = default;
};
HistoryMark MarkOf(const UndoHistory& history);

// Decides when to autosave: when the document is modified, differs from what was written
// last, and the interval has passed since the last autosave (or since the clock was
// started or reset). An interval of 0 minutes (or less) turns autosave off.
class AutosaveClock {
public:
    using Clock = std::chrono::steady_clock;
    AutosaveClock(int minutes, Clock::time_point now);

    void SetMinutes(int minutes) { minutes_ = minutes; }
    bool Due(const UndoHistory& history, Clock::time_point now) const;
    // The document as it stands at mark was written (or saved by the user) at now.
    void Written(const HistoryMark& mark, Clock::time_point now);

private:
    int minutes_;
    Clock::time_point last_;
    HistoryMark written_;
    bool anyWritten_ = false;
};

// What the native writer needs, copied from the session.
struct DocumentSnapshot {
    Document doc;
    RgbImage picture;  // the thumbnail-sized picture of the composed canvas
};
// Null when memory runs out (the session is untouched either way).
std::unique_ptr<DocumentSnapshot> SnapshotDocument(const Document& doc, const RgbImage& composed);
// Writes the snapshot as a document at path; the old file stays unless the new one was
// written whole.
bool WriteSnapshot(const DocumentSnapshot& snapshot, const std::filesystem::path& path);

}  // namespace nibora
