#include "format/png_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/checksum.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

constexpr uint32_t kTypeIHDR = 0x49484452;
constexpr uint32_t kTypePLTE = 0x504C5445;
constexpr uint32_t kTypeIDAT = 0x49444154;
constexpr uint32_t kTypeIEND = 0x49454E44;
constexpr uint32_t kTypePHYS = 0x70485973;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;

// Whether a chunk's stored CRC (over its type and data, typeAt on) is right.
bool ChunkCrcOk(const uint8_t* typeAt, uint32_t length, uint32_t stored) {
    return !kVerifyChecksums || Crc32(0, typeAt, uint64_t{length} + 4) == stored;
}

// ---------------------------------------------------------------------------------------
// Writing

// The distinct colours (blue, green, red; alpha ignored) in the order the rows are stored
// bottom-up, as far as 257: more than 256 makes the image unsuitable for a palette.
struct PaletteScan {
    uint32_t colours[257];
    int count = 0;
    // Open-addressed set of colour -> palette index.
    uint32_t keys[1024];
    uint16_t values[1024];
    bool used[1024] = {};

    int Find(uint32_t c) const {
        uint32_t h = (c * 0x9E3779B1u) >> 22;
        while (used[h]) {
            if (keys[h] == c) return values[h];
            h = (h + 1) & 1023;
        }
        return -1;
    }
    void Add(uint32_t c) {
        uint32_t h = (c * 0x9E3779B1u) >> 22;
        while (used[h]) h = (h + 1) & 1023;
        used[h] = true;
        keys[h] = c;
        values[h] = static_cast<uint16_t>(count);
        colours[count++] = c;
    }
    bool Scan(const RgbImage& image) {
        const int w = image.Width();
        uint32_t last = 0xFFFFFFFFu;  // no colour has the top byte set after masking
        for (int y = image.Height() - 1; y >= 0; --y) {
            const uint32_t* row = image.Row(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = row[x] & 0xFFFFFF;
                if (c == last) continue;
                last = c;
                if (Find(c) >= 0) continue;
                if (count == 256) return false;
                Add(c);
            }
        }
        return true;
    }
};

void PutChunk(ByteWriter& w, uint32_t type, const uint8_t* data, uint32_t length) {
    w.U32BE(length);
    const size_t start = w.Position();
    w.U32BE(type);
    if (length > 0) w.Bytes(data, length);
    w.U32BE(Crc32(0, w.Buffer().data() + start, length + 4));
}

// Rows top first, each a filter byte 0 and the pixels in the output format.
// Buffer of n bytes left uninitialised (every byte is written before it is read).
std::unique_ptr<uint8_t[]> NewBytes(size_t n) { return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]); }

// Writes row y as stored in the file: filter byte 0 (None), then the pixels. d has one
// spare byte after the row: each RGB pixel is one 32-bit store whose fourth byte the
// next pixel overwrites.
void BuildRow(const RgbImage& image, int y, int bits, const PaletteScan* palette, uint8_t* d) {
    const int w = image.Width();
    const uint32_t* src = image.Row(y);
    *d++ = 0;
    if (bits == 32) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const uint32_t v = (__builtin_bswap32(p) >> 8) | (p & 0xFF000000u);  // R, G, B, A
            std::memcpy(d + 4 * x, &v, 4);
        }
    } else if (bits == 24) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = __builtin_bswap32(src[x]) >> 8;  // R, G, B
            std::memcpy(d + 3 * x, &v, 4);
        }
    } else {
        uint32_t last = 0xFFFFFFFFu;
        uint8_t index = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t c = src[x] & 0xFFFFFF;
            if (c != last) {
                last = c;
                const int i = palette->Find(c);
                index = static_cast<uint8_t>(i < 0 ? 0 : i);
            }
            d[x] = index;
        }
    }
}

// Compresses the rows into one zlib stream, a few rows at a time behind the window of the
// rows before them, so the filtered image never exists whole in memory.
size_t CompressRows(const RgbImage& image, int bits, const PaletteScan* palette, int level, uint8_t* out,
                    size_t capacity) {
    constexpr size_t kWindow = 32768;
    constexpr size_t kPieceBytes = 1 << 20;
    const size_t rowBytes = static_cast<size_t>(bits / 8) * image.Width() + 1;
    const int piecesRows = static_cast<int>(std::max<size_t>(1, kPieceBytes / rowBytes));
    const auto buffer = NewBytes(kWindow + rowBytes * piecesRows + 1);
    if (!buffer) return 0;
    DeflateEncoder encoder(level, 15);
    if (!encoder.Begin(out, capacity)) return 0;
    size_t history = 0;
    for (int y = 0; y < image.Height(); y += piecesRows) {
        const int rows = std::min(piecesRows, image.Height() - y);
        uint8_t* d = buffer.get() + history;
        for (int r = 0; r < rows; ++r) BuildRow(image, y + r, bits, palette, d + rowBytes * r);
        const size_t size = rowBytes * rows;
        if (!encoder.Continue(buffer.get(), history, size, y + rows == image.Height())) return 0;
        const size_t keep = std::min(kWindow, history + size);
        std::memmove(buffer.get(), buffer.get() + history + size - keep, keep);
        history = keep;
    }
    return encoder.Finish();
}

// ---------------------------------------------------------------------------------------
// Reading

struct Header {
    uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    int bits = 0;  // bits per pixel
};

struct Pass {
    int xStep, xStart, yStep, yStart;
};
constexpr Pass kSinglePass[1] = {{1, 0, 1, 0}};
constexpr Pass kAdam7[7] = {{8, 0, 8, 0}, {8, 4, 8, 0}, {4, 0, 8, 4}, {4, 2, 4, 0},
                            {2, 0, 4, 2}, {2, 1, 2, 0}, {1, 0, 2, 1}};

uint64_t PassColumns(const Pass& p, uint32_t w) {
    return w > static_cast<uint32_t>(p.xStart) ? (w - p.xStart + p.xStep - 1) / p.xStep : 0;
}
uint64_t PassRows(const Pass& p, uint32_t h) {
    return h > static_cast<uint32_t>(p.yStart) ? (h - p.yStart + p.yStep - 1) / p.yStep : 0;
}
uint64_t RowBytes(uint64_t columns, int bits) { return (columns * bits + 7) / 8 + 1; }

inline int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filter of one row: src[0] is the filter type, src + 1 the filtered bytes;
// dst receives length unfiltered bytes; prior is the previous unfiltered row of the pass,
// or null for its first row. False for an unknown filter type.
bool Unfilter(const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t length, int bpp) {
    const uint8_t* s = src + 1;
    const size_t b = static_cast<size_t>(bpp);
    switch (src[0]) {
        case 0:
            std::memcpy(dst, s, length);
            return true;
        case 1:
            for (size_t i = 0; i < length; ++i) dst[i] = static_cast<uint8_t>(s[i] + (i >= b ? dst[i - b] : 0));
            return true;
        case 2:
            for (size_t i = 0; i < length; ++i) dst[i] = static_cast<uint8_t>(s[i] + (prior ? prior[i] : 0));
            return true;
        case 3:
            for (size_t i = 0; i < length; ++i) {
                const int left = i >= b ? dst[i - b] : 0;
                const int above = prior ? prior[i] : 0;
                dst[i] = static_cast<uint8_t>(s[i] + ((left + above) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < length; ++i) {
                const int a = i >= b ? dst[i - b] : 0;
                const int above = prior ? prior[i] : 0;
                const int c = (i >= b && prior) ? prior[i - b] : 0;
                dst[i] = static_cast<uint8_t>(s[i] + Paeth(a, above, c));
            }
            return true;
        default:
            return false;
    }
}

// Writes one unfiltered row of a pass into the image.
void PutRow(RgbImage& image, const Header& hd, const uint32_t* palette, const Pass& pass, uint64_t row,
            const uint8_t* data, uint64_t columns) {
    const int y = static_cast<int>(pass.yStart + row * pass.yStep);
    uint32_t* out = image.Row(y);
    const int xStep = pass.xStep, xStart = pass.xStart;
    if (hd.bits == 24) {
        if (xStep == 1) {
            // data has a spare byte after the row, so each pixel is one 32-bit load.
            for (uint64_t c = 0; c < columns; ++c) {
                uint32_t v;
                std::memcpy(&v, data + 3 * c, 4);
                out[c] = 0xFF000000u | (__builtin_bswap32(v) >> 8);
            }
        } else {
            for (uint64_t c = 0; c < columns; ++c, data += 3) {
                out[xStart + c * xStep] = 0xFF000000u | (uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2];
            }
        }
    } else if (hd.bits == 32) {
        for (uint64_t c = 0; c < columns; ++c, data += 4) {
            out[xStart + c * xStep] = (uint32_t{data[3]} << 24) | (uint32_t{data[0]} << 16) |
                                      (uint32_t{data[1]} << 8) | data[2];
        }
    } else {
        const int bits = hd.bits;
        const int perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (uint64_t c = 0; c < columns; ++c) {
            const unsigned byte = data[c / perByte];
            const int shift = 8 - bits - static_cast<int>(c % perByte) * bits;
            out[xStart + c * xStep] = palette[(byte >> shift) & mask];
        }
    }
}

PngStatus ReadHeader(ByteReader& r, Header& hd) {
    // The first chunk must be a complete IHDR.
    if (r.Remaining() < 8 + 25) return PngStatus::Failed;
    const uint8_t* sig = r.Take(8);
    if (std::memcmp(sig, kPngSignature, 8) != 0) return PngStatus::Failed;
    const uint8_t* chunk = r.Take(25);
    if (LoadU32BE(chunk) != 13 || LoadU32BE(chunk + 4) != kTypeIHDR) return PngStatus::Failed;
    if (!ChunkCrcOk(chunk + 4, 13, LoadU32BE(chunk + 21))) return PngStatus::Failed;
    const uint8_t* d = chunk + 8;
    hd.width = LoadU32BE(d);
    hd.height = LoadU32BE(d + 4);
    hd.depth = d[8];
    hd.colourType = d[9];
    hd.interlace = d[12];
    if (hd.width == 0 || hd.height == 0 || hd.width > kMaxChunkLength || hd.height > kMaxChunkLength) {
        return PngStatus::Failed;
    }
    if (hd.depth != 1 && hd.depth != 2 && hd.depth != 4 && hd.depth != 8) return PngStatus::Failed;
    switch (hd.colourType) {
        case 0: hd.bits = hd.depth; break;
        case 3: hd.bits = hd.depth; break;
        case 2: hd.bits = hd.depth == 8 ? 24 : 0; break;
        case 6: hd.bits = hd.depth == 8 ? 32 : 0; break;
        default: hd.bits = 0;
    }
    if (hd.bits == 0) return PngStatus::Failed;
    if (d[10] != 0 || d[11] != 0 || hd.interlace > 1) return PngStatus::Failed;
    return PngStatus::Ok;
}

// Inflates the image data and writes the pixels into image, which is made (or kept, when
// it already has the size) first. A non-interlaced image whose data is no larger than the
// image inflates into the image's own memory, behind the pixels its rows become, so no
// second full-size buffer is needed: row y's pixels never reach the data of later rows.
bool DecodeImageData(const Header& hd, const uint32_t* palette, const uint8_t* stream, size_t streamSize,
                     size_t rawSize, RgbImage& image) {
    const int w = static_cast<int>(hd.width), h = static_cast<int>(hd.height);
    if (image.Width() != w || image.Height() != h) {
        if (!image.Create(w, h)) return false;
    }
    const size_t imageBytes = static_cast<size_t>(w) * h * 4;
    std::unique_ptr<uint8_t[]> own;
    uint8_t* raw;
    if (hd.interlace == 0 && rawSize <= imageBytes) {
        raw = reinterpret_cast<uint8_t*>(image.Bits()) + (imageBytes - rawSize);
    } else {
        own = NewBytes(rawSize);
        if (!own) return false;
        raw = own.get();
    }
    const InflateResult z = ZlibInflate(stream, streamSize, raw, rawSize);
    // Image data must be complete; a stream that runs on after the last row, or lacks its
    // last bytes after it, is accepted as other readers accept it.
    const bool complete = z.produced == rawSize && (z.status == InflateStatus::Ok ||
                                                    z.status == InflateStatus::ShortInput ||
                                                    z.status == InflateStatus::OutputFull);
    if (!complete) return false;
    const Pass* passes = hd.interlace ? kAdam7 : kSinglePass;
    const int passCount = hd.interlace ? 7 : 1;
    const int bpp = (hd.bits + 7) / 8;
    const size_t maxRow = static_cast<size_t>(RowBytes(hd.width, hd.bits));
    // Two row buffers (current and prior), each with a spare byte for word-wide reads.
    const auto rows = NewBytes(2 * (maxRow + 8));
    if (!rows) return false;
    uint8_t* cur = rows.get();
    uint8_t* prev = rows.get() + maxRow + 8;
    const uint8_t* at = raw;
    for (int p = 0; p < passCount; ++p) {
        const uint64_t cols = PassColumns(passes[p], hd.width);
        if (cols == 0) continue;
        const uint64_t passRows = PassRows(passes[p], hd.height);
        const size_t rowBytes = static_cast<size_t>(RowBytes(cols, hd.bits));
        bool first = true;
        for (uint64_t y = 0; y < passRows; ++y) {
            if (!Unfilter(at, cur, first ? nullptr : prev, rowBytes - 1, bpp)) return false;
            cur[rowBytes - 1] = 0;
            PutRow(image, hd, palette, passes[p], y, cur, cols);
            std::swap(cur, prev);
            first = false;
            at += rowBytes;
        }
    }
    return true;
}

}  // namespace

bool EncodePng(const RgbImage& image, int level, bool want32, int dpi, std::vector<uint8_t>& out) {
    out.clear();
    if (image.Empty()) return false;
    auto palette = std::make_unique<PaletteScan>();
    int bits = 32;
    if (!want32) bits = palette->Scan(image) ? 8 : 24;
    const size_t rawSize = (static_cast<size_t>(bits / 8) * image.Width() + 1) * image.Height();
    const size_t bound = DeflateEncoder::Bound(rawSize);
    const auto stream = NewBytes(bound);
    if (!stream) return false;
    const size_t n = CompressRows(image, bits, bits == 8 ? palette.get() : nullptr, level, stream.get(), bound);
    if (n == 0 || n > kMaxChunkLength) return false;
    try {
        out.reserve(8 + 25 + 12 + 256 * 3 + 21 + 12 + n + 12);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ByteWriter w(out);
    w.Bytes(kPngSignature, 8);
    uint8_t ihdr[13];
    StoreU32BE(ihdr, static_cast<uint32_t>(image.Width()));
    StoreU32BE(ihdr + 4, static_cast<uint32_t>(image.Height()));
    ihdr[8] = 8;
    ihdr[9] = bits == 32 ? 6 : bits == 24 ? 2 : 3;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    PutChunk(w, kTypeIHDR, ihdr, 13);
    if (bits == 8) {
        uint8_t plte[256 * 3];
        for (int i = 0; i < palette->count; ++i) {
            const uint32_t c = palette->colours[i];
            plte[i * 3] = static_cast<uint8_t>(c >> 16);
            plte[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
            plte[i * 3 + 2] = static_cast<uint8_t>(c);
        }
        PutChunk(w, kTypePLTE, plte, static_cast<uint32_t>(palette->count * 3));
    }
    if (dpi >= 0) {
        uint8_t phys[9];
        const uint32_t ppm = static_cast<uint32_t>(static_cast<int64_t>(dpi * 39.37007874015748 + 0.5));
        StoreU32BE(phys, ppm);
        StoreU32BE(phys + 4, ppm);
        phys[8] = 1;
        PutChunk(w, kTypePHYS, phys, 9);
    }
    // One IDAT holding the whole stream.
    PutChunk(w, kTypeIDAT, stream.get(), static_cast<uint32_t>(n));
    w.Bytes(kPngEnd, sizeof kPngEnd);
    return true;
}

bool savePng(const RgbImage& image, const std::filesystem::path& path, int level, bool want32, int dpi) {
    std::vector<uint8_t> bytes;
    return EncodePng(image, level, want32, dpi, bytes) && WriteFileAtomic(path, bytes);
}

bool ReadPngInfo(const uint8_t* data, size_t size, PngInfo& info) {
    ByteReader r(data, size);
    Header hd;
    if (ReadHeader(r, hd) != PngStatus::Ok) return false;
    info.width = static_cast<int>(hd.width);
    info.height = static_cast<int>(hd.height);
    info.bitDepth = hd.depth;
    info.colourType = hd.colourType;
    info.interlaced = hd.interlace == 1;
    return true;
}

static PngStatus DecodePngInto(const uint8_t* data, size_t size, RgbImage& image, bool& hasAlpha, int& dpi, int maxSide) {
    hasAlpha = false;
    dpi = -1;
    ByteReader r(data, size);
    Header hd;
    if (ReadHeader(r, hd) != PngStatus::Ok) return PngStatus::Failed;
    if (maxSide > 0 && (hd.width > static_cast<uint32_t>(maxSide) || hd.height > static_cast<uint32_t>(maxSide))) {
        return PngStatus::TooLarge;
    }
    // Palette: grey images get an even ramp; palette images their PLTE (entries beyond it
    // read as transparent black).
    uint32_t palette[256] = {};
    if (hd.colourType == 0) {
        const int n = 1 << hd.depth;
        for (int i = 0; i < n; ++i) {
            const uint32_t v = static_cast<uint32_t>(i * 255 / (n - 1));
            palette[i] = 0xFF000000u | v * 0x010101u;
        }
    }
    int pendingDpi = -1;
    // Chunk walk up to the first IDAT run.
    for (;;) {
        if (r.Remaining() < 12) return PngStatus::Failed;  // no image data
        const uint32_t length = r.U32BE();
        const uint8_t* typeAt = r.Data() + r.Position();
        const uint32_t type = r.U32BE();
        if (length > kMaxChunkLength || r.Remaining() < uint64_t{length} + 4) return PngStatus::Failed;
        const uint8_t* body = r.Take(length);
        const uint32_t crc = r.U32BE();
        const bool crcOk = ChunkCrcOk(typeAt, length, crc);
        // Ancillary chunks (lower-case first letter) are skipped unread, as is one with a
        // bad checksum; a damaged critical chunk makes the file unreadable.
        const bool critical = (type & 0x20000000u) == 0;
        if (critical && !crcOk) return PngStatus::Failed;
        if (type == kTypeIEND || type == kTypeIHDR) return PngStatus::Failed;  // no image data
        if (type == kTypePLTE) {
            if (hd.colourType == 3) {
                const uint32_t count = std::min<uint32_t>(length / 3, 256);
                for (uint32_t i = 0; i < count; ++i) {
                    palette[i] = 0xFF000000u | (uint32_t{body[i * 3]} << 16) | (uint32_t{body[i * 3 + 1]} << 8) |
                                 body[i * 3 + 2];
                }
            }
        } else if (type == kTypePHYS) {
            if (crcOk && length == 9 && body[8] == 1) {
                pendingDpi = static_cast<int>(static_cast<int64_t>(LoadU32BE(body) * 0.0254 + 0.5));
            }
        } else if (type == kTypeIDAT) {
            // Gather this IDAT and every one directly after it.
            std::vector<const uint8_t*> parts{body};
            std::vector<uint32_t> lengths{length};
            uint64_t total = length;
            for (;;) {
                ByteReader peek(r.Data() + r.Position(), r.Remaining());
                if (peek.Remaining() < 12) break;
                const uint32_t len2 = peek.U32BE();
                const uint8_t* type2At = peek.Data() + peek.Position();
                if (peek.U32BE() != kTypeIDAT) break;
                if (len2 > kMaxChunkLength || peek.Remaining() < uint64_t{len2} + 4) return PngStatus::Failed;
                const uint8_t* body2 = peek.Take(len2);
                if (!ChunkCrcOk(type2At, len2, peek.U32BE())) return PngStatus::Failed;
                r.Skip(12 + uint64_t{len2});
                parts.push_back(body2);
                lengths.push_back(len2);
                total += len2;
            }
            const Pass* passes = hd.interlace ? kAdam7 : kSinglePass;
            const int passCount = hd.interlace ? 7 : 1;
            uint64_t rawSize = 0;  // inflated size: the rows of every pass
            for (int p = 0; p < passCount; ++p) {
                const uint64_t cols = PassColumns(passes[p], hd.width);
                if (cols > 0) rawSize += PassRows(passes[p], hd.height) * RowBytes(cols, hd.bits);
            }
            // Memory follows the data present: a stream too short to fill the image is
            // refused before the image is allocated.
            if (!InflateCanFill(total, rawSize) || rawSize > (uint64_t{1} << 40)) return PngStatus::Failed;
            std::vector<uint8_t> joined;
            const uint8_t* stream = body;
            if (parts.size() > 1) {
                try {
                    joined.resize(static_cast<size_t>(total));
                } catch (const std::bad_alloc&) {
                    return PngStatus::Failed;
                }
                size_t at = 0;
                for (size_t i = 0; i < parts.size(); ++i) {
                    std::memcpy(joined.data() + at, parts[i], lengths[i]);
                    at += lengths[i];
                }
                stream = joined.data();
            }
            if (!DecodeImageData(hd, palette, stream, static_cast<size_t>(total), static_cast<size_t>(rawSize), image)) {
                return PngStatus::Failed;
            }
            hasAlpha = hd.bits == 32;
            dpi = pendingDpi;
            return PngStatus::Ok;
        }
    }
}

PngStatus DecodePng(const uint8_t* data, size_t size, RgbImage& image, bool& hasAlpha, int& dpi, int maxSide) {
    const PngStatus st = DecodePngInto(data, size, image, hasAlpha, dpi, maxSide);
    if (st != PngStatus::Ok) image.Free();
    return st;
}

bool loadPng(const std::filesystem::path& path, RgbImage& image, bool& hasAlpha, int& dpi) {
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, bytes) != FileReadResult::Ok) return false;
    return DecodePng(bytes.data(), bytes.size(), image, hasAlpha, dpi) == PngStatus::Ok;
}

}  // namespace nibora
