#pragma once
// The image resources section of a PSD file: entries of "8BIM", a 16-bit id, a Pascal
// name padded to even length, a 32-bit size and the data padded to even length.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/psd_layout.h"
#include "util/byte_io.h"

namespace nibora {

// Calls fn(id, data, size) for each entry, while the entries carry the signature and lie
// inside the section.
template <typename Fn>
void ForEachPsdResource(const uint8_t* section, size_t size, Fn&& fn) {
    ByteReader in(section, size);
    while (in.Remaining() >= 4) {
        const uint8_t* signature = in.Take(4);
        if (std::memcmp(signature, kPsdResourceSignature, 4) != 0) return;
        const uint16_t id = in.U16BE();
        const size_t nameLength = in.U8();
        in.Skip((nameLength + 1 + 1) / 2 * 2 - 1);
        const uint32_t dataSize = in.U32BE();
        const uint8_t* data = in.Take(dataSize);
        if (!in.Ok()) return;
        fn(id, data, static_cast<size_t>(dataSize));
        if (dataSize % 2 && !in.Skip(1)) return;
    }
}

}  // namespace nibora
