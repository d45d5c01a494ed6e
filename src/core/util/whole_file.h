#pragma once
// Reading a whole file into memory: the size comes from the file itself, so the memory
// used follows the bytes actually present.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace nibora {

enum class FileReadResult { Ok, CannotOpen, TooLarge, ReadError };

// Reads all of path into out. maxSize refuses a larger file before anything is allocated.
FileReadResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                             uint64_t maxSize = UINT64_MAX);
// Reads at most size bytes from the start of path (fewer when the file is shorter).
bool ReadFileHead(const std::filesystem::path& path, uint8_t* out, size_t size, size_t& got);
// Reads the first min(maxBytes, file size) bytes of path into out.
bool ReadFilePrefix(const std::filesystem::path& path, uint64_t maxBytes, std::vector<uint8_t>& out);

}  // namespace nibora
