/*
 * Keeps the record sequence within its limit, and the current position and undo and redo counts in
 * step with it. A record's data is dropped through the storage before the record goes, so that its
 * temporary file goes too.
 */
#include "undo/undo_history.h"

#include <new>

namespace nibora {

UndoRecord* UndoHistory::At(int position) const {
    return position >= 0 && position < Count() ? records_[position].get() : nullptr;
}

void UndoHistory::DeleteFirst() {
    storage.Drop(*records_.front());
    records_.pop_front();
    --current_;
}

UndoRecord* UndoHistory::Add(int16_t kind, bool isNew) {
    if (isNew) {
        while (Count() > current_ + 1) {
            storage.Drop(*records_.back());
            records_.pop_back();
        }
        redoCount_ = 0;
    }
    // With a limit of 60, a new record first trims the sequence to 59; with isNew false it is
    // trimmed to 60, so the appended record may be the 61st.
    const int lim = limit < 1 ? 1 : limit;
    // A loop rather than one step: the limit may have been lowered since the last record.
    while (Count() > 0 && Count() >= lim + (isNew ? 0 : 1)) {
        DeleteFirst();
        --undoCount_;
        if (undoCount_ < 0) undoCount_ = 0;
        if (current_ < -1) current_ = -1;
    }
    std::unique_ptr<UndoRecord> r(new (std::nothrow) UndoRecord);
    if (!r) return nullptr;
    r->kind = kind;
    records_.push_back(std::move(r));
    ++added;
    modified = 1;
    if (isNew) {
        current_ = Count() - 1;
        ++undoCount_;
    }
    return records_.back().get();
}

void UndoHistory::Clear() {
    for (auto& r : records_) storage.Drop(*r);
    records_.clear();
    current_ = -1;
    undoCount_ = 0;
    redoCount_ = 0;
    modified = 0;
}

}  // namespace nibora
