// Document operations on the layer stack, with the undo records they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document_ops.h"
#include "doc/document_recorder.h"

namespace nibora {
namespace {

// Logs every record an operation leaves, as text.
class LogRecorder : public DocumentRecorder {
public:
    // The index is written down as the operation passes it, so the expected strings in the tests
    // fix not only which record is left but whether it names the place before or after the change:
    // a delete gives the old index, a new layer the one it lands on.
    void RecordDeleteLayer(Document&, int index) override { Log("delete " + std::to_string(index)); }
    void RecordNewLayer(Document&, int index) override { Log("new " + std::to_string(index)); }
    void RecordMoveStep(Document&, bool up, int index) override {
        Log((up ? "up " : "down ") + std::to_string(index));
    }
    // Each layer becomes "index:position". The index is looked up in the stack during the call, so
    // the text only comes out as expected if the record is made while the layers to be merged are
    // still in the stack. Layers and positions run in parallel and are read by the same counter.
    void RecordMerge(Document& s, std::span<Layer* const> layers, std::span<const int> positions) override {
        std::string t = "merge";
        for (size_t i = 0; i < layers.size(); ++i) {
            t += " " + std::to_string(s.layers.IndexOf(layers[i])) + ":" + std::to_string(positions[i]);
        }
        Log(t);
    }
    void RecordMoveTo(Document&, int oldIndex, int newIndex) override {
        Log("moveto " + std::to_string(oldIndex) + ">" + std::to_string(newIndex));
    }
    void RecordLayers(Document&, std::span<const int> indices) override {
        std::string t = "layers";
        for (int i : indices) t += " " + std::to_string(i);
        Log(t);
    }
    void RecordFlipLayer(Document&, int index) override { Log("flip " + std::to_string(index)); }
    void RecordFlipAll(Document&) override { Log("flipall"); }

    // Joins the entries with "; " and empties the log, so a check sees just what was recorded
    // since the last Take. An empty string means that no record was left, which is how refused
    // operations are tested. A test that skips a Take finds the older entries in front of the next
    // result.
    std::string Take() {
        std::string t;
        for (const auto& e : log) t += (t.empty() ? "" : "; ") + e;
        log.clear();
        return t;
    }

private:
    void Log(const std::string& e) { log.push_back(e); }
    std::vector<std::string> log;
};

// Operations work on the one document s and report to rec. Tests with a table of cases call Make
// again for each case, on the document the last case left behind, while rec keeps its log until
// Take.
struct DocumentOps : ::testing::Test {
    // A document of layers named by letter from the bottom up, the current one given by
    // index.
    void Make(const std::string& names, int current) {
        // Without a first layer (the last argument), so that the stack holds just the layers named
        // below and their indices can be worked out from the names. A failed ASSERT here leaves
        // Make only, not the test that called it.
        ASSERT_TRUE(NewCanvas(s, 100, 80, 0, false));
        for (char c : names) {
            // Each new layer goes on top, while indices count from the top down. Make("ABC", 0)
            // therefore has C as the current layer, and index 2 is A.
            Layer* l = s.layers.CreateLayer(s.width, s.height);
            l->name = std::u16string(1, static_cast<char16_t>(c));
        }
        SetCurrent(s, current, false);
        s.recorder = &rec;
    }
    // Follows the below links from the top, so the text reads the other way round from the names
    // given to Make: "ABC" comes back as "CBA". Comparing it with IndexOf and currentIndex shows
    // that links and indices agree.
    std::string Order() const {
        std::string t;
        for (Layer* l = s.layers.Top(); l; l = l->below) t += static_cast<char>(l->name[0]);
        return t;
    }
    // Needs a current layer with a name; a canvas made without layers has none.
    char Current() const { return static_cast<char>(s.currentLayer->name[0]); }

    Document s;
    LogRecorder rec;
};

TEST_F(DocumentOps, NewCanvasAndLayerNames) {
    // A resolution that is not positive falls back to 96 dpi.
    ASSERT_TRUE(NewCanvas(s, 300, 200, -5, true));
    EXPECT_EQ(s.dpi, 96);
    EXPECT_EQ(s.width, 300);
    ASSERT_EQ(s.layers.Count(), 1);
    EXPECT_EQ(s.currentLayer->name, u"Layer0");
    EXPECT_EQ(s.currentLayer->thumbnail.GetPixel(13, 14), 0xFFFFFFu);  // built: white paper
    ASSERT_EQ(NewLayer(s, true), DocResult::Changed);
    EXPECT_EQ(s.currentLayer->name, u"Layer1");
    // The number in the name is given out again after a delete: the next layer is Layer1 once
    // more, not Layer2.
    ASSERT_TRUE(DeleteLayer(s, true));
    ASSERT_EQ(NewLayer(s, true), DocResult::Changed);
    EXPECT_EQ(s.currentLayer->name, u"Layer1");

    // Too large a size is refused, while sizes below 1 are raised to 1 in the next call. Without a
    // first layer the current layer is null.
    EXPECT_FALSE(NewCanvas(s, 10000, 10, 96, true));
    ASSERT_TRUE(NewCanvas(s, 0, -3, 72, false));
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.height, 1);
    EXPECT_EQ(s.layers.Count(), 0);
    EXPECT_EQ(s.currentLayer, nullptr);
}

// The new layer takes over the index of the current one and pushes it down: N gets index 1, B goes
// from 1 to 2. The second argument decides whether a record is left.
TEST_F(DocumentOps, NewLayerLandsAboveCurrentAtItsIndex) {
    Make("ABC", 1);
    ASSERT_EQ(NewLayer(s, true), DocResult::Changed);
    s.currentLayer->name = u"N";
    EXPECT_EQ(Order(), "CNBA");
    EXPECT_EQ(s.currentIndex, 1);
    EXPECT_EQ(s.layers.IndexOf(s.layers.LayerAt(2)), 2);
    EXPECT_EQ(s.layers.LayerAt(2)->name, u"B");
    EXPECT_EQ(rec.Take(), "new 1");
    ASSERT_EQ(NewLayer(s, false), DocResult::Changed);
    EXPECT_EQ(rec.Take(), "");
}

TEST_F(DocumentOps, CreationFailsAtTheLimitAndChangesNothing) {
    // Filled up without records, so that the empty log at the end speaks for the three refused
    // calls alone. ASSERT rather than EXPECT, since a creation that failed early would leave the
    // loop running for good.
    Make("A", 0);
    while (s.layers.Count() < kMaxLayers) ASSERT_EQ(NewLayer(s, false), DocResult::Changed);
    Layer* cur = s.currentLayer;
    EXPECT_EQ(NewLayer(s, true), DocResult::NoMemory);
    EXPECT_EQ(DuplicateLayer(s), DocResult::NoMemory);
    NullProgress progress;
    EXPECT_EQ(CombineVisibleToNew(s, progress), DocResult::NoMemory);
    EXPECT_EQ(s.layers.Count(), kMaxLayers);
    EXPECT_EQ(s.currentLayer, cur);
    EXPECT_EQ(rec.Take(), "");
}

// The layer below the deleted one moves up into its index and becomes current: deleting B (index
// 1) of C, B, A makes A current at 1. The record holds the index the layer had before.
TEST_F(DocumentOps, DeleteRules) {
    struct Case { const char* names; int current; const char* order; char now; int index; };
    const Case cases[] = {
        {"ABC", 0, "BA", 'B', 0},
        {"ABC", 1, "CA", 'A', 1},
        {"ABC", 2, "CB", 'B', 1},  // the bottom layer: the new bottom becomes current
    };
    for (const Case& c : cases) {
        Make(c.names, c.current);
        ASSERT_TRUE(DeleteLayer(s, true));
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Current(), c.now);
        EXPECT_EQ(s.currentIndex, c.index);
        EXPECT_EQ(rec.Take(), "delete " + std::to_string(c.current));
    }
    // The only layer of a document cannot be deleted.
    Make("A", 0);
    EXPECT_FALSE(DeleteLayer(s, true));
    EXPECT_EQ(s.layers.Count(), 1);
    EXPECT_EQ(rec.Take(), "");
}

TEST_F(DocumentOps, MoveUpAndDownStopAtTheEnds) {
    Make("ABC", 0);
    EXPECT_FALSE(MoveUp(s, true));
    ASSERT_TRUE(MoveDown(s, true));
    EXPECT_EQ(Order(), "BCA");
    EXPECT_EQ(s.currentIndex, 1);
    ASSERT_TRUE(MoveDown(s, true));
    EXPECT_FALSE(MoveDown(s, true));
    ASSERT_TRUE(MoveUp(s, true));
    EXPECT_EQ(Order(), "BCA");
    EXPECT_EQ(Current(), 'C');
    // Each record names the index after the step: C goes 0 to 1, 1 to 2, then back to 1. The two
    // refused moves at the ends leave nothing.
    EXPECT_EQ(rec.Take(), "down 1; down 2; up 1");
}

// The target counts gaps in the stack as it is before the move. Moving up, the layer lands at that
// index; moving down, its own removal shifts the rest, so it lands one less: from 0 to gap 2 ends
// at index 1. Gaps outside 0..4 are clamped, so 9 acts as 4 and ends at 3. The gaps on either side
// of the layer change nothing.
TEST_F(DocumentOps, MoveToDropsIntoGaps) {
    struct Case { int from, to; const char* order; int index; bool changed; };
    // "ABCD": D on top (index 0) .. A at the bottom (index 3).
    const Case cases[] = {
        {3, 1, "DACB", 1, true},   // above the layer with index 1 (C)
        {0, 2, "CDBA", 1, true},   // above B, which then has index 2
        {1, -4, "CDBA", 0, true},  // top
        {1, 9, "DBAC", 3, true},   // bottom
        {2, 3, "DCBA", 2, false},  // B already sits directly above A
        {2, 2, "DCBA", 2, false},
        {0, 0, "DCBA", 0, false},
        {3, 4, "DCBA", 3, false},  // already at the bottom
    };
    for (const Case& c : cases) {
        Make("ABCD", c.from);
        EXPECT_EQ(MoveTo(s, c.to, true), c.changed) << c.from << "->" << c.to;
        EXPECT_EQ(Order(), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(s.currentIndex, c.index);
        EXPECT_EQ(s.layers.IndexOf(s.currentLayer), c.index);
        // The record carries the index the layer ends at, not the gap asked for: 0 to gap 2 is
        // logged as "moveto 0>1".
        EXPECT_EQ(rec.Take(), c.changed ? "moveto " + std::to_string(c.from) + ">" + std::to_string(c.index) : "");
    }
}

// Opacity runs from 0 to 128, and a step at either end stays there instead of wrapping the byte.
TEST_F(DocumentOps, StepOpacityAndPercent) {
    struct Case { int opacity; bool down; int expect; };
    const Case cases[] = {{128, false, 128}, {128, true, 127}, {1, true, 0}, {0, true, 0},
                          {0, false, 1}, {64, false, 65}};
    Make("A", 0);
    for (const Case& c : cases) {
        s.currentLayer->opacity = static_cast<uint8_t>(c.opacity);
        StepOpacity(s, c.down);
        EXPECT_EQ(s.currentLayer->opacity, c.expect) << c.opacity << (c.down ? " down" : " up");
    }
    EXPECT_EQ(OpacityToPercent(128), 100);
    EXPECT_EQ(OpacityToPercent(127), 99);
    EXPECT_EQ(OpacityToPercent(64), 50);
    EXPECT_EQ(PercentToOpacity(100), 128);
    EXPECT_EQ(PercentToOpacity(99), 127);
    // There are 129 opacities for 101 percentages, so a percentage survives the way there and
    // back. The other direction cannot hold for all opacities, as several share a percentage.
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(OpacityToPercent(PercentToOpacity(p)), p);
    SetOpacity(s, 0, 500);
    EXPECT_EQ(s.currentLayer->opacity, 128);
    // The limit has to be applied before the value is narrowed to a byte: -1 as a byte is 255,
    // which would end at 128 instead of 0.
    SetOpacity(s, 0, -1);
    EXPECT_EQ(s.currentLayer->opacity, 0);
}

TEST_F(DocumentOps, MergeDownKeepsLowerColourAndUnitesCoverage) {
    Make("BR", 0);  // red R over blue B
    Layer* blue = s.layers.LayerAt(1);
    blue->colour = 0x0000FF;
    s.currentLayer->colour = 0xFF0000;
    s.currentLayer->image.SetPixelRaw(5, 5, 255);
    s.currentLayer->image.SetPixelRaw(6, 6, 128);
    blue->image.SetPixelRaw(6, 6, 128);
    blue->image.SetPixelRaw(7, 7, 90);
    ASSERT_TRUE(MergeDown(s));
    // The lower layer comes first: blue goes from index 1 to 0, then red from index 0 with no
    // staying layer between them.
    EXPECT_EQ(rec.Take(), "merge 1:0 0:0");
    EXPECT_EQ(s.layers.Count(), 1);
    EXPECT_EQ(s.currentLayer, blue);
    EXPECT_EQ(s.currentIndex, 0);
    EXPECT_EQ(blue->colour, 0x0000FFu);
    EXPECT_EQ(blue->image.GetPixel(5, 5), 255);
    // Coverage unites as a + b - a*b/255: 128 + 128 - 64.25 = 191.75, rounded to 192. Where one
    // layer is empty the other's value stays as it is.
    EXPECT_EQ(blue->image.GetPixel(6, 6), 192);
    EXPECT_EQ(blue->image.GetPixel(7, 7), 90);
    EXPECT_FALSE(MergeDown(s));
    EXPECT_FALSE(MergeMoveDown(s));
    EXPECT_EQ(rec.Take(), "");
}

// The upper layer's content goes down and the layer stays, empty and current. As no layer
// disappears, the record covers the contents of both instead of a merge.
TEST_F(DocumentOps, MergeMoveDownKeepsBothLayers) {
    Make("AB", 0);
    s.currentLayer->image.SetPixelRaw(1, 1, 200);
    s.currentLayer->opacity = 64;
    ASSERT_TRUE(MergeMoveDown(s));
    EXPECT_EQ(rec.Take(), "layers 0 1");
    EXPECT_EQ(Order(), "BA");
    EXPECT_EQ(s.currentLayer->image.CountTiles(), 0);
    // Opacity is worked into the pixels on the way: 200 * 64 / 128 = 100.
    EXPECT_EQ(s.layers.LayerAt(1)->image.GetPixel(1, 1), 100);
}

TEST_F(DocumentOps, CombineVisibleToNewUnitesVisibleLayers) {
    Make("ABCD", 0);
    s.layers.LayerAt(0)->flags &= ~kLayerVisible;  // D hidden
    s.layers.LayerAt(2)->flags &= ~kLayerVisible;  // B hidden
    s.layers.LayerAt(3)->flags &= ~kLayerVisible;  // A hidden: only C is visible
    RecordingProgress progress;
    // One visible layer leaves nothing to unite, so no layer is made.
    EXPECT_EQ(CombineVisibleToNew(s, progress), DocResult::Unchanged);
    s.layers.LayerAt(3)->flags |= kLayerVisible;

    s.layers.LayerAt(1)->image.SetPixelRaw(3, 3, 128);  // C
    s.layers.LayerAt(3)->image.SetPixelRaw(3, 3, 128);  // A
    s.layers.LayerAt(2)->image.SetPixelRaw(3, 3, 255);  // hidden B plays no part
    ASSERT_EQ(CombineVisibleToNew(s, progress), DocResult::Changed);
    s.currentLayer->name = u"N";
    // The result goes directly above the highest visible layer (C), not above the current one,
    // which is the hidden D at index 0.
    EXPECT_EQ(Order(), "DNCBA");
    EXPECT_EQ(s.currentIndex, 1);
    EXPECT_EQ(s.currentLayer->image.GetPixel(3, 3), 192);
    // One step for each visible layer, as both are added to an empty image. CombineVisible below
    // takes one step for two layers, because the lowest is itself the target.
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(rec.Take(), "new 1");
}

TEST_F(DocumentOps, CombineVisibleMergesIntoLowestAndKeepsHidden) {
    Make("ABC", 0);
    s.layers.LayerAt(1)->flags &= ~kLayerVisible;  // B hidden between C and A
    s.layers.LayerAt(0)->image.SetPixelRaw(2, 2, 128);
    s.layers.LayerAt(2)->image.SetPixelRaw(2, 2, 128);
    RecordingProgress progress;
    ASSERT_TRUE(CombineVisible(s, progress));
    // A (index 2, index 1 after the merge) and C with one staying layer between them.
    EXPECT_EQ(rec.Take(), "merge 2:1 0:1");
    EXPECT_EQ(Order(), "BA");
    EXPECT_EQ(Current(), 'A');
    EXPECT_EQ(s.currentIndex, 1);
    EXPECT_EQ(s.currentLayer->image.GetPixel(2, 2), 192);
    EXPECT_EQ(progress.steps, 1);
    // Only A is still visible, so there is nothing left to merge.
    EXPECT_FALSE(CombineVisible(s, progress));
}

TEST_F(DocumentOps, VisibilityGroupsAndChecks) {
    // Per layer from the bottom: 'g' groupWithLower, 'l' linked, 'c' checked.
    struct Case { const char* marks; int current; bool (*op)(Document&); const char* visible; };
    // Lambdas without captures convert to the plain function pointer in Case, and give the void
    // operations its bool result.
    auto group = [](Document& st) { ToggleVisibleGroup(st); return true; };
    auto checked = [](Document& st) { ToggleChecked(st); return true; };
    const Case cases[] = {
        {"..l..", 1, group, "11001"},  // D plus the linked C
        {".gg..", 3, group, "00011"},  // B's group: C, B and A below
        {".gg..", 4, group, "00011"},  // A lacks it but B over it has it: the same group
        {".g.g.", 1, group, "11001"},  // D's group: D and C
        {"c.c.c", 0, checked, "01010"},
    };
    // Marks and results are read from the bottom, but current counts from the top: in ".g.g."
    // index 1 is D, whose mark joins it to C. C has no mark, so the group ends there and B and A
    // stay visible.
    for (const Case& c : cases) {
        Make("ABCDE", c.current);
        for (int i = 0; i < 5; ++i) {
            Layer* l = s.layers.LayerAtFromBottom(i);
            if (c.marks[i] == 'g') l->flags |= kLayerGroupWithLower;
            if (c.marks[i] == 'l') l->flags |= kLayerLinked;
            if (c.marks[i] == 'c') l->flags |= kLayerChecked;
        }
        c.op(s);
        std::string visible;
        for (int i = 0; i < 5; ++i) visible += s.layers.LayerAtFromBottom(i)->Visible() ? '1' : '0';
        EXPECT_EQ(visible, c.visible) << c.marks << " current " << c.current;
    }
    Make("ABC", 1);
    ShowOnlyCurrent(s);
    EXPECT_EQ(s.layers.LayerAt(0)->flags & kLayerVisible, 0);
    EXPECT_TRUE(s.currentLayer->Visible());
    ShowAll(s);
    ToggleVisible(s, 2);
    EXPECT_FALSE(s.layers.LayerAt(2)->Visible());
    HideAll(s);
    EXPECT_FALSE(s.layers.LayerAt(1)->Visible());
}

// Modes 1 and 2 set one flag, clear its rival, and turn it off when chosen again. Mode 0 clears
// both flags, or, if neither is set, sets the mask layer or the link. Just one layer can be the
// mask layer, so setting it takes the flag from the other; clearing leaves the other alone.
TEST_F(DocumentOps, MaskAndGroupModes) {
    const uint8_t M = kLayerMaskLayer, L = kLayerMaskByLower, G = kLayerGroupWithLower, K = kLayerLinked;
    struct Case { void (*op)(Document&, int, int); int mode; uint8_t before, other, after, otherAfter; };
    const Case cases[] = {
        {SetMaskMode, 1, M, 0, L, 0},
        {SetMaskMode, 1, L, 0, 0, 0},
        {SetMaskMode, 2, L, M, M, 0},   // the mask layer moves here
        {SetMaskMode, 2, M, 0, 0, 0},   // choosing it again turns it off
        {SetMaskMode, 0, L | M, M, 0, M},
        {SetMaskMode, 0, 0, M, M, 0},
        {SetGroupMode, 2, G, 0, K, 0},
        {SetGroupMode, 1, K, 0, G, 0},
        {SetGroupMode, 0, G | K, 0, 0, 0},
        {SetGroupMode, 0, 0, 0, K, 0},
    };
    for (const Case& c : cases) {
        Make("AB", 0);
        Layer* top = s.layers.LayerAt(0);
        Layer* other = s.layers.LayerAt(1);
        // Visible is set along with the flags under test, so that a mode which overwrites the
        // whole byte is noticed.
        top->flags = kLayerVisible | c.before;
        other->flags = kLayerVisible | c.other;
        c.op(s, 0, c.mode);
        EXPECT_EQ(top->flags, kLayerVisible | c.after) << "mode " << c.mode << " from " << int(c.before);
        EXPECT_EQ(other->flags, kLayerVisible | c.otherAfter);
    }
    Make("A", 0);
    ToggleFillReference(s, 0);
    ToggleHighlight(s, 0);
    ToggleCheckMark(s, 0);
    // An index past the last layer is ignored; the check mark set just before has to survive it.
    ToggleCheckMark(s, 5);
    EXPECT_EQ(s.currentLayer->flags, kLayerVisible | kLayerFillReference | kLayerHighlight | kLayerChecked);
}

TEST_F(DocumentOps, SelectFlipClearDuplicateAndCopies) {
    Make("ABC", 1);
    // True selects downwards, and at the bottom the selection stays where it is.
    EXPECT_TRUE(SelectAdjacent(s, true));
    EXPECT_EQ(Current(), 'A');
    EXPECT_FALSE(SelectAdjacent(s, true));
    EXPECT_TRUE(SelectAdjacent(s, false));
    EXPECT_EQ(Current(), 'B');

    s.currentLayer->image.SetPixelRaw(0, 1, 9);
    ASSERT_TRUE(FlipLayer(s));
    // Mirrored across the canvas width of 100: column 0 goes to 99, and flipping all layers brings
    // it back.
    EXPECT_EQ(s.currentLayer->image.GetPixel(99, 1), 9);
    ASSERT_TRUE(FlipAllLayers(s));
    EXPECT_EQ(s.currentLayer->image.GetPixel(0, 1), 9);
    EXPECT_EQ(rec.Take(), "flip 1; flipall");

    ASSERT_EQ(DuplicateLayer(s), DocResult::Changed);
    // The copy takes index 1 and is current, with the original below it at 2.
    EXPECT_EQ(Order(), "CBBA");
    EXPECT_EQ(s.currentIndex, 1);
    EXPECT_EQ(s.currentLayer->image.GetPixel(0, 1), 9);
    EXPECT_EQ(rec.Take(), "new 1");

    ASSERT_TRUE(ClearLayer(s));
    EXPECT_EQ(s.currentLayer->image.CountTiles(), 0);
    EXPECT_FALSE(ClearLayer(s));  // already empty at the origin: nothing to record
    EXPECT_EQ(rec.Take(), "layers 1");

    TileImage copy;
    copy.Init(100, 80);
    copy.SetPixelRaw(4, 4, 44);
    ASSERT_EQ(NewLayerFromCopy(s, copy), DocResult::Changed);
    EXPECT_EQ(s.currentLayer->image.GetPixel(4, 4), 44);
    EXPECT_EQ(s.currentIndex, 1);

    RgbImage rgb;
    ASSERT_TRUE(rgb.Create(150, 10));  // wider than the canvas
    rgb.Fill(0xFFFFFF);
    rgb.SetPixel(120, 2, 0x000000);
    ASSERT_EQ(NewLayerFromRgb(s, rgb, false, u"picture"), DocResult::Changed);
    EXPECT_EQ(s.currentLayer->name, u"picture");
    // Black becomes full coverage and white none. Column 120 lies outside the 100 pixel canvas and
    // is still kept: the picture is not cropped to it.
    EXPECT_EQ(s.currentLayer->image.GetPixel(120, 2), 255);
    EXPECT_EQ(s.currentLayer->image.GetPixel(119, 2), 0);
    EXPECT_EQ(rec.Take(), "new 1; new 1");
}

}  // namespace
}  // namespace nibora
