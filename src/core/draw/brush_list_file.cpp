/*
 * Converts a brush list to and from its file bytes. Reading gathers records, slot indices and
 * presets in locals while walking the blocks, then passes them to the list in one Assign at the
 * end. Writing lays out the same blocks in memory first and hands the finished buffer to
 * WriteFileAtomic. Brushes are referred to by their index in the entry block, so both directions
 * depend on record order.
 */
#include "draw/brush_list_file.h"

#include <array>
#include <cstring>

#include "draw/brush_list.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

constexpr char kMagic[6] = {'N', 'B', 'R', '2', 'B', 'R'};
constexpr uint64_t kMaxFileSize = 64u << 20;

}  // namespace

ListFileResult ParseBrushList(std::span<const uint8_t> data, BrushList& list) {
    ByteReader in(data);
    const uint8_t* magic = in.Take(6);
    const uint8_t version = in.U8();
    // Ok is tested first, so the magic is compared only once all seven header bytes were there.
    if (!in.Ok() || std::memcmp(magic, kMagic, 6) != 0 || version != 0) return ListFileResult::BadFormat;

    std::vector<BrushRecord> records;
    int currentIndex = -1;
    std::array<int, BrushList::kSlots> slots;
    slots.fill(-1);
    std::vector<uint32_t> presets;
    while (in.Ok() && !in.AtEnd()) {
        const uint8_t type = in.U8();
        if (type == 255) break;
        const uint32_t length = in.U32LE();
        if (!in.Ok() || length > in.Remaining()) break;
        // The block gets its own reader and the outer one moves past it at once, so a continue
        // below, an unknown type or surplus bytes still leave the outer reader at the next block.
        ByteReader block(in.Data() + in.Position(), length);
        in.Skip(length);
        if (type == 0) {
            const uint16_t count = block.U16LE();
            const uint16_t recordSize = block.U16LE();
            const uint16_t current = block.U16LE();
            list.listScroll = block.U16LE();
            if (!block.Ok()) continue;
            records.clear();
            // The stride comes from the file, so records shorter or longer than 207 bytes can be
            // read; a stride of 0 gives no records.
            for (int i = 0; i < count && recordSize > 0; ++i) {
                const uint8_t* rec = block.Take(recordSize);
                if (!rec) break;
                // Records past kMaxEntries are consumed but dropped.
                if (static_cast<int>(records.size()) < BrushList::kMaxEntries)
                    records.push_back(ReadBrushRecord(rec, recordSize));
            }
            currentIndex = current < records.size() ? current : -1;
        } else if (type == 1) {
            const int count = block.U8();
            for (int i = 0; i < count && i < BrushList::kSlots; ++i) {
                const uint16_t index = block.U16LE();
                if (!block.Ok()) break;
                slots[i] = index == 0xFFFF ? -1 : index;
            }
        } else if (type == 2) {
            const uint16_t count = block.U16LE();
            // The size is checked before the old presets are cleared: a count of 3 needs 12 more
            // bytes, otherwise the block is ignored.
            if (!block.Ok() || static_cast<size_t>(count) * 4 > block.Remaining()) continue;
            presets.clear();
            for (int i = 0; i < count; ++i) presets.push_back(block.U32LE());
        }
    }
    // Checked after the loop because the slot block may come before the entries it points to.
    for (int& s : slots)
        if (s >= static_cast<int>(records.size())) s = -1;
    list.Assign(std::move(records), currentIndex, slots, std::move(presets));
    return ListFileResult::Ok;
}

ListFileResult ReadBrushList(const std::filesystem::path& path, BrushList& list) {
    std::vector<uint8_t> data;
    if (ReadWholeFile(path, data, kMaxFileSize) != FileReadResult::Ok) return ListFileResult::Missing;
    return ParseBrushList(data, list);
}

std::vector<uint8_t> SerializeBrushList(const BrushList& list) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.Bytes(kMagic, 6);
    w.U8(0);

    const int count = list.Count();
    w.U8(0);
    // Four 16-bit fields make the 8; two brushes give 2 * 207 + 8 = 422.
    w.U32LE(static_cast<uint32_t>(count * BrushRecord::kSize + 8));
    w.U16LE(static_cast<uint16_t>(count));
    w.U16LE(static_cast<uint16_t>(BrushRecord::kSize));
    const int current = list.IndexOf(list.Current());
    w.U16LE(static_cast<uint16_t>(current < 0 ? 0 : current));
    w.U16LE(list.listScroll);
    for (int i = 0; i < count; ++i) WriteBrushRecord(list.At(i)->record, w.Extend(BrushRecord::kSize));

    w.U8(1);
    w.U32LE(1 + 2 * BrushList::kSlots);
    w.U8(BrushList::kSlots);
    for (int s = 0; s < BrushList::kSlots; ++s) {
        // Slots are stored as list indices, with 0xFFFF for a slot without a brush.
        const int index = list.IndexOf(list.Registered(s));
        w.U16LE(index < 0 ? 0xFFFF : static_cast<uint16_t>(index));
    }

    const auto& presets = list.Presets();
    w.U8(2);
    w.U32LE(static_cast<uint32_t>(presets.size() * 4 + 2));
    w.U16LE(static_cast<uint16_t>(presets.size()));
    for (uint32_t c : presets) w.U32LE(c);

    w.U8(255);
    return out;
}

bool WriteBrushList(const std::filesystem::path& path, const BrushList& list) {
    return WriteFileAtomic(path, SerializeBrushList(list));
}

}  // namespace nibora
