#pragma once
// Result codes of the document and image readers. The open flow turns each into its
// message: 1 -> 41002, 2 -> 41003, 3 -> 41004, 4 -> 41005, 6 -> 41001, others -> 41000.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace nibora {

enum class ReadResult : int {
    Ok = 0,
    TooLarge = 1,     // an image side above 9999
    CannotOpen = 2,
    FormatError = 3,  // not this format, an unknown version, a header the reader refuses
    NoMemory = 4,     // also sizes or counts the document model refuses
    LoadFailed = 5,   // an image the generic reader could not read
    Damaged = 6,      // data cut short or not decodable
};

// Reads a whole document file for a reader: CannotOpen when it cannot be read, NoMemory
// when it is too large to hold.
ReadResult ReadDocumentFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// Plain-text description of a result (the command line prints it; the UI shows the
// language table's text of the matching message number instead).
const char* ReadResultMessage(ReadResult result);
// The language-table message number the open flow shows for a result.
int ReadResultMessageId(ReadResult result);

}  // namespace nibora
