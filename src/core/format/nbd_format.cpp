#include "format/nbd_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/document_ops.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "image/tile_image.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/file_numbers.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"
#include "util/try_alloc.h"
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
// Tile tables are cut to the box of the tiles a layer holds. Slots up to the canvas's
// tile count cost nothing extra (every layer the program makes has a table that size);
// slots beyond it, over the whole document, may reach one largest table plus, for each
// tile present, as many slots as the tile has bytes' worth of pointers. So the tables
// never take much more memory than the tiles themselves, and a small file claiming far
// apart tiles is refused before anything is allocated.
constexpr int64_t kSpareSlotsBase = kMaxTableSlots;
constexpr int64_t kSpareSlotsPerTile = kTileBytes / static_cast<int64_t>(sizeof(uint8_t*));
// Images never lie farther out than this (moves saturate there).
constexpr int64_t kReach = int64_t{1} << 30;

// ---------------------------------------------------------------------------------------
// Thumbnail

// Inflates a picture stored bottom row first, 4 bytes per pixel, into image.
bool InflatePicture(const uint8_t* stream, size_t size, int w, int h, RgbImage& image) {
    const uint64_t bytes = uint64_t{4} * static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (!InflateCanFill(size, bytes)) return false;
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
// Reading, in two steps: the header and every layer record are checked first, without
// decoding a tile or allocating more than the list of entries; only then is the canvas
// made and each layer built.

// Where a tile entry's data lies, once its header has been checked; the position is
// relative to the layer's table.
struct TileEntry {
    uint16_t col, row;
    uint16_t size;
    const uint8_t* data;
};

// A layer record that can be built.
struct LayerScan {
    const uint8_t* record = nullptr;  // the fixed fields (version 1: 79 bytes, version 0: 42)
    TileGeometry geometry;            // version 1
    size_t firstEntry = 0, entryCount = 0;  // version 1: in DocumentScan::entries
    PixelBounds tilesBox;                   // version 1: of the present tiles
    const uint8_t* stream = nullptr;  // version 0: the layer's rows
    size_t streamSize = 0;
    // Reading stops after this layer with this result (its entries before the failure,
    // or none, are still read into it).
    ReadResult stop = ReadResult::Ok;
};

struct DocumentScan {
    int version = 1;
    int width = 0, height = 0, dpi = 96, count = 0, current = 0;
    std::vector<LayerScan> layers;  // bottom first; fewer than count when reading stops
    std::vector<TileEntry> entries;
    // Reading stops after the last of layers with this result.
    ReadResult stop = ReadResult::Ok;
    // A table beyond what the model holds: the whole file is refused.
    bool tooLarge = false;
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

std::u16string ReadNameV0(const uint8_t* rec, const char* codePage) {
    const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(rec, 0, kV0NameBytes));
    const size_t nameLen = nameEnd ? static_cast<size_t>(nameEnd - rec) : kV0NameBytes;
    std::u16string name;
    LegacyToUtf16(std::string_view(reinterpret_cast<const char*>(rec), nameLen), codePage, name);
    return name.substr(0, kLayerNameMax);
}

// The properties stored in a version 1 record, as the layer takes them.
void ReadPropertiesV1(const uint8_t* rec, std::u16string& name, uint32_t& colour, uint8_t& opacity,
                      uint8_t& flags, uint8_t& frameKind, uint16_t& frameTicks) {
    name = ReadName(rec + 20);
    opacity = std::min<uint8_t>(rec[70], 128);
    colour = LoadU32LE(rec + 71) & 0xFFFFFF;
    flags = rec[75];
    frameKind = rec[76] & 3;
    frameTicks = LoadU16LE(rec + 77);
}

void ReadPropertiesV0(const uint8_t* rec, const char* codePage, std::u16string& name, uint32_t& colour,
                      uint8_t& opacity, uint8_t& flags, uint8_t& frameKind) {
    name = ReadNameV0(rec, codePage);
    opacity = std::min<uint8_t>(rec[32], 128);
    const uint8_t f = rec[33];
    flags = f & 1;
    const int kind = (f >> 1) & 3;
    frameKind = kind == 1 ? kFrameCommon : kind == 2 ? kFrameHidden : kFrameNormal;
    colour = LoadU32LE(rec + 34) & 0xFFFFFF;
}

size_t RowStrideV0(int width) { return (static_cast<size_t>(width) + 3) & ~size_t{3}; }

// Reads the header. Anything but Ok refuses the file before the document changes.
ReadResult ScanHeader(ByteReader& in, DocumentScan& d, int& layerHeaderSize) {
    const uint8_t* magic = in.Take(sizeof kNbdMagic);
    if (!magic || std::memcmp(magic, kNbdMagic, sizeof kNbdMagic) != 0) return ReadResult::FormatError;
    d.version = in.U8();
    if (!in.Ok() || d.version > 1) return ReadResult::FormatError;
    if (d.version == 1) {
        in.Skip(4);
        in.Skip(in.U32LE());
        const int hs = in.U16LE();
        d.width = in.U16LE();
        d.height = in.U16LE();
        d.dpi = in.U16LE();
        d.count = in.U16LE();
        d.current = in.U16LE();
        layerHeaderSize = in.U16LE();
        if (!in.Ok() || hs < kHeaderSize || layerHeaderSize < kLayerHeaderSize) return ReadResult::FormatError;
        if (!in.Skip(static_cast<size_t>(hs - kHeaderSize))) return ReadResult::FormatError;
    } else {
        d.width = in.U16LE();
        d.height = in.U16LE();
        d.count = in.U16LE();
        in.Skip(2);
        d.current = in.U16LE();
        const int reserved = in.U8();
        const uint32_t ps = in.U32LE();
        if (!in.Ok() || reserved != 0) return ReadResult::FormatError;
        d.dpi = 0;
        if (!in.Skip(ps)) return ReadResult::Damaged;
    }
    if (d.count == 0) return ReadResult::FormatError;
    if (d.width > kMaxCanvasSide || d.height > kMaxCanvasSide) return ReadResult::NoMemory;
    // The canvas the document gets (NewCanvas makes every side at least 1).
    d.width = std::max(d.width, 1);
    d.height = std::max(d.height, 1);
    if (d.dpi <= 0) d.dpi = 96;
    return ReadResult::Ok;
}

// Checks one version 1 record and its tile entries. False when the record cannot be
// built at all (d.stop says why).
bool ScanLayerV1(ByteReader& in, int layerHeaderSize, DocumentScan& d, LayerScan& layer) {
    layer.record = in.Take(static_cast<size_t>(layerHeaderSize));
    if (!layer.record) {
        d.stop = ReadResult::Damaged;
        return false;
    }
    const uint8_t* rec = layer.record;
    const int32_t left = static_cast<int32_t>(LoadU32LE(rec));
    const int32_t top = static_cast<int32_t>(LoadU32LE(rec + 4));
    const int32_t right = static_cast<int32_t>(LoadU32LE(rec + 8));
    const int32_t bottom = static_cast<int32_t>(LoadU32LE(rec + 12));
    const uint32_t k = LoadU32LE(rec + 16);

    // The table the box describes; entries must lie inside it.
    int64_t tilesX = 1, tilesY = 1, originX = 0, originY = 0;
    if (left != right && top != bottom) {
        if (right < left || bottom < top) {
            d.stop = ReadResult::Damaged;
            return false;
        }
        tilesX = (int64_t{right} - left + 63) / 64;
        tilesY = (int64_t{bottom} - top + 63) / 64;
        originX = left;
        originY = top;
    }
    // The table is cut to the tiles the file holds, so a box claimed in a few bytes
    // allocates nothing.
    layer.firstEntry = d.entries.size();
    int minCol = INT32_MAX, minRow = INT32_MAX, maxCol = -1, maxRow = -1;
    for (uint32_t i = 0; i < k; ++i) {
        const uint8_t* h = in.Take(kTileEntryHeader);
        if (!h) {
            layer.stop = ReadResult::Damaged;
            break;
        }
        const int col = LoadU16LE(h), row = LoadU16LE(h + 2);
        const uint32_t size = LoadU16LE(h + 4);
        if (col >= tilesX || row >= tilesY || size == 0 || size > kTileBytes) {
            layer.stop = ReadResult::Damaged;
            break;
        }
        const uint8_t* data = in.Take(size);
        if (!data) {
            layer.stop = ReadResult::Damaged;
            break;
        }
        d.entries.push_back({static_cast<uint16_t>(col), static_cast<uint16_t>(row), static_cast<uint16_t>(size), data});
        minCol = std::min(minCol, col);
        maxCol = std::max(maxCol, col);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
    }
    layer.entryCount = d.entries.size() - layer.firstEntry;
    TileGeometry& g = layer.geometry;
    if (layer.entryCount == 0) {
        g.tilesX = 1;
        g.tilesY = 1;
        g.originX = static_cast<int32_t>(originX);
        g.originY = static_cast<int32_t>(originY);
        return true;
    }
    const int64_t nx = int64_t{maxCol} - minCol + 1, ny = int64_t{maxRow} - minRow + 1;
    if (nx > 0xFFFF || ny > 0xFFFF || nx * ny > kMaxTableSlots) {
        d.tooLarge = true;
        return false;
    }
    const int64_t ox = originX + int64_t{minCol} * 64, oy = originY + int64_t{minRow} * 64;
    if (ox < -kReach || ox > kReach || oy < -kReach || oy > kReach) {
        d.stop = ReadResult::Damaged;
        return false;
    }
    g.tilesX = static_cast<uint16_t>(nx);
    g.tilesY = static_cast<uint16_t>(ny);
    g.originX = static_cast<int32_t>(ox);
    g.originY = static_cast<int32_t>(oy);
    for (size_t i = layer.firstEntry; i < d.entries.size(); ++i) {
        d.entries[i].col = static_cast<uint16_t>(d.entries[i].col - minCol);
        d.entries[i].row = static_cast<uint16_t>(d.entries[i].row - minRow);
    }
    layer.tilesBox = {static_cast<int32_t>(ox), static_cast<int32_t>(oy), static_cast<int32_t>(ox + nx * 64),
                      static_cast<int32_t>(oy + ny * 64)};
    return true;
}

// Checks one version 0 record. False when the record cannot be built at all.
bool ScanLayerV0(ByteReader& in, DocumentScan& d, LayerScan& layer) {
    layer.record = in.Take(kV0RecordSize);
    if (!layer.record) {
        d.stop = ReadResult::Damaged;
        return false;
    }
    const uint32_t ds = LoadU32LE(layer.record + 38);
    layer.streamSize = std::min<size_t>(ds, in.Remaining());
    layer.stream = in.Take(layer.streamSize);
    const uint64_t total = uint64_t{RowStrideV0(d.width)} * static_cast<uint64_t>(d.height);
    if (!InflateCanFill(layer.streamSize, total)) layer.stop = ReadResult::Damaged;
    return true;
}

// Checks the header and every layer record. Anything but Ok refuses the file before the
// document changes; with Ok, d.layers has at least one layer to build.
ReadResult ScanDocument(const uint8_t* data, size_t size, DocumentScan& d) {
    ByteReader in(data, size);
    int layerHeaderSize = kLayerHeaderSize;
    const ReadResult header = ScanHeader(in, d, layerHeaderSize);
    if (header != ReadResult::Ok) return header;
    const int64_t canvasSlots = int64_t{(d.width + 63) / 64} * ((d.height + 63) / 64);
    int64_t spareSlots = 0;
    for (int i = 0; i < d.count; ++i) {
        if (i == kMaxLayers) {
            d.stop = ReadResult::NoMemory;
            break;
        }
        LayerScan layer;
        const bool readable = d.version == 1 ? ScanLayerV1(in, layerHeaderSize, d, layer) : ScanLayerV0(in, d, layer);
        if (!readable) break;
        if (d.version == 1) {
            const int64_t slots = int64_t{layer.geometry.tilesX} * layer.geometry.tilesY;
            spareSlots += std::max<int64_t>(0, slots - canvasSlots);
        }
        const ReadResult stop = layer.stop;
        d.layers.push_back(layer);
        if (stop != ReadResult::Ok) {
            d.stop = stop;
            break;
        }
    }
    // Tables the model cannot hold, or more than the tiles present justify, are refused
    // like running out of memory.
    if (d.tooLarge || spareSlots > kSpareSlotsBase + kSpareSlotsPerTile * static_cast<int64_t>(d.entries.size())) {
        return ReadResult::NoMemory;
    }
    if (d.layers.empty()) return d.stop;
    return ReadResult::Ok;
}

// Fills image (a table at its final geometry) with a version 1 layer's tiles.
ReadResult ReadTilesV1(const DocumentScan& d, const LayerScan& layer, TileImage& image) {
    for (size_t i = layer.firstEntry; i < layer.firstEntry + layer.entryCount; ++i) {
        const TileEntry& e = d.entries[i];
        uint8_t* tile = image.AllocTile(e.col, e.row);
        if (!tile) return ReadResult::NoMemory;
        if (e.size == kTileBytes) {
            std::memcpy(tile, e.data, kTileBytes);
            continue;
        }
        // A tile stream inflates to exactly the tile's bytes.
        const InflateResult r = ZlibInflate(e.data, e.size, tile, kTileBytes);
        if (r.status != InflateStatus::Ok || r.produced != static_cast<size_t>(kTileBytes)) return ReadResult::Damaged;
    }
    return ReadResult::Ok;
}

// Inflates a version 0 layer's rows into image, a canvas-sized table. The rows are one
// stream, inflated at once into buffer (a quarter of the canvas image's size, kept
// between layers); the scan made sure the stream is long enough to fill it.
ReadResult ReadRowsV0(const DocumentScan& d, const LayerScan& layer, std::vector<uint8_t>& buffer,
                      TileImage& image) {
    const size_t total = RowStrideV0(d.width) * static_cast<size_t>(d.height);
    if (buffer.size() != total && !TryAssign(buffer, total, uint8_t{0})) return ReadResult::NoMemory;
    const InflateResult r = ZlibInflate(layer.stream, layer.streamSize, buffer.data(), total);
    if (r.status != InflateStatus::Ok || r.produced != total) return ReadResult::Damaged;
    return image.FromBytes(buffer.data(), d.width, d.height, true) ? ReadResult::Ok : ReadResult::NoMemory;
}

ReadResult BuildDocument(Document& state, const DocumentScan& d, Progress& progress, const char* codePage) {
    if (!NewCanvas(state, d.width, d.height, d.dpi, false)) return ReadResult::NoMemory;
    progress.SetRange(d.count);
    std::vector<uint8_t> rows;  // version 0
    for (const LayerScan& scan : d.layers) {
        Layer* layer = d.version == 1 ? state.layers.CreateLayer(d.width, d.height, &scan.geometry)
                                      : state.layers.CreateLayer(d.width, d.height);
        if (!layer) return ReadResult::NoMemory;
        std::u16string name;
        ReadResult r = ReadResult::Ok;
        if (d.version == 1) {
            ReadPropertiesV1(scan.record, name, layer->colour, layer->opacity, layer->flags, layer->frameKind,
                             layer->frameTicks);
            r = ReadTilesV1(d, scan, layer->image);
        } else {
            ReadPropertiesV0(scan.record, codePage, name, layer->colour, layer->opacity, layer->flags,
                             layer->frameKind);
            if (scan.stop == ReadResult::Ok) r = ReadRowsV0(d, scan, rows, layer->image);
        }
        layer->SetName(name);
        BuildThumbnail(*layer, d.width, d.height);
        if (r != ReadResult::Ok) return r;
        if (scan.stop != ReadResult::Ok) return scan.stop;
        progress.Step();
    }
    if (d.stop != ReadResult::Ok) return d.stop;
    SetCurrent(state, d.current, false);
    return ReadResult::Ok;
}

// ---------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    Writer(const Document& state, const RgbImage& picture, AtomicFile& file, Progress& progress)
        : state_(state), picture_(picture), file_(file), progress_(progress), tiles_(6, 12) {}

    bool Run();

private:
    void U8(uint8_t v) { numbers_.U8(v); }
    void U16(uint16_t v) { numbers_.U16LE(v); }
    void U32(uint32_t v) { numbers_.U32LE(v); }
    void Thumbnail();
    bool Layer(const nibora::Layer& layer);

    const Document& state_;
    const RgbImage& picture_;
    AtomicFile& file_;
    FileNumbers numbers_{file_};
    Progress& progress_;
    DeflateEncoder tiles_;
    uint8_t buffer_[kTileBytes + 64];
};

void Writer::Thumbnail() {
    RgbImage thumb;
    if (!MakeThumbnail(picture_, kNbdThumbnailSide, thumb)) {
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

bool IsDocumentFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".nbd") return true;
    uint8_t head[sizeof kNbdMagic];
    size_t got = 0;
    return ReadFileHead(path, head, sizeof head, got) && got == sizeof head &&
           std::memcmp(head, kNbdMagic, sizeof head) == 0;
}

ReadResult ReadDocumentBytes(Document& state, const uint8_t* data, size_t size, Progress& progress,
                             const char* codePage) {
    DocumentScan scan;
    const ReadResult r = ScanDocument(data, size, scan);
    if (r != ReadResult::Ok) return r;  // the document is untouched
    return BuildDocument(state, scan, progress, codePage);
}

ReadResult ReadDocumentInfoBytes(const uint8_t* data, size_t size, DocumentInfo& info, const char* codePage) {
    info = DocumentInfo{};
    DocumentScan scan;
    ReadResult r = ScanDocument(data, size, scan);
    if (r != ReadResult::Ok) return r;
    if (scan.stop != ReadResult::Ok) return scan.stop;
    info.version = scan.version;
    info.width = scan.width;
    info.height = scan.height;
    info.dpi = scan.dpi;
    info.currentIndex = scan.current < scan.count ? scan.current : 0;
    std::vector<uint8_t> rows;  // version 0
    std::vector<uint32_t> positions;
    for (const LayerScan& layer : scan.layers) {
        DocumentLayerInfo& out = info.layers.emplace_back();
        if (scan.version == 1) {
            ReadPropertiesV1(layer.record, out.name, out.colour, out.opacity, out.flags, out.frameKind,
                             out.frameTicks);
            out.tilesBox = layer.tilesBox;
            // An entry given twice is one tile.
            positions.clear();
            for (size_t i = layer.firstEntry; i < layer.firstEntry + layer.entryCount; ++i) {
                positions.push_back((uint32_t{scan.entries[i].row} << 16) | scan.entries[i].col);
            }
            std::sort(positions.begin(), positions.end());
            out.tiles = static_cast<int>(std::unique(positions.begin(), positions.end()) - positions.begin());
        } else {
            // Version 0 stores whole rows: the tiles are known only once they are made.
            ReadPropertiesV0(layer.record, codePage, out.name, out.colour, out.opacity, out.flags, out.frameKind);
            TileImage image;
            if (!image.Init(scan.width, scan.height)) return ReadResult::NoMemory;
            r = ReadRowsV0(scan, layer, rows, image);
            if (r != ReadResult::Ok) return r;
            out.tilesBox = image.TilesBox();
            out.tiles = image.CountTiles();
        }
    }
    return ReadResult::Ok;
}

ReadResult ReadDocumentInfo(const std::filesystem::path& path, DocumentInfo& info, const char* codePage) {
    info = DocumentInfo{};
    std::vector<uint8_t> bytes;
    if (const ReadResult r = ReadDocumentFileBytes(path, bytes); r != ReadResult::Ok) return r;
    return ReadDocumentInfoBytes(bytes.data(), bytes.size(), info, codePage);
}

ReadResult ReadDocument(Document& state, const std::filesystem::path& path, Progress& progress,
                        const char* codePage) {
    std::vector<uint8_t> bytes;
    if (const ReadResult r = ReadDocumentFileBytes(path, bytes); r != ReadResult::Ok) return r;
    return ReadDocumentBytes(state, bytes.data(), bytes.size(), progress, codePage);
}

bool WriteDocument(const Document& state, const RgbImage& picture, const std::filesystem::path& path, Progress& progress) {
    if (state.layers.Count() == 0 || state.layers.Count() > 0xFFFF) return false;
    AtomicFile file(path);
    if (!file.Open()) return false;
    auto writer = std::make_unique<Writer>(state, picture, file, progress);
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
