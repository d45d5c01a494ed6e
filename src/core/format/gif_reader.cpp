#include "format/gif_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "util/byte_io.h"

namespace nibora {

namespace {

// Bytes of the data sub-blocks that follow the minimum code size, in order.
class SubBlockBytes {
public:
    explicit SubBlockBytes(ByteReader& r) : r_(r) {}
    // False once the terminating empty block or the end of the file is reached.
    bool Next(uint8_t& b) {
        while (left_ == 0) {
            if (ended_) return false;
            const uint8_t* len = r_.Take(1);
            if (len == nullptr || *len == 0) {
                ended_ = true;
                return false;
            }
            left_ = *len;
        }
        const uint8_t* p = r_.Take(1);
        if (p == nullptr) {
            ended_ = true;
            return false;
        }
        --left_;
        b = *p;
        return true;
    }

private:
    ByteReader& r_;
    int left_ = 0;
    bool ended_ = false;
};

bool SkipSubBlocks(ByteReader& r) {
    for (;;) {
        const uint8_t* len = r.Take(1);
        if (len == nullptr) return false;
        if (*len == 0) return true;
        if (!r.Skip(*len)) return false;
    }
}

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
};

// Places decoded indices: left to right from the frame's corner, rows in order or in
// the four interlace passes; positions outside the screen are skipped.
class PixelSink {
public:
    PixelSink(RgbImage& image, const Frame& f, const uint32_t* colours)
        : image_(image), f_(f), colours_(colours) {
        done_ = f.width <= 0 || f.height <= 0;
    }
    bool Done() const { return done_; }
    void Put(uint8_t index) {
        const int sx = f_.left + x_, sy = f_.top + row_;
        if (sx < image_.Width() && sy < image_.Height()) image_.Row(sy)[sx] = colours_[index];
        if (++x_ < f_.width) return;
        x_ = 0;
        NextRow();
    }

private:
    void NextRow() {
        if (!f_.interlaced) {
            done_ = ++row_ >= f_.height;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        row_ += kStep[pass_];
        while (row_ >= f_.height) {
            if (++pass_ == 4) {
                done_ = true;
                return;
            }
            row_ = kStart[pass_];
        }
    }

    RgbImage& image_;
    const Frame& f_;
    const uint32_t* colours_;
    int x_ = 0, row_ = 0, pass_ = 0;
    bool done_ = false;
};

// LZW decoding of the image data into sink; false when the data runs out before the end
// code or the last row.
bool DecodeLzw(ByteReader& r, int minCodeSize, PixelSink& sink) {
    if (minCodeSize < 2 || minCodeSize > 9) return false;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    auto prefix = std::make_unique<uint16_t[]>(4096);
    auto suffix = std::make_unique<uint8_t[]>(4096);
    uint8_t stack[4096];
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = static_cast<uint8_t>(i);
    }
    int freeCode = clear + 2;
    int width = minCodeSize + 1;
    int prev = -1;  // -1: the next code follows a clear
    SubBlockBytes bytes(r);
    uint32_t acc = 0;
    int bits = 0;

    // Writes the string of code (a code in the table) and returns its first byte.
    auto emit = [&](int code) -> uint8_t {
        int n = 0;
        while (code >= clear) {
            stack[n++] = suffix[code];
            code = prefix[code];
        }
        stack[n++] = static_cast<uint8_t>(code);
        const uint8_t first = static_cast<uint8_t>(code);
        while (n > 0 && !sink.Done()) sink.Put(stack[--n]);
        return first;
    };

    while (!sink.Done()) {
        while (bits < width) {
            uint8_t b;
            if (!bytes.Next(b)) return false;
            acc |= uint32_t{b} << bits;
            bits += 8;
        }
        int code = static_cast<int>(acc & ((1u << width) - 1));
        acc >>= width;
        bits -= width;

        if (code == clear) {
            freeCode = clear + 2;
            width = minCodeSize + 1;
            prev = -1;
            continue;
        }
        if (code == end) break;
        if (prev < 0) {
            if (code >= freeCode) code = 0;
            emit(code);
            prev = code;
            continue;
        }
        uint8_t first;
        const bool known = code < freeCode;
        if (known) {
            first = emit(code);
        } else {
            // Not yet in the table: the previous string plus its own first byte.
            int c = prev;
            while (c >= clear) c = prefix[c];
            first = static_cast<uint8_t>(c);
            emit(prev);
            if (!sink.Done()) sink.Put(first);
        }
        int added = -1;
        if (freeCode < (1 << width)) {
            // prev is always below freeCode, so every chain of prefixes descends.
            prefix[freeCode] = static_cast<uint16_t>(prev);
            suffix[freeCode] = first;
            added = freeCode++;
            if (freeCode == (1 << width) && width < 12) ++width;
        }
        if (known) {
            prev = code;
        } else if (added >= 0) {
            prev = added;
        }
    }
    return true;
}

// The most pixels LZW data of dataBytes bytes can give: at most 8 * dataBytes /
// (minCodeSize + 1) codes, the k-th code after a clear giving at most k pixels, and no
// string longer than the 4096 entries of the table.
uint64_t LzwMostPixels(size_t dataBytes, int minCodeSize) {
    const uint64_t codes = uint64_t{8} * dataBytes / static_cast<uint64_t>(minCodeSize + 1);
    constexpr uint64_t kLongest = 4096;
    if (codes <= kLongest) return codes * (codes + 1) / 2;
    return kLongest * (kLongest + 1) / 2 + (codes - kLongest) * kLongest;
}

}  // namespace

GifStatus DecodeGif(const uint8_t* data, size_t size, RgbImage& image, int maxSide) {
    image.Free();
    ByteReader r(data, size);
    const uint8_t* sig = r.Take(6);
    if (sig == nullptr || (std::memcmp(sig, "GIF87a", 6) != 0 && std::memcmp(sig, "GIF89a", 6) != 0)) {
        return GifStatus::Failed;
    }
    const int screenW = r.U16LE();
    const int screenH = r.U16LE();
    const uint8_t packed = r.U8();
    const uint8_t background = r.U8();
    r.Skip(1);  // aspect ratio
    if (!r.Ok()) return GifStatus::Failed;
    if (maxSide > 0 && (screenW > maxSide || screenH > maxSide)) return GifStatus::TooLarge;
    if (screenW == 0 || screenH == 0) return GifStatus::Failed;

    uint32_t palette[256] = {};
    int paletteSize = 0;
    auto readTable = [&](int count) {
        const uint8_t* p = r.Take(static_cast<size_t>(count) * 3);
        if (p == nullptr) return false;
        for (int i = 0; i < count; ++i) {
            palette[i] = 0xFF000000u | (uint32_t{p[3 * i]} << 16) | (uint32_t{p[3 * i + 1]} << 8) | p[3 * i + 2];
        }
        paletteSize = count;
        return true;
    };
    if ((packed & 0x80) && !readTable(2 << (packed & 7))) return GifStatus::Failed;

    for (;;) {
        const uint8_t* block = r.Take(1);
        if (block == nullptr) return GifStatus::Failed;
        if (*block == 0x21) {
            if (r.Take(1) == nullptr || !SkipSubBlocks(r)) return GifStatus::Failed;
            continue;
        }
        if (*block != 0x2C) return GifStatus::Failed;  // the trailer before any image too
        Frame f;
        f.left = r.U16LE();
        f.top = r.U16LE();
        f.width = r.U16LE();
        f.height = r.U16LE();
        const uint8_t flags = r.U8();
        if (!r.Ok() || f.width == 0 || f.height == 0) return GifStatus::Failed;  // an image of no pixels
        f.interlaced = (flags & 0x40) != 0;
        if ((flags & 0x80) && !readTable(2 << (flags & 7))) return GifStatus::Failed;
        const uint8_t* minCode = r.Take(1);
        if (minCode == nullptr) return GifStatus::Failed;
        // Data that cannot fill the visible part of the frame is refused before the
        // screen is allocated.
        const int64_t visibleW = std::max(0, std::min(f.width, screenW - f.left));
        const int64_t visibleH = std::max(0, std::min(f.height, screenH - f.top));
        if (static_cast<uint64_t>(visibleW * visibleH) > LzwMostPixels(r.Remaining(), std::max<int>(*minCode, 2))) {
            return GifStatus::Failed;
        }

        // Every index names its palette colour; one beyond the palette the background's.
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) colours[i] = palette[i < paletteSize ? i : background] | 0xFF000000u;
        if (!image.Create(screenW, screenH)) return GifStatus::Failed;
        image.Fill(colours[background]);
        PixelSink sink(image, f, colours);
        if (!DecodeLzw(r, *minCode, sink)) {
            image.Free();
            return GifStatus::Failed;
        }
        return GifStatus::Ok;
    }
}

}  // namespace nibora
