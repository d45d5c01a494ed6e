#pragma once
// The sequence of undo records of a document, with its limit, storage and modified flag.
// Undo and redo walk one sequence: undoing record R first turns the record after it into
// the reverse of R, so redo needs no list of its own. Applying records and building
// reverses need the document and live with the editing session (session/undo_ops.h).
#include <cstdint>
#include <deque>
#include <memory>

#include "undo/undo_record.h"
#include "undo/undo_storage.h"

namespace nibora {

class UndoHistory {
public:
    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;
    ~UndoHistory() { Clear(); }

    int limit = 60;       // the UndoCnt setting; below 1 counts as 1
    uint8_t modified = 0;  // the document's modified flag
    uint64_t added = 0;    // records ever appended (tells callers whether an operation recorded)
    UndoStorage storage;

    // Appends a record (rules of the history: with isNew the redoable records go first;
    // at the limit the oldest record goes).
    UndoRecord* Add(int16_t kind, bool isNew);
    void Clear();

    int Count() const { return static_cast<int>(records_.size()); }
    int UndoCount() const { return undoCount_; }
    int RedoCount() const { return redoCount_; }
    // Position of the current record (the latest that can be undone), -1 for none.
    int CurrentPosition() const { return current_; }
    UndoRecord* At(int position) const;
    UndoRecord* Current() const { return At(current_); }

    // Bookkeeping of Undo and Redo (the caller applies the records).
    void StepBack() {
        --current_;
        --undoCount_;
        ++redoCount_;
    }
    void StepForward() {
        ++current_;
        ++undoCount_;
        --redoCount_;
    }

private:
    void DeleteFirst();

    std::deque<std::unique_ptr<UndoRecord>> records_;
    int current_ = -1;
    int undoCount_ = 0;
    int redoCount_ = 0;
};

}  // namespace nibora
