// The document thumbnail: its size rule and the 8 x 8 box reduction.
#include <gtest/gtest.h>

#include <random>

#include "view/thumbnail.h"

namespace nibora {
namespace {

TEST(Thumbnail, SizeKeepsTheAspectAndSmallCanvases) {
    struct Case {
        int32_t w, h, tw, th;
    };
    for (const Case& c : {Case{80, 99, 80, 99}, {100, 100, 100, 100}, {400, 200, 100, 50}, {200, 400, 50, 100},
                          {1000, 333, 100, 33}, {101, 100, 100, 99}, {5000, 3, 100, 1}}) {
        int32_t tw = 0, th = 0;
        ThumbnailSize(c.w, c.h, 100, tw, th);
        EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
    }
}

TEST(Thumbnail, SmallCanvasIsCopiedAndLargeOneAveragedPerBlock) {
    RgbImage small;
    ASSERT_TRUE(small.Create(60, 40));
    std::mt19937 rng(5);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) small.Row(y)[x] = rng() & 0xFFFFFF;
    RgbImage thumb;
    ASSERT_TRUE(MakeThumbnail(small, 100, thumb));
    ASSERT_EQ(thumb.Width(), 60);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(thumb.Row(y)[x], small.Row(y)[x]);

    // 800 x 400 in 8 x 8 blocks, half of each block's columns black and half white: every
    // thumbnail pixel samples four of each, giving 127 in every channel.
    RgbImage big;
    ASSERT_TRUE(big.Create(800, 400));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x) big.Row(y)[x] = (x & 1) ? 0xFFFFFF : 0x000000;
    ASSERT_TRUE(MakeThumbnail(big, 100, thumb));
    ASSERT_EQ(thumb.Width(), 100);
    ASSERT_EQ(thumb.Height(), 50);
    EXPECT_EQ(thumb.Row(0)[0], 0x7F7F7Fu);
    EXPECT_EQ(thumb.Row(49)[99], 0x7F7F7Fu);
    EXPECT_FALSE(MakeThumbnail(RgbImage{}, 100, thumb));
}

}  // namespace
}  // namespace nibora
