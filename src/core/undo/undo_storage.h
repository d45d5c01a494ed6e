#pragma once
// Writing and reading the data of undo records, in memory or in the numbered temporary
// files "%04d.tmp" of the process's temporary directory. Large data (over 512000 bytes),
// or all data when files are preferred, tries a file first and memory second; smaller
// data the other way round.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "undo/undo_record.h"

namespace nibora {

class UndoStorage {
public:
    static constexpr uint32_t kFileThreshold = 512000;
    static constexpr int kFileNumbers = 4096;

    std::filesystem::path tempDir;  // empty: no files, data stays in memory
    bool preferFiles = false;       // OptFlag bit 3

    ~UndoStorage();

    // Deletes the record's data (its file or block).
    void Drop(UndoRecord& r);
    std::filesystem::path FilePath(int number) const;
    int FilesInUse() const { return static_cast<int>(inUse_.size()); }

private:
    friend class UndoWriter;
    friend class UndoReader;
    // Creates the next free numbered file; -1 when none can be made.
    int CreateFile(std::FILE*& file);

    int counter_ = 0;
    std::set<int> inUse_;
};

// Sequential writer of one record's data. bound is an upper bound of the bytes to come;
// it decides the storage. After Finish the record holds the data, or none at all when
// no storage could be had or a write failed.
class UndoWriter {
public:
    UndoWriter(UndoStorage& storage, UndoRecord& record, uint64_t bound);
    ~UndoWriter();
    UndoWriter(const UndoWriter&) = delete;
    UndoWriter& operator=(const UndoWriter&) = delete;

    void Bytes(const void* data, size_t n);
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    bool Failed() const { return failed_; }
    bool Finish();

private:
    UndoStorage& storage_;
    UndoRecord& record_;
    std::FILE* file_ = nullptr;
    bool memory_ = false;
    bool failed_ = false;
    bool finished_ = false;
    uint64_t written_ = 0;
};

// Sequential reader of one record's data. Reads that run past the data fail and give 0.
class UndoReader {
public:
    UndoReader(const UndoStorage& storage, const UndoRecord& record);
    ~UndoReader();
    UndoReader(const UndoReader&) = delete;
    UndoReader& operator=(const UndoReader&) = delete;

    bool Ok() const { return ok_; }
    bool Read(void* out, size_t n);
    bool Skip(size_t n);
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t Remaining() const { return size_ - pos_; }

private:
    const UndoRecord& record_;
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace nibora
