/*
 * Reads and writes a layered picture format, moving pixels between a document's layers and zlib
 * streams of 32-bit rows stored bottom first. Reading takes two passes: Scan walks the byte layout
 * and notes where each layer lies, then ReadSiblingDocumentBytes inflates those layers into a
 * separate document and hands it over as its last step. Writing goes through Writer, which emits
 * the fields in the order Scan expects, into an atomic file that is committed only after Run
 * succeeds. ReadSiblingThumbnailBytes decodes just the small preview near the start.
 */
#include "format/cvd_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "doc/document_ops.h"
#include "format/document_adopt.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/file_numbers.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"
#include "util/whole_file.h"
#include "view/thumbnail.h"

namespace nibora {

namespace {

// Counts the bytes after the size field itself: width, height, the layer count twice and the
// current index, 2 bytes each.
constexpr uint32_t kHeaderSize = 10;
// 32 name bytes, a zero, the opacity and the flags. Scan takes longer records but refuses shorter
// ones, so offsets 0 to 34 can be read in each record it returns.
constexpr uint32_t kLayerHeaderSize = 35;
constexpr size_t kNameBytes = 32;
constexpr size_t kNameMaxBytes = 31;
constexpr uint8_t kFillReferenceBit = 0x10;

// Rows stored bottom first <-> the image's rows top first.
void FlipRows(RgbImage& image) {
    const int w = image.Width(), h = image.Height();
    // Stopping at h / 2 swaps each pair once and leaves an odd middle row in place: with height 5,
    // rows 0 and 4, then 1 and 3 change places. Running on to h would undo the flip.
    for (int y = 0; y < h / 2; ++y) std::swap_ranges(image.Row(y), image.Row(y) + w, image.Row(h - 1 - y));
}

// Both pointers refer into the buffer given to Scan and own nothing, so that buffer must outlive
// the scan.
struct CvdLayer {
    const uint8_t* record = nullptr;  // name, 0, opacity, flags
    const uint8_t* stream = nullptr;
    size_t streamSize = 0;
};

struct CvdScan {
    int width = 0, height = 0, current = 0;
    std::vector<CvdLayer> layers;  // bottom first
};

// Checks the layout front to back without inflating anything. Data too short for the magic or
// version is a FormatError, while running out later is Damaged. d is filled along the way and is
// complete only on Ok.
ReadResult Scan(const uint8_t* data, size_t size, CvdScan& d) {
    ByteReader in(data, size);
    const uint8_t* magic = in.Take(sizeof kCvdMagic);
    if (!magic || std::memcmp(magic, kCvdMagic, sizeof kCvdMagic) != 0) return ReadResult::FormatError;
    const int version = in.U8();
    if (!in.Ok() || version != 0) return ReadResult::FormatError;
    const uint32_t hs = in.U32LE();
    d.width = in.U16LE();
    d.height = in.U16LE();
    const int count = in.U16LE();
    in.Skip(2);  // the count again
    d.current = in.U16LE();
    if (!in.Ok()) return ReadResult::Damaged;
    // Has to come before the subtraction, which is unsigned and would wrap to a huge skip for a
    // size below 10. A size of 14 skips 4 extra bytes.
    if (hs < kHeaderSize) return ReadResult::FormatError;
    in.Skip(hs - kHeaderSize);
    in.Skip(4);          // thumbnail width and height
    in.Skip(in.U32LE());  // thumbnail pixels
    const uint32_t lh = in.U32LE();
    if (!in.Ok()) return ReadResult::Damaged;
    if (lh < kLayerHeaderSize) return ReadResult::FormatError;
    if (count == 0 || d.width == 0 || d.height == 0) return ReadResult::FormatError;
    if (d.width > kMaxCanvasSide || d.height > kMaxCanvasSide || count > kMaxLayers) return ReadResult::NoMemory;
    // The size of one inflated layer in bytes, 4 per pixel: 100 by 50 gives 20000.
    const uint64_t pixels = uint64_t{4} * static_cast<uint64_t>(d.width) * static_cast<uint64_t>(d.height);
    for (int i = 0; i < count; ++i) {
        CvdLayer& l = d.layers.emplace_back();
        l.record = in.Take(lh);
        l.streamSize = in.U32LE();
        l.stream = in.Take(l.streamSize);
        if (!in.Ok()) return ReadResult::Damaged;
        // A stream too short to fill the layer is refused before the image is allocated.
        if (!InflateCanFill(l.streamSize, pixels)) return ReadResult::Damaged;
    }
    return ReadResult::Ok;
}

// Takes the bytes before the first zero, or all 32 when there is none, so the search never leaves
// the name field.
std::u16string ReadName(const uint8_t* record, const char* codePage) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(record, 0, kNameBytes));
    const size_t n = end ? static_cast<size_t>(end - record) : kNameBytes;
    std::u16string name;
    LegacyToUtf16(std::string_view(reinterpret_cast<const char*>(record), n), codePage, name);
    return name;
}

class Writer {
public:
    Writer(const Document& doc, const RgbImage& picture, AtomicFile& file, Progress& progress, const char* codePage)
        : doc_(doc), picture_(picture), file_(file), progress_(progress), codePage_(codePage) {}

    // Emits header, thumbnail and layers, reusing one image and one stream buffer for all layers.
    // A false return leaves the file uncommitted, because WriteSiblingDocument then skips Commit.
    bool Run() {
        RgbImage image;
        if (!image.Create(doc_.width, doc_.height)) return false;
        const int count = doc_.layers.Count();
        file_.Write(kCvdMagic, sizeof kCvdMagic);
        U8(0);
        U32(kHeaderSize);
        U16(static_cast<uint16_t>(doc_.width));
        U16(static_cast<uint16_t>(doc_.height));
        U16(static_cast<uint16_t>(count));
        U16(static_cast<uint16_t>(count));
        U16(static_cast<uint16_t>(doc_.currentIndex));
        Thumbnail();
        U32(kLayerHeaderSize);
        DeflateEncoder encoder(6, 15);
        std::vector<uint8_t> stream;
        for (const Layer* l = doc_.layers.Bottom(); l; l = l->above) {
            // Zeroed first, so a name of at most 31 bytes is followed by the zero that ReadName
            // looks for, and the byte before the opacity is 0.
            uint8_t record[kLayerHeaderSize] = {};
            std::string name;
            Utf16ToLegacyCut(l->name, codePage_, kNameMaxBytes, name);
            std::memcpy(record, name.data(), name.size());
            record[kNameBytes + 1] = l->opacity;
            record[kNameBytes + 2] = l->flags & kLayerVisible;
            file_.Write(record, sizeof record);
            l->image.ColourWithAlpha(image, Rect{0, 0, doc_.width, doc_.height}, l->colour);
            FlipRows(image);
            stream.clear();
            if (!encoder.Compress(reinterpret_cast<const uint8_t*>(image.Bits()),
                                  static_cast<size_t>(image.Width()) * image.Height() * 4, stream)) {
                return false;
            }
            // The length stands in front of the data, so the layer is compressed in memory before
            // any of its stream is written.
            U32(static_cast<uint32_t>(stream.size()));
            file_.Write(stream);
            // Single writes are not checked; a failure is picked up here after each layer and once
            // more at the end.
            if (file_.Failed()) return false;
            progress_.Step();
        }
        return !file_.Failed();
    }

private:
    void U8(uint8_t v) { numbers_.U8(v); }
    void U16(uint16_t v) { numbers_.U16LE(v); }
    void U32(uint32_t v) { numbers_.U32LE(v); }
    // Without a thumbnail, two 32-bit zeros fill the same 8 bytes as width, height and byte count,
    // which ReadSiblingThumbnailBytes reports as None.
    void Thumbnail() {
        RgbImage thumb;
        if (!MakeThumbnail(picture_, kNbdThumbnailSide, thumb)) {
            U32(0);
            U32(0);
            return;
        }
        const int w = thumb.Width(), h = thumb.Height();
        U16(static_cast<uint16_t>(w));
        U16(static_cast<uint16_t>(h));
        // Must equal the bytes written by the loop below, since Scan skips this many to find the
        // layers: 64 by 48 gives 12288.
        U32(static_cast<uint32_t>(w * h * 4));
        std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
        for (int y = h - 1; y >= 0; --y) {
            std::memcpy(row.data(), thumb.Row(y), row.size());
            // Clears the fourth byte of each pixel (offsets 3, 7, 11 and so on) in the row copy,
            // leaving thumb unchanged.
            for (size_t i = 3; i < row.size(); i += 4) row[i] = 0;
            file_.Write(row.data(), row.size());
        }
    }

    const Document& doc_;
    const RgbImage& picture_;
    AtomicFile& file_;
    // Built from file_, so it must stay declared after it: members are initialised in declaration
    // order.
    FileNumbers numbers_{file_};
    Progress& progress_;
    const char* codePage_;
};

}  // namespace

ReadResult ReadSiblingDocumentBytes(Document& doc, const uint8_t* data, size_t size, Progress& progress,
                                    const char* codePage) {
    CvdScan d;
    const ReadResult scanned = Scan(data, size, d);
    if (scanned != ReadResult::Ok) return scanned;
    RgbImage image;
    // Layers are collected here, so an early return drops them and doc keeps its content.
    Document built;
    if (!image.Create(d.width, d.height) || !NewCanvas(built, d.width, d.height, 96, false)) {
        return ReadResult::NoMemory;
    }
    const size_t bytes = static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4;
    progress.SetRange(static_cast<int>(d.layers.size()));
    for (const CvdLayer& scan : d.layers) {
        Layer* layer = built.layers.CreateLayer(d.width, d.height);
        if (!layer) return ReadResult::NoMemory;
        const InflateResult r = ZlibInflate(scan.stream, scan.streamSize, reinterpret_cast<uint8_t*>(image.Bits()), bytes);
        // A stream that inflates to fewer bytes is refused too; otherwise the shared image would
        // still show rows of the previous layer.
        if (r.status != InflateStatus::Ok || r.produced != bytes) return ReadResult::Damaged;
        FlipRows(image);
        if (!layer->image.FromRgbImage(image, true)) return ReadResult::NoMemory;
        layer->SetName(ReadName(scan.record, codePage));
        // Caps the stored opacity at 128: 200 becomes 128, while 100 stays.
        layer->opacity = std::min<uint8_t>(scan.record[kNameBytes + 1], 128);
        const uint8_t flags = scan.record[kNameBytes + 2];
        // Keeps the visible bit where it is and translates the fill reference bit to the
        // document's own flag; other bits are dropped.
        layer->flags = static_cast<uint8_t>((flags & kLayerVisible) | ((flags & kFillReferenceBit) ? kLayerFillReference : 0));
        BuildThumbnail(*layer, d.width, d.height);
        progress.Step();
    }
    AdoptDocument(doc, built, d.current);
    return ReadResult::Ok;
}

ReadResult ReadSiblingDocument(Document& doc, const std::filesystem::path& path, Progress& progress,
                               const char* codePage) {
    std::vector<uint8_t> bytes;
    if (const ReadResult r = ReadDocumentFileBytes(path, bytes); r != ReadResult::Ok) return r;
    return ReadSiblingDocumentBytes(doc, bytes.data(), bytes.size(), progress, codePage);
}

bool WriteSiblingDocument(const Document& doc, const RgbImage& picture, const std::filesystem::path& path,
                          Progress& progress, const char* codePage) {
    const int count = doc.layers.Count();
    // The count is stored in 16 bits, so 65535 layers is the most the field can hold.
    if (count == 0 || count > 0xFFFF || doc.width <= 0 || doc.height <= 0) return false;
    AtomicFile file(path);
    if (!file.Open()) return false;
    Writer writer(doc, picture, file, progress, codePage);
    if (!writer.Run()) return false;
    return file.Commit();
}

ThumbnailResult ReadSiblingThumbnailBytes(const uint8_t* data, size_t size, RgbImage& image) {
    // Done first, so no earlier picture remains in image when the call fails or finds no
    // thumbnail.
    image.Free();
    ByteReader in(data, size);
    const uint8_t* magic = in.Take(sizeof kCvdMagic);
    if (!magic || std::memcmp(magic, kCvdMagic, sizeof kCvdMagic) != 0 || in.U8() != 0) return ThumbnailResult::Failed;
    // Skips the rest of the header by its own stated size, landing on the thumbnail width.
    in.Skip(in.U32LE());
    const int w = in.U16LE(), h = in.U16LE();
    const uint32_t ts = in.U32LE();
    if (!in.Ok()) return ThumbnailResult::Failed;
    if (w == 0 || h == 0 || ts == 0) return ThumbnailResult::None;
    const uint8_t* pixels = in.Take(size_t{4} * static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!pixels || !image.Create(w, h)) return ThumbnailResult::Failed;
    for (int y = 0; y < h; ++y) {
        // Turns the stored order round while copying: with height 3, stored row 0 lands in row 2.
        std::memcpy(image.Row(h - 1 - y), pixels + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    }
    return ThumbnailResult::Ok;
}

}  // namespace nibora
