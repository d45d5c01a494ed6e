#pragma once
// The user's list of brushes: at most 200 entries, the selected one (current), the one
// selected before it, five registered slots (slot 0 is the brush of the pen's eraser end),
// the working copy the brush window edits, and the size and density presets.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "draw/brush_image_cache.h"
#include "draw/brush_record.h"
#include "draw/brush_setup.h"

namespace nibora {

struct BrushEntry {
    BrushRecord record;
    BrushImages images;         // references held by this entry (null when none)
    bool imagesLoaded = false;  // images are loaded the first time the entry is used
};

// Preset cells: a size (high byte 1, tenths of a pixel in the low 16 bits) or a density
// (high byte 2, density in bits 16..23).
inline constexpr uint32_t MakeSizePreset(int tenths) { return 0x01000000u | static_cast<uint16_t>(tenths); }
inline constexpr uint32_t MakeDensityPreset(int d) { return 0x02000000u | (static_cast<uint32_t>(d & 255) << 16); }

class BrushList {
public:
    static constexpr int kMaxEntries = 200;
    static constexpr int kSlots = 5;

    BrushList();
    ~BrushList();
    BrushList(const BrushList&) = delete;
    BrushList& operator=(const BrushList&) = delete;

    BrushImageCache& Images() { return images_; }

    int Count() const { return static_cast<int>(entries_.size()); }
    BrushEntry* At(int index) const;  // null out of range
    int IndexOf(const BrushEntry* e) const;  // -1 when not in the list
    BrushEntry* Current() const { return current_; }
    BrushEntry* Previous() const { return previous_; }
    BrushEntry* Registered(int slot) const { return slot >= 0 && slot < kSlots ? registered_[slot] : nullptr; }
    // The brush window's copy of the current record (brush index -1).
    const BrushEntry& Working() const { return working_; }
    const std::vector<uint32_t>& Presets() const { return presets_; }
    uint16_t listScroll = 0;

    // List menu operations; each returns false when it did nothing.
    bool AddBrush();
    bool InsertBrush(int before);
    bool DuplicateBrush(int index);
    bool DeleteBrush(int index);
    bool RenameBrush(int index, std::u16string_view name);
    // Stores the entry in slot (after clearing every slot that referred to it); slot -1
    // only clears them.
    bool SetRegistered(int index, int slot);
    bool SelectBrush(int index);
    bool SelectEntry(BrushEntry* e);
    bool MoveBrush(int from, int to);  // the entry ends at index to
    bool StepBrush(bool up);
    bool SelectRegistered(int slot);
    // 1: slot 0; 0: previous; 2: slot 0 unless it is current, then previous.
    bool ToggleRegistered(int mode);
    // Brush window edits: the working copy becomes r (images follow its names); with save
    // mode 0 ("linked") the current entry takes it at once.
    void EditWorking(const BrushRecord& r);
    // Writes the working copy into the current entry.
    bool StoreWorking();

    // The text of the entry for the clipboard (the working copy for the current entry);
    // empty for a bad index.
    std::string CopyBrushText(int index) const;
    // Appends and selects the brush of a "NBRW2BR;" text; false when the text does not
    // qualify or the list is full.
    bool PasteBrushText(std::string_view text);

    // Presets: parts of text split at "/" are sizes in pixels (sizes) or densities.
    void AddPresets(std::string_view text, bool sizes);
    bool RemovePreset(int cell);
    // A size cell sets the current brush's size (raising sizeMax to fit), a density cell
    // its density; not for a fixed brush.
    bool ApplyPreset(int cell);

    // The record and images a brush index selects: -1 the working copy, 0..4 registered
    // slot [index+1] (the working copy when empty); with the eraser end in use and
    // keepPressure clear, registered slot 0 (or the working copy).
    const BrushEntry& EntryFor(int brushIndex, bool keepPressure, bool eraserInUse);

    // Replaces the whole list (file loading): entries in order, the current index (-1 for
    // none), the five slots as entry indices (-1 empty) and the presets. Images of the
    // current and registered entries are loaded.
    void Assign(std::vector<BrushRecord> records, int currentIndex, const std::array<int, kSlots>& slots,
                std::vector<uint32_t> presets);
    void Clear();

private:
    void LoadImages(BrushEntry& e);
    void ReleaseImages(BrushImages& images);
    void SetWorkingFrom(const BrushRecord& r);
    void InsertPreset(uint32_t cell);
    bool EditCurrent(const BrushRecord& r);

    BrushImageCache images_;
    std::vector<std::unique_ptr<BrushEntry>> entries_;
    BrushEntry* current_ = nullptr;
    BrushEntry* previous_ = nullptr;
    std::array<BrushEntry*, kSlots> registered_{};
    BrushEntry working_;
    std::vector<uint32_t> presets_;
};

}  // namespace nibora
