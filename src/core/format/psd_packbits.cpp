/*
 * Packs a row of bytes into run-length codes and unpacks it again into a buffer of fixed size. The
 * packer makes one pass with a single open run, either repeat or literal, and writes it out when
 * the next byte does not fit it, when it is full or when the row ends. The unpacker compares each
 * run with both the input left and the room left before it copies, so a bad length ends in a
 * status and writes nothing beyond the row.
 */
#include "format/psd_packbits.h"

#include <algorithm>
#include <cstring>

namespace nibora {

namespace {

constexpr size_t kMaxRun = 128;

void EmitRepeat(uint8_t value, size_t length, std::vector<uint8_t>& out) {
    // The header is 1 - length as a signed byte: 128 gives -127 (0x81). Length 1 gives 0, which
    // reads back as a one-byte literal, so a lone byte needs no case of its own.
    out.push_back(static_cast<uint8_t>(1 - static_cast<int>(length)));
    out.push_back(value);
}

void EmitLiteral(const uint8_t* bytes, size_t length, std::vector<uint8_t>& out) {
    out.push_back(static_cast<uint8_t>(length - 1));
    out.insert(out.end(), bytes, bytes + length);
}

}  // namespace

size_t PackBitsRow(const uint8_t* row, size_t size, std::vector<uint8_t>& out) {
    const size_t before = out.size();
    if (size == 0) return 0;
    // The open run starts at row[start]; it is a repeat run of row[start] when repeat,
    // else a literal run of row[start, start + length).
    size_t start = 0, length = 1;
    // A single byte counts as a repeat run until its successor differs. The row A A B C C becomes
    // FF A, 00 B, FF C.
    bool repeat = true;
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = row[i];
        if (repeat) {
            if (b == row[start]) {
                if (length == kMaxRun) {
                    EmitRepeat(row[start], length, out);
                    start = i;
                    length = 1;
                } else {
                    ++length;
                }
            } else if (length == 1) {
                repeat = false;
                length = 2;
            } else {
                EmitRepeat(row[start], length, out);
                start = i;
                length = 1;
            }
        } else if (b == row[i - 1]) {
            // The literal's last byte and this one become a repeat run of two.
            EmitLiteral(row + start, length - 1, out);
            start = i - 1;
            length = 2;
            repeat = true;
        } else if (length == kMaxRun) {
            EmitLiteral(row + start, length, out);
            start = i;
            length = 1;
            repeat = true;
        } else {
            ++length;
        }
    }
    if (repeat) {
        EmitRepeat(row[start], length, out);
    } else {
        EmitLiteral(row + start, length, out);
    }
    return out.size() - before;
}

UnpackStatus UnpackBitsRow(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
    size_t i = 0, o = 0;
    while (o < size) {
        if (i >= inSize) return UnpackStatus::Short;
        const int h = static_cast<int8_t>(in[i++]);
        if (h == -128) continue;
        if (h >= 0) {
            const size_t n = static_cast<size_t>(h) + 1;
            const size_t avail = std::min(n, inSize - i);
            const size_t fit = std::min(avail, size - o);
            std::memcpy(out + o, in + i, fit);
            o += fit;
            i += avail;
            // Tested before Short: a literal that fills the row and claims still more is an
            // overrun, even if the input ends there too.
            if (fit < n && o == size) return UnpackStatus::Overrun;
            if (avail < n) return UnpackStatus::Short;
        } else {
            if (i >= inSize) return UnpackStatus::Short;
            const size_t n = static_cast<size_t>(1 - h);
            const size_t fit = std::min(n, size - o);
            std::memset(out + o, in[i++], fit);
            o += fit;
            if (fit < n) return UnpackStatus::Overrun;
        }
    }
    // Bytes left after a full row are runs past its end, unless they are no-op headers.
    while (i < inSize && in[i] == 0x80) ++i;
    return i < inSize ? UnpackStatus::Overrun : UnpackStatus::Ok;
}

}  // namespace nibora
