/*
 * Writes PSD files front to back into an AtomicFile, either layered or as one grey or bitmap
 * plane. Lengths and row counts known only after packing are first written as placeholders and
 * patched at remembered positions. PsdFile emits fields and packed rows, LayeredWriter puts layer
 * records, channel data and merged image in order, and WriteImageData serves both kinds of file.
 * The public functions commit only after every section has succeeded.
 */
#include "format/psd_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "doc/document.h"
#include "format/psd_layout.h"
#include "format/psd_packbits.h"
#include "format/psd_thumbnail.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/file_numbers.h"
#include "util/try_alloc.h"
#include "view/thumbnail.h"

namespace nibora {

namespace {

// Packed rows are gathered here and written when it fills up and at every row end.
constexpr size_t kOutBuffer = 16384;

// Fields go straight to the file while packed rows wait in out_. PackPlane and ConstantPlane
// therefore flush out_ before they return true, so that Position and the next field are right.
class PsdFile {
public:
    explicit PsdFile(AtomicFile& file) : file_(file) {}

    uint64_t Position() const { return file_.Size(); }
    void Bytes(const void* data, size_t n) { file_.Write(data, n); }
    void U8(uint8_t v) { numbers_.U8(v); }
    void U16(uint16_t v) { numbers_.U16BE(v); }
    void U32(uint32_t v) { numbers_.U32BE(v); }
    void Zeros(size_t n) {
        static const uint8_t kZeros[64] = {};
        while (n > 0) {
            const size_t k = std::min(n, sizeof kZeros);
            file_.Write(kZeros, k);
            n -= k;
        }
    }
    void PatchU32(uint64_t at, uint32_t v) {
        uint8_t b[4];
        StoreU32BE(b, v);
        file_.Patch(at, b, 4);
    }
    void Patch(uint64_t at, const std::vector<uint8_t>& bytes) { file_.Patch(at, bytes.data(), bytes.size()); }
    bool Failed() const { return file_.Failed(); }

    // The 26-byte header.
    void Header(int channels, int width, int height, int depth, int mode) {
        Bytes(kPsdSignature, 4);
        U16(1);
        Zeros(6);
        U16(static_cast<uint16_t>(channels));
        U32(static_cast<uint32_t>(height));
        U32(static_cast<uint32_t>(width));
        U16(static_cast<uint16_t>(depth));
        U16(static_cast<uint16_t>(mode));
        // This length field follows the 26 header bytes, so one call emits 30 bytes.
        U32(0);  // colour mode data
    }

    // The image resources section: resolution, the layer state when layerState >= 0, and
    // the thumbnail when one can be made.
    void Resources(int dpi, int layerState, const RgbImage& thumbnailSource) {
        const uint64_t lengthAt = Position();
        U32(0);
        ResourceHeader(kPsdResolutionResource, 16);
        // Resolution is 16.16 fixed point: 96 dpi becomes 0x00600000. The clamp turns 0 or less
        // into 1 and keeps the shifted value below 2^31.
        const uint32_t fixed = static_cast<uint32_t>(std::clamp(dpi, 1, 0x7FFF)) << 16;
        // Each axis takes 4 + 2 + 2 bytes; the two together make the 16 announced in the resource
        // header.
        U32(fixed);
        U16(1);
        U16(2);
        U32(fixed);
        U16(1);
        U16(2);
        if (layerState >= 0) {
            ResourceHeader(kPsdLayerStateResource, 2);
            U16(static_cast<uint16_t>(layerState));
        }
        Thumbnail(thumbnailSource);
        // The section length leaves out its own four bytes.
        PatchU32(lengthAt, static_cast<uint32_t>(Position() - lengthAt - 4));
    }

    // Packs rows of one plane: row(y, buffer) fills the plane's row y. Writes the rows
    // and stores each row's packed size in counts (big-endian, at index first + y).
    template <typename RowFn>
    bool PackPlane(int width, int height, std::vector<uint8_t>& counts, size_t first, RowFn&& row,
                   uint64_t& packedBytes) {
        std::vector<uint8_t> values;
        if (!TryAssign(values, static_cast<size_t>(width), uint8_t{0})) return false;
        for (int y = 0; y < height; ++y) {
            // The buffer is reused from row to row, so the callback must set all width bytes or
            // the previous row shows through.
            row(y, values.data());
            const size_t n = PackBitsRow(values.data(), values.size(), out_);
            if (n > 0xFFFF) return false;  // a row count is 16 bits
            // first counts rows, not bytes: with first 200, row 5 is stored at byte 410.
            StoreU16BE(counts.data() + 2 * (first + static_cast<size_t>(y)), static_cast<uint16_t>(n));
            // Added to the caller's total, never reset here, so several planes can share one
            // counter.
            packedBytes += n;
            if (out_.size() >= kOutBuffer) FlushOut();
        }
        FlushOut();
        return !Failed();
    }

    // A plane whose rows are all the same: packed once, written height times.
    bool ConstantPlane(int width, int height, uint8_t value, std::vector<uint8_t>& counts, size_t first,
                       uint64_t& packedBytes) {
        const std::vector<uint8_t> row(static_cast<size_t>(width), value);
        std::vector<uint8_t> packed;
        const size_t n = PackBitsRow(row.data(), row.size(), packed);
        if (n > 0xFFFF) return false;
        for (int y = 0; y < height; ++y) {
            StoreU16BE(counts.data() + 2 * (first + static_cast<size_t>(y)), static_cast<uint16_t>(n));
            // Repeating the packed bytes gives the same stream as packing every row anew, at the
            // cost of one packing.
            out_.insert(out_.end(), packed.begin(), packed.end());
            if (out_.size() >= kOutBuffer) FlushOut();
        }
        FlushOut();
        // Multiplied in 64 bits, since a long row count times a large height can pass 32 bits.
        packedBytes += uint64_t{n} * static_cast<uint64_t>(height);
        return !Failed();
    }

private:
    void ResourceHeader(uint16_t id, uint32_t size) {
        Bytes(kPsdResourceSignature, 4);
        U16(id);
        U16(0);  // empty name, padded to even
        U32(size);
    }

    // Both steps that can fail come before the resource header, so a failure leaves no
    // half-written resource behind.
    void Thumbnail(const RgbImage& source) {
        RgbImage thumb;
        if (!MakeThumbnail(source, kPsdThumbnailSide, thumb)) return;
        std::vector<uint8_t> jpeg;
        if (!EncodePsdThumbnail(thumb, jpeg)) return;  // the resource is left out
        // Bytes of an uncompressed 24-bit row rounded up to a multiple of 4: width 75 needs 225
        // bytes and gives 228.
        const uint32_t rowBytes = (static_cast<uint32_t>(thumb.Width()) * 24 + 31) / 32 * 4;
        // The 28 bytes are the six 32-bit and two 16-bit fields written before the JPEG data.
        ResourceHeader(kPsdThumbnailResource, static_cast<uint32_t>(jpeg.size() + 28));
        U32(1);
        U32(static_cast<uint32_t>(thumb.Width()));
        U32(static_cast<uint32_t>(thumb.Height()));
        U32(rowBytes);
        U32(rowBytes * static_cast<uint32_t>(thumb.Height()));
        U32(static_cast<uint32_t>(jpeg.size()));
        U16(24);
        U16(1);
        Bytes(jpeg.data(), jpeg.size());
        // Resource data are padded to even length. The pad byte is not in the resource's own size,
        // but the section length in Resources includes it.
        if (jpeg.size() % 2) U8(0);
    }

    void FlushOut() {
        file_.Write(out_.data(), out_.size());
        out_.clear();
    }

    AtomicFile& file_;
    // Initialised from file_, so it must stay declared after it.
    FileNumbers numbers_{file_};
    std::vector<uint8_t> out_;
};

// Writes an image data section packed with PackBits: the row counts of every plane
// (patched once the rows are packed), then the rows plane after plane.
template <typename RowFn>
bool WriteImageData(PsdFile& f, int planes, int rowBytes, int height, RowFn&& row) {
    // One compression code covers all planes here, whereas each layer channel carries its own.
    f.U16(kPsdCompressionRle);
    std::vector<uint8_t> counts;
    if (!TryAssign(counts, size_t{2} * static_cast<size_t>(planes) * static_cast<size_t>(height), uint8_t{0})) {
        return false;
    }
    const uint64_t countsAt = f.Position();
    // Reserves the table with zeros: 3 planes of 100 rows take 600 bytes. The real counts replace
    // them after the last plane.
    f.Bytes(counts.data(), counts.size());
    uint64_t packed = 0;
    for (int plane = 0; plane < planes; ++plane) {
        const size_t first = static_cast<size_t>(plane) * static_cast<size_t>(height);
        if (!f.PackPlane(rowBytes, height, counts, first,
                         [&](int y, uint8_t* out) { row(plane, y, out); }, packed)) {
            return false;
        }
    }
    f.Patch(countsAt, counts);
    return !f.Failed();
}

// Maps 0..128 to 0..255, rounding to nearest: 64 gives 16384 / 128 = 128, and 128 gives 255.
uint8_t PsdOpacity(int opacity) { return static_cast<uint8_t>((std::clamp(opacity, 0, 128) * 255 + 64) / 128); }

// The layer's name as a Pascal string padded to a multiple of 4 bytes.
std::vector<uint8_t> PascalName(const std::u16string& name, const char* codePage) {
    std::string bytes;
    Utf16ToLegacyCut(name, codePage, kPsdNameMax, bytes);
    // Room for the length byte and the name, rounded up to 4: 3 bytes take 4, 4 bytes take 8, and
    // an empty name takes 4 zeros.
    std::vector<uint8_t> out((bytes.size() + 4) / 4 * 4, 0);
    // The length must fit in this one byte, so the cut above may not allow more than 255.
    out[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(out.data() + 1, bytes.data(), bytes.size());
    return out;
}

// Writes one layered file per object. Record notes where each channel length stands, and Channels
// later patches those places, so both must visit the layers in the same order.
class LayeredWriter {
public:
    LayeredWriter(const Document& doc, const RgbImage& picture, AtomicFile& file, Progress& progress,
                  const char* codePage)
        : doc_(doc), picture_(picture), f_(file), progress_(progress), codePage_(codePage) {}

    bool Run() {
        f_.Header(3, doc_.width, doc_.height, 8, kPsdModeRgb);
        const int count = doc_.layers.Count();
        // Counts the current layer from the opposite end: index 1 of 5 layers gives 3. A negative
        // result makes Resources leave the layer state out.
        f_.Resources(doc_.dpi, count - doc_.currentIndex - 1, picture_);
        const uint64_t sectionAt = f_.Position();
        f_.U32(0);  // layer and mask information
        f_.U32(0);  // layer information
        f_.U16(static_cast<uint16_t>(count));
        std::vector<uint64_t> lengthsAt;  // four per layer
        // The format wants the records of all layers before any channel data, hence two passes
        // over the list.
        for (const Layer* l = doc_.layers.Bottom(); l; l = l->above) Record(*l, lengthsAt);
        size_t i = 0;
        for (const Layer* l = doc_.layers.Bottom(); l; l = l->above, i += 4) {
            if (!Channels(*l, lengthsAt.data() + i)) return false;
            progress_.Step();
        }
        // The 8 bytes taken off are the two length fields themselves.
        uint64_t info = f_.Position() - sectionAt - 8;
        // The layer information must have even length, and here the pad byte counts: 1001 becomes
        // 1002, and the outer length 1006 because it includes the inner length field.
        if (info % 2) {
            f_.U8(0);
            ++info;
        }
        if (info + 4 > UINT32_MAX) return false;
        f_.PatchU32(sectionAt, static_cast<uint32_t>(info + 4));
        f_.PatchU32(sectionAt + 4, static_cast<uint32_t>(info));
        if (!MergedImage()) return false;
        return !f_.Failed();
    }

private:
    static PixelBounds Rect(const Layer& l) { return l.image.TilesBox(); }

    void Record(const Layer& l, std::vector<uint64_t>& lengthsAt) {
        const PixelBounds r = Rect(l);
        f_.U32(static_cast<uint32_t>(r.top));
        f_.U32(static_cast<uint32_t>(r.left));
        f_.U32(static_cast<uint32_t>(r.bottom));
        f_.U32(static_cast<uint32_t>(r.right));
        f_.U16(4);
        for (const int id : {0, 1, 2, kPsdTransparencyChannel}) {
            f_.U16(static_cast<uint16_t>(id));
            lengthsAt.push_back(f_.Position());
            // A channel of length 2 holds just its compression code. This stays correct for empty
            // layers, whose lengths Channels does not patch.
            f_.U32(2);
        }
        f_.Bytes(kPsdResourceSignature, 4);
        f_.Bytes("norm", 4);
        f_.U8(PsdOpacity(l.opacity));
        f_.U8(0);
        f_.U8(l.Visible() ? 0 : kPsdLayerHidden);
        f_.U8(0);
        const std::vector<uint8_t> name = PascalName(l.name, codePage_);
        // The 8 bytes are the two zero lengths that follow, for the mask data and the blending
        // ranges, both empty.
        f_.U32(static_cast<uint32_t>(8 + name.size()));
        f_.U32(0);
        f_.U32(0);
        f_.Bytes(name.data(), name.size());
    }

    bool Channels(const Layer& l, const uint64_t* lengthsAt) {
        const PixelBounds r = Rect(l);
        const int64_t w64 = int64_t{r.right} - r.left, h64 = int64_t{r.bottom} - r.top;
        if (w64 <= 0 || h64 <= 0) {
            // Four zero compression codes of 2 bytes match the lengths of 2 already in the record.
            f_.Zeros(8);  // four raw channels without data
            return true;
        }
        if (w64 > INT32_MAX || h64 > INT32_MAX) return false;
        const int w = static_cast<int>(w64), h = static_cast<int>(h64);
        std::vector<uint8_t> counts;
        if (!TryAssign(counts, size_t{2} * static_cast<size_t>(h), uint8_t{0})) return false;
        // Red, green and blue in the order of channel ids 0, 1, 2: 0xFF8000 gives 255, 128, 0.
        const uint8_t colour[3] = {static_cast<uint8_t>(l.colour >> 16), static_cast<uint8_t>(l.colour >> 8),
                                   static_cast<uint8_t>(l.colour)};
        for (int c = 0; c < 4; ++c) {
            f_.U16(kPsdCompressionRle);
            const uint64_t countsAt = f_.Position();
            // From the second channel on this writes the previous channel's counts. That does no
            // harm, as each pass sets all h entries before the patch below.
            f_.Bytes(counts.data(), counts.size());
            uint64_t packed = 0;
            if (c < 3) {
                if (!f_.ConstantPlane(w, h, colour[c], counts, 0, packed)) return false;
            } else if (!f_.PackPlane(w, h, counts, 0,
                                     [&](int y, uint8_t* out) { l.image.ReadRow(r.left, r.top + y, w, out); }, packed)) {
                return false;
            }
            f_.Patch(countsAt, counts);
            // The channel length covers the compression code, the row counts and the packed rows.
            const uint64_t length = 2 + counts.size() + packed;
            if (length > UINT32_MAX) return false;
            f_.PatchU32(lengthsAt[c], static_cast<uint32_t>(length));
        }
        return !f_.Failed();
    }

    bool MergedImage() {
        const int w = doc_.width, h = doc_.height;
        // A picture of another size cannot be read by document coordinates; the merged image is
        // then plain white.
        const bool have = picture_.Width() == w && picture_.Height() == h;
        return WriteImageData(f_, 3, w, h, [&](int plane, int y, uint8_t* out) {
            if (!have) {
                std::memset(out, 255, static_cast<size_t>(w));
                return;
            }
            const uint32_t* row = picture_.Row(y);
            // Planes 0, 1, 2 take shifts 16, 8, 0, that is red, green, blue.
            const int shift = 16 - 8 * plane;
            for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(row[x] >> shift);
        });
    }

    const Document& doc_;
    const RgbImage& picture_;
    PsdFile f_;
    Progress& progress_;
    const char* codePage_;
};

}  // namespace

bool WritePsd(const Document& doc, const RgbImage& picture, const std::filesystem::path& path, Progress& progress,
              const char* codePage) {
    const int count = doc.layers.Count();
    // The layer count is a signed 16-bit field in which a negative value has its own meaning,
    // hence the INT16_MAX limit. Checked before the file is opened.
    if (count == 0 || count > INT16_MAX || doc.width <= 0 || doc.height <= 0) return false;
    AtomicFile file(path);
    if (!file.Open()) return false;
    LayeredWriter writer(doc, picture, file, progress, codePage);
    if (!writer.Run()) return false;  // the AtomicFile discards the temporary file
    return file.Commit();
}

bool WriteMergedPsd(const RgbImage& picture, int depth, int dpi, const RgbImage& thumbnailSource,
                    const std::filesystem::path& path) {
    if (picture.Empty() || (depth != 1 && depth != 8)) return false;
    AtomicFile file(path);
    if (!file.Open()) return false;
    PsdFile f(file);
    const int w = picture.Width(), h = picture.Height();
    f.Header(1, w, h, depth, depth == 1 ? kPsdModeBitmap : kPsdModeGrey);
    // -1 leaves out the layer state, as this file has no layers.
    f.Resources(dpi, -1, thumbnailSource);
    f.U32(0);  // no layer and mask information
    bool ok;
    if (depth == 8) {
        ok = WriteImageData(f, 1, w, h, [&](int, int y, uint8_t* out) {
            const uint32_t* row = picture.Row(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                // The division drops the remainder; pure red gives 255 / 3 = 85.
                out[x] = static_cast<uint8_t>((((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3);
            }
        });
    } else {
        ok = WriteImageData(f, 1, (w + 7) / 8, h, [&](int, int y, uint8_t* out) {
            const uint32_t* row = picture.Row(y);
            // Bits are only ever set below, so the reused row buffer must be cleared first. Unused
            // bits at the row's end stay 0.
            std::memset(out, 0, static_cast<size_t>((w + 7) / 8));
            for (int x = 0; x < w; ++x) {
                // A set bit is black, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte
                // 1. The mask ignores the pixel's top byte.
                if ((row[x] & 0xFFFFFF) != 0xFFFFFF) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        });
    }
    if (!ok || f.Failed()) return false;
    return file.Commit();
}

}  // namespace nibora
