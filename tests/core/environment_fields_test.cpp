// The environment and grid settings: every field stores its value clamped to its range,
// the typed brush size step in tenths, the OptFlag boxes, the animation colours' opacity
// and the grid densities; what is stored survives config.ini.
#include <gtest/gtest.h>

#include "app/environment_fields.h"
#include "app/settings_file.h"

namespace nibora {
namespace {

// Drives the field tables of the environment and grid dialogs through storing, reading, text
// parsing and the settings file, then checks the packed colour and flag helpers. Field finds a
// table entry by dialog and control number; when none matches it records a test failure and
// returns the first entry, so the reference stays valid but the table must not be empty. A typed
// text goes through ParseFieldText and then StoreField, and ReadField shows what was kept.
const SettingsField& Field(std::span<const SettingsField> fields, int dialog, int control) {
    for (const SettingsField& f : fields) {
        if (f.dialog == dialog && f.control == control) return f;
    }
    ADD_FAILURE() << dialog << "/" << control;
    return fields[0];
}

TEST(EnvironmentFields, EveryFieldStoresWithinItsRangeAndSurvivesTheFile) {
    for (auto fields : {EnvironmentFields(), GridFields()}) {
        for (const SettingsField& f : fields) {
            // Both limits, one step outside each and a value far outside each: the limits must be
            // kept as they are and the rest pulled to the nearer one.
            for (int typed : {f.low - 1000000, f.low - 1, f.low, f.high, f.high + 1, f.high + 1000000}) {
                Settings s;
                StoreField(s, f, typed);
                const int expected = std::clamp(typed, f.low, f.high);
                EXPECT_EQ(ReadField(s, f), expected) << f.dialog << "/" << f.control << " " << typed;
                Settings back;
                WindowLayout layout;
                const std::string text = FormatSettings(s, layout);
                ASSERT_TRUE(ReadSettingsFromBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                                  back, layout));
                EXPECT_EQ(ReadField(back, f), expected) << f.dialog << "/" << f.control;
                // No other setting moved.
                StoreField(back, f, ReadField(Settings{}, f));
                // The field under test has just been given its default again, so any remaining
                // difference comes from another setting changed by the store or the file round
                // trip.
                EXPECT_EQ(back, Settings{}) << f.dialog << "/" << f.control;
            }
        }
    }
}

TEST(EnvironmentFields, TypedTexts) {
    const SettingsField& step = Field(EnvironmentFields(), environment_dialog::kGeneralPage, 1207);
    const SettingsField& undo = Field(EnvironmentFields(), environment_dialog::kGeneralPage, 1206);
    const SettingsField& gridW = Field(GridFields(), grid_dialog::kDialog, 1201);
    const SettingsField& splitX = Field(GridFields(), grid_dialog::kDialog, 1204);
    struct Case {
        const SettingsField* field;
        const char* typed;
        int stored;
    };
    // The step is held in tenths: 1.5 becomes 15, 2.25 becomes 22, and 250 would be 2500 but stops
    // at 1000. Text without a number ends at the field's minimum, while 60x keeps its leading
    // digits.
    const Case cases[] = {
        {&step, "0.04", 1}, {&step, "250", 1000}, {&step, "1.5", 15}, {&step, "2.25", 22},
        {&step, "abc", 1},  {&undo, "1", 2},      {&undo, "60x", 60},  {&undo, "-5", 2},
        {&gridW, "3", 5},   {&splitX, "25", 20},  {&gridW, "1e40", 9999},
    };
    for (const Case& c : cases) {
        Settings s;
        StoreField(s, *c.field, ParseFieldText(*c.field, c.typed));
        EXPECT_EQ(ReadField(s, *c.field), c.stored) << c.typed;
    }
    EXPECT_EQ(FieldText(step, 15), "1.5");
    EXPECT_EQ(FieldText(step, 1000), "100.0");
    EXPECT_EQ(FieldText(undo, 60), "60");
}

TEST(EnvironmentFields, PackedValues) {
    // The low nine bits come from the boxes and bit 16 only from the second argument, so a full
    // mask with false still gives 0x1FF.
    EXPECT_EQ(OptFlagFromBoxes(0, true), 0x10000u);
    EXPECT_EQ(OptFlagFromBoxes(0x1FF, false), 0x1FFu);
    EXPECT_EQ(OptFlagFromBoxes(0xFFFFFFFF, false), 0x1FFu);

    struct Opacity {
        uint32_t colour;
        int percent;
    };
    // Opacity sits in the top byte, with 0x80 as 100 percent: 0x40 is 64 of 128, hence 50. A byte
    // of 1 is 0.78 percent, rounded to 1, and converts back to 1.
    for (const Opacity& o : {Opacity{0x80000000, 100}, {0x400000FF, 50}, {0x200000FF, 25}, {0x00123456, 0},
                             {0x01000000, 1}}) {
        EXPECT_EQ(AnimOpacityPercent(o.colour), o.percent) << std::hex << o.colour;
        EXPECT_EQ(AnimColour(o.colour, o.percent) >> 24, (o.colour >> 24) == 1 ? 1u : o.colour >> 24);
    }
    EXPECT_EQ(AnimColour(0xFF123456, 150), 0x80123456u);
    EXPECT_EQ(AnimColour(0x123456, -3), 0x123456u);

    // Density replaces the old top byte and is held between 1 and 255, so 0 gives 0x01 and 300
    // gives 0xFF.
    EXPECT_EQ(GridColour(0xAA0040FF, 0), 0x010040FFu);
    EXPECT_EQ(GridColour(0x0040FF, 300), 0xFF0040FFu);
    std::array<uint32_t, 6> list = {};
    // Width goes in the upper 16 bits and height in the lower; 3 is raised to 5 and 20000 cut to
    // 9999.
    RegisterGridSize(list, 5, 3, 20000);
    EXPECT_EQ(list[5], (5u << 16) | 9999u);
    // Index 6 is one past the six entries and must be ignored, not wrapped round to entry 0.
    RegisterGridSize(list, 6, 10, 10);
    EXPECT_EQ(list[0], 0u);
}

}  // namespace
}  // namespace nibora
