// SaveOpt: the PNG level and JPEG quality in their bits, clamped when stored, the other
// bits kept.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/save_options.h"
#include "session/settings.h"

namespace nibora {
namespace {

TEST(SaveOptions, FieldsLiveInTheirBits) {
    struct Unpacked {
        uint32_t saveOpt;
        int level, quality;
    };
    const Unpacked unpacked[] = {
        {EnvSettings{}.saveOpt, 6, 85},
        {0x964, 9, 100},
        {0xFFFFFFFF, 15, 255},  // as stored: only packing clamps
    };
    for (const Unpacked& c : unpacked) {
        const SaveFormatFields f = UnpackSaveOpt(c.saveOpt);
        EXPECT_EQ(f.pngLevel, c.level) << std::hex << c.saveOpt;
        EXPECT_EQ(f.jpegQuality, c.quality) << std::hex << c.saveOpt;
    }

    struct Packed {
        uint32_t before;
        int level, quality;
        uint32_t after;
    };
    const Packed packed[] = {
        {0x655, 9, 100, 0x964},
        {0xABCD0655, 0, 1, 0xABCD0001},  // bits above 11 stay
        {0, 12, 0, 0x901},               // clamped to 9 and 1
        {0xFFF, -1, 500, 0x064},         // clamped to 0 and 100
    };
    for (const Packed& c : packed) {
        EXPECT_EQ(PackSaveOpt(c.before, {c.level, c.quality}), c.after) << c.level << " " << c.quality;
    }

    // Every storable pair comes back unchanged, whatever the other bits hold.
    for (int level = 0; level <= 9; ++level) {
        for (int quality = 1; quality <= 100; ++quality) {
            const uint32_t word = PackSaveOpt(0xFFFFF000u, {level, quality});
            const SaveFormatFields back = UnpackSaveOpt(word);
            ASSERT_EQ(back.pngLevel, level);
            ASSERT_EQ(back.jpegQuality, quality);
            ASSERT_EQ(word & 0xFFFFF000u, 0xFFFFF000u);
        }
    }
}

}  // namespace
}  // namespace nibora
