/*
 * Turns file-reading outcomes into reader result codes, and those codes into a plain text or a
 * message number.
 */
#include "format/read_result.h"

#include "util/whole_file.h"

namespace nibora {

ReadResult ReadDocumentFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
    const FileReadResult fr = ReadWholeFile(path, bytes);
    // ReadResult::TooLarge speaks of image sides, so a file with too many bytes is reported as
    // lack of memory instead.
    if (fr == FileReadResult::TooLarge) return ReadResult::NoMemory;
    return fr == FileReadResult::Ok ? ReadResult::Ok : ReadResult::CannotOpen;
}

const char* ReadResultMessage(ReadResult result) {
    switch (result) {
        case ReadResult::Ok: return "success";
        case ReadResult::TooLarge: return "image size too large";
        case ReadResult::CannotOpen: return "cannot open the file";
        case ReadResult::FormatError: return "format error";
        case ReadResult::NoMemory: return "not enough memory";
        case ReadResult::Damaged: return "data corrupted";
        // Leaves the switch for the general text below, which also serves values outside the enum.
        case ReadResult::LoadFailed: break;
    }
    return "failed to load the image";
}

int ReadResultMessageId(ReadResult result) {
    switch (result) {
        case ReadResult::Ok: return 0;
        case ReadResult::TooLarge: return 41002;
        case ReadResult::CannotOpen: return 41003;
        case ReadResult::FormatError: return 41004;
        case ReadResult::NoMemory: return 41005;
        // The numbers do not follow the enum order: Damaged is 6 but maps to 41001, so they cannot
        // be computed from the code.
        case ReadResult::Damaged: return 41001;
        case ReadResult::LoadFailed: break;
    }
    return 41000;
}

}  // namespace nibora
