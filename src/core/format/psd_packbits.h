#pragma once
// PackBits, the run-length coding of PSD channel rows: a header byte h then either h + 1
// literal bytes (0 <= h <= 127) or one byte repeated 1 - h times (-127 <= h <= -1).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

// Appends the packed form of one row to out and returns the number of bytes appended.
// Runs are chosen as the PSD writer does: a byte equal to its predecessor ends a literal
// run and starts a repeat run of two, runs never exceed 128 bytes.
size_t PackBitsRow(const uint8_t* row, size_t size, std::vector<uint8_t>& out);

enum class UnpackStatus {
    Ok,       // the input filled the row exactly
    Short,    // the input ended before the row was full (the rest is left as it was)
    Overrun,  // a run reaches past the row's end (the row is filled up to its end)
};

// Unpacks one row of packed bytes into out (size bytes). The header -128 is skipped.
UnpackStatus UnpackBitsRow(const uint8_t* in, size_t inSize, uint8_t* out, size_t size);

}  // namespace nibora
