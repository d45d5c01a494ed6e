// Scale and rotate by inverse mapping: the identity at 100 % and 0 degrees with and
// without smoothing, the box average when shrinking, the cubic when enlarging, and the
// target bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "select/scale_rotate.h"

namespace nibora {
namespace {

using Written = std::map<std::pair<int, int>, int>;

Written Transform(const std::vector<uint8_t>& block, int w, int h, const Box& box, double s, double angle, bool smooth) {
    const Box reach{-1000, -1000, 1000, 1000};
    const std::optional<Box> target = ScaleRotateBounds(box, s, angle, reach);
    EXPECT_TRUE(target);
    Written out;
    RecordingProgress progress;
    ScaleRotateInto(block.data(), w, h, w, box, *target, s, angle, smooth,
                    [&out](int x, int y, int v) { EXPECT_TRUE(out.emplace(std::pair{x, y}, v).second); }, &progress);
    EXPECT_EQ(progress.steps, target->Height());
    return out;
}

// The non-zero values of the block placed at box's corner.
Written Placed(const std::vector<uint8_t>& block, int w, int h, const Box& box) {
    Written out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (block[y * w + x]) out[{box.x1 + x, box.y1 + y}] = block[y * w + x];
    return out;
}

TEST(ScaleRotate, FullSizeWithoutTurnIsTheIdentity) {
    std::mt19937 rng(4);
    for (auto [w, h] : {std::pair{7, 5}, {16, 9}, {1, 1}}) {
        std::vector<uint8_t> block(w * h);
        for (auto& v : block) v = static_cast<uint8_t>(rng() % 3 ? rng() : 0);
        const Box box{-13, 40, -13 + w - 1, 40 + h - 1};  // off the grid, negative x
        for (bool smooth : {false, true}) {
            EXPECT_EQ(Transform(block, w, h, box, 1.0, 0.0, smooth), Placed(block, w, h, box)) << w << "x" << h << smooth;
        }
    }
}

TEST(ScaleRotate, ShrinkingAveragesAndEnlargingInterpolates) {
    std::vector<uint8_t> flat(20 * 20, 100);
    const Written half = Transform(flat, 20, 20, Box{0, 0, 19, 19}, 0.5, 0.0, true);
    EXPECT_GE(half.size(), 100u);
    for (const auto& [at, v] : half) EXPECT_EQ(v, 100) << at.first << "," << at.second;
    // Enlarged flat values stay flat inside (the cubic weights sum to 1 away from the edges).
    const Written twice = Transform(flat, 20, 20, Box{0, 0, 19, 19}, 2.0, 0.0, true);
    EXPECT_EQ(twice.at({10, 10}), 100);
    EXPECT_EQ(twice.at({-5, 0}), 100);
}

TEST(ScaleRotate, BoundsWidenByOneAndMissTheReach) {
    const Box box{0, 0, 9, 9};
    EXPECT_EQ(ScaleRotateBounds(box, 1.0, 0.0, Box{0, 0, 99, 99}), (Box{-1, -1, 11, 11}));
    EXPECT_EQ(ScaleRotateBounds(box, 2.0, 0.0, Box{0, 0, 99, 99}), (Box{-5, -5, 17, 17}));
    EXPECT_FALSE(ScaleRotateBounds(box, 1.0, 0.0, Box{50, 50, 99, 99}));
}

}  // namespace
}  // namespace nibora
