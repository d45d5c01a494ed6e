/*
 * Stores the bytes of an undo record in a memory block or a numbered temporary file and reads them
 * back in the same order. A writer chooses the place once, when constructed, and the record counts
 * as having data only after Finish succeeds. Failures in writer and reader are sticky, so callers
 * can run a series of calls and check once at the end. Both hold references to the record, which
 * must outlive them.
 */
#include "undo/undo_storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "util/byte_io.h"

namespace nibora {

// Removes the files still registered; the error code keeps a failed removal from throwing out of
// the destructor.
UndoStorage::~UndoStorage() {
    for (int n : inUse_) {
        std::error_code ec;
        std::filesystem::remove(FilePath(n), ec);
    }
}

std::filesystem::path UndoStorage::FilePath(int number) const {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.tmp", number);
    return tempDir / name;
}

int UndoStorage::CreateFile(std::FILE*& file) {
    if (tempDir.empty()) return -1;
    // The counter runs through 0000..4095 cyclically. A number still held by a record, or
    // a file made by someone else, is passed over so that no two records share a file.
    for (int tries = 0; tries < kFileNumbers; ++tries) {
        const int n = counter_;
        counter_ = (counter_ + 1) % kFileNumbers;
        if (inUse_.count(n)) continue;
        const int fd = ::open(FilePath(n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another number; other errors end the search.
            if (errno == EEXIST) continue;
            return -1;
        }
        file = ::fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            // The number is not in inUse_ yet, so nothing else would remove this file later.
            std::error_code ec;
            std::filesystem::remove(FilePath(n), ec);
            return -1;
        }
        inUse_.insert(n);
        return n;
    }
    return -1;
}

void UndoStorage::Drop(UndoRecord& r) {
    if (r.fileNumber >= 0) {
        std::error_code ec;
        std::filesystem::remove(FilePath(r.fileNumber), ec);
        inUse_.erase(r.fileNumber);
        r.fileNumber = -1;
    }
    // Swapping with an empty vector releases the memory, whereas clear() would keep the capacity.
    std::vector<uint8_t>().swap(r.block);
    r.blockSize = 0;
    r.hasData = false;
}

UndoWriter::UndoWriter(UndoStorage& storage, UndoRecord& record, uint64_t bound)
    : storage_(storage), record_(record) {
    storage_.Drop(record_);
    auto tryFile = [&] {
        const int n = storage_.CreateFile(file_);
        if (n < 0) return false;
        record_.fileNumber = static_cast<int16_t>(n);
        return true;
    };
    auto tryMemory = [&] {
        try {
            // Reserving the whole bound brings a shortage of memory to light here, while a file
            // can still be tried instead.
            record_.block.reserve(static_cast<size_t>(bound));
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        memory_ = true;
        return true;
    };
    // A bound of exactly 512000 still tries memory first; 512001 tries a file first.
    const bool fileFirst = bound > UndoStorage::kFileThreshold || storage_.preferFiles;
    const bool ok = fileFirst ? (tryFile() || tryMemory()) : (tryMemory() || tryFile());
    if (!ok) failed_ = true;
}

UndoWriter::~UndoWriter() {
    if (!finished_) Finish();
}

void UndoWriter::Bytes(const void* data, size_t n) {
    if (failed_ || n == 0) return;
    if (memory_) {
        try {
            const auto* p = static_cast<const uint8_t*>(data);
            record_.block.insert(record_.block.end(), p, p + n);
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return;
        }
    } else if (std::fwrite(data, 1, n, file_) != n) {
        failed_ = true;
        return;
    }
    written_ += n;
}

void UndoWriter::U16(uint16_t v) {
    uint8_t b[2];
    StoreU16LE(b, v);
    Bytes(b, 2);
}

void UndoWriter::U32(uint32_t v) {
    uint8_t b[4];
    StoreU32LE(b, v);
    Bytes(b, 4);
}

// A repeated call changes nothing and returns the first outcome, so the destructor can call this
// for writers left unfinished.
bool UndoWriter::Finish() {
    if (finished_) return !failed_;
    finished_ = true;
    if (file_) {
        // Closing flushes the buffered bytes, so a full disk may show up only here.
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
    }
    // blockSize has 32 bits, so longer data is dropped as a failure rather than recorded with a
    // wrapped size.
    if (failed_ || written_ > UINT32_MAX) {
        storage_.Drop(record_);
        failed_ = true;
        return false;
    }
    // The block was reserved for the upper bound, which packed tiles may leave largely unused.
    if (memory_) record_.block.shrink_to_fit();
    record_.blockSize = static_cast<uint32_t>(written_);
    record_.hasData = true;
    return true;
}

UndoReader::UndoReader(const UndoStorage& storage, const UndoRecord& record) : record_(record) {
    if (!record.hasData) {
        ok_ = false;
        return;
    }
    size_ = record.blockSize;
    if (record.fileNumber >= 0) {
        file_ = std::fopen(storage.FilePath(record.fileNumber).c_str(), "rb");
        if (!file_) ok_ = false;
    } else if (record.block.size() < size_) {
        ok_ = false;
    }
}

UndoReader::~UndoReader() {
    if (file_) std::fclose(file_);
}

bool UndoReader::Read(void* out, size_t n) {
    if (!ok_ || n > Remaining()) {
        ok_ = false;
        // The output is zeroed on failure, so U8, U16 and U32 return 0 instead of stale bytes.
        std::memset(out, 0, n);
        return false;
    }
    if (file_) {
        if (std::fread(out, 1, n, file_) != n) {
            ok_ = false;
            std::memset(out, 0, n);
            return false;
        }
    } else {
        std::memcpy(out, record_.block.data() + pos_, n);
    }
    pos_ += n;
    return true;
}

bool UndoReader::Skip(size_t n) {
    if (!ok_ || n > Remaining()) {
        ok_ = false;
        return false;
    }
    if (file_ && std::fseek(file_, static_cast<long>(n), SEEK_CUR) != 0) {
        ok_ = false;
        return false;
    }
    pos_ += n;
    return true;
}

uint8_t UndoReader::U8() {
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

uint16_t UndoReader::U16() {
    uint8_t b[2];
    Read(b, 2);
    return LoadU16LE(b);
}

uint32_t UndoReader::U32() {
    uint8_t b[4];
    Read(b, 4);
    return LoadU32LE(b);
}

}  // namespace nibora
