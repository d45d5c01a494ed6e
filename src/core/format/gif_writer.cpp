/*
 * Turns frames of palette indices into the bytes of an animated GIF, appended to a vector the
 * caller owns. The caller appends the header once, then the frames, then the end, giving the same
 * GifScreen to header and frames so that sizes and colour depth agree. Each frame's pixels pass
 * through EncodeGifLzw, which has EncodeCodes pack LZW codes into a scratch buffer and then cuts
 * them into length-prefixed blocks. The string table is a template parameter, chosen by alphabet
 * size.
 */
#include "format/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace nibora {

namespace {

// Serves as the reset point: codes are handed out only below it, so 4094 is the highest one in a
// table.
constexpr int kMaxCode = 4095;

// Low byte first: 300 becomes 44, 1. Bits above the sixteenth are lost, so larger values must be
// limited beforehand.
void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Codes packed least significant bit first into a contiguous buffer; the sub-block
// lengths are put in afterwards.
class CodeWriter {
public:
    explicit CodeWriter(uint8_t* out) : out_(out) {}
    // Fewer than 32 bits wait between calls and a code adds at most 12, so the 64-bit accumulator
    // cannot overflow. Code 4 then code 1, both 3 bits wide, give 4 + (1 << 3) = 12.
    void Put(uint32_t code, int width) {
        acc_ |= uint64_t{code} << bits_;
        bits_ += width;
        if (bits_ >= 32) {
            const uint32_t word = static_cast<uint32_t>(acc_);
            std::memcpy(out_ + size_, &word, 4);  // little-endian target
            size_ += 4;
            acc_ >>= 32;
            bits_ -= 32;
        }
    }
    // Writes the waiting bits, the last byte padded with zeros above them. Call it once, after the
    // last Put.
    size_t Finish() {
        for (; bits_ > 0; bits_ -= 8, acc_ >>= 8) out_[size_++] = static_cast<uint8_t>(acc_);
        bits_ = 0;
        return size_;
    }

private:
    uint8_t* out_;
    size_t size_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

// The string table as a direct index of (prefix << c0) + pixel: for small alphabets it is
// small enough to clear at every reset, and a lookup is one load.
class DirectTable {
public:
    // The array comes uninitialised from new, so Clear must run before the first Find. With c0 4
    // it has 65536 entries.
    explicit DirectTable(int c0) : c0_(c0), codes_(new uint16_t[size_t{kMaxCode + 1} << c0]) { Clear(); }
    void Clear() { std::memset(codes_.get(), 0, (size_t{kMaxCode + 1} << c0_) * sizeof(uint16_t)); }
    // 0 when absent (codes in the table are never below clear + 2).
    int Find(uint32_t key) const { return codes_[key]; }
    void Add(uint32_t key, int code) { codes_[key] = static_cast<uint16_t>(code); }

private:
    int c0_;
    std::unique_ptr<uint16_t[]> codes_;
};

// The string table as an open hash of 8192 slots, each key x 4096 + code, all ones when
// empty, probing forward one slot at a time.
class HashTable {
public:
    // Ignores the alphabet size; the parameter lets EncodeCodes construct either table the same
    // way.
    explicit HashTable(int) { Clear(); }
    void Clear() { std::memset(slots_, 0xFF, sizeof slots_); }
    int Find(uint32_t key) const {
        // Ends because an empty slot remains: at most 4095 codes are added between clears, about
        // half of the 8192 slots.
        for (uint32_t i = Slot(key);; i = (i + 1) & kMask) {
            const uint32_t s = slots_[i];
            if (s == kEmpty) return 0;
            if ((s >> 12) == key) return static_cast<int>(s & 0xFFF);
        }
    }
    void Add(uint32_t key, int code) {
        uint32_t i = Slot(key);
        while (slots_[i] != kEmpty) i = (i + 1) & kMask;
        // A key has at most 20 bits (a 12-bit prefix and 8 pixel bits), so it fits above the code.
        // With codes up to 4094, no entry equals kEmpty.
        slots_[i] = (key << 12) | static_cast<uint32_t>(code);
    }

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr uint32_t kMask = 8191;
    static uint32_t Slot(uint32_t key) { return ((key >> 12) ^ key) & kMask; }
    uint32_t slots_[8192];
};

// Extends the current string while the table knows it, otherwise outputs its code and restarts
// from the new pixel. With c0 2, pixels 1 1 1 1 give the codes 4 (clear), 1, 6, 1, 5 (end), where
// 6 stands for the pair 1 1. Masking keeps pixels inside the alphabet, and so keys inside the
// table.
template <class Table>
size_t EncodeCodes(const uint8_t* pixels, size_t count, int c0, uint8_t* buffer) {
    const int clear = 1 << c0;
    const int end = clear + 1;
    const uint32_t mask = static_cast<uint32_t>(clear - 1);
    int next = clear + 2;
    int width = c0 + 1;
    auto table = std::make_unique<Table>(c0);
    CodeWriter writer(buffer);
    auto output = [&](int code) {
        writer.Put(static_cast<uint32_t>(code), width);
        // Tested before the new string is added, because a decoder's table lags one entry behind.
        // With c0 2, the third code after a clear still has 3 bits and the fourth has 4.
        if (next >= (1 << width) && width < 12) ++width;
    };
    output(clear);
    if (count > 0) {
        uint32_t prefix = pixels[0] & mask;
        for (size_t i = 1; i < count; ++i) {
            const uint32_t p = pixels[i] & mask;
            const uint32_t key = (prefix << c0) | p;
            if (const int code = table->Find(key)) {
                prefix = static_cast<uint32_t>(code);
                continue;
            }
            output(static_cast<int>(prefix));
            if (next < kMaxCode) {
                table->Add(key, next++);
            } else {
                // Must go out before width is reset, since the decoder still reads at the old
                // width. The pixel in p is not lost: it starts the next string.
                output(clear);
                next = clear + 2;
                width = c0 + 1;
                table->Clear();
            }
            prefix = p;
        }
        output(static_cast<int>(prefix));
    }
    output(end);
    return writer.Finish();
}

}  // namespace

std::vector<uint32_t> GifRamp(int colourBits, uint32_t line, uint32_t background) {
    // n runs from 2 to 256, so the division by n - 1 below is never by zero.
    const int n = 1 << (std::clamp(colourBits, 0, 7) + 1);
    std::vector<uint32_t> ramp(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint32_t c = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int b = static_cast<int>((background >> shift) & 0xFF);
            const int l = static_cast<int>((line >> shift) & 0xFF);
            // Signed arithmetic lets a channel fall as well as rise: from 10 to 0 over 4 entries,
            // i = 1 gives 10 + (-10 / 3) = 7.
            c |= static_cast<uint32_t>(b + (l - b) * i / (n - 1)) << shift;
        }
        ramp[static_cast<size_t>(i)] = c;
    }
    return ramp;
}

void EncodeGifLzw(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out) {
    const int c0 = std::clamp(minCodeSize, 2, 8);
    // Every pixel costs at most one code of 12 bits, plus the clear codes, the first and
    // the end code and the bytes the accumulator may round up to.
    std::vector<uint8_t> codes(count * 12 / 8 + count / 4000 * 2 + 16);
    const size_t n = c0 <= 4 ? EncodeCodes<DirectTable>(pixels, count, c0, codes.data())
                             : EncodeCodes<HashTable>(pixels, count, c0, codes.data());
    // Room for the codes, one length byte per block, the code size byte and the terminator.
    out.reserve(out.size() + n + n / 255 + 3);
    out.push_back(static_cast<uint8_t>(c0));
    // 600 bytes of codes become blocks of 255, 255 and 90. Even with count 0 there is one block,
    // holding the clear and end codes.
    for (size_t at = 0; at < n; at += 255) {
        const size_t len = std::min<size_t>(255, n - at);
        out.push_back(static_cast<uint8_t>(len));
        out.insert(out.end(), codes.begin() + static_cast<ptrdiff_t>(at), codes.begin() + static_cast<ptrdiff_t>(at + len));
    }
    out.push_back(0);
}

void AppendGifHeader(const GifScreen& screen, std::vector<uint8_t>& out) {
    static const char kSignature[] = "GIF89a";
    out.insert(out.end(), kSignature, kSignature + 6);
    Put16(out, screen.width);
    Put16(out, screen.height);
    const int k = std::clamp(screen.colourBits, 0, 7);
    // The top bit announces the global table and the low three bits give its size as 2^(k+1): k =
    // 7 yields 0xF7.
    out.push_back(static_cast<uint8_t>(0x80 | (k << 4) | k));
    out.push_back(0);  // background index
    out.push_back(0);  // aspect
    const size_t n = size_t{1} << (k + 1);
    for (size_t i = 0; i < n; ++i) {
        // The table must have exactly the announced length, so missing palette entries are written
        // as black and surplus ones are left out.
        const uint32_t c = i < screen.palette.size() ? screen.palette[i] : 0;
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
}

void AppendGifFrame(const GifScreen& screen, const uint8_t* indices, int delay, std::vector<uint8_t>& out) {
    const uint8_t control[] = {0x21, 0xF9, 0x04, 0x04};
    out.insert(out.end(), control, control + 4);
    Put16(out, std::clamp(delay, 0, kGifMaxDelay));
    out.push_back(0);  // transparent index (unused)
    out.push_back(0);
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, screen.width);
    Put16(out, screen.height);
    // No local colour table and no interlacing, so the global table applies and rows go in order.
    out.push_back(0);
    const int k = std::clamp(screen.colourBits, 0, 7);
    // Two-colour frames still use a minimum code size of 2, the least that LZW image data in a GIF
    // may have.
    EncodeGifLzw(indices, static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height), std::max(k + 1, 2),
                 out);
}

void AppendGifEnd(std::vector<uint8_t>& out) {
    static const uint8_t kLoop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                    0x03, 0x01, 0x00, 0x00, 0x00};
    out.insert(out.end(), kLoop, kLoop + sizeof kLoop);
    // The trailer ends the GIF, so no further frame may be appended after this call.
    out.push_back(0x3B);
}

}  // namespace nibora
