#pragma once
// Compressor producing standard zlib streams (deflate in the zlib wrapper) that any zlib
// inflater reads, including one limited to the window the header announces. It keeps its
// match-finder tables between calls, so compressing thousands of small tiles costs no
// table clearing; one encoder is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nibora {

class DeflateEncoder {
public:
    // level 0 (stored) to 9 (slowest); windowBits 9..15 is the window the stream announces
    // (and the farthest distance it uses).
    explicit DeflateEncoder(int level = 6, int windowBits = 15);
    ~DeflateEncoder();
    DeflateEncoder(const DeflateEncoder&) = delete;
    DeflateEncoder& operator=(const DeflateEncoder&) = delete;

    // Compresses size bytes into a zlib stream in out (capacity bytes). Returns the stream
    // size, or 0 when it would not fit: a capacity of Bound(size) always fits (also for
    // the same data given in pieces of at least 8 KB).
    size_t Compress(const uint8_t* in, size_t size, uint8_t* out, size_t capacity);
    bool Compress(const uint8_t* in, size_t size, std::vector<uint8_t>& out);

    // The same stream given piece by piece, for data too large to hold at once: Begin
    // writes the header; each Continue compresses data[history, history + size), where
    // data[0, history) repeats the bytes just before it (at most the window is used;
    // fewer only costs matches); the piece with final set ends the data; Finish returns the
    // stream size, or 0 when it did not fit. Each piece ends its own deflate blocks.
    bool Begin(uint8_t* out, size_t capacity);
    bool Continue(const uint8_t* data, size_t history, size_t size, bool final);
    size_t Finish();

    static size_t Bound(size_t size);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace nibora
