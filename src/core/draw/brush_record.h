#pragma once
// The stored form of a brush: 207 little-endian bytes in brush.dat and in the clipboard
// text. The struct holds the fields decoded; ReadBrushRecord / WriteBrushRecord convert.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nibora {

enum class BrushSaveMode : uint8_t { Linked = 0, Manual = 1, Fixed = 2 };

struct BrushRecord {
    static constexpr size_t kSize = 207;
    static constexpr size_t kNameUnits = 25;   // 24 units and a terminating 0
    static constexpr size_t kFileNameBytes = 64;

    std::array<char16_t, kNameUnits> name{};
    std::array<char, kFileNameBytes> tipName{};      // inside the "brush" folder; empty = default tip
    std::array<char, kFileNameBytes> textureName{};  // inside "texture"; "?" = the option texture
    uint16_t size = 80;          // tenths of a pixel, 5..6000
    uint16_t sizeMax = 1000;
    uint16_t minSize = 0;        // per mille of size
    uint16_t minDensity = 1000;  // per mille
    uint16_t spacing = 10;       // hundredths of the dab size
    uint16_t angle = 0;
    uint16_t randomAngle = 0;
    uint16_t randomSizeMin = 1000;  // per mille; 1000 = off
    uint16_t scatter = 0;           // tenths of the dab size
    uint16_t sizeGamma = 100;
    uint16_t densityGamma = 100;
    uint8_t saveMode = 0;
    uint8_t density = 255;
    uint8_t drawType = 0;  // 0..5; 5 = overwrite that also clears where the tip is empty
    uint8_t smoothing = 3;
    uint8_t smoothingCount = 0;
    uint8_t rotationMode = 0;
    uint8_t flags = 1;  // bit 0 anti-alias, bit 1 curve, bit 2 rectangular scatter

    enum Flag : uint8_t { kAntialias = 1, kCurve = 2, kRectScatter = 4 };

    // A new record: name "New", texture "?" and the defaults above.
    static BrushRecord Default();

    std::u16string Name() const;
    void SetName(std::u16string_view n);  // cut to 24 units
    std::string TipName() const { return std::string(tipName.data()); }
    std::string TextureName() const { return std::string(textureName.data()); }
    void SetTipName(std::string_view n) { SetFileName(tipName, n); }
    void SetTextureName(std::string_view n) { SetFileName(textureName, n); }

    bool operator==(const BrushRecord&) const = default;

private:
    static void SetFileName(std::array<char, kFileNameBytes>& field, std::string_view n);
};

// The eight ends of the size slider in tenths of a pixel, and the smallest of them that
// holds a size (the largest for a larger size).
inline constexpr int kSizeMaxima[] = {100, 500, 1000, 2000, 3000, 4000, 5000, 6000};
int SizeMaxFor(int sizeTenths);

// Decodes length bytes (at most 207 are used); bytes beyond length count as 0. The
// strings are forced to end within their fields.
BrushRecord ReadBrushRecord(const uint8_t* data, size_t length);
void WriteBrushRecord(const BrushRecord& r, uint8_t out[BrushRecord::kSize]);

}  // namespace nibora
