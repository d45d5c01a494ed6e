// Animation edit mode: which layers the onion skin draws in which colour, and the picture
// it composes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/onion_skin.h"
#include "anim_stack.h"
#include "image/blend.h"
#include "image/rgb_image.h"

namespace nibora {
namespace {

// Every colour distinct, so that the paint list names the colour index it used.
OnionSkinOptions Numbered(bool join) {
    OnionSkinOptions o;
    for (int i = 0; i < 8; ++i) o.colours[static_cast<size_t>(i)] = 0x80000000u | static_cast<uint32_t>(i);
    o.joinEnds = join;
    return o;
}

// "<position>:<colour index>" for each paint, in drawing order.
std::string Describe(const Document& doc, const std::vector<LayerPaint>& paints) {
    std::string out;
    for (const LayerPaint& p : paints) {
        for (const Layer* l = doc.layers.Bottom(); l; l = l->above) {
            if (&l->image != p.image) continue;
            if (!out.empty()) out += ' ';
            out += std::to_string(PositionOf(doc, l)) + ':' + std::to_string(p.colour);
        }
    }
    return out;
}

TEST(OnionSkin, LayersGetTheColoursOfTheirPlaceAroundTheCurrentFrame) {
    const struct {
        const char* kinds;  // bottom first
        int current;        // position from the bottom
        bool join;
        const char* paints;
    } cases[] = {
        // Frames at 1, 3 (sub 2), 5, 6, 7; common 0; current on the middle frame, so its
        // own normal layer waits for the last step.
        {"CNSNHNNN", 5, false, "0:7 1:2 2:1 3:1 7:4 6:3 5:0"},
        // Current on a sub layer: its frame is the normal layer above it; the sub layer
        // itself is left for the last step.
        {"CNSNHNNN", 2, false, "0:7 3:5 1:1 6:4 5:3 2:0"},
        // First frame, no join: nothing before it.
        {"NNN", 0, false, "2:4 1:3 0:0"},
        // First frame with join: the last frame is the previous one, the one below it the
        // frame before that.
        {"NNN", 0, true, "1:2 2:1 2:4 1:3 0:0"},
        // Last frame with join: the first frame comes next.
        {"NNN", 2, true, "0:2 1:1 1:4 0:3 2:0"},
        // A hidden current layer with no normal layer above: no current frame, and only it
        // in colour 0 from the hidden kind.
        {"NCH", 2, false, "1:7 0:1 2:0"},
        // Common runs: the nearest one below the frame, skipping layers of other kinds.
        {"CCNCHN", 5, false, "3:7 2:1 5:0"},
    };
    for (const auto& c : cases) {
        Document doc;
        BuildStack(doc, c.kinds, 8, 8, c.current);
        EXPECT_EQ(Describe(doc, OnionSkinPaints(doc, Numbered(c.join))), c.paints)
            << c.kinds << " current " << c.current << (c.join ? " joined" : "");
    }
}

TEST(OnionSkin, ComposesTheFormulaOverThePaperIgnoringVisibility) {
    Document doc;
    const std::vector<Layer*> l = BuildStack(doc, "CNN", 70, 66, 2);
    l[0]->image.MoveOrigin(-5, 3, true);
    for (Layer* layer : l) layer->image.SetPixelRaw(64, 40, 200);
    l[1]->flags = 0;  // switched invisible: edit mode shows it all the same
    RgbImage canvas;
    ASSERT_TRUE(canvas.Create(70, 66));
    canvas.Fill(0xFFFFFFFFu);
    OnionSkinOptions o;  // the default colours
    ComposeOnionSkin(doc, canvas, Rect{0, 0, 70, 66}, o);

    uint32_t expect = 0xFFFFFFFFu;
    for (const int colour : {kOnionCommon, kOnionPrevious1, kOnionCurrentLayer}) {
        const uint32_t c = o.colours[static_cast<size_t>(colour)];
        expect = BlendDisplayPixel(expect, c & 0xFFFFFF, (200 * static_cast<int>(c >> 24)) >> 7);
    }
    EXPECT_EQ(canvas.GetPixel(64, 40), expect);
    EXPECT_EQ(canvas.GetPixel(63, 40), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace nibora
