#pragma once
// Writing a file without ever destroying what was there: the data goes to a temporary
// file in the target's folder, is flushed to disk and then renamed over the target in
// one step, and the folder is synced. Any failure (no space, a write error, a file-size
// limit, a crash) leaves the target exactly as it was and removes the temporary file.
// Where the file system allows (O_TMPFILE) the temporary file has no name until it is
// complete, so even a killed process leaves nothing behind while it writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace nibora {

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // an uncommitted file is discarded

    // Creates the temporary file; false when the folder is not writable or the target
    // exists and may not be written.
    bool Open();
    // Buffered; false once any write failed (later writes then do nothing).
    bool Write(const void* data, size_t size);
    bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
    // Bytes written so far (the file's size after the pending buffer is flushed).
    uint64_t Size() const { return written_ + buffer_.size(); }
    // Overwrites bytes already written (a size field known only after its data).
    bool Patch(uint64_t offset, const void* data, size_t size);
    // Cuts the file back to size bytes (drops a part that could not be completed).
    bool Truncate(uint64_t size);
    bool Failed() const { return failed_; }

    // Flushes, syncs and renames over the target; false (target untouched, temporary file
    // removed) on any failure.
    bool Commit();
    // Removes the temporary file; the target stays untouched.
    void Discard();

    const std::filesystem::path& Target() const { return target_; }
    // Empty while the file is unnamed (until Commit).
    const std::filesystem::path& TempPath() const { return tempPath_; }

private:
    bool Flush();
    bool NameUnnamed();  // links the unnamed file under a temporary name
    bool WriteAll(const uint8_t* data, size_t size);

    std::filesystem::path target_;
    std::filesystem::path tempPath_;
    std::vector<uint8_t> buffer_;
    uint64_t written_ = 0;
    int fd_ = -1;
    bool failed_ = false;
};

// Writes bytes to path through an AtomicFile.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace nibora
