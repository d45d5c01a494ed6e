/*
 * Turns the bytes of a PSD file into a document whose layers hold coverage only, not colour. Scan
 * first walks the whole structure and notes sizes and pointers into the file bytes, without
 * unpacking pixels. Then either BuildLayer runs once per record, bottom layer first, or
 * BuildMerged makes one layer from the merged image when no records were found. Both pull rows
 * through ChannelRows, which hides whether a channel is packed or raw. The result grows in a
 * separate document that is adopted at the very end, so an error at any step can simply return.
 */
#include "format/psd_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "doc/document_ops.h"
#include "format/document_adopt.h"
#include "format/psd_layout.h"
#include "format/psd_packbits.h"
#include "format/psd_resources.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "util/byte_io.h"
#include "util/try_alloc.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

constexpr int kMaxChannelsPerLayer = 5;
// Packed rows expand at most 64 times (a 2-byte run makes 128 bytes); a layer whose
// rectangle holds more pixels than its channels could fill at twice that is refused
// before its table and rows are allocated.
constexpr uint64_t kMaxPackedRatio = 128;
// Layers never lie farther out than this (moves saturate there).
constexpr int64_t kReach = int64_t{1} << 30;

// One channel of a layer record. data points into the file bytes and owns nothing, so those bytes
// must outlive the scan; it stays null until ScanLayers has read all the records.
struct Channel {
    int id = 0;
    const uint8_t* data = nullptr;  // compression field first
    size_t size = 0;
};

// A layer as the file states it. right and bottom are exclusive, so the width is right - left. The
// edges are stored unchecked here; BuildLayer judges them.
struct LayerRecord {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int channelCount = 0;
    Channel channels[kMaxChannelsPerLayer];
    uint8_t opacity = 255;
    bool hidden = false;
    std::u16string name;

    const Channel* Find(int id) const {
        for (int i = 0; i < channelCount; ++i) {
            if (channels[i].id == id) return &channels[i];
        }
        return nullptr;
    }
};

struct PsdScan {
    int channels = 0, width = 0, height = 0, depth = 0, mode = 0;
    int dpi = 96;
    int target = 0;  // current layer, counted from the bottom
    std::vector<LayerRecord> layers;  // bottom first; empty: the merged image is read
    ByteReader imageData;             // the image data section
};

// Rows of one channel, packed or raw.
class ChannelRows {
public:
    ReadResult Start(const uint8_t* data, size_t size, int rowBytes, int rows) {
        ByteReader in(data, size);
        const uint16_t compression = in.U16BE();
        if (!in.Ok()) return ReadResult::Damaged;
        rowBytes_ = static_cast<size_t>(rowBytes);
        if (compression == kPsdCompressionRaw) {
            rle_ = false;
            // Computed in 64 bits so that a large rectangle cannot wrap around and pass the test.
            if (uint64_t{rowBytes_} * static_cast<uint64_t>(rows) > in.Remaining()) return ReadResult::Damaged;
            data_ = in.Take(in.Remaining());
            return ReadResult::Ok;
        }
        if (compression != kPsdCompressionRle) return ReadResult::FormatError;
        rle_ = true;
        counts_ = in.Take(size_t{2} * static_cast<size_t>(rows));
        if (!counts_) return ReadResult::Damaged;
        uint64_t total = 0;
        for (int y = 0; y < rows; ++y) total += LoadU16BE(counts_ + 2 * y);
        // The row counts are checked as a sum here, once, because Next trusts them and moves
        // through the data without a check of its own.
        if (total > in.Remaining()) return ReadResult::Damaged;
        data_ = in.Take(in.Remaining());
        return ReadResult::Ok;
    }
    // For the merged image, whose row counts for every channel come first: this channel's
    // counts and data given directly.
    void StartPacked(const uint8_t* counts, const uint8_t* data, int rowBytes) {
        rle_ = true;
        counts_ = counts;
        data_ = data;
        rowBytes_ = static_cast<size_t>(rowBytes);
    }
    void StartRaw(const uint8_t* data, int rowBytes) {
        rle_ = false;
        data_ = data;
        rowBytes_ = static_cast<size_t>(rowBytes);
    }

    // The next row into out (rowBytes bytes). A packed row that ends early leaves zeros;
    // one that runs past the row is damaged data.
    bool Next(uint8_t* out) {
        // Neither branch checks bounds. The caller must have compared sizes beforehand, as Start
        // does and BuildMerged does for the other two, and must not ask for more rows than it
        // announced there.
        if (!rle_) {
            std::memcpy(out, data_ + offset_, rowBytes_);
            offset_ += rowBytes_;
            return true;
        }
        const size_t n = LoadU16BE(counts_ + 2 * row_++);
        std::memset(out, 0, rowBytes_);
        const UnpackStatus s = UnpackBitsRow(data_ + offset_, n, out, rowBytes_);
        // Moves by the stated count even if the row came out short, so one bad row does not shift
        // those after it.
        offset_ += n;
        return s != UnpackStatus::Overrun;
    }

private:
    bool rle_ = false;
    const uint8_t* counts_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t rowBytes_ = 0;
    size_t offset_ = 0;
    int row_ = 0;
};

// Reads a layer's name from its Pascal string, or from its Unicode name block.
void ReadLayerName(ByteReader& extra, const char* codePage, std::u16string& name) {
    // The length byte counts towards the padding: a stated length of 5 takes 6 bytes and is padded
    // to 8, and (5 + 4) / 4 * 4 = 8. A stated length of 3 fills exactly 4.
    const size_t start = extra.Position();
    const size_t stated = extra.U8();
    // Only the bytes used for the name are capped. The seek below still goes by the stated length,
    // or the tagged blocks would be looked for in the middle of a long name.
    const size_t n = std::min({stated, static_cast<size_t>(kPsdNameMax), extra.Remaining()});
    const uint8_t* bytes = extra.Take(n);
    if (bytes) LegacyToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), n), codePage, name);
    // The Pascal string is padded to a multiple of 4 bytes; tagged blocks may follow.
    if (!extra.Seek(start + (stated + 4) / 4 * 4)) return;
    while (extra.Remaining() >= 12) {
        const uint8_t* sig = extra.Take(4);
        const uint8_t* key = extra.Take(4);
        const uint32_t length = extra.U32BE();
        const uint8_t* block = extra.Take(length);
        if (!block || (std::memcmp(sig, "8BIM", 4) != 0 && std::memcmp(sig, "8B64", 4) != 0)) return;
        if (std::memcmp(key, "luni", 4) != 0 || length < 4) continue;
        // The block starts with its own unit count, which is limited to what fits: a length of 12
        // leaves room for (12 - 4) / 2 = 4 units, whatever the count says.
        const uint32_t units = std::min<uint32_t>(LoadU32BE(block), (length - 4) / 2);
        std::u16string unicode;
        for (uint32_t i = 0; i < units; ++i) {
            const char16_t c = static_cast<char16_t>(LoadU16BE(block + 4 + 2 * i));
            if (c == 0) break;
            unicode.push_back(c);
        }
        // An empty Unicode name does not replace the one from the Pascal string.
        if (!unicode.empty()) name = unicode;
        return;
    }
}

ReadResult ScanRecord(ByteReader& in, const char* codePage, LayerRecord& r) {
    r.top = static_cast<int32_t>(in.U32BE());
    r.left = static_cast<int32_t>(in.U32BE());
    r.bottom = static_cast<int32_t>(in.U32BE());
    r.right = static_cast<int32_t>(in.U32BE());
    r.channelCount = in.U16BE();
    if (!in.Ok()) return ReadResult::Damaged;
    // Must come before the loop, which fills a fixed array of kMaxChannelsPerLayer entries.
    if (r.channelCount > kMaxChannelsPerLayer) return ReadResult::FormatError;
    for (int c = 0; c < r.channelCount; ++c) {
        // Ids are signed: 0xFFFF becomes -1, the transparency channel that BuildLayer looks for.
        r.channels[c].id = static_cast<int16_t>(in.U16BE());
        r.channels[c].size = in.U32BE();
    }
    const uint8_t* signature = in.Take(4);
    if (!signature) return ReadResult::Damaged;
    if (std::memcmp(signature, kPsdResourceSignature, 4) != 0) return ReadResult::FormatError;
    in.Skip(4);  // blend mode
    r.opacity = in.U8();
    in.Skip(1);  // clipping
    r.hidden = (in.U8() & kPsdLayerHidden) != 0;
    in.Skip(1);
    const uint32_t extraSize = in.U32BE();
    const uint8_t* extraData = in.Take(extraSize);
    if (!in.Ok()) return ReadResult::Damaged;
    // The extra data gets its own reader, so the main one already stands at the next record
    // however much of the names and blocks is understood.
    ByteReader extra(extraData, extraSize);
    extra.Skip(extra.U32BE());  // layer mask
    extra.Skip(extra.U32BE());  // blending ranges
    if (!extra.Ok()) return ReadResult::Damaged;
    ReadLayerName(extra, codePage, r.name);
    return ReadResult::Ok;
}

// The layer information: records, then every layer's channel data in record order.
ReadResult ScanLayers(ByteReader& in, int count, const char* codePage, PsdScan& d) {
    for (int i = 0; i < count; ++i) {
        LayerRecord& r = d.layers.emplace_back();
        const ReadResult result = ScanRecord(in, codePage, r);
        if (result != ReadResult::Ok) return result;
    }
    // A second pass is needed because the channel data of the first layer starts only after the
    // record of the last one.
    for (LayerRecord& r : d.layers) {
        for (int c = 0; c < r.channelCount; ++c) {
            Channel& ch = r.channels[c];
            ch.data = in.Take(ch.size);
            if (!ch.data) return ReadResult::Damaged;
        }
    }
    return ReadResult::Ok;
}

ReadResult Scan(const uint8_t* data, size_t size, const char* codePage, PsdScan& d) {
    if (!HasPsdSignature(data, size)) return ReadResult::FormatError;
    ByteReader in(data, size);
    in.Skip(4);
    const uint16_t version = in.U16BE();
    in.Skip(6);
    d.channels = in.U16BE();
    // Clamped so that a huge unsigned value does not turn negative in the cast; it stays above the
    // canvas limit and ends as TooLarge below.
    d.height = static_cast<int>(std::min<uint32_t>(in.U32BE(), INT32_MAX));
    d.width = static_cast<int>(std::min<uint32_t>(in.U32BE(), INT32_MAX));
    d.depth = in.U16BE();
    d.mode = in.U16BE();
    if (!in.Ok() || version != 1 || d.channels == 0) return ReadResult::FormatError;
    // 16 and 32 bits are refused rather than read as if they were 8 bits.
    if (d.depth == 1 ? d.mode != kPsdModeBitmap : d.depth != 8 || (d.mode != kPsdModeGrey && d.mode != kPsdModeRgb)) {
        return ReadResult::FormatError;
    }
    if (d.width == 0 || d.height == 0) return ReadResult::FormatError;
    if (!in.Skip(in.U32BE())) return ReadResult::Damaged;  // colour mode data
    const uint32_t resourcesSize = in.U32BE();
    const uint8_t* resources = in.Take(resourcesSize);
    if (!in.Ok()) return ReadResult::Damaged;
    ForEachPsdResource(resources, resourcesSize, [&](uint16_t id, const uint8_t* p, size_t n) {
        // The resolution is a 16.16 fixed-point number and only the whole part is kept: 0x00488000
        // (72.5) gives 72. A result of 0 is replaced by 96 after the loop.
        if (id == kPsdResolutionResource && n >= 4) d.dpi = static_cast<int>(LoadU32BE(p) >> 16);
        if (id == kPsdLayerStateResource && n >= 2) d.target = LoadU16BE(p);
    });
    if (d.dpi <= 0) d.dpi = 96;
    const uint32_t sectionSize = in.U32BE();
    const uint8_t* section = in.Take(sectionSize);
    if (!in.Ok()) return ReadResult::Damaged;
    // Set before the early returns below, since each Ok among them leaves layers empty and so
    // sends ReadPsdBytes to the merged image.
    d.imageData = ByteReader(in.Data() + in.Position(), in.Remaining());
    // Tested only after the sections were taken, so a file that is both cut short there and too
    // large counts as Damaged.
    if (d.width > kMaxCanvasSide || d.height > kMaxCanvasSide) return ReadResult::TooLarge;
    if (sectionSize == 0) return ReadResult::Ok;
    ByteReader lm(section, sectionSize);
    const uint32_t infoSize = lm.U32BE();
    const uint8_t* info = lm.Take(infoSize);
    if (!lm.Ok()) return ReadResult::Damaged;
    if (infoSize == 0) return ReadResult::Ok;
    ByteReader li(info, infoSize);
    // The count may be stored as a negative number; only its size matters here, so -3 means three
    // layers. Widening to int first keeps abs defined for -32768.
    const int count = std::abs(static_cast<int>(static_cast<int16_t>(li.U16BE())));
    if (!li.Ok()) return ReadResult::Damaged;
    if (count == 0) return ReadResult::Ok;
    if (d.mode == kPsdModeBitmap) return ReadResult::FormatError;
    const ReadResult r = ScanLayers(li, count, codePage, d);
    if (r != ReadResult::Ok) return r;
    // Comes after the scan, so errors in the records are reported in preference to the layer
    // limit.
    if (count > kMaxLayers) return ReadResult::NoMemory;
    return ReadResult::Ok;
}

// The coverage of one layer over its rectangle, written into its tiles.
ReadResult BuildLayer(const PsdScan& d, const LayerRecord& r, Document& doc) {
    // Coverage comes from transparency and, in grey files, from channel 0. The colour channels of
    // RGB layers are not read.
    const Channel* alpha = r.Find(kPsdTransparencyChannel);
    const Channel* grey = d.mode == kPsdModeGrey ? r.Find(0) : nullptr;
    const int64_t w = int64_t{r.right} - r.left, h = int64_t{r.bottom} - r.top;
    Layer* layer = nullptr;
    if ((alpha || grey) && w > 0 && h > 0) {
        const uint64_t data = (alpha ? alpha->size : 0) + (grey ? grey->size : 0);
        // For example, 100 bytes of channel data allow at most 12800 pixels. Edges are 32-bit, so
        // the product of the two sides still fits in 64 unsigned bits.
        if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > data * kMaxPackedRatio) return ReadResult::Damaged;
        if (r.left < -kReach || r.top < -kReach || r.right > kReach || r.bottom > kReach) return ReadResult::Damaged;
        const int64_t tilesX = (w + kTileSide - 1) / kTileSide, tilesY = (h + kTileSide - 1) / kTileSide;
        if (tilesX > 0xFFFF || tilesY > 0xFFFF || tilesX * tilesY > kMaxTableSlots) return ReadResult::NoMemory;
        TileGeometry g;
        g.tilesX = static_cast<uint16_t>(tilesX);
        g.tilesY = static_cast<uint16_t>(tilesY);
        g.originX = r.left;
        g.originY = r.top;
        layer = doc.layers.CreateLayer(doc.width, doc.height, &g);
        if (!layer) return ReadResult::NoMemory;
        const int rw = static_cast<int>(w), rh = static_cast<int>(h);
        ChannelRows alphaRows, greyRows;
        for (auto [ch, rows] : {std::pair{alpha, &alphaRows}, std::pair{grey, &greyRows}}) {
            if (!ch) continue;
            const ReadResult s = rows->Start(ch->data, ch->size, rw, rh);
            if (s != ReadResult::Ok) return s;
        }
        std::vector<uint8_t> coverage, darkness;
        if (!TryAssign(coverage, static_cast<size_t>(rw), uint8_t{255}) ||
            (grey && !TryAssign(darkness, static_cast<size_t>(rw), uint8_t{0}))) {
            return ReadResult::NoMemory;
        }
        for (int y = 0; y < rh; ++y) {
            if (!alpha) {
                // The grey step below overwrites coverage in place, so without this refill each
                // row would be darkened by the rows before it.
                std::fill(coverage.begin(), coverage.end(), uint8_t{255});
            } else if (!alphaRows.Next(coverage.data())) {
                return ReadResult::Damaged;
            }
            if (grey) {
                if (!greyRows.Next(darkness.data())) return ReadResult::Damaged;
                // A grey sample of 0 is black and keeps the full coverage, 255 is white and clears
                // it. With grey 55 and alpha 128 the result is 200 * 128 / 255 = 100, rounded
                // down.
                for (int x = 0; x < rw; ++x) coverage[x] = static_cast<uint8_t>((255 - darkness[x]) * coverage[x] / 255);
            }
            if (!layer->image.WriteRow(r.left, r.top + y, rw, coverage.data())) return ReadResult::NoMemory;
        }
    } else {
        // No coverage to read (an empty rectangle, or an RGB layer without transparency).
        layer = doc.layers.CreateLayer(doc.width, doc.height);
        if (!layer) return ReadResult::NoMemory;
    }
    layer->SetName(r.name);
    // Maps 0-255 to 0-128, rounded to nearest by adding half the divisor: 255 gives 65535 / 510 =
    // 128, and 128 gives 33023 / 510 = 64.
    layer->opacity = static_cast<uint8_t>((r.opacity * 256 + 255) / 510);
    layer->flags = r.hidden ? 0 : kLayerVisible;
    BuildThumbnail(*layer, doc.width, doc.height);
    return ReadResult::Ok;
}

// Without layers: one layer from the merged image.
ReadResult BuildMerged(PsdScan& d, Document& doc) {
    ByteReader& in = d.imageData;
    const uint16_t compression = in.U16BE();
    if (!in.Ok()) return ReadResult::Damaged;
    if (compression > kPsdCompressionRle) return ReadResult::FormatError;
    const int rowBytes = d.depth == 1 ? (d.width + 7) / 8 : d.width;
    // An RGB file with a fourth channel takes its coverage from that plane, index 3. Otherwise the
    // first plane is used.
    const bool extra = d.mode == kPsdModeRgb && d.channels > 3;
    const int plane = extra ? 3 : 0;
    ChannelRows rows;
    if (compression == kPsdCompressionRle) {
        // Row counts of all channels precede all packed data, so the whole table has to be stepped
        // over even though one plane is read. With 4 channels and 100 rows it takes 800 bytes, and
        // the counts of plane 3 start at byte 600.
        const size_t rowsTotal = static_cast<size_t>(d.channels) * static_cast<size_t>(d.height);
        const uint8_t* counts = in.Take(2 * rowsTotal);
        if (!counts) return ReadResult::Damaged;
        uint64_t before = 0, own = 0;
        // before adds up the packed bytes of the planes to skip, own those of the plane wanted.
        // plane + 1 never exceeds the channel count, so the index stays inside the table.
        for (size_t i = 0; i < static_cast<size_t>(plane + 1) * static_cast<size_t>(d.height); ++i) {
            (i < static_cast<size_t>(plane) * static_cast<size_t>(d.height) ? before : own) += LoadU16BE(counts + 2 * i);
        }
        if (before + own > in.Remaining()) return ReadResult::Damaged;
        rows.StartPacked(counts + 2 * static_cast<size_t>(plane) * static_cast<size_t>(d.height),
                         in.Data() + in.Position() + before, rowBytes);
    } else {
        const uint64_t planeBytes = uint64_t{static_cast<uint32_t>(rowBytes)} * static_cast<uint32_t>(d.height);
        if (planeBytes * static_cast<uint64_t>(plane + 1) > in.Remaining()) return ReadResult::Damaged;
        rows.StartRaw(in.Data() + in.Position() + planeBytes * static_cast<uint64_t>(plane), rowBytes);
    }
    Layer* layer = doc.layers.CreateLayer(doc.width, doc.height);
    if (!layer) return ReadResult::NoMemory;
    std::vector<uint8_t> packed, coverage;
    if (!TryAssign(packed, static_cast<size_t>(rowBytes), uint8_t{0}) ||
        !TryAssign(coverage, static_cast<size_t>(d.width), uint8_t{0})) {
        return ReadResult::NoMemory;
    }
    for (int y = 0; y < d.height; ++y) {
        if (!rows.Next(packed.data())) return ReadResult::Damaged;
        for (int x = 0; x < d.width; ++x) {
            if (d.depth == 1) {
                // The highest bit is the leftmost pixel: x = 10 tests byte 1 with mask 0x20. A set
                // bit is black and becomes full coverage.
                coverage[x] = (packed[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                // The fourth channel is coverage already; other samples are brightness and are
                // inverted, so that black covers fully.
                coverage[x] = extra ? packed[x] : static_cast<uint8_t>(255 - packed[x]);
            }
        }
        if (!layer->image.WriteRow(0, y, d.width, coverage.data())) return ReadResult::NoMemory;
    }
    layer->SetName(u"Layer0");
    BuildThumbnail(*layer, doc.width, doc.height);
    return ReadResult::Ok;
}

}  // namespace

bool HasPsdSignature(const uint8_t* data, size_t size) {
    return size >= 4 && std::memcmp(data, kPsdSignature, 4) == 0;
}

ReadResult ReadPsdBytes(Document& doc, const uint8_t* data, size_t size, Progress& progress, const char* codePage) {
    PsdScan d;
    const ReadResult scanned = Scan(data, size, codePage, d);
    if (scanned != ReadResult::Ok) return scanned;
    // Filled in place of doc, which is touched only by AdoptDocument once nothing can fail any
    // more.
    Document built;
    if (!NewCanvas(built, d.width, d.height, d.dpi, false)) return ReadResult::NoMemory;
    const int count = static_cast<int>(d.layers.size());
    if (count == 0) {
        progress.SetRange(1);
        const ReadResult r = BuildMerged(d, built);
        if (r != ReadResult::Ok) return r;
        progress.Step();
        AdoptDocument(doc, built, 0);
        return ReadResult::Ok;
    }
    progress.SetRange(count);
    for (const LayerRecord& r : d.layers) {
        const ReadResult result = BuildLayer(d, r, built);
        if (result != ReadResult::Ok) return result;
        progress.Step();
    }
    // The file counts the current layer from the bottom, while the index passed here runs the
    // other way: with 3 layers, target 0 becomes 2.
    AdoptDocument(doc, built, count - d.target - 1);
    return ReadResult::Ok;
}

ReadResult ReadPsd(Document& doc, const std::filesystem::path& path, Progress& progress, const char* codePage) {
    std::vector<uint8_t> bytes;
    if (const ReadResult r = ReadDocumentFileBytes(path, bytes); r != ReadResult::Ok) return r;
    // bytes must stay alive during this call, because the scanned channels point into it.
    return ReadPsdBytes(doc, bytes.data(), bytes.size(), progress, codePage);
}

}  // namespace nibora
