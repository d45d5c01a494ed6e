#pragma once
// Whole-buffer decoder of zlib streams (deflate in the zlib wrapper). The program's
// files hold small tile streams and whole-image streams whose output size is known in
// advance, so the decoder works on one input and one output buffer and never keeps state
// between calls; that lets it use wide bit buffers and word copies.
#include <cstddef>
#include <cstdint>

namespace nibora {

enum class InflateStatus {
    Ok,          // a complete stream with a correct checksum
    BadData,     // not a valid stream, or the checksum differs
    ShortInput,  // the input ended before the stream did
    OutputFull,  // the stream produces more than the output holds
};

struct InflateResult {
    InflateStatus status = InflateStatus::BadData;
    size_t inputUsed = 0;  // bytes of the input the stream occupied (when Ok)
    size_t produced = 0;   // bytes written to the output
};

// Decodes one zlib stream from in into out. A stream whose header announces a window
// larger than 2^maxWindowBits is refused, as zlib's inflate with those window bits does.
InflateResult ZlibInflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                          int maxWindowBits = 15);

// Raw deflate data without the zlib wrapper (no checksum).
InflateResult RawInflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

// Whether a stream of streamSize bytes can produce outputSize bytes. Deflate expands data
// at most 1032 times (a few bytes more for the wrapper), so readers refuse a larger
// output before allocating it: memory follows the data present, not a header's claim.
constexpr bool InflateCanFill(uint64_t streamSize, uint64_t outputSize) {
    constexpr uint64_t kMaxRatio = 1032;
    return streamSize >= (uint64_t{1} << 50) || outputSize <= streamSize * kMaxRatio + 64;
}

}  // namespace nibora
