// The generator and the degree sine table the brush code relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "draw/random.h"
#include "draw/sin360.h"

namespace nibora {
namespace {

// Checks generators built from fixed seeds against known outputs and value ranges, and the sine
// lookup against exact and near values, each test standing alone.
TEST(Random, StandardMt19937Sequence) {
    Random r(5489u);
    EXPECT_EQ(r.Rand32(), 3499211612u);
    EXPECT_EQ(r.Rand32(), 581869302u);
    Random s(5489u);
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) last = s.Rand32();
    EXPECT_EQ(last, 4123659995u);
}

TEST(Random, DerivedDraws) {
    Random r(1);
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(r.RandInt(0, 0), 0);
        const int v = r.RandInt(-3, 3);
        EXPECT_TRUE(v >= -3 && v <= 3);
        const double u = r.Rand01();
        EXPECT_TRUE(u >= 0 && u <= 1);
    }
    // Equal seeds give equal sequences, so one draw of b shows how a's value is made: the low 16
    // bits over 65535, from 0.0 up to and including 1.0.
    Random a(9), b(9);
    EXPECT_EQ(a.Rand01(), static_cast<double>(b.Rand32() & 65535) / 65535.0);
}

TEST(Sin360, WholeDegreesAndNegativeAngles) {
    EXPECT_EQ(Sin360(0), 0.0f);
    EXPECT_EQ(Sin360(90), 1.0f);
    EXPECT_EQ(Sin360(-1), Sin360(359));
    EXPECT_EQ(Sin360(-360), Sin360(0));
    EXPECT_EQ(Sin360(-361), Sin360(359));
    EXPECT_EQ(Sin360(390), Sin360(30));
    EXPECT_NEAR(Sin360(30), 0.5f, 1e-6);
    EXPECT_NEAR(Sin360(-90), -1.0f, 1e-6);
}

}  // namespace
}  // namespace nibora
