/*
 * Picks one picture out of a cursor directory and decodes it into pixels and a hot spot.
 * LoadCursorFile reads the file up to a size limit and passes the bytes to DecodeCursor, which
 * selects an entry, checks that its data lies within the input, and lets the PNG signature decide
 * between DecodePngEntry and DecodeBitmap. The output cursor is cleared at the start and filled
 * only once the picture has decoded.
 */
#include "format/cursor_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "format/dib_pixel.h"
#include "format/png_codec.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {

namespace {

constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr size_t kInfoHeaderBytes = 40;
constexpr int kPreferredSide = 32;

struct Entry {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    uint32_t bytes = 0, offset = 0;
};

// Reads 16 bytes without checking; DecodeCursor makes sure beforehand that the whole directory is
// present.
Entry ReadEntry(const uint8_t* p) {
    Entry e;
    e.width = p[0] == 0 ? 256 : p[0];
    e.height = p[1] == 0 ? 256 : p[1];
    e.hotX = LoadU16LE(p + 4);
    e.hotY = LoadU16LE(p + 6);
    e.bytes = LoadU32LE(p + 8);
    e.offset = LoadU32LE(p + 12);
    return e;
}

// The colour of pixel x of a colour row, 0x00RRGGBB, and for 32 bits the alpha on top.
uint32_t RowColour(const uint8_t* row, int x, int bits, const std::array<uint32_t, 256>& palette) {
    // The palette array has 256 entries, so even an 8-bit index beyond the colours in the file is
    // valid and gives black.
    return bits == 32 ? LoadU32LE(row + 4 * static_cast<size_t>(x)) : DibPixel(row, x, bits, palette.data());
}

CursorStatus DecodeBitmap(const uint8_t* data, size_t size, RgbImage& image) {
    ByteReader r(data, size);
    const uint32_t headerSize = r.U32LE();
    const int32_t width = r.S32LE();
    const int32_t doubleHeight = r.S32LE();
    const uint16_t planes = r.U16LE();
    const uint16_t bits = r.U16LE();
    const uint32_t compression = r.U32LE();
    r.Skip(12);  // image size, resolution
    const uint32_t used = r.U32LE();
    // A header size within the data makes the later Seek land inside the entry.
    if (!r.Ok() || headerSize < kInfoHeaderBytes || headerSize > size) return CursorStatus::Damaged;
    if (planes != 1 || compression != 0) return CursorStatus::Unsupported;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return CursorStatus::Unsupported;
    // The height counts the colour rows and the mask rows; a negative one (top-down) is
    // not used by cursors.
    if (width <= 0 || doubleHeight <= 0 || doubleHeight % 2 != 0) return CursorStatus::Damaged;
    // A 32 x 32 cursor has a stored height of 64.
    const int height = doubleHeight / 2;
    if (width > kMaxCursorSide || height > kMaxCursorSide) return CursorStatus::TooLarge;

    const uint32_t paletteMax = bits <= 8 ? 1u << bits : 256u;
    // For 8 bits or fewer, 0 means a full palette. At higher depths 0 means none, but a stated
    // palette is still read, because the colour rows follow it.
    const uint32_t colours = used != 0 ? used : (bits <= 8 ? paletteMax : 0);
    // Keeps the loop below within the palette array.
    if (colours > paletteMax) return CursorStatus::Damaged;
    std::array<uint32_t, 256> palette{};
    // Header fields not read above, and any extra bytes of a longer header, are passed over here.
    r.Seek(headerSize);
    for (uint32_t i = 0; i < colours; ++i) palette[i] = r.U32LE() & 0xFFFFFFu;
    // Both strides are padded to 4 bytes: at width 32 with 4 bits, a colour row takes 16 bytes and
    // a mask row 4.
    const size_t colourStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const uint8_t* colourRows = r.Take(colourStride * static_cast<size_t>(height));
    // Covers the palette and the colour rows; it has to come before the end test, which means
    // something only after successful reads.
    if (!r.Ok()) return CursorStatus::Damaged;
    // A 32-bit image that ends after its colour rows has no mask; its alpha decides.
    const uint8_t* maskRows = bits == 32 && r.AtEnd() ? nullptr : r.Take(maskStride * static_cast<size_t>(height));
    if (!r.Ok()) return CursorStatus::Damaged;

    bool useAlpha = false;
    if (bits == 32) {
        // Byte 3 of each pixel is its alpha. If all are zero, using them would make the whole
        // cursor invisible, so the mask decides instead.
        for (size_t i = 3; i < colourStride * static_cast<size_t>(height); i += 4) useAlpha |= colourRows[i] != 0;
    }
    if (!image.Create(width, height)) return CursorStatus::TooLarge;
    for (int y = 0; y < height; ++y) {
        const size_t fileRow = static_cast<size_t>(height - 1 - y);
        const uint8_t* row = colourRows + fileRow * colourStride;
        const uint8_t* mask = maskRows ? maskRows + fileRow * maskStride : nullptr;
        uint32_t* out = image.Row(y);
        for (int x = 0; x < width; ++x) {
            uint32_t colour = RowColour(row, x, bits, palette);
            if (useAlpha) {
                out[x] = colour;
                continue;
            }
            colour &= 0xFFFFFFu;
            // The leftmost pixel is the top bit: x = 10 is byte 1, bit 5. Without a mask, pixels
            // count as unmasked and come out opaque.
            const bool masked = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1);
            if (!masked) {
                out[x] = 0xFF000000u | colour;
            } else {
                out[x] = colour == 0 ? 0u : 0xFF000000u;  // an inverting pixel shows black
            }
        }
    }
    return CursorStatus::Ok;
}

CursorStatus DecodePngEntry(const uint8_t* data, size_t size, RgbImage& image) {
    bool hasAlpha = false;
    int dpi = 0;
    switch (DecodePng(data, size, image, hasAlpha, dpi, kMaxCursorSide)) {
        case PngStatus::Ok: return CursorStatus::Ok;
        case PngStatus::TooLarge: return CursorStatus::TooLarge;
        default: return CursorStatus::Damaged;
    }
}

}  // namespace

CursorStatus DecodeCursor(const uint8_t* data, size_t size, CursorImage& cursor) {
    cursor = CursorImage();
    if (size < kDirectoryBytes) return CursorStatus::NotCursor;
    const int count = LoadU16LE(data + 4);
    if (LoadU16LE(data) != 0 || LoadU16LE(data + 2) != 2 || count == 0) return CursorStatus::NotCursor;
    // Every ReadEntry call below relies on this test.
    if (kDirectoryBytes + kEntryBytes * static_cast<size_t>(count) > size) return CursorStatus::Damaged;

    Entry chosen;
    int best = -1;
    for (int i = 0; i < count; ++i) {
        const Entry e = ReadEntry(data + kDirectoryBytes + kEntryBytes * static_cast<size_t>(i));
        const int distance = std::abs(std::max(e.width, e.height) - kPreferredSide);
        // The strict comparison keeps the first of equals: sides 16 and 48 are both 16 away from
        // 32, so the earlier entry wins.
        if (best < 0 || distance < best) {
            best = distance;
            chosen = e;
        }
    }
    // Testing the offset first keeps the subtraction from wrapping, and comparing with the
    // remainder avoids a 32-bit sum that could overflow. Only the chosen entry is checked, so a
    // bad range in another one does no harm.
    if (chosen.offset > size || chosen.bytes > size - chosen.offset) return CursorStatus::Damaged;
    const uint8_t* entry = data + chosen.offset;
    // The length test must come first, or memcmp could read past a very short entry.
    const bool png = chosen.bytes >= sizeof kPngSignature && std::memcmp(entry, kPngSignature, sizeof kPngSignature) == 0;
    RgbImage image;
    const CursorStatus status =
        png ? DecodePngEntry(entry, chosen.bytes, image) : DecodeBitmap(entry, chosen.bytes, image);
    if (status != CursorStatus::Ok) return status;
    // Limited by the decoded size, not the directory's: a hot spot at 40 in an image 32 wide
    // becomes 31.
    cursor.hotX = std::min(chosen.hotX, image.Width() - 1);
    cursor.hotY = std::min(chosen.hotY, image.Height() - 1);
    // Moved last, since the two lines above still need the image's size.
    cursor.image = std::move(image);
    return CursorStatus::Ok;
}

CursorStatus LoadCursorFile(const std::filesystem::path& path, CursorImage& cursor) {
    // DecodeCursor clears the cursor as well, but a failed read returns before reaching it.
    cursor = CursorImage();
    std::vector<uint8_t> bytes;
    switch (ReadWholeFile(path, bytes, kMaxCursorFileBytes)) {
        case FileReadResult::Ok: break;
        case FileReadResult::TooLarge: return CursorStatus::TooLarge;
        default: return CursorStatus::CannotOpen;
    }
    return DecodeCursor(bytes.data(), bytes.size(), cursor);
}

}  // namespace nibora
