#pragma once
// The arithmetic of the layer list: one 35-pixel entry per layer, topmost first, scrolled
// by whole entries. Where each control of an entry lies, which of them a point hits, the
// scroll range, the rows a height holds and the gap a reordering drag points at. Points
// are in the list's client pixels; indexes are layer indexes (0 = top layer).

namespace nibora {

inline constexpr int kLayerEntryHeight = 35;
inline constexpr int kLayerListWidth = 162;  // client width of the list

// The parts of an entry that act on a click.
enum class LayerControl {
    None,           // no layer there
    Body,           // the rest of the entry: select, drag, settings
    Visible,        // x 33..45, rows 3..15
    Mask,           // x 33..45, rows 19..31
    FillReference,  // x 48..60, rows 19..31
    Group,          // x 63..75, rows 19..31
    Check,          // x 78..86, rows 22..30
    Opacity,        // x 90..157, rows 23..30
};

struct LayerHit {
    LayerControl control = LayerControl::None;
    int index = -1;  // the entry's layer
    int value = 0;   // Opacity: the opacity at the point (0..128)
};

// Top row of entry index with the list scrolled to scroll.
int EntryTop(int index, int scroll);
// The entry under row y (may lie outside 0..count - 1).
int EntryAt(int y, int scroll);

// Which control of which entry the point hits, with count layers.
LayerHit HitTestLayerList(int x, int y, int scroll, int count);

// Opacity for a point at x on the bar, not limited: trunc((x - 90) * 128 / 67 + 0.5).
int OpacityAtX(int x);
// Length of the bar's filled part (0..67) for an opacity 0..128.
int OpacityBarLength(int opacity);

// Rows needed to cover a list of that client height (edge: the frame width on each side),
// at least 1.
int VisibleRowsFor(int height, int edge);
// Highest scroll position: one empty row may show below the last layer. 0 when nothing
// scrolls (the bar is then disabled).
int ScrollLimit(int count, int visibleRows);

// The gap (0..count: the boundary above that entry, count below the last) that a drag of
// the current layer points at with the pointer on row y. Over the current entry the gap
// is current itself, which moves nothing.
int DragGap(int y, int scroll, int current, int count);

}  // namespace nibora
