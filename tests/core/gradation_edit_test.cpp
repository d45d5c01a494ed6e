// The gradation editor's bar geometry and point edits.
#include <gtest/gtest.h>

#include "draw/gradation_edit.h"

namespace nibora {
namespace {

// Tests the mapping between gradation positions (0 to 1024) and pixel columns of the bar, and the
// edits that insert, move, delete and space points in a Gradation. Ramp builds the starting
// states; it resets the count because a new Gradation already holds its two end points, and it
// does not check the list against the capacity.
Gradation Ramp(std::initializer_list<GradPoint> points) {
    Gradation g;
    g.count = 0;
    for (const GradPoint& p : points) g.points[g.count++] = p;
    return g;
}

TEST(GradationEdit, BarGeometry) {
    const int w = 268;
    EXPECT_EQ(GradPointX(0, w), 5);
    EXPECT_EQ(GradPointX(1024, w), w - 6);
    // Here (512 * 256 >> 10) + 6 = 134. Position 0 is the exception: the formula would give 6, but
    // 5 is expected.
    EXPECT_EQ(GradPointX(512, w), ((512 * (w - 12)) >> 10) + 6);
    EXPECT_EQ(GradPositionFromX(6, w), 0);
    // 94 * 1024 / 255 gives 377. The divisor is one less than the w - 12 used in the other
    // direction.
    EXPECT_EQ(GradPositionFromX(100, w), (94 << 10) / (w - 13));
    // Hits: within 5 pixels, bottom 11 rows only, the current point first.
    const Gradation g = Ramp({{0, 0}, {4, 100}, {1024, 255}});
    // The points at columns 5 and 7 are both within reach of 10, so the current index decides,
    // even when the other is nearer.
    EXPECT_EQ(HitGradPoint(g, 0, 10, 29, w, 30), 0);
    EXPECT_EQ(HitGradPoint(g, 1, 10, 29, w, 30), 1);
    EXPECT_EQ(HitGradPoint(g, 1, 10, 18, w, 30), -1);
    EXPECT_EQ(HitGradPoint(g, 0, w - 1, 25, w, 30), 2);
    EXPECT_EQ(HitGradPoint(g, 0, 100, 25, w, 30), -1);
    EXPECT_FALSE(GradInsertAllowed(5, w));
    EXPECT_TRUE(GradInsertAllowed(6, w));
    EXPECT_FALSE(GradInsertAllowed(w - 6, w));
}

TEST(GradationEdit, InsertInterpolatesUntilTenPoints) {
    Gradation g;  // (0, 0), (1024, 255)
    int index = -1;
    ASSERT_EQ(InsertGradPoint(g, 256, index), GradInsert::Inserted);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(g.points[1], (GradPoint{256, 63}));  // 255 x 256 / 1024, truncated
    EXPECT_EQ(InsertGradPoint(g, 256, index), GradInsert::Taken);
    // Three points exist here, so 300 to 600 in steps of 50 add the missing seven. 900 is still
    // unused, which makes the next refusal Full and not Taken.
    for (int p = 300; g.count < Gradation::kMaxPoints; p += 50) ASSERT_EQ(InsertGradPoint(g, p, index), GradInsert::Inserted);
    EXPECT_EQ(InsertGradPoint(g, 900, index), GradInsert::Full);
    EXPECT_TRUE(g.IsValid());
}

TEST(GradationEdit, EndsStayAndInnerPointsKeepTheirOrder) {
    Gradation g = Ramp({{0, 0}, {100, 10}, {200, 20}, {1024, 255}});
    EXPECT_FALSE(DeleteGradPoint(g, 0));
    EXPECT_FALSE(DeleteGradPoint(g, 3));
    EXPECT_FALSE(MoveGradPoint(g, 0, 50));
    EXPECT_TRUE(MoveGradPoint(g, 1, 500));
    // A move is clamped to one step inside the neighbours: 500 stops at 199 below the point at
    // 200, and -5 stops at 1.
    EXPECT_EQ(g.points[1].position, 199);
    EXPECT_TRUE(MoveGradPoint(g, 1, -5));
    EXPECT_EQ(g.points[1].position, 1);
    EXPECT_TRUE(DeleteGradPoint(g, 1));
    EXPECT_EQ(g, Ramp({{0, 0}, {200, 20}, {1024, 255}}));
}

TEST(GradationEdit, EqualSpacingBetweenTwoPoints) {
    Gradation g = Ramp({{0, 0}, {10, 1}, {11, 2}, {12, 3}, {1000, 4}, {1024, 255}});
    SpaceGradPoints(g, 4, 0);  // either order
    // Four gaps between 0 and 1000 make steps of 250. Only positions change; values stay with
    // their points.
    EXPECT_EQ(g.points[1].position, 250);
    EXPECT_EQ(g.points[2].position, 500);
    EXPECT_EQ(g.points[3].position, 750);
    EXPECT_EQ(g.points[4].position, 1000);
    EXPECT_EQ(g.points[1].value, 1);
    EXPECT_TRUE(g.IsValid());
}

TEST(GradationEdit, PositionText) {
    EXPECT_EQ(GradPositionText(0), "0.000");
    EXPECT_EQ(GradPositionText(512), "0.500");
    // 1 / 1024 is 0.00098, so the text is rounded, not cut.
    EXPECT_EQ(GradPositionText(1), "0.001");
    EXPECT_EQ(GradPositionText(1024), "1.000");
}

}  // namespace
}  // namespace nibora
