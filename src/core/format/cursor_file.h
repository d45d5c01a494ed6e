#pragma once
// Windows cursor files (.cur), the drawing cursor of the brush and dot tools.
//
// A file is a directory (reserved 0, type 2, entry count) of 16-byte entries: width and
// height (0 stands for 256), two unused bytes, the hot spot x and y, and the size and
// offset of the entry's data. The data is either a PNG or a bottom-up device-independent
// bitmap of 1, 4, 8, 24 or 32 bits (uncompressed) whose header gives twice the height:
// the colour rows followed by the 1-bit AND mask, each row padded to 4 bytes.
//
// One entry is read: the one whose larger side is nearest 32 pixels (the usual cursor
// size), the first of equals. Pixels come out as 0xAARRGGBB with straight alpha:
// - a 32-bit bitmap with any nonzero alpha uses its alpha and ignores the AND mask (which
//   may then be missing);
// - otherwise a set AND bit makes the pixel transparent when its colour is black; with
//   any other colour the screen under it would be inverted, which is shown as opaque
//   black instead (cursors have no inverting pixels here); a clear AND bit gives the
//   opaque colour.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "image/rgb_image.h"

namespace nibora {

enum class CursorStatus {
    Ok,
    CannotOpen,   // the file cannot be read
    NotCursor,    // no cursor directory (another kind of file, an icon, no entries)
    TooLarge,     // an image side above kMaxCursorSide, or a file above kMaxCursorFileBytes
    Unsupported,  // a compression or bit depth cursors do not use
    Damaged,      // entries or image data past the end of the input, contradicting headers
};

inline constexpr int kMaxCursorSide = 256;
inline constexpr uint64_t kMaxCursorFileBytes = 16u << 20;

struct CursorImage {
    RgbImage image;  // top-down, alpha in the fourth byte
    int hotX = 0;    // within the image (a hot spot outside is moved to the nearest edge pixel)
    int hotY = 0;
};

// Decodes a cursor file held in memory. On failure cursor is left empty.
CursorStatus DecodeCursor(const uint8_t* data, size_t size, CursorImage& cursor);
CursorStatus LoadCursorFile(const std::filesystem::path& path, CursorImage& cursor);

}  // namespace nibora
