#pragma once
// Selection files: the selection values of a canvas rectangle, kept on their own or beside
// a PNG of the selected pixels. Little-endian: the magic "NBRW2SEL", the rectangle
// (x, y, width, height as int32), the byte length of a zlib stream and the stream of
// width x height values, rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "image/box.h"
#include "image/grey_image.h"

namespace nibora {

inline constexpr char kSelectionMagic[8] = {'N', 'B', 'R', 'W', '2', 'S', 'E', 'L'};
inline constexpr size_t kSelectionHeaderSize = 28;
inline constexpr const char* kSelectionSuffix = "nbrsel";

enum class SelectionFileStatus {
    Ok,
    CannotRead,  // the file could not be opened or read
    BadMagic,
    Truncated,   // the header or the stream ends early
    BadSize,     // a side not positive or beyond the canvas limit, or more values than the stream can hold
    BadData,     // the stream is damaged or gives another number of values
    NoMemory,
};

// A rectangle of the canvas and its values (values is rect.w x rect.h).
struct SelectionMask {
    Rect rect;
    GreyImage values;
};

// Reads a selection file held in memory; on failure mask is left as it was.
SelectionFileStatus DecodeSelection(const uint8_t* data, size_t size, SelectionMask& mask);
SelectionFileStatus ReadSelectionFile(const std::filesystem::path& path, SelectionMask& mask);

// The file's bytes; false when memory runs out or the sizes do not match.
bool EncodeSelection(const Rect& rect, const GreyImage& values, std::vector<uint8_t>& out);
// Writes through a temporary file: a failure leaves an existing file as it was.
bool WriteSelectionFile(const std::filesystem::path& path, const Rect& rect, const GreyImage& values);

// The selection file kept beside a picture: the same path with the suffix "nbrsel".
std::filesystem::path SelectionPathFor(const std::filesystem::path& picture);

}  // namespace nibora
