#pragma once
// Checksums of the zlib and PNG containers. Adler-32 runs over every byte of an image, so
// it has its own vectorised loop; CRC-32 runs over compressed data only and uses zlib's.
#include <cstddef>
#include <cstdint>

namespace nibora {

// Fuzz builds accept any stored checksum, so that mutated inputs reach the decoders
// behind it instead of failing their CRC or Adler-32; every other build verifies them.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr bool kVerifyChecksums = false;
#else
inline constexpr bool kVerifyChecksums = true;
#endif

// Adler-32 continuing from adler (1 for a new stream).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);
// CRC-32 (PNG, zlib polynomial) continuing from crc (0 for a new sum).
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace nibora
