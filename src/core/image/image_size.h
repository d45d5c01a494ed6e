#pragma once
// Size check shared by the plain image types: a request is refused before allocating when
// a side is not positive or the buffer would pass kMaxImageBytes (no allocation of absurd
// sizes from a corrupt file header, and no overflow in the byte count).
#include <cstddef>
#include <cstdint>

namespace nibora {

inline constexpr uint64_t kMaxImageBytes = uint64_t{1} << 32;  // 4 GiB per image

// Bytes of a w x h image whose rows are rowBytes long, or 0 when the size is refused.
// Rows stay shorter than 2 GiB so that strides fit an int.
inline size_t ImageBytes(int w, int h, uint64_t rowBytes) {
    if (w <= 0 || h <= 0 || rowBytes == 0 || rowBytes > INT32_MAX) return 0;
    const uint64_t bytes = rowBytes * static_cast<uint64_t>(h);
    return bytes > kMaxImageBytes ? 0 : static_cast<size_t>(bytes);
}

}  // namespace nibora
