// The option window's tool pages: which control changes which bits of which tool word,
// and when a control is enabled.
#include <gtest/gtest.h>

#include "app/option_controls.h"
#include "app/sub_type_bars.h"
#include "session/option_flags.h"

namespace nibora {
namespace {

const OptionControl& Control(int page, int id) {
    for (const OptionControl& c : PageOptionControls(page)) {
        if (c.control == id) return c;
    }
    ADD_FAILURE() << page << "/" << id;
    return OptionControls()[0];
}

// Every control changes exactly the bits the page table gives it: from words of all ones
// and of all zeros, a write changes only those bits of the tool's own word.
TEST(OptionControls, EachControlWritesOnlyItsBits) {
    struct Case {
        int tool, page, control, value;
        uint32_t DrawSettings::*word32;
        uint16_t DrawSettings::*word16;
        uint8_t DrawSettings::*word8;
        uint32_t mask;
        uint32_t expected;  // the masked bits after the write
    };
    const Case cases[] = {
        {1, 511, 1352, 1, nullptr, &DrawSettings::toolDot, nullptr, 0xFF, 1},
        {1, 511, 1353, 1, nullptr, &DrawSettings::toolDot, nullptr, 0xFF, 2},
        {1, 511, 1403, 1, nullptr, &DrawSettings::toolDot, nullptr, 0x400, 0x400},
        {2, 521, 1001, 77, nullptr, &DrawSettings::toolPolyPaint, nullptr, 0xFF, 77},
        {3, 521, 1001, 66, nullptr, &DrawSettings::toolPolyErase, nullptr, 0xFF, 66},
        {2, 521, 1301, 2, nullptr, &DrawSettings::toolPolyPaint, nullptr, 0x700, 0x200},
        {2, 521, 1401, 1, nullptr, &DrawSettings::toolPolyPaint, nullptr, 0x800, 0x800},
        {4, 523, 1001, 0x12, &DrawSettings::toolPaint, nullptr, nullptr, 0xFF00, 0x1200},
        {4, 523, 1301, 1, &DrawSettings::toolPaint, nullptr, nullptr, 0x6, 0x2},
        {4, 523, 1302, 3, &DrawSettings::toolPaint, nullptr, nullptr, 0x38, 0x18},
        {4, 523, 1002, 0x34, &DrawSettings::toolPaint, nullptr, nullptr, 0xFF0000, 0x340000},
        {5, 522, 1401, 1, nullptr, nullptr, &DrawSettings::toolPaintErase, 0x1, 0x1},
        {6, 524, 1001, 9, &DrawSettings::toolPaintClose, nullptr, nullptr, 0xFF00, 0x900},
        {6, 524, 1301, 3, &DrawSettings::toolPaintClose, nullptr, nullptr, 0xE, 0x6},
        {7, 525, 1001, 200, nullptr, &DrawSettings::toolGrad, nullptr, 0xFF, 200},
        {7, 525, 1301, 3, nullptr, &DrawSettings::toolGrad, nullptr, 0x700, 0x300},
        {7, 525, 1402, 1, nullptr, &DrawSettings::toolGrad, nullptr, 0x1000, 0x1000},
        {10, 510, 1353, 1, nullptr, nullptr, &DrawSettings::toolMove, 0xFF, 2},
        {13, 531, 1001, 50, &DrawSettings::toolSel, nullptr, nullptr, 0xFF000000, 64u << 24},
        {13, 531, 1401, 1, nullptr, nullptr, &DrawSettings::toolSel2, 0x1, 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << "/" << c.control);
        EXPECT_EQ(OptionPageForTool(c.tool), c.page);
        for (const bool ones : {false, true}) {
            DrawSettings t;
            const auto get = [&](const DrawSettings& s) -> uint32_t {
                if (c.word32) return s.*c.word32;
                if (c.word16) return s.*c.word16;
                return s.*c.word8;
            };
            if (c.word32) t.*c.word32 = ones ? 0xFFFFFFFFu : 0;
            if (c.word16) t.*c.word16 = ones ? 0xFFFF : 0;
            if (c.word8) t.*c.word8 = ones ? 0xFF : 0;
            const uint32_t before = get(t);
            const DrawSettings untouched = t;
            WriteOption(t, c.tool, Control(c.page, c.control), c.value);
            EXPECT_EQ(get(t) & ~c.mask, before & ~c.mask);
            EXPECT_EQ(get(t) & c.mask, c.expected);
            EXPECT_EQ(ReadOption(t, c.tool, Control(c.page, c.control)), c.value);
            // The other tool words stay as they were.
            DrawSettings others = t;
            if (c.word32) others.*c.word32 = untouched.*c.word32;
            if (c.word16) others.*c.word16 = untouched.*c.word16;
            if (c.word8) others.*c.word8 = untouched.*c.word8;
            EXPECT_EQ(others, untouched);
        }
    }
}

TEST(OptionControls, ValuesAreLimitedAndRadiosOnlySwitchOn) {
    DrawSettings t;
    const OptionControl& density = Control(523, 1001);
    WriteOption(t, 4, density, 0);
    EXPECT_EQ(ReadOption(t, 4, density), 1);
    WriteOption(t, 4, density, 999);
    EXPECT_EQ(ReadOption(t, 4, density), 255);
    t.toolMove = 2;
    EXPECT_FALSE(WriteOption(t, 10, Control(510, 1351), 0));
    EXPECT_EQ(t.toolMove, 2);
    EXPECT_TRUE(WriteOption(t, 10, Control(510, 1351), 1));
    EXPECT_EQ(t.toolMove, 0);
}

// The selection colour's density is shown in percent and stored as trunc(p x 1.28 + 0.5);
// every percent survives being stored and read back.
TEST(OptionControls, SelectionDensityPercentRoundTrips) {
    EXPECT_EQ(DensityByteFromPercent(50), 64);
    EXPECT_EQ(DensityByteFromPercent(100), 128);
    for (int p = 0; p <= 100; ++p) {
        EXPECT_EQ(PercentFromDensityByte(DensityByteFromPercent(p)), p) << p;
        EXPECT_EQ(DensityByteFromPercent(p), static_cast<int>(p * 1.28 + 0.5));
    }
}

TEST(OptionControls, EnabledRules) {
    DrawSettings t;
    // The threshold only for the rule "below the given density".
    const OptionControl& threshold = Control(523, 1002);
    WriteOption(t, 4, Control(523, 1301), 0);
    EXPECT_FALSE(OptionEnabled(t, 0, 4, threshold));
    WriteOption(t, 4, Control(523, 1301), 1);
    EXPECT_TRUE(OptionEnabled(t, 0, 4, threshold));
    // The write mode of the shape page only for the shape fill.
    EXPECT_TRUE(OptionEnabled(t, 0, 2, Control(521, 1301)));
    EXPECT_FALSE(OptionEnabled(t, 0, 3, Control(521, 1301)));
    // Densities follow the brush while OptFlag bit 8 is set, except for the shape eraser.
    for (const auto& [page, tool] : {std::pair{521, 2}, std::pair{523, 4}, std::pair{524, 6}}) {
        EXPECT_TRUE(OptionEnabled(t, 0, tool, Control(page, 1001)));
        EXPECT_FALSE(OptionEnabled(t, kOptFillsUseBrushDensity, tool, Control(page, 1001))) << page;
    }
    EXPECT_TRUE(OptionEnabled(t, kOptFillsUseBrushDensity, 3, Control(521, 1001)));
    EXPECT_TRUE(OptionEnabled(t, kOptFillsUseBrushDensity, 7, Control(525, 1001)));
}

TEST(OptionControls, PagesOfToolsAndTabs) {
    for (int tool : {0, 8, 9, 11, 12, 14}) EXPECT_EQ(OptionPageForTool(tool), 0) << tool;
    EXPECT_EQ(FixedOptionPage(1), 507);
    EXPECT_EQ(FixedOptionPage(4), 545);
    EXPECT_EQ(FixedOptionPage(0), 0);
    // Every control of the table is found through its page.
    size_t listed = 0;
    for (int page : {510, 511, 521, 522, 523, 524, 525, 531}) listed += PageOptionControls(page).size();
    EXPECT_EQ(listed, OptionControls().size());
}

TEST(SubTypeBars, CommandsChooseTheSubTypeOfTheirBar) {
    EXPECT_EQ(SubTypeBar(1), 0);
    EXPECT_EQ(SubTypeBar(13), 2);
    EXPECT_EQ(SubTypeBar(8), -1);
    for (int bar = 0; bar < kSubTypeBarCount; ++bar) {
        for (int i = 0; i < SubTypeButtonCount(bar); ++i) EXPECT_EQ(SubTypeOfCommand(SubTypeButtonCommand(bar, i)), i);
    }
    EXPECT_EQ(SubTypeOfCommand(3050), 550);  // above the last bar: counted from 2500
}

}  // namespace
}  // namespace nibora
