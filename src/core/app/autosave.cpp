/*
 * Decides when an autosave is due and makes a copy of the document that can be written without
 * touching the session. The clock compares the history's present mark with the last one written,
 * and the snapshot takes its own layers and thumbnail for the writer.
 */
#include "app/autosave.h"

#include <new>

#include "format/nbd_format.h"
#include "image/layer.h"
#include "util/progress.h"
#include "view/thumbnail.h"

namespace nibora {

HistoryMark MarkOf(const UndoHistory& history) {
    return {history.added, history.UndoCount(), history.RedoCount()};
}

AutosaveClock::AutosaveClock(int minutes, Clock::time_point now) : minutes_(minutes), last_(now) {}

bool AutosaveClock::Due(const UndoHistory& history, Clock::time_point now) const {
    if (minutes_ <= 0 || !history.modified) return false;
    // Until something has been written, written_ holds only zeros, which a real history could
    // match; anyWritten_ keeps that from counting as saved.
    if (anyWritten_ && MarkOf(history) == written_) return false;
    return now - last_ >= std::chrono::minutes(minutes_);
}

void AutosaveClock::Written(const HistoryMark& mark, Clock::time_point now) {
    // Taking a mark instead of the history lets the caller pass the one that belongs to the
    // written state, so later edits still count as changes.
    written_ = mark;
    anyWritten_ = true;
    last_ = now;
}

std::unique_ptr<DocumentSnapshot> SnapshotDocument(const Document& doc, const RgbImage& composed) {
    auto snapshot = std::unique_ptr<DocumentSnapshot>(new (std::nothrow) DocumentSnapshot);
    if (!snapshot) return nullptr;
    Document& copy = snapshot->doc;
    copy.width = doc.width;
    copy.height = doc.height;
    copy.dpi = doc.dpi;
    copy.paperColour = doc.paperColour;
    for (const Layer* l = doc.layers.Bottom(); l; l = l->above) {
        Layer* c = copy.layers.CreateCopy(*l);
        if (!c) return nullptr;
        c->flags = l->flags;
    }
    copy.currentIndex = doc.currentIndex;
    // Looked up in the copied list, because the source's pointer would lead back into the
    // session's layers.
    copy.currentLayer = copy.layers.LayerAt(doc.currentIndex);
    // An empty composed image is no failure: the snapshot then keeps its default picture.
    if (!composed.Empty() && !MakeThumbnail(composed, kNbdThumbnailSide, snapshot->picture)) return nullptr;
    return snapshot;
}

bool WriteSnapshot(const DocumentSnapshot& snapshot, const std::filesystem::path& path) {
    NullProgress progress;
    return WriteDocument(snapshot.doc, snapshot.picture, path, progress);
}

}  // namespace nibora
