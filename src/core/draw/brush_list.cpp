/*
 * Maintains the brush entries, the current, previous and registered pointers into them, and a
 * separate working copy that edits go to first. Selecting an entry copies its record into the
 * working copy; storing writes it back, at once for linked brushes. Entries are heap objects, so
 * those pointers survive inserting and reordering but must be cleared or redirected before an
 * entry is erased. Entries and the working copy each hold their own counted references in the
 * image cache, taken on first use and given back before they are dropped.
 */
#include "draw/brush_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/brush_text.h"

namespace nibora {

// Gives EntryFor a usable record to fall back on even while the list is empty.
BrushList::BrushList() { working_.record = BrushRecord::Default(); }

BrushList::~BrushList() { Clear(); }

BrushEntry* BrushList::At(int index) const {
    return index >= 0 && index < Count() ? entries_[index].get() : nullptr;
}

int BrushList::IndexOf(const BrushEntry* e) const {
    for (int i = 0; i < Count(); ++i)
        if (entries_[i].get() == e) return i;
    return -1;
}

void BrushList::LoadImages(BrushEntry& e) {
    if (e.imagesLoaded) return;
    e.images.tip = images_.AcquireBrushImage(BrushImageKind::Tip, e.record.TipName());
    e.images.texture = images_.AcquireBrushImage(BrushImageKind::Texture, e.record.TextureName());
    // Set even when an image came back null, so a missing file is not looked up again on each use.
    e.imagesLoaded = true;
}

void BrushList::ReleaseImages(BrushImages& images) {
    images_.ReleaseBrushImage(images.tip);
    images_.ReleaseBrushImage(images.texture);
    // Resetting the pointers makes a second call harmless, because releasing null does nothing.
    images = BrushImages{};
}

// The flag must be cleared before LoadImages, which otherwise returns early and leaves the working
// copy without images.
void BrushList::SetWorkingFrom(const BrushRecord& r) {
    ReleaseImages(working_.images);
    working_.record = r;
    working_.imagesLoaded = false;
    LoadImages(working_);
}

bool BrushList::SelectEntry(BrushEntry* e) {
    if (!e || e == current_) return false;
    // This takes the entry being selected, not the one being left, and skips the brush in slot 0.
    // After selecting B and then slot 0, previous_ is still B, which is what ToggleRegistered goes
    // back to.
    if (e != registered_[0]) previous_ = e;
    current_ = e;
    // Loading the entry first keeps shared images referenced while SetWorkingFrom releases the old
    // working ones, so they are not freed and decoded again.
    LoadImages(*e);
    SetWorkingFrom(e->record);
    return true;
}

bool BrushList::SelectBrush(int index) { return SelectEntry(At(index)); }

bool BrushList::AddBrush() { return InsertBrush(Count()); }

bool BrushList::InsertBrush(int before) {
    if (Count() >= kMaxEntries) return false;
    before = std::clamp(before, 0, Count());
    auto e = std::make_unique<BrushEntry>();
    e->record = BrushRecord::Default();
    BrushEntry* raw = e.get();
    entries_.insert(entries_.begin() + before, std::move(e));
    SelectEntry(raw);
    return true;
}

bool BrushList::DuplicateBrush(int index) {
    const BrushEntry* src = At(index);
    if (!src || Count() >= kMaxEntries) return false;
    auto e = std::make_unique<BrushEntry>();
    // Copies the stored record, so working copy edits not yet stored are not duplicated.
    e->record = src->record;
    if (src->imagesLoaded) {
        e->images = src->images;
        // The copied pointers are a second holder and need their own references, or deleting
        // either entry would free images the other still uses.
        images_.AddReference(e->images.tip);
        images_.AddReference(e->images.texture);
        e->imagesLoaded = true;
    }
    BrushEntry* raw = e.get();
    entries_.insert(entries_.begin() + index + 1, std::move(e));
    SelectEntry(raw);
    return true;
}

bool BrushList::DeleteBrush(int index) {
    BrushEntry* e = At(index);
    if (!e) return false;
    // Slots and previous_ are cleared before a successor is selected, so SelectEntry works with no
    // pointer to the dying entry and may set previous_ anew.
    for (BrushEntry*& slot : registered_)
        if (slot == e) slot = nullptr;
    if (previous_ == e) previous_ = nullptr;
    if (current_ == e) {
        // Prefers the entry below and falls back to the one above: deleting index 2 of three
        // selects index 1. This runs before the erase, while the indices still hold.
        BrushEntry* next = At(index + 1) ? At(index + 1) : At(index - 1);
        if (next)
            SelectEntry(next);
        else
            current_ = nullptr;
    }
    ReleaseImages(e->images);
    entries_.erase(entries_.begin() + index);
    return true;
}

bool BrushList::RenameBrush(int index, std::u16string_view name) {
    BrushEntry* e = At(index);
    if (!e) return false;
    e->record.SetName(name);
    // Without this, a later StoreWorking would bring the old name back.
    if (e == current_) working_.record.SetName(name);
    return true;
}

bool BrushList::SetRegistered(int index, int slot) {
    BrushEntry* e = At(index);
    if (!e) return false;
    for (BrushEntry*& s : registered_)
        if (s == e) s = nullptr;
    // Any slot outside 0..4 ends here with the entry unregistered, and the call still returns
    // true.
    if (slot >= 0 && slot < kSlots) {
        registered_[slot] = e;
        LoadImages(*e);
    }
    return true;
}

bool BrushList::MoveBrush(int from, int to) {
    if (!At(from) || to < 0 || to >= Count() || from == to) return false;
    auto e = std::move(entries_[from]);
    entries_.erase(entries_.begin() + from);
    // The target index counts positions after the removal: moving 0 to 2 in A, B, C gives B, C and
    // then B, C, A.
    entries_.insert(entries_.begin() + to, std::move(e));
    return true;
}

bool BrushList::StepBrush(bool up) {
    const int i = IndexOf(current_);
    if (i < 0) return false;
    // Stepping past either end gives an index At rejects, so the selection stays put and the
    // result is false.
    return SelectBrush(up ? i - 1 : i + 1);
}

bool BrushList::SelectRegistered(int slot) { return SelectEntry(Registered(slot)); }

bool BrushList::ToggleRegistered(int mode) {
    switch (mode) {
        case 1: return SelectEntry(registered_[0]);
        case 0: return SelectEntry(previous_);
        default:
            return current_ && current_ == registered_[0] ? SelectEntry(previous_)
                                                          : SelectEntry(registered_[0]);
    }
}

// Images are exchanged only when a name differs, so changing a size or density does not touch the
// cache.
void BrushList::EditWorking(const BrushRecord& r) {
    if (r.tipName != working_.record.tipName || r.textureName != working_.record.textureName)
        SetWorkingFrom(r);
    else
        working_.record = r;
    if (r.saveMode == static_cast<uint8_t>(BrushSaveMode::Linked)) StoreWorking();
}

bool BrushList::StoreWorking() {
    if (!current_) return false;
    const BrushRecord& w = working_.record;
    // Must be compared before the record is overwritten. An entry whose images were not loaded yet
    // needs no exchange, as its first use reads the new names.
    const bool imagesChanged = w.tipName != current_->record.tipName ||
                               w.textureName != current_->record.textureName;
    current_->record = w;
    if (imagesChanged && current_->imagesLoaded) {
        ReleaseImages(current_->images);
        current_->imagesLoaded = false;
        LoadImages(*current_);
    }
    return true;
}

std::string BrushList::CopyBrushText(int index) const {
    const BrushEntry* e = At(index);
    if (!e) return {};
    return EncodeBrushText(e == current_ ? working_.record : e->record);
}

bool BrushList::PasteBrushText(std::string_view text) {
    if (Count() >= kMaxEntries) return false;
    std::optional<BrushRecord> r = DecodeBrushText(text);
    if (!r) return false;
    auto e = std::make_unique<BrushEntry>();
    e->record = *r;
    BrushEntry* raw = e.get();
    entries_.push_back(std::move(e));
    SelectEntry(raw);
    return true;
}

void BrushList::InsertPreset(uint32_t cell) {
    // Size cells (high byte 1) sort before density cells (high byte 2), each ascending:
    // the plain order of the words.
    auto it = std::lower_bound(presets_.begin(), presets_.end(), cell);
    if (it == presets_.end() || *it != cell) presets_.insert(it, cell);
}

void BrushList::AddPresets(std::string_view text, bool sizes) {
    size_t start = 0;
    // The bound includes text.size() so that an empty last part is still visited; blank parts are
    // skipped. With sizes set, "1.5/20" adds 15 and 200 tenths.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string part(text.substr(start, end - start));
        start = end + 1;
        if (part.find_first_not_of(" \t") == std::string::npos) continue;
        if (sizes) {
            const double value = std::strtod(part.c_str(), nullptr) * 10;
            // std::clamp lets NaN through and casting it to int is undefined, so it becomes the
            // minimum of 5 tenths. Text without a number parses as 0 and is raised to 5 as well.
            const double clamped = std::isnan(value) ? 5 : std::clamp(value, 5.0, 6000.0);
            InsertPreset(MakeSizePreset(static_cast<int>(clamped)));
        } else {
            const long d = std::strtol(part.c_str(), nullptr, 10);
            // Limited while still a long, so a huge number becomes 255 instead of being cut to its
            // low bits.
            InsertPreset(MakeDensityPreset(static_cast<int>(std::clamp(d, 1L, 255L))));
        }
    }
}

bool BrushList::RemovePreset(int cell) {
    if (cell < 0 || cell >= static_cast<int>(presets_.size())) return false;
    presets_.erase(presets_.begin() + cell);
    return true;
}

bool BrushList::ApplyPreset(int cell) {
    if (cell < 0 || cell >= static_cast<int>(presets_.size()) || !current_) return false;
    // Works on a copy so that EditWorking can compare it with the working record and pass it on to
    // a linked entry.
    BrushRecord r = working_.record;
    if (r.saveMode == static_cast<uint8_t>(BrushSaveMode::Fixed)) return false;
    const uint32_t c = presets_[cell];
    if ((c >> 24) == 1) {
        r.size = static_cast<uint16_t>(c & 0xFFFF);
        if (r.size > r.sizeMax) r.sizeMax = static_cast<uint16_t>(SizeMaxFor(r.size));
    } else {
        r.density = static_cast<uint8_t>((c >> 16) & 255);
    }
    EditWorking(r);
    return true;
}

// The eraser rule comes before the index, and an empty slot or an index outside 0..4 yields the
// working copy. The reference points into this list, so it must not be kept once the entry is
// deleted or the list cleared.
const BrushEntry& BrushList::EntryFor(int brushIndex, bool keepPressure, bool eraserInUse) {
    BrushEntry* e = nullptr;
    if (!keepPressure && eraserInUse)
        e = registered_[0];
    else if (brushIndex >= 0 && brushIndex < kSlots)
        e = registered_[brushIndex];
    BrushEntry& chosen = e ? *e : working_;
    LoadImages(chosen);
    return chosen;
}

void BrushList::Assign(std::vector<BrushRecord> records, int currentIndex,
                       const std::array<int, kSlots>& slots, std::vector<uint32_t> presets) {
    Clear();
    for (BrushRecord& r : records) {
        if (Count() >= kMaxEntries) break;
        auto e = std::make_unique<BrushEntry>();
        e->record = r;
        entries_.push_back(std::move(e));
    }
    if (BrushEntry* e = At(currentIndex)) {
        // Both pointers are set directly, because the slots SelectEntry compares against are
        // filled only below.
        current_ = previous_ = e;
        LoadImages(*e);
        SetWorkingFrom(e->record);
    }
    for (int i = 0; i < kSlots; ++i) {
        // Indices beyond the entries taken over, including those cut off at 200, give an empty
        // slot.
        registered_[i] = At(slots[i]);
        if (registered_[i]) LoadImages(*registered_[i]);
    }
    for (uint32_t c : presets)
        if ((c >> 24) == 1 || (c >> 24) == 2) InsertPreset(c);
}

void BrushList::Clear() {
    // Entries do not release images when destroyed, so this has to precede clearing the list.
    for (auto& e : entries_) ReleaseImages(e->images);
    entries_.clear();
    ReleaseImages(working_.images);
    // The working record itself is kept; its images load again when EntryFor next falls back to
    // it.
    working_.imagesLoaded = false;
    current_ = previous_ = nullptr;
    registered_.fill(nullptr);
    presets_.clear();
}

}  // namespace nibora
