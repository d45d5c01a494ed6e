/*
 * Converts a selection rectangle and its values to and from the bytes of a selection file. Reading
 * loads the whole file under a size cap and decodes it in memory; writing builds all the bytes
 * before a file is touched. The decoder checks the header and the sizes before it allocates the
 * values, and inflates last.
 */
#include "select/selection_file.h"

#include <cstring>

#include "doc/document_ops.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"
#include "util/try_alloc.h"
#include "util/whole_file.h"

namespace nibora {

SelectionFileStatus DecodeSelection(const uint8_t* data, size_t size, SelectionMask& mask) {
    ByteReader r(data, size);
    const uint8_t* magic = r.Take(sizeof kSelectionMagic);
    if (!magic) return SelectionFileStatus::Truncated;
    if (std::memcmp(magic, kSelectionMagic, sizeof kSelectionMagic) != 0) return SelectionFileStatus::BadMagic;
    Rect rect;
    rect.x = r.S32LE();
    rect.y = r.S32LE();
    rect.w = r.S32LE();
    rect.h = r.S32LE();
    const uint32_t length = r.U32LE();
    // The five reads above are checked together here, before their values are used.
    if (!r.Ok()) return SelectionFileStatus::Truncated;
    // The exported rectangle lies inside a canvas, so neither side passes the canvas limit.
    if (rect.w <= 0 || rect.h <= 0 || rect.w > kMaxCanvasSide || rect.h > kMaxCanvasSide) {
        return SelectionFileStatus::BadSize;
    }
    const uint8_t* stream = r.Take(length);
    if (!stream) return SelectionFileStatus::Truncated;
    const size_t bytes = static_cast<size_t>(rect.w) * rect.h;
    // The sides are only what the header claims. A stream too short to inflate to that many values
    // is refused before memory is taken for them.
    if (!InflateCanFill(length, bytes)) return SelectionFileStatus::BadSize;
    GreyImage values;
    if (!values.Create(rect.w, rect.h)) return SelectionFileStatus::NoMemory;
    const InflateResult z = ZlibInflate(stream, length, values.Data(), bytes);
    if (z.status == InflateStatus::ShortInput) return SelectionFileStatus::Truncated;
    // A stream that ends properly but after too few values is refused too, as part of the
    // rectangle would have no values.
    if (z.status != InflateStatus::Ok || z.produced != bytes) return SelectionFileStatus::BadData;
    // mask is first touched here, after the last check that can fail.
    mask.rect = rect;
    mask.values = std::move(values);
    return SelectionFileStatus::Ok;
}

SelectionFileStatus ReadSelectionFile(const std::filesystem::path& path, SelectionMask& mask) {
    std::vector<uint8_t> file;
    // The largest valid file: the header and a stream of the largest rectangle, stored.
    const uint64_t maxSize = kSelectionHeaderSize + DeflateEncoder::Bound(uint64_t{kMaxCanvasSide} * kMaxCanvasSide);
    const FileReadResult got = ReadWholeFile(path, file, maxSize);
    if (got == FileReadResult::TooLarge) return SelectionFileStatus::BadSize;
    if (got != FileReadResult::Ok) return SelectionFileStatus::CannotRead;
    return DecodeSelection(file.data(), file.size(), mask);
}

// out is sized for the worst case, filled, then cut to the real length. A failure after the
// allocation does not restore its former contents.
bool EncodeSelection(const Rect& rect, const GreyImage& values, std::vector<uint8_t>& out) {
    if (rect.Empty() || values.Width() != rect.w || values.Height() != rect.h) return false;
    const size_t bytes = static_cast<size_t>(rect.w) * rect.h;
    const size_t bound = DeflateEncoder::Bound(bytes);
    if (!TryAssign(out, kSelectionHeaderSize + bound, uint8_t{0})) return false;
    std::memcpy(out.data(), kSelectionMagic, sizeof kSelectionMagic);
    // The cast keeps the bits of a negative position: -1 is stored as 0xFFFFFFFF and S32LE reads
    // it back as -1.
    StoreU32LE(&out[8], static_cast<uint32_t>(rect.x));
    StoreU32LE(&out[12], static_cast<uint32_t>(rect.y));
    StoreU32LE(&out[16], static_cast<uint32_t>(rect.w));
    StoreU32LE(&out[20], static_cast<uint32_t>(rect.h));
    DeflateEncoder encoder(6);
    const size_t length = encoder.Compress(values.Data(), bytes, &out[kSelectionHeaderSize], bound);
    if (length == 0 || length > UINT32_MAX) return false;
    // The length is known only after compressing, so this field is filled last: a stream of 100
    // bytes gives a file of 128.
    StoreU32LE(&out[24], static_cast<uint32_t>(length));
    out.resize(kSelectionHeaderSize + length);
    return true;
}

bool WriteSelectionFile(const std::filesystem::path& path, const Rect& rect, const GreyImage& values) {
    std::vector<uint8_t> bytes;
    return EncodeSelection(rect, values, bytes) && WriteFileAtomic(path, bytes);
}

std::filesystem::path SelectionPathFor(const std::filesystem::path& picture) {
    std::filesystem::path p = picture;
    // Only the last extension is replaced: "a.b.png" gives "a.b.nbrsel", and a name without one
    // gets the suffix added.
    p.replace_extension(kSelectionSuffix);
    return p;
}

}  // namespace nibora
