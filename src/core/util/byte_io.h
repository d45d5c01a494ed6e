#pragma once
// Little- and big-endian readers and writers over byte buffers, for the file formats.
// The reader never reads past its input: a read that does not fit returns 0 (or false),
// consumes nothing and leaves the reader failed, so a parser can read a whole header and
// check Ok() once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace nibora {

inline uint16_t LoadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32LE(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t LoadU16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadU32BE(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline void StoreU16LE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreU16BE(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void StoreU32BE(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

    size_t Size() const { return size_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ == size_; }
    // False once any read or skip did not fit.
    bool Ok() const { return ok_; }
    const uint8_t* Data() const { return data_; }

    // Pointer to the next n bytes, consumed; null (and failed) when fewer remain.
    const uint8_t* Take(size_t n) {
        if (n > Remaining()) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    bool Skip(size_t n) { return Take(n) != nullptr || n == 0; }
    bool Read(void* out, size_t n) {
        const uint8_t* p = Take(n);
        if (p == nullptr) return n == 0;
        std::memcpy(out, p, n);
        return true;
    }
    // Moves to an absolute position; a position past the end fails.
    bool Seek(size_t position) {
        if (position > size_) {
            ok_ = false;
            return false;
        }
        pos_ = position;
        return true;
    }

    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16LE() {
        const uint8_t* p = Take(2);
        return p ? LoadU16LE(p) : 0;
    }
    uint32_t U32LE() {
        const uint8_t* p = Take(4);
        return p ? LoadU32LE(p) : 0;
    }
    int16_t S16LE() { return static_cast<int16_t>(U16LE()); }
    int32_t S32LE() { return static_cast<int32_t>(U32LE()); }
    uint16_t U16BE() {
        const uint8_t* p = Take(2);
        return p ? LoadU16BE(p) : 0;
    }
    uint32_t U32BE() {
        const uint8_t* p = Take(4);
        return p ? LoadU32BE(p) : 0;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends to a byte vector; Patch* overwrite bytes already written (size fields that are
// known only after the data).
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    size_t Position() const { return out_.size(); }
    std::vector<uint8_t>& Buffer() { return out_; }

    void U8(uint8_t v) { out_.push_back(v); }
    void U16LE(uint16_t v) { Put<2>(v, false); }
    void U32LE(uint32_t v) { Put<4>(v, false); }
    void U16BE(uint16_t v) { Put<2>(v, true); }
    void U32BE(uint32_t v) { Put<4>(v, true); }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + n);
    }
    void Zeros(size_t n) { out_.resize(out_.size() + n, 0); }
    // Grows by n bytes and returns where they start (valid until the next append).
    uint8_t* Extend(size_t n) {
        const size_t at = out_.size();
        out_.resize(at + n);
        return out_.data() + at;
    }
    void PatchU16LE(size_t at, uint16_t v) { StoreU16LE(out_.data() + at, v); }
    void PatchU32LE(size_t at, uint32_t v) { StoreU32LE(out_.data() + at, v); }
    void PatchU32BE(size_t at, uint32_t v) { StoreU32BE(out_.data() + at, v); }

private:
    template <int N>
    void Put(uint32_t v, bool bigEndian) {
        uint8_t b[N];
        for (int i = 0; i < N; ++i) {
            const int shift = bigEndian ? 8 * (N - 1 - i) : 8 * i;
            b[i] = static_cast<uint8_t>(v >> shift);
        }
        out_.insert(out_.end(), b, b + N);
    }

    std::vector<uint8_t>& out_;
};

}  // namespace nibora
