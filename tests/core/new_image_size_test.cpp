// The new image dialog's arithmetic: paper sizes at a DPI, the centimetre fields, and what
// OK and "<- set" store in the recent and registered lists.
#include <gtest/gtest.h>

#include "app/menu_model.h"
#include "app/new_image_size.h"

namespace nibora {
namespace {

const PaperSize& Paper(int command) {
    for (const PaperSize& p : PaperSizes()) {
        if (p.command == command) return p;
    }
    ADD_FAILURE() << command;
    return PaperSizes()[0];
}

TEST(NewImageSize, PaperAtADpiGivesThePixelSize) {
    struct Case {
        int paper, dpi, width, height;
    };
    const Case cases[] = {
        {10003, 300, 2480, 3508},   // A4
        {10003, 150, 1240, 1754},   // the same centimetres after a DPI change
        {10003, 600, 4961, 7016},
        {10100, 2400, 68787, 97323},  // B1 at the largest live DPI: over 9999, refused at OK
        {10006, 72, 210, 298},
    };
    for (const Case& c : cases) {
        const PaperSize& p = Paper(c.paper);
        EXPECT_EQ(CentimetresToPixels(FormatCentimetres(p.width), c.dpi), c.width) << c.paper << " " << c.dpi;
        EXPECT_EQ(CentimetresToPixels(FormatCentimetres(p.height), c.dpi), c.height) << c.paper << " " << c.dpi;
    }
}

TEST(NewImageSize, EveryPaperHasAMenuItem) {
    const std::vector<MenuItem> menu = BuildMenu(kPaperSizeMenu);
    ASSERT_EQ(PaperSizes().size(), 14u);
    for (const PaperSize& p : PaperSizes()) EXPECT_NE(FindMenuItem(menu, p.command), nullptr) << p.command;
}

TEST(NewImageSize, CentimetreFieldsAndNumbers) {
    EXPECT_EQ(PixelsToCentimetreHundredths(400, 96), 1058);
    EXPECT_EQ(FormatCentimetres(1058), "10.58");
    EXPECT_EQ(FormatCentimetres(5), "0.05");
    EXPECT_EQ(PixelsToCentimetreHundredths(2480, 300), 2100);
    EXPECT_EQ(PixelsToCentimetreHundredths(10, 0), 2540);  // a DPI of 0 counts as 1
    EXPECT_EQ(CentimetresToPixels(" 2.54", 100), 100);
    EXPECT_EQ(CentimetresToPixels("cm", 100), 0);
    EXPECT_EQ(CentimetresToPixels("1e30", 2400), 1000000);
    EXPECT_EQ(CentimetresToPixels("-3", 96), 0);
    EXPECT_EQ(ClampedNumber("350dpi", 1, 2400), 350);
    EXPECT_EQ(ClampedNumber("", 1, 2400), 1);
    EXPECT_EQ(ClampedNumber("99999", 1, 2400), 2400);
}

TEST(NewImageSize, OkStoresTheRecentSizeAndTheDpi) {
    Settings s;
    s.recentNew = {PackSize(1, 1), PackSize(2, 2), PackSize(3, 3), PackSize(4, 4), PackSize(5, 5), PackSize(6, 6)};
    const auto before = s.recentNew;

    // The size already first: the list stays.
    EXPECT_EQ(ConfirmNewImage(s, 1, 1, 2400), 0);
    EXPECT_EQ(s.recentNew, before);
    EXPECT_EQ(s.env.lastDpi, 2000);

    // A new size goes first and the sixth falls off; sizes of 0 or less count as 1.
    EXPECT_EQ(ConfirmNewImage(s, 640, 480, 0), 0);
    EXPECT_EQ(s.recentNew[0], PackSize(640, 480));
    EXPECT_EQ(s.recentNew[1], PackSize(1, 1));
    EXPECT_EQ(s.recentNew[5], PackSize(5, 5));
    EXPECT_EQ(s.env.lastDpi, 1);
    EXPECT_EQ(ConfirmNewImage(s, 0, -7, 300), 0);
    EXPECT_EQ(s.recentNew[0], PackSize(1, 1));

    // Too large: refused, nothing stored.
    const Settings kept = s;
    EXPECT_EQ(ConfirmNewImage(s, 10000, 10, 96), kNewImageTooLargeMessage);
    EXPECT_EQ(ConfirmNewImage(s, 10, 10000, 96), kNewImageTooLargeMessage);
    EXPECT_EQ(s, kept);
    EXPECT_EQ(ConfirmNewImage(s, 9999, 9999, 96), 0);
    EXPECT_EQ(s.recentNew[0], PackSize(9999, 9999));
}

TEST(NewImageSize, RegisteringClampsEachValue) {
    std::array<NewListEntry, 8> list = {};
    RegisterNewImageSize(list, 3, 20000, 0, 5000);
    EXPECT_EQ(list[3].size, PackSize(9999, 1));
    EXPECT_EQ(list[3].dpi, 2000);
    RegisterNewImageSize(list, 7, 640, 480, 0);
    EXPECT_EQ(list[7].size, PackSize(640, 480));
    EXPECT_EQ(list[7].dpi, 1);
    const auto before = list;
    RegisterNewImageSize(list, 8, 1, 1, 1);
    RegisterNewImageSize(list, -1, 1, 1, 1);
    EXPECT_EQ(list, before);
}

}  // namespace
}  // namespace nibora
