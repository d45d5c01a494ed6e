// The layer stack read as frames: which layers make each frame, and the planes the frame
// assembly renders from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/frame_sequence.h"
#include "anim_stack.h"
#include "image/grey_image.h"
#include "util/progress.h"

namespace nibora {
namespace {

// "n<normal>" then "s<sub>" for each sub layer and "c<common>" for each common layer,
// positions from the bottom; frames separated by spaces.
std::string Describe(const Document& doc, const std::vector<AnimFrame>& frames) {
    std::string out;
    for (const AnimFrame& f : frames) {
        if (!out.empty()) out += ' ';
        out += 'n' + std::to_string(PositionOf(doc, f.normal));
        for (const Layer* s : f.subs) out += 's' + std::to_string(PositionOf(doc, s));
        for (const Layer* c : f.common) out += 'c' + std::to_string(PositionOf(doc, c));
    }
    return out;
}

TEST(FrameSequence, StacksGiveTheHandWorkedFrames) {
    const struct {
        const char* kinds;  // bottom first
        const char* frames;
    } cases[] = {
        {"", ""},
        {"SCH", ""},
        {"N", "n0"},
        {"CNSN", "n1c0 n3s2c0"},
        {"NSN", "n0 n2s1"},
        {"SSNSN", "n2s1s0 n4s3"},
        {"CCNCSNSSN", "n2c0c1 n5s4c3 n8s7s6c3"},
        {"CHCN", "n3c2"},        // a hidden layer breaks the common run
        {"CNHCN", "n1c0 n4c3"},  // a later run replaces the earlier one
        {"SNHN", "n1s0 n3"},     // the hidden layer cuts the sub run
        {"NNCH", "n0 n1"},       // a common run above every frame belongs to none
    };
    for (const auto& c : cases) {
        Document doc;
        BuildStack(doc, c.kinds);
        EXPECT_EQ(Describe(doc, FrameSequence(doc.layers)), c.frames) << c.kinds;
    }
}

TEST(FrameSequence, AssemblyUnitesCoverageOfCommonNormalAndSubLayers) {
    // Layers moved off the tile grid and to negative coordinates: the planes are in canvas
    // coordinates whatever the layers' origins.
    Document doc;
    const std::vector<Layer*> l = BuildStack(doc, "CNSNH", 70, 66);
    l[0]->image.MoveOrigin(-37, 5, true);
    l[0]->image.SetPixelRaw(3, 7, 100);
    l[1]->image.SetPixelRaw(3, 7, 200);
    l[1]->image.SetPixelRaw(69, 65, 9);
    l[2]->image.MoveOrigin(-13, -30, true);
    l[2]->image.SetPixelRaw(3, 7, 77);
    l[3]->image.SetPixelRaw(4, 7, 255);
    l[4]->image.SetPixelRaw(3, 7, 255);  // hidden: never appears

    auto unite = [](int a, int b) { return ((a + b) * 32 - a * b * 32 / 255 + 16) >> 5; };
    GreyImage common, plane;
    ASSERT_TRUE(common.Create(70, 66));
    ASSERT_TRUE(plane.Create(70, 66));
    RecordingProgress progress;
    std::vector<std::vector<int>> seen;
    ASSERT_TRUE(AssembleFrames(doc.layers, common, plane, progress, [&](const GreyImage& p, const AnimFrame&) {
        seen.push_back({p.Row(7)[3], p.Row(7)[4], p.Row(65)[69], p.Row(0)[0]});
        return true;
    }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<int>{unite(100, 200), 0, 9, 0}));
    // The second frame: common + its normal layer + the sub layer below it.
    EXPECT_EQ(seen[1], (std::vector<int>{unite(100, 77), 255, 0, 0}));
    EXPECT_EQ(progress.steps, 5);  // one per layer, hidden included

    // Stopping early ends the walk.
    int calls = 0;
    EXPECT_FALSE(AssembleFrames(doc.layers, common, plane, progress, [&](const GreyImage&, const AnimFrame&) {
        return ++calls < 1;
    }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace nibora
