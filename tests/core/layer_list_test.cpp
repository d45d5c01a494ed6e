// LayerList: order and counting, the limit, masks, fill references, moves, frames,
// thumbnails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/layer_list.h"

namespace nibora {
namespace {

// Layers named by letter from the bottom up ("ABC": A bottom, C top).
void Build(LayerList& list, const std::string& names) {
    // Each new layer goes on top of the stack, so the last letter ends up uppermost. The function
    // returns void because ASSERT_NE needs that; a failure leaves only this helper, not the
    // calling test.
    for (char c : names) {
        Layer* l = list.CreateLayer(64, 64);
        ASSERT_NE(l, nullptr);
        l->name = std::u16string(1, static_cast<char16_t>(c));
    }
}

// Names from the top down.
std::string Order(const LayerList& list) {
    std::string s;
    // Follows the below links, while Named follows the above links from the other end. Tests that
    // use both thus notice a move or removal that repairs only one direction.
    for (Layer* l = list.Top(); l; l = l->below) s += static_cast<char>(l->name[0]);
    return s;
}

Layer* Named(const LayerList& list, char c) {
    for (Layer* l = list.Bottom(); l; l = l->above) {
        if (l->name[0] == c) return l;
    }
    return nullptr;
}

TEST(LayerList, CountsFromTopAndFromBottom) {
    LayerList list;
    Build(list, "ABCD");
    EXPECT_EQ(Order(list), "DCBA");
    EXPECT_EQ(list.LayerAt(0), Named(list, 'D'));
    EXPECT_EQ(list.LayerAt(3), Named(list, 'A'));
    EXPECT_EQ(list.LayerAt(4), nullptr);
    EXPECT_EQ(list.LayerAt(-1), nullptr);
    EXPECT_EQ(list.LayerAtFromBottom(0), Named(list, 'A'));
    EXPECT_EQ(list.LayerAtFromBottom(4), nullptr);
    // IndexOf counts from the top like LayerAt: in "DCBA", B is at 2.
    EXPECT_EQ(list.IndexOf(Named(list, 'B')), 2);

    list.MoveLayerUnder(Named(list, 'D'), Named(list, 'A'));
    EXPECT_EQ(Order(list), "CBAD");
    // With no layer to go under, the moved layer goes to the top of the stack.
    list.MoveLayerUnder(Named(list, 'D'), nullptr);
    EXPECT_EQ(Order(list), "DCBA");
    list.RemoveLayer(Named(list, 'C'));
    EXPECT_EQ(Order(list), "DBA");
    EXPECT_EQ(list.Count(), 3);
    // With C removed, index 1 is B, and its upward link must lead past the gap to D.
    EXPECT_EQ(list.LayerAt(1)->above, list.Top());
}

TEST(LayerList, DefaultsNamesAndLimit) {
    LayerList list;
    Layer* first = list.CreateLayer(100, 50);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, u"Layer0");
    // Opacity is stored as 0 to 128, so a new layer is fully opaque.
    EXPECT_EQ(first->opacity, 128);
    EXPECT_EQ(first->flags, kLayerVisible);
    EXPECT_EQ(first->frameTicks, 1);
    EXPECT_EQ(first->image.TilesX(), 2);
    EXPECT_EQ(first->thumbnail.Width(), kThumbnailWidth);
    EXPECT_EQ(list.CreateLayer(1, 1)->name, u"Layer1");

    while (list.Count() < kMaxLayers) ASSERT_NE(list.CreateLayer(1, 1), nullptr);
    // Default names count from 0, so the 400th layer is Layer399 and the list is now full.
    EXPECT_EQ(list.Top()->name, u"Layer399");
    // At the limit each way of making a layer returns null and leaves the list as it was, so
    // callers must check the result.
    EXPECT_EQ(list.CreateLayer(1, 1), nullptr);
    EXPECT_EQ(list.CreateCopy(*first), nullptr);
    EXPECT_EQ(list.CreateFromImage(first->image), nullptr);
    EXPECT_EQ(list.Count(), kMaxLayers);
}

TEST(LayerList, CopyDropsMaskLayerAndIsDeep) {
    LayerList list;
    Layer* a = list.CreateLayer(64, 64);
    a->flags = kLayerVisible | kLayerMaskLayer | kLayerLinked;
    a->colour = 0xFF0000;
    a->opacity = 77;
    a->SetName(u"a name that is much longer than twenty-four units");
    // SetName cuts the text at 24 UTF-16 units; it does not refuse a longer name.
    EXPECT_EQ(a->name.size(), 24u);
    a->image.SetPixelRaw(3, 3, 50);
    Layer* b = list.CreateCopy(*a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags, kLayerVisible | kLayerLinked);
    EXPECT_EQ(b->colour, 0xFF0000u);
    EXPECT_EQ(b->opacity, 77);
    EXPECT_EQ(b->name, a->name);
    // Written after the copy was made: if the two layers shared pixel storage, the original would
    // now read 60 instead of 50.
    b->image.SetPixelRaw(3, 3, 60);
    EXPECT_EQ(a->image.GetPixel(3, 3), 50);
}

// A layer limited by lower ones takes the nearest layer below that lacks this flag, and this goes
// before any mask layer, as the last case shows. Other layers take the lowest mask layer of the
// whole list, wherever they stand themselves. Null means drawing without a mask.
TEST(LayerList, MaskFor) {
    struct Case {
        std::vector<uint8_t> flags;  // bottom first
        int layer;                   // position of the drawn layer
        int mask;                    // position of the mask layer, -1 none
    };
    const uint8_t M = kLayerMaskLayer, L = kLayerMaskByLower;
    const Case cases[] = {
        {{0, 0, 0}, 2, -1},
        {{0, M, 0}, 2, 1},
        {{0, M, 0}, 1, 1},   // the mask layer masks itself
        {{M, M, 0}, 2, 0},   // the lowest one counts
        {{0, 0, L}, 2, 1},
        {{0, L, L}, 2, 0},
        {{L, L, L}, 2, -1},  // all limited by lower layers: no mask at all
        {{M, 0, L | M}, 2, 1},
    };
    for (const Case& c : cases) {
        LayerList list;
        for (uint8_t f : c.flags) list.CreateLayer(8, 8)->flags = kLayerVisible | f;
        // Addresses are compared, as MaskFor must return the image inside the layer itself and not
        // a copy.
        TileImage* expect = c.mask < 0 ? nullptr : &list.LayerAtFromBottom(c.mask)->image;
        EXPECT_EQ(list.MaskFor(list.LayerAtFromBottom(c.layer)), expect) << "layer " << c.layer;
    }
}

TEST(LayerList, FillReferenceChainLinksBottomUp) {
    LayerList list;
    Build(list, "ABCD");
    TileImage own;
    // With no layer marked as a reference, the given image serves as the whole chain.
    EXPECT_EQ(list.FillReferenceChain(&own, true), &own);
    EXPECT_EQ(own.Next(), nullptr);
    Named(list, 'B')->flags |= kLayerFillReference;
    Named(list, 'D')->flags |= kLayerFillReference;
    TileImage* first = list.FillReferenceChain(&own, true);
    EXPECT_EQ(first, &Named(list, 'B')->image);
    // The links sit in the layers' own images, B before D because the list is walked upwards. The
    // given image is not part of the chain once a reference layer exists.
    EXPECT_EQ(first->Next(), &Named(list, 'D')->image);
    EXPECT_EQ(first->Next()->Next(), nullptr);
    // False passes over the marks: B and D are still flagged, yet only the given image comes back.
    EXPECT_EQ(list.FillReferenceChain(&own, false), &own);
}

// Group mode moves the chosen layer, all linked layers even if the chosen one is not linked, and
// the layers below for as long as each has groupWithLower; the first without it still moves but
// ends the walk. The walk does not go upwards: with ".gg.g", choosing B moves A and B but leaves
// C, although C is grouped with B.
TEST(LayerList, MoveLayersModes) {
    struct Case {
        const char* groups;  // per layer from the bottom: 'g' groupWithLower, 'l' linked, '.'
        char layer;
        MoveMode mode;
        const char* moved;   // names of moved layers, bottom first
    };
    const Case cases[] = {
        {"..l.l", 'C', MoveMode::Single, "C"},
        {"..l.l", 'D', MoveMode::All, "ABCDE"},
        {"..l.l", 'B', MoveMode::Group, "BCE"},
        {".gg.g", 'C', MoveMode::Group, "ABC"},  // C, then B, then A (which lacks it)
        {".gg.g", 'B', MoveMode::Group, "AB"},
        {".gglg", 'E', MoveMode::Group, "DE"},
    };
    for (const Case& c : cases) {
        LayerList list;
        Build(list, "ABCDE");
        for (int i = 0; i < 5; ++i) {
            Layer* l = list.LayerAtFromBottom(i);
            if (c.groups[i] == 'g') l->flags |= kLayerGroupWithLower;
            if (c.groups[i] == 'l') l->flags |= kLayerLinked;
        }
        list.MoveLayers(Named(list, c.layer), 5, -3, c.mode);
        std::string moved;
        for (Layer* l = list.Bottom(); l; l = l->above) {
            // The moved marks stay set after MoveLayers until ClearMoved, so callers can find the
            // layers that were touched. Those have their origin shifted and their thumbnail marked
            // stale; the others are skipped here.
            if (!l->moved) continue;
            moved += static_cast<char>(l->name[0]);
            EXPECT_EQ(l->image.OriginX(), 5);
            EXPECT_EQ(l->image.OriginY(), -3);
            EXPECT_TRUE(l->thumbnailStale);
        }
        EXPECT_EQ(moved, c.moved) << c.groups << " " << c.layer;
        EXPECT_EQ(list.CountMoved(), static_cast<int>(moved.size()));
        list.ClearMoved();
        EXPECT_EQ(list.CountMoved(), 0);
    }
}

TEST(LayerList, NormalFramesAndStepping) {
    LayerList list;
    Build(list, "ABCDEF");
    // Only B, D and E are normal frames; common, sub and hidden layers must be passed over and
    // their ticks not counted.
    const uint8_t kinds[] = {kFrameCommon, kFrameNormal, kFrameSub, kFrameNormal, kFrameNormal, kFrameHidden};
    const uint16_t ticks[] = {1, 2, 1, 3, 1, 1};
    for (int i = 0; i < 6; ++i) {
        list.LayerAtFromBottom(i)->frameKind = kinds[i];
        list.LayerAtFromBottom(i)->frameTicks = ticks[i];
    }
    // Null starts the search at the bottom. A start that is no normal frame, like C, leads to the
    // next one above it.
    EXPECT_EQ(list.FirstNormalFrameFrom(nullptr), Named(list, 'B'));
    EXPECT_EQ(list.FirstNormalFrameFrom(Named(list, 'C')), Named(list, 'D'));
    EXPECT_EQ(list.TopNormalFrame(), Named(list, 'E'));
    // From B upwards: D adds 3, E adds 1.
    EXPECT_EQ(list.StepFrames(Named(list, 'A'), 3, true), Named(list, 'D'));
    EXPECT_EQ(list.StepFrames(Named(list, 'A'), 4, true), Named(list, 'E'));
    // Above B there are only 3 + 1 = 4 ticks, so a fifth runs off the top and gives null.
    EXPECT_EQ(list.StepFrames(Named(list, 'A'), 5, true), nullptr);
    EXPECT_EQ(list.StepFrames(Named(list, 'E'), 3, false), Named(list, 'D'));
    // Downwards too, the ticks of the frame reached are added, not those of the start: D gives 3
    // and B gives 2, which makes 5.
    EXPECT_EQ(list.StepFrames(Named(list, 'E'), 5, false), Named(list, 'B'));
}

TEST(LayerThumbnail, CentredGreyIconWithGreyMargins) {
    // A canvas of 10 x 29 is shown at full scale: columns 8..17 of the icon sample it.
    LayerList list;
    Layer* l = list.CreateLayer(10, 29);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 10; ++x) l->image.SetPixelRaw(x, y, 255);
    // Set by hand so that the check after the build can see it cleared.
    l->thumbnailStale = 1;
    BuildThumbnail(*l, 10, 29);
    EXPECT_EQ(l->thumbnailStale, 0);
    // Columns 7 and 18 are the margin columns right beside the canvas, which fills 8 to 17.
    EXPECT_EQ(l->thumbnail.GetPixel(7, 5), kThumbnailOutside);
    EXPECT_EQ(l->thumbnail.GetPixel(18, 5), kThumbnailOutside);
    // Whole-pixel sampling: only the p00 term counts, 255 * 255 * 255 / 256 / 256 = 253.
    EXPECT_EQ(l->thumbnail.GetPixel(8, 0), 0x020202u);
    // The last canvas column blends with the zero beyond it: (0 + 255*255*255/256)/256 with
    // wx = 0 still 253; the row below the bottom is outside the canvas.
    EXPECT_EQ(l->thumbnail.GetPixel(17, 28), 0x020202u);

    // A large canvas is reduced: its centre pixel maps to the icon's centre.
    Layer* big = list.CreateLayer(2600, 2900);
    // Reduced by 100, the point (1300, 1450) falls at 13 and 14.5, which is icon pixel (13, 14).
    big->image.SetPixelRaw(1300, 1450, 255);
    BuildThumbnail(*big, 2600, 2900);
    int dark = 0;
    for (int y = 0; y < kThumbnailHeight; ++y)
        for (int x = 0; x < kThumbnailWidth; ++x) dark += big->thumbnail.GetPixel(x, y) != 0xFFFFFFu;
    // Exactly one pixel differs from white, so the mark does not spread to its neighbours, and a
    // canvas of these proportions leaves no grey margin to be counted.
    EXPECT_EQ(dark, 1);
    EXPECT_NE(big->thumbnail.GetPixel(13, 14), 0xFFFFFFu);
}

}  // namespace
}  // namespace nibora
