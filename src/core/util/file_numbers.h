#pragma once
// Numbers written to a file being saved, in the byte order its format uses.
#include <cstdint>

#include "util/atomic_file.h"

namespace nibora {

class FileNumbers {
public:
    explicit FileNumbers(AtomicFile& file) : file_(file) {}

    void U8(uint8_t v) { file_.Write(&v, 1); }
    void U16LE(uint16_t v) { Put(v, 2, false); }
    void U32LE(uint32_t v) { Put(v, 4, false); }
    void U16BE(uint16_t v) { Put(v, 2, true); }
    void U32BE(uint32_t v) { Put(v, 4, true); }

private:
    void Put(uint32_t v, int n, bool bigEndian) {
        uint8_t b[4];
        for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (bigEndian ? 8 * (n - 1 - i) : 8 * i));
        file_.Write(b, static_cast<size_t>(n));
    }

    AtomicFile& file_;
};

}  // namespace nibora
