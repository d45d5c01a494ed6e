#pragma once
// Pixels of device-independent bitmap rows, shared by the BMP and cursor readers.
#include <cstddef>
#include <cstdint>

namespace nibora {

// Pixel x of a row of 1, 4 or 8 bits (an index into palette, which holds every index the
// depth can give) or of 24 bits (blue, green, red), as 0x00RRGGBB.
inline uint32_t DibPixel(const uint8_t* row, int x, int bits, const uint32_t* palette) {
    switch (bits) {
        case 1: return palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        case 4: return palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        case 8: return palette[row[x]];
        default: {
            const uint8_t* p = row + 3 * static_cast<size_t>(x);
            return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
        }
    }
}

}  // namespace nibora
