#include "format/nbd_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/canvas_state.h"
#include "app/document_ops.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "image/tile_image.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"
#include "util/whole_file.h"
#include "view/thumbnail.h"

namespace nibora {

namespace {

constexpr int kVersion = 1;
constexpr uint16_t kHeaderSize = 12;
constexpr uint16_t kLayerHeaderSize = 79;
constexpr int kNameUnits = 25;
constexpr int kV0NameBytes = 32;
constexpr size_t kV0RecordSize = kV0NameBytes + 1 + 1 + 4 + 4;
constexpr size_t kTileEntryHeader = 6;
// Deflate never expands more than this factor: a stream shorter than its output divided
// by it cannot be complete, so nothing is allocated for it.
constexpr uint64_t kMaxInflateRatio = 1032;
// A layer's tile table may reach this many times the canvas's tile count (layers moved
// partly off the canvas); a larger one is refused like running out of memory.
constexpr int64_t kTableSlotsPerCanvas = 4;
constexpr int64_t kMinTableSlots = 4096;

// ---------------------------------------------------------------------------------------
// Thumbnail

// Inflates a picture stored bottom row first, 4 bytes per pixel, into image.
bool InflatePicture(const uint8_t* stream, size_t size, int w, int h, RgbImage& image) {
    const uint64_t bytes = uint64_t{4} * static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (bytes > uint64_t{size} * kMaxInflateRatio + 64) return false;
    if (!image.Create(w, h)) return false;
    auto* pixels = reinterpret_cast<uint8_t*>(image.Bits());
    const InflateResult r = ZlibInflate(stream, size, pixels, static_cast<size_t>(bytes));
    if (r.status != InflateStatus::Ok || r.produced != bytes) {
        image.Free();
        return false;
    }
    for (int y = 0; y < h / 2; ++y) std::swap_ranges(image.Row(y), image.Row(y) + w, image.Row(h - 1 - y));
    return true;
}

// ---------------------------------------------------------------------------------------
// Reading

struct Reader {
    CanvasState& state;
    ByteReader in;
    Progress& progress;
    const char* codePage;
    int width = 0, height = 0, dpi = 96, count = 0, current = 0;
    int layerHeaderSize = kLayerHeaderSize;

    ReadResult Run();
    ReadResult ReadLayerV1();
    ReadResult ReadLayerV0(z_stream& z);
};

// Where a tile entry's data lies, once its header has been checked.
struct TileEntry {
    int col, row;
    uint32_t size;
    const uint8_t* data;
};

std::u16string ReadName(const uint8_t* p) {
    std::u16string name;
    for (int i = 0; i < kLayerNameMax; ++i) {
        const char16_t c = static_cast<char16_t>(LoadU16LE(p + 2 * i));
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

ReadResult Reader::ReadLayerV1() {
    const uint8_t* rec = in.Take(static_cast<size_t>(layerHeaderSize));
    if (!rec) return ReadResult::Damaged;
    const int32_t left = static_cast<int32_t>(LoadU32LE(rec));
    const int32_t top = static_cast<int32_t>(LoadU32LE(rec + 4));
    const int32_t right = static_cast<int32_t>(LoadU32LE(rec + 8));
    const int32_t bottom = static_cast<int32_t>(LoadU32LE(rec + 12));
    const uint32_t k = LoadU32LE(rec + 16);

    // The table the box describes; entries must lie inside it.
    int64_t tilesX = 1, tilesY = 1, originX = 0, originY = 0;
    if (left != right && top != bottom) {
        if (right < left || bottom < top) return ReadResult::Damaged;
        tilesX = (int64_t{right} - left + 63) / 64;
        tilesY = (int64_t{bottom} - top + 63) / 64;
        originX = left;
        originY = top;
    }
    // Scan the entries actually present first: the table is cut to the tiles the file
    // holds, so a box claimed in a few bytes allocates nothing.
    std::vector<TileEntry> entries;
    ReadResult status = ReadResult::Ok;
    int minCol = INT32_MAX, minRow = INT32_MAX, maxCol = -1, maxRow = -1;
    for (uint32_t i = 0; i < k; ++i) {
        const uint8_t* h = in.Take(kTileEntryHeader);
        if (!h) {
            status = ReadResult::Damaged;
            break;
        }
        const int col = LoadU16LE(h), row = LoadU16LE(h + 2);
        const uint32_t size = LoadU16LE(h + 4);
        if (col >= tilesX || row >= tilesY || size == 0 || size > kTileBytes) {
            status = ReadResult::Damaged;
            break;
        }
        const uint8_t* data = in.Take(size);
        if (!data) {
            status = ReadResult::Damaged;
            break;
        }
        entries.push_back({col, row, size, data});
        minCol = std::min(minCol, col);
        maxCol = std::max(maxCol, col);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
    }
    TileGeometry g;
    if (entries.empty()) {
        g.tilesX = 1;
        g.tilesY = 1;
        g.originX = static_cast<int32_t>(originX);
        g.originY = static_cast<int32_t>(originY);
    } else {
        const int64_t nx = int64_t{maxCol} - minCol + 1, ny = int64_t{maxRow} - minRow + 1;
        const int64_t canvasSlots = int64_t{(width + 63) / 64} * ((height + 63) / 64);
        if (nx * ny > std::max(kTableSlotsPerCanvas * canvasSlots, kMinTableSlots)) return ReadResult::NoMemory;
        const int64_t ox = originX + int64_t{minCol} * 64, oy = originY + int64_t{minRow} * 64;
        // Images never lie farther out than this (moves saturate there).
        constexpr int64_t kReach = int64_t{1} << 30;
        if (ox < -kReach || ox > kReach || oy < -kReach || oy > kReach) return ReadResult::Damaged;
        g.tilesX = static_cast<uint16_t>(nx);
        g.tilesY = static_cast<uint16_t>(ny);
        g.originX = static_cast<int32_t>(ox);
        g.originY = static_cast<int32_t>(oy);
    }
    Layer* layer = state.layers.CreateLayer(width, height, &g);
    if (!layer) return ReadResult::NoMemory;
    layer->SetName(ReadName(rec + 20));
    layer->opacity = std::min<uint8_t>(rec[70], 128);
    layer->colour = LoadU32LE(rec + 71) & 0xFFFFFF;
    layer->flags = rec[75];
    layer->frameKind = rec[76] & 3;
    layer->frameTicks = LoadU16LE(rec + 77);
    for (const TileEntry& e : entries) {
        uint8_t* tile = layer->image.AllocTile(e.col - minCol, e.row - minRow);
        if (!tile) {
            status = ReadResult::NoMemory;
            break;
        }
        if (e.size == kTileBytes) {
            std::memcpy(tile, e.data, kTileBytes);
            continue;
        }
        const InflateResult r = ZlibInflate(e.data, e.size, tile, kTileBytes);
        if (r.status != InflateStatus::Ok) {
            status = ReadResult::Damaged;
            break;
        }
    }
    BuildThumbnail(*layer, width, height);
    return status;
}

// Copies a band of rows (each stride bytes, top row y0) into the tiles of image,
// storing only tiles that hold something.
bool StoreBand(TileImage& image, const uint8_t* band, int y0, int rows, int w, size_t stride) {
    const int ty = y0 / kTileSide;
    for (int tx = 0; tx * kTileSide < w; ++tx) {
        const int x0 = tx * kTileSide;
        const int cols = std::min(kTileSide, w - x0);
        bool any = false;
        for (int r = 0; r < rows && !any; ++r) {
            const uint8_t* p = band + r * stride + x0;
            for (int c = 0; c < cols; ++c) any |= p[c] != 0;
        }
        if (!any) continue;
        uint8_t* tile = image.AllocTile(tx, ty);
        if (!tile) return false;
        for (int r = 0; r < rows; ++r) std::memcpy(tile + r * kTileSide, band + r * stride + x0, static_cast<size_t>(cols));
    }
    return true;
}

ReadResult Reader::ReadLayerV0(z_stream& z) {
    const uint8_t* rec = in.Take(kV0RecordSize);
    if (!rec) return ReadResult::Damaged;
    Layer* layer = state.layers.CreateLayer(width, height);
    if (!layer) return ReadResult::NoMemory;
    const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(rec, 0, kV0NameBytes));
    const size_t nameLen = nameEnd ? static_cast<size_t>(nameEnd - rec) : kV0NameBytes;
    std::u16string name;
    LegacyToUtf16(std::string_view(reinterpret_cast<const char*>(rec), nameLen), codePage, name);
    layer->SetName(name);
    layer->opacity = std::min<uint8_t>(rec[32], 128);
    const uint8_t f = rec[33];
    layer->flags = f & 1;
    const int kind = (f >> 1) & 3;
    layer->frameKind = kind == 1 ? kFrameCommon : kind == 2 ? kFrameHidden : kFrameNormal;
    layer->colour = LoadU32LE(rec + 34) & 0xFFFFFF;
    const uint32_t ds = LoadU32LE(rec + 38);
    const size_t avail = std::min<size_t>(ds, in.Remaining());
    const uint8_t* data = in.Take(avail);
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    const uint64_t total = uint64_t{stride} * static_cast<uint64_t>(height);
    ReadResult status = ReadResult::Ok;
    if (total > uint64_t{avail} * kMaxInflateRatio + 64) status = ReadResult::Damaged;
    // Inflate band by band (64 rows, one row of tiles), so memory stays small whatever
    // the canvas size.
    if (status == ReadResult::Ok && inflateReset(&z) == Z_OK) {
        std::vector<uint8_t> band;
        try {
            band.resize(stride * kTileSide);
        } catch (const std::bad_alloc&) {
            status = ReadResult::NoMemory;
        }
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(avail);
        int rc = Z_OK;
        for (int y0 = 0; y0 < height && status == ReadResult::Ok; y0 += kTileSide) {
            const int rows = std::min(kTileSide, height - y0);
            z.next_out = band.data();
            z.avail_out = static_cast<uInt>(stride * rows);
            while (z.avail_out > 0 && rc == Z_OK) rc = inflate(&z, Z_NO_FLUSH);
            if (z.avail_out > 0 || (rc != Z_OK && rc != Z_STREAM_END)) {
                status = ReadResult::Damaged;
            } else if (!StoreBand(layer->image, band.data(), y0, rows, width, stride)) {
                status = ReadResult::NoMemory;
            }
        }
        // The stream must end with the data (its checksum included).
        if (status == ReadResult::Ok && rc != Z_STREAM_END) {
            uint8_t spare;
            z.next_out = &spare;
            z.avail_out = 1;
            rc = inflate(&z, Z_FINISH);
            if (rc != Z_STREAM_END) status = ReadResult::Damaged;
        }
    } else if (status == ReadResult::Ok) {
        status = ReadResult::NoMemory;
    }
    BuildThumbnail(*layer, width, height);
    return status;
}

ReadResult Reader::Run() {
    const uint8_t* magic = in.Take(sizeof kNbdMagic);
    if (!magic || std::memcmp(magic, kNbdMagic, sizeof kNbdMagic) != 0) return ReadResult::FormatError;
    const int version = in.U8();
    if (!in.Ok() || version > 1) return ReadResult::FormatError;
    if (version == 1) {
        in.Skip(4);
        in.Skip(in.U32LE());
        const int hs = in.U16LE();
        width = in.U16LE();
        height = in.U16LE();
        dpi = in.U16LE();
        count = in.U16LE();
        current = in.U16LE();
        layerHeaderSize = in.U16LE();
        if (!in.Ok() || hs < kHeaderSize || layerHeaderSize < kLayerHeaderSize) return ReadResult::FormatError;
        if (!in.Skip(static_cast<size_t>(hs - kHeaderSize))) return ReadResult::FormatError;
    } else {
        width = in.U16LE();
        height = in.U16LE();
        count = in.U16LE();
        in.Skip(2);
        current = in.U16LE();
        const int reserved = in.U8();
        const uint32_t ps = in.U32LE();
        if (!in.Ok() || reserved != 0) return ReadResult::FormatError;
        dpi = 0;
        if (!in.Skip(ps)) return ReadResult::Damaged;
    }
    // Nothing in the document changes for a file refused by its header.
    if (count == 0) return ReadResult::FormatError;
    if (width > kMaxCanvasSide || height > kMaxCanvasSide) return ReadResult::NoMemory;
    if (!NewCanvas(state, width, height, dpi, false)) return ReadResult::NoMemory;
    width = state.width;
    height = state.height;
    progress.SetRange(count);
    if (version == 1) {
        for (int i = 0; i < count; ++i) {
            const ReadResult r = ReadLayerV1();
            if (r != ReadResult::Ok) return r;
            progress.Step();
        }
    } else {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return ReadResult::NoMemory;
        ReadResult r = ReadResult::Ok;
        for (int i = 0; i < count && r == ReadResult::Ok; ++i) {
            r = ReadLayerV0(z);
            if (r == ReadResult::Ok) progress.Step();
        }
        inflateEnd(&z);
        if (r != ReadResult::Ok) return r;
    }
    SetCurrent(state, current, false);
    return ReadResult::Ok;
}

// ---------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    Writer(const CanvasState& state, AtomicFile& file, Progress& progress)
        : state_(state), file_(file), progress_(progress), tiles_(6, 12) {}

    bool Run();

private:
    void U8(uint8_t v) { file_.Write(&v, 1); }
    void U16(uint16_t v) {
        uint8_t b[2];
        StoreU16LE(b, v);
        file_.Write(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        StoreU32LE(b, v);
        file_.Write(b, 4);
    }
    void Thumbnail();
    bool Layer(const nibora::Layer& layer);

    const CanvasState& state_;
    AtomicFile& file_;
    Progress& progress_;
    DeflateEncoder tiles_;
    uint8_t buffer_[kTileBytes + 64];
};

void Writer::Thumbnail() {
    RgbImage thumb;
    if (!MakeThumbnail(state_.canvasImage, kNbdThumbnailSide, thumb)) {
        file_.Write(std::vector<uint8_t>(8, 0));
        return;
    }
    const int w = thumb.Width(), h = thumb.Height();
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        std::memcpy(rows.data() + static_cast<size_t>(y) * w * 4, thumb.Row(h - 1 - y), static_cast<size_t>(w) * 4);
    }
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 0;
    std::vector<uint8_t> stream;
    DeflateEncoder encoder(6, 15);
    if (!encoder.Compress(rows.data(), rows.size(), stream)) stream.clear();
    U16(static_cast<uint16_t>(w));
    U16(static_cast<uint16_t>(h));
    U32(static_cast<uint32_t>(stream.size()));
    file_.Write(stream);
}

bool Writer::Layer(const nibora::Layer& layer) {
    const TileImage& img = layer.image;
    int minX = img.TilesX(), minY = img.TilesY(), maxX = -1, maxY = -1;
    int count = 0;
    for (int ty = 0; ty < img.TilesY(); ++ty) {
        for (int tx = 0; tx < img.TilesX(); ++tx) {
            if (!img.Tile(tx, ty)) continue;
            ++count;
            minX = std::min(minX, tx);
            maxX = std::max(maxX, tx);
            minY = std::min(minY, ty);
            maxY = std::max(maxY, ty);
        }
    }
    // Entry positions are 16 bits; a wider table cannot be stored.
    if (count > 0 && (maxX - minX > 0xFFFF || maxY - minY > 0xFFFF)) return false;
    const PixelBounds box = img.TilesBox();
    U32(static_cast<uint32_t>(box.left));
    U32(static_cast<uint32_t>(box.top));
    U32(static_cast<uint32_t>(box.right));
    U32(static_cast<uint32_t>(box.bottom));
    U32(static_cast<uint32_t>(count));
    uint8_t name[kNameUnits * 2] = {};
    const size_t units = std::min<size_t>(layer.name.size(), kLayerNameMax);
    for (size_t i = 0; i < units; ++i) StoreU16LE(name + 2 * i, static_cast<uint16_t>(layer.name[i]));
    file_.Write(name, sizeof name);
    U8(layer.opacity);
    U32(layer.colour);
    U8(layer.flags);
    U8(layer.frameKind);
    U16(layer.frameTicks);
    for (int ty = minY; ty <= maxY; ++ty) {
        for (int tx = minX; tx <= maxX; ++tx) {
            const uint8_t* tile = img.Tile(tx, ty);
            if (!tile) continue;
            const size_t n = tiles_.Compress(tile, kTileBytes, buffer_, sizeof buffer_);
            U16(static_cast<uint16_t>(tx - minX));
            U16(static_cast<uint16_t>(ty - minY));
            // A tile that does not shrink below 4096 bytes is stored raw.
            if (n > 0 && n < kTileBytes) {
                U16(static_cast<uint16_t>(n));
                file_.Write(buffer_, n);
            } else {
                U16(kTileBytes);
                file_.Write(tile, kTileBytes);
            }
        }
    }
    return !file_.Failed();
}

bool Writer::Run() {
    file_.Write(kNbdMagic, sizeof kNbdMagic);
    U8(kVersion);
    Thumbnail();
    U16(kHeaderSize);
    U16(static_cast<uint16_t>(state_.width));
    U16(static_cast<uint16_t>(state_.height));
    U16(static_cast<uint16_t>(std::clamp(state_.dpi, 1, 0xFFFF)));
    U16(static_cast<uint16_t>(state_.layers.Count()));
    U16(static_cast<uint16_t>(state_.currentIndex));
    U16(kLayerHeaderSize);
    for (const nibora::Layer* l = state_.layers.Bottom(); l; l = l->above) {
        if (!Layer(*l)) return false;
        progress_.Step();
    }
    return !file_.Failed();
}

}  // namespace

ReadResult ReadDocumentBytes(CanvasState& state, const uint8_t* data, size_t size, Progress& progress,
                             const char* codePage) {
    Reader reader{state, ByteReader(data, size), progress, codePage};
    return reader.Run();
}

ReadResult ReadDocument(CanvasState& state, const std::filesystem::path& path, Progress& progress,
                        const char* codePage) {
    std::vector<uint8_t> bytes;
    const FileReadResult fr = ReadWholeFile(path, bytes);
    if (fr == FileReadResult::TooLarge) return ReadResult::NoMemory;
    if (fr != FileReadResult::Ok) return ReadResult::CannotOpen;
    return ReadDocumentBytes(state, bytes.data(), bytes.size(), progress, codePage);
}

bool WriteDocument(const CanvasState& state, const std::filesystem::path& path, Progress& progress) {
    if (state.layers.Count() == 0 || state.layers.Count() > 0xFFFF) return false;
    AtomicFile file(path);
    if (!file.Open()) return false;
    auto writer = std::make_unique<Writer>(state, file, progress);
    if (!writer->Run()) return false;  // the AtomicFile discards the temporary file
    return file.Commit();
}

ThumbnailResult ReadThumbnailBytes(const uint8_t* data, size_t size, RgbImage& image) {
    image.Free();
    ByteReader in(data, size);
    const uint8_t* magic = in.Take(sizeof kNbdMagic);
    if (!magic || std::memcmp(magic, kNbdMagic, sizeof kNbdMagic) != 0) return ThumbnailResult::Failed;
    const int version = in.U8();
    int w = 0, h = 0;
    uint32_t ts = 0;
    if (version == 1) {
        w = in.U16LE();
        h = in.U16LE();
        ts = in.U32LE();
    } else if (version == 0) {
        w = in.U16LE();
        h = in.U16LE();
        in.Skip(7);
        ts = in.U32LE();
    } else {
        return ThumbnailResult::Failed;
    }
    if (!in.Ok()) return ThumbnailResult::Failed;
    if (w == 0 || h == 0 || ts == 0) return ThumbnailResult::None;
    if (w > kMaxCanvasSide || h > kMaxCanvasSide) return ThumbnailResult::Failed;  // no document is larger
    const size_t avail = std::min<size_t>(ts, in.Remaining());
    const uint8_t* stream = in.Take(avail);
    return InflatePicture(stream, avail, w, h, image) ? ThumbnailResult::Ok : ThumbnailResult::Failed;
}

ThumbnailResult ReadThumbnail(const std::filesystem::path& path, RgbImage& image) {
    // Only the header and the picture are read, not the layers behind them.
    constexpr size_t kHead = 23;
    std::vector<uint8_t> bytes;
    if (!ReadFilePrefix(path, kHead, bytes)) {
        image.Free();
        return ThumbnailResult::Failed;
    }
    if (bytes.size() == kHead && (bytes[7] == 0 || bytes[7] == 1)) {
        const uint32_t ts = LoadU32LE(bytes.data() + (bytes[7] == 1 ? 12 : 19));
        if (!ReadFilePrefix(path, uint64_t{kHead} + ts, bytes)) {
            image.Free();
            return ThumbnailResult::Failed;
        }
    }
    return ReadThumbnailBytes(bytes.data(), bytes.size(), image);
}

}  // namespace nibora
