/*
 * Packs and unpacks the fixed 207-byte brush layout and supplies the string setters and slider
 * lookup that go with it. Reading and writing share the offsets below and list the numeric fields
 * in the same order, so a change to one side needs the same change in the other. The bytes are
 * assembled by hand, which keeps the layout independent of struct padding and host byte order.
 */
#include "draw/brush_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace nibora {
namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

constexpr size_t kNameOffset = 0;
// Each offset is the end of the field before: 25 * 2 = 50, + 64 = 114, + 64 = 178, + 11 * 2 = 200,
// and seven bytes more reach 207.
constexpr size_t kTipOffset = 50;
constexpr size_t kTextureOffset = 114;
constexpr size_t kWordsOffset = 178;
constexpr size_t kBytesOffset = 200;

}  // namespace

BrushRecord BrushRecord::Default() {
    BrushRecord r;
    r.SetName(u"New");
    r.SetTextureName("?");
    return r;
}

std::u16string BrushRecord::Name() const {
    size_t n = 0;
    while (n < kNameUnits && name[n] != 0) ++n;
    return std::u16string(name.data(), n);
}

void BrushRecord::SetName(std::u16string_view n) {
    // Clearing the whole array supplies the terminator and also matters to operator==, which
    // compares the units after it too.
    name.fill(0);
    const size_t len = std::min(n.size(), kNameUnits - 1);
    std::copy_n(n.data(), len, name.data());
}

void BrushRecord::SetFileName(std::array<char, kFileNameBytes>& field, std::string_view n) {
    field.fill(0);
    const size_t len = std::min(n.size(), kFileNameBytes - 2);  // at most 62 characters
    std::copy_n(n.data(), len, field.data());
}

BrushRecord ReadBrushRecord(const uint8_t* data, size_t length) {
    // The zeroed buffer means fields missing from a short record become 0, not the defaults of the
    // struct.
    uint8_t buf[BrushRecord::kSize] = {};
    std::memcpy(buf, data, std::min(length, BrushRecord::kSize));
    BrushRecord r;
    for (size_t i = 0; i < BrushRecord::kNameUnits; ++i) r.name[i] = Get16(buf + kNameOffset + 2 * i);
    r.name.back() = 0;
    std::memcpy(r.tipName.data(), buf + kTipOffset, BrushRecord::kFileNameBytes);
    std::memcpy(r.textureName.data(), buf + kTextureOffset, BrushRecord::kFileNameBytes);
    r.tipName.back() = 0;
    r.textureName.back() = 0;
    // The order of these pointers is the file order and must match words in WriteBrushRecord.
    uint16_t* words[] = {&r.size,    &r.sizeMax,     &r.minSize,       &r.minDensity,
                         &r.spacing, &r.angle,       &r.randomAngle,   &r.randomSizeMin,
                         &r.scatter, &r.sizeGamma,   &r.densityGamma};
    for (size_t i = 0; i < 11; ++i) *words[i] = Get16(buf + kWordsOffset + 2 * i);
    uint8_t* bytes[] = {&r.saveMode,  &r.density,        &r.drawType, &r.smoothing,
                        &r.smoothingCount, &r.rotationMode, &r.flags};
    for (size_t i = 0; i < 7; ++i) *bytes[i] = buf[kBytesOffset + i];
    return r;
}

void WriteBrushRecord(const BrushRecord& r, uint8_t out[BrushRecord::kSize]) {
    std::memset(out, 0, BrushRecord::kSize);
    for (size_t i = 0; i < BrushRecord::kNameUnits; ++i) Put16(out + kNameOffset + 2 * i, r.name[i]);
    std::memcpy(out + kTipOffset, r.tipName.data(), BrushRecord::kFileNameBytes);
    std::memcpy(out + kTextureOffset, r.textureName.data(), BrushRecord::kFileNameBytes);
    const uint16_t words[] = {r.size,    r.sizeMax,   r.minSize,       r.minDensity,
                              r.spacing, r.angle,     r.randomAngle,   r.randomSizeMin,
                              r.scatter, r.sizeGamma, r.densityGamma};
    for (size_t i = 0; i < 11; ++i) Put16(out + kWordsOffset + 2 * i, words[i]);
    const uint8_t bytes[] = {r.saveMode,       r.density,      r.drawType, r.smoothing,
                             r.smoothingCount, r.rotationMode, r.flags};
    for (size_t i = 0; i < 7; ++i) out[kBytesOffset + i] = bytes[i];
}

// Returns the first maximum not below the size: 100 gives 100, 101 gives 500, and 7000 falls
// through to 6000.
int SizeMaxFor(int sizeTenths) {
    for (int m : kSizeMaxima) {
        if (m >= sizeTenths) return m;
    }
    return kSizeMaxima[std::size(kSizeMaxima) - 1];
}

}  // namespace nibora
