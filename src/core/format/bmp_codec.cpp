/*
 * Converts between BMP data in memory and RgbImage pixels. DecodeBmp checks the signature, has
 * ReadHeader reduce the header variants to one Header, and compares the pixel data with the image
 * size before it allocates anything. DecodeRows or DecodeRle then fills the image, which is freed
 * again if they report damage. In the other direction EncodeBmp appends a complete 24-bit file to
 * a byte vector, and saveBmp hands that vector to WriteFileAtomic.
 */
#include "format/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "format/dib_pixel.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"

namespace nibora {

namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// One channel of a bit-field pixel, scaled to 8 bits: wider fields keep their top 8 bits,
// narrower ones repeat their bits downwards (5 bits abcde give abcdeabc).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined. An absent mask
        // therefore keeps bits at 0, and Get returns 0 for that channel.
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::bit_width(m >> shift);  // holes in a mask count as bits
    }
    uint32_t Get(uint32_t pixel) const {
        if (bits == 0) return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
        uint32_t out = 0;
        // Copies of the field are placed from the top bit down until 8 bits are covered. With 5
        // bits, at is 3 and then -2: v = 16 gives 128 | 4 = 132, and v = 31 gives 248 | 7 = 255,
        // so full intensity stays full.
        for (int at = 8 - bits; at > -bits; at -= bits) out |= at >= 0 ? v << at : v >> -at;
        return out & 0xFF;
    }
};

// What the pixel decoders need, as filled by ReadHeader. The channels matter for 16 and 32 bits
// only, and the palette is filled for 8 bits or fewer.
struct Header {
    int width = 0;
    int height = 0;  // positive; topDown tells the order
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    Channel red, green, blue;
    int dpi = 96;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
};

// Reads the information header, masks and palette; offBits is where the pixels start.
BmpStatus ReadHeader(ByteReader& r, Header& h, int maxSide) {
    // The reader stands just behind the 14-byte file header. The first field is the header's own
    // size, and that selects the layout.
    const uint32_t headerSize = r.U32LE();
    int64_t width = 0, height = 0;
    int planes = 0;
    uint32_t colours = 0;
    bool core = headerSize == 12;
    // The core header has unsigned 16-bit sides and no compression field, so such an image is
    // bottom-up and keeps the kRgb default.
    if (core) {
        width = r.U16LE();
        height = r.U16LE();
        planes = r.U16LE();
        h.bits = r.U16LE();
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        width = r.S32LE();
        height = r.S32LE();
        planes = r.U16LE();
        h.bits = r.U16LE();
        h.compression = r.U32LE();
        r.Skip(4);  // image size
        const int32_t ppm = r.S32LE();
        // An inch is 0.0254 m, rounded to the nearest whole dpi: 2835 pixels per metre give
        // 72.009, so 72.
        h.dpi = static_cast<int>(std::floor(ppm * 0.0254 + 0.5));
        r.Skip(4);  // vertical
        colours = r.U32LE();
        r.Skip(4);  // important colours
        if (h.compression == kBitFields) {
            // Masks inside the longer headers, after the 40-byte one otherwise.
            h.red = Channel(r.U32LE());
            h.green = Channel(r.U32LE());
            h.blue = Channel(r.U32LE());
            // 40 header bytes and 12 mask bytes have been read by now, leaving 0, 4, 56 or 72
            // bytes for the sizes 52, 56, 108 and 124. For a 40-byte header the unsigned
            // subtraction would wrap, hence the test.
            if (headerSize > 40) r.Skip(headerSize - 52);
        } else {
            // Moves to the end of the header, where the palette starts.
            r.Skip(headerSize - 40);
        }
    } else {
        return BmpStatus::Failed;
    }
    // One test covers all the reads above; none of their values is relied on before it.
    if (!r.Ok() || planes != 1 || width <= 0 || height == 0) return BmpStatus::Failed;
    h.topDown = height < 0;
    // The sign has been saved in topDown. In 64 bits even a height of -2147483648 can be negated;
    // the result is then refused by one of the two limits below.
    height = std::abs(height);
    // Tested before depth and compression, so an oversized image of an unsupported kind reports
    // TooLarge, not Failed.
    if (maxSide > 0 && (width > maxSide || height > maxSide)) return BmpStatus::TooLarge;
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return BmpStatus::Failed;
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    switch (h.compression) {
        case kRgb:
            if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
                return BmpStatus::Failed;
            }
            if (h.bits == 16) {
                // Without masks in the file, 16 bits means 5 bits per channel with the top bit
                // unused, and 32 bits means 8 per channel with the top byte unused.
                h.red = Channel(0x7C00), h.green = Channel(0x03E0), h.blue = Channel(0x001F);
            } else if (h.bits == 32) {
                h.red = Channel(0xFF0000), h.green = Channel(0xFF00), h.blue = Channel(0xFF);
            }
            break;
        case kRle8:
            // DecodeRle counts rows from the bottom and takes its palette indexes straight from
            // the data, so a top-down image or another depth is refused here.
            if (h.bits != 8 || h.topDown) return BmpStatus::Failed;
            break;
        case kRle4:
            if (h.bits != 4 || h.topDown) return BmpStatus::Failed;
            break;
        case kBitFields:
            if (h.bits != 16 && h.bits != 32) return BmpStatus::Failed;
            break;
        default:
            return BmpStatus::Failed;
    }

    if (h.bits <= 8) {
        const uint32_t full = 1u << h.bits;
        const uint32_t count = (colours == 0 || colours > full) ? full : colours;
        const size_t entry = core ? 3 : 4;
        // A palette cut short by the pixel data or the file keeps what is there; the
        // missing entries are black.
        const size_t fits = std::min<size_t>(count, r.Remaining() / entry);
        // The palette gets all 2^bits entries however few the file holds, so any index a pixel can
        // contain is within the vector.
        h.palette.assign(full, 0);
        for (size_t i = 0; i < fits; ++i) {
            const uint8_t* p = r.Take(entry);
            // File entries are stored blue, green, red; a fourth byte, if there is one, is
            // ignored.
            h.palette[i] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
        if (fits == 0) return BmpStatus::Failed;
    }
    return BmpStatus::Ok;
}

inline uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

bool DecodeRows(const Header& h, const uint8_t* data, size_t size, RgbImage& image) {
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 = 12
    // bytes.
    const size_t stride = ((static_cast<size_t>(h.width) * h.bits + 31) / 32) * 4;
    if (stride * static_cast<size_t>(h.height) > size) return false;  // the rows must all be there
    for (int fileRow = 0; fileRow < h.height; ++fileRow) {
        const uint8_t* src = data + stride * fileRow;
        // In a bottom-up file of 10 rows, file row 0 lands in image row 9.
        uint32_t* dst = image.Row(h.topDown ? fileRow : h.height - 1 - fileRow);
        for (int x = 0; x < h.width; ++x) {
            uint32_t rgb;
            if (h.bits <= 8 || h.bits == 24) {
                rgb = DibPixel(src, x, h.bits, h.palette.data());
            } else {
                const uint32_t p = h.bits == 16 ? LoadU16LE(src + 2 * x) : LoadU32LE(src + 4 * x);
                rgb = (h.red.Get(p) << 16) | (h.green.Get(p) << 8) | h.blue.Get(p);
            }
            dst[x] = Opaque(rgb);
        }
    }
    return true;
}

// RLE8 / RLE4. Pixels the codes skip stay black; a run or a jump past the row or the
// image is damage. Data that ends without the end-of-bitmap code ends the picture.
bool DecodeRle(const Header& h, const uint8_t* data, size_t size, RgbImage& image) {
    const bool four = h.compression == kRle4;
    ByteReader r(data, size);
    int x = 0, y = 0;  // y counts file rows, from the bottom
    // Writes one pixel and advances x without any bounds check; callers must first make sure that
    // y is a valid row and that the whole run fits.
    auto put = [&](int index) { image.Row(h.height - 1 - y)[x++] = Opaque(h.palette[index]); };
    while (r.Remaining() >= 2) {
        const int count = r.U8();
        const int value = r.U8();
        if (count > 0) {
            // y can equal the height after the last end-of-line code. That is accepted until more
            // pixels arrive. x never exceeds the width, so the subtraction cannot go negative.
            if (y >= h.height || count > h.width - x) return false;
            // In RLE4 the two halves of the byte alternate, high half first: count 5 with value
            // 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of bitmap
                return true;
            case 2: {  // jump
                const uint8_t* d = r.Take(2);
                if (d == nullptr) return true;
                x += d[0];
                y += d[1];
                // Offsets are relative to the current position. Landing just past the end of a row
                // is allowed, and just past the last row only with x = 0, where no pixel can
                // follow.
                if (x > h.width || y > h.height || (y == h.height && x > 0)) return false;
                break;
            }
            default: {  // literal pixels, padded to a 16-bit boundary
                // 5 literal RLE4 pixels take 3 bytes, and the padding makes that 4. The padding
                // has to be consumed too, or the next code pair would be read one byte off.
                const size_t bytes = four ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
                const uint8_t* p = r.Take((bytes + 1) & ~size_t{1});
                // Literal data cut off by the end of the input counts as damage, unlike a cut-off
                // jump, which ends the picture normally.
                if (p == nullptr || y >= h.height || value > h.width - x) return false;
                for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            }
        }
    }
    return true;
}

}  // namespace

BmpStatus DecodeBmp(const uint8_t* data, size_t size, RgbImage& image, int& dpi, int maxSide) {
    // Both outputs are reset first, so an early failure leaves no earlier picture and a dpi of 96.
    image.Free();
    dpi = 96;
    ByteReader r(data, size);
    const uint8_t* magic = r.Take(2);
    if (magic == nullptr || magic[0] != 'B' || magic[1] != 'M') return BmpStatus::Failed;
    r.Skip(8);  // file size, reserved
    const uint32_t offBits = r.U32LE();
    Header h;
    const BmpStatus st = ReadHeader(r, h, maxSide);
    if (st != BmpStatus::Ok) return st;
    // Must come before the two lines below: a larger offset would point past the data and make
    // size - offBits wrap.
    if (offBits >= size) return BmpStatus::Failed;
    const uint8_t* pixels = data + offBits;
    const size_t pixelBytes = size - offBits;
    // Compressed data fills at most 255 pixels per 2 bytes (jumps aside): an image far
    // larger than that is refused before it is allocated.
    const uint64_t area = uint64_t{static_cast<uint32_t>(h.width)} * static_cast<uint32_t>(h.height);
    // 255 pixels per 2 bytes is rounded up to 128 per byte, plus 65536 for small files that rely
    // on jumps. 100 bytes of data allow 78336 pixels, so a 300 x 300 image (90000) is refused.
    if ((h.compression == kRle8 || h.compression == kRle4) && area > uint64_t{pixelBytes} * 128 + 65536) {
        return BmpStatus::Failed;
    }
    // The same row size as in DecodeRows, tested before allocating. The largest possible product,
    // 4 * (2^31 - 1)^2, still fits in 64 bits.
    if (h.compression != kRle8 && h.compression != kRle4 &&
        ((static_cast<uint64_t>(h.width) * h.bits + 31) / 32) * 4 * h.height > pixelBytes) {
        return BmpStatus::Failed;
    }
    if (!image.Create(h.width, h.height)) return BmpStatus::Failed;
    // RLE data may skip pixels, so the image is made opaque black first; DecodeRows writes every
    // pixel and needs no fill.
    const bool ok = (h.compression == kRle8 || h.compression == kRle4)
                        ? (image.Fill(0xFF000000u), DecodeRle(h, pixels, pixelBytes, image))
                        : DecodeRows(h, pixels, pixelBytes, image);
    if (!ok) {
        image.Free();
        return BmpStatus::Failed;
    }
    dpi = h.dpi;
    return BmpStatus::Ok;
}

bool EncodeBmp(const RgbImage& image, int dpi, std::vector<uint8_t>& out) {
    if (image.Empty()) return false;
    // Rounds the row up to a multiple of 4 bytes: 3 pixels take 9 bytes, stored as 12.
    const uint64_t rowSize = (uint64_t{3} * image.Width() + 3) & ~uint64_t{3};
    const uint64_t dataSize = rowSize * image.Height();
    // The file size field has 32 bits, so a picture that would not fit in it is refused before
    // anything is appended.
    if (54 + dataSize > 0xFFFFFFFFu) return false;
    // Converts inches to metres, rounded: 96 dpi gives 3779.53, stored as 3780.
    const auto ppm = static_cast<uint32_t>(static_cast<int32_t>(std::floor(dpi * 39.37007874015748 + 0.5)));
    ByteWriter w(out);
    w.Bytes("BM", 2);
    w.U32LE(static_cast<uint32_t>(54 + dataSize));
    w.U32LE(0);
    // Pixels start after the 14-byte file header and the 40-byte information header.
    w.U32LE(54);
    w.U32LE(40);
    w.U32LE(static_cast<uint32_t>(image.Width()));
    w.U32LE(static_cast<uint32_t>(image.Height()));
    w.U16LE(1);
    w.U16LE(24);
    w.U32LE(0);
    w.U32LE(0);
    w.U32LE(ppm);
    w.U32LE(ppm);
    w.U32LE(0);
    w.U32LE(0);
    uint8_t* dst = w.Extend(static_cast<size_t>(dataSize));
    // The height is written as a positive number, which means bottom-up, so the last image row
    // goes first.
    for (int y = image.Height() - 1; y >= 0; --y) {
        const uint32_t* src = image.Row(y);
        uint8_t* row = dst;
        for (int x = 0; x < image.Width(); ++x) {
            row[3 * x] = static_cast<uint8_t>(src[x]);
            row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
        }
        // Clears the 0 to 3 padding bytes at the end of the row.
        std::fill(row + 3 * image.Width(), row + rowSize, uint8_t{0});
        dst += rowSize;
    }
    return true;
}

bool saveBmp(const RgbImage& image, const std::filesystem::path& path, int dpi) {
    std::vector<uint8_t> bytes;
    try {
        // The whole file is built in memory first, so an empty or oversized image, or a lack of
        // memory, returns before path is touched.
        if (!EncodeBmp(image, dpi, bytes)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return WriteFileAtomic(path, bytes);
}

}  // namespace nibora
