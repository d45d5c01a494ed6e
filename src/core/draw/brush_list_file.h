#pragma once
// brush.dat: "NBR2BR", version 0, then typed blocks (0 entries, 1 registered slots,
// 2 presets) each with a 32-bit length, ending with block type 255.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace nibora {

class BrushList;

enum class ListFileResult {
    Ok,
    Missing,    // no file, or it could not be read
    BadFormat,  // wrong magic or version: the list is left as it was
};

// Replaces list with the file's brushes. Blocks of unknown type are skipped; a block that
// runs past the end of the data ends the reading with what was complete.
ListFileResult ParseBrushList(std::span<const uint8_t> data, BrushList& list);
ListFileResult ReadBrushList(const std::filesystem::path& path, BrushList& list);

std::vector<uint8_t> SerializeBrushList(const BrushList& list);
// Written through a temporary file; a failure leaves the old file untouched.
bool WriteBrushList(const std::filesystem::path& path, const BrushList& list);

}  // namespace nibora
