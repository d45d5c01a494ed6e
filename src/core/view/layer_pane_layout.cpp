/*
 * Converts between list pixels, layer indexes, opacities and scroll positions without keeping
 * state. EntryAt is the base of both the hit test and the drag gap; it does not limit its result,
 * so each of them checks or clamps the index itself.
 */
#include "view/layer_pane_layout.h"

#include <algorithm>

namespace nibora {

namespace {

struct ControlBox {
    LayerControl control;
    int x1, x2, r1, r2;  // inclusive
};

// The boxes do not overlap, so their order does not affect the hit.
constexpr ControlBox kControls[] = {
    {LayerControl::Visible, 33, 45, 3, 15},       {LayerControl::Mask, 33, 45, 19, 31},
    {LayerControl::FillReference, 48, 60, 19, 31}, {LayerControl::Group, 63, 75, 19, 31},
    {LayerControl::Check, 78, 86, 22, 30},        {LayerControl::Opacity, 90, 157, 23, 30},
};

constexpr int kOpacityBarX = 90;
constexpr int kOpacityBarSpan = 67;

}  // namespace

int EntryTop(int index, int scroll) { return (index - scroll) * kLayerEntryHeight; }

int EntryAt(int y, int scroll) { return scroll + y / kLayerEntryHeight; }

LayerHit HitTestLayerList(int x, int y, int scroll, int count) {
    LayerHit hit;
    const int index = EntryAt(y, scroll);
    if (index < 0 || index >= count) return hit;
    hit.index = index;
    hit.control = LayerControl::Body;
    // Scrolling by whole entries keeps entry tops at multiples of 35: with scroll 2, y 80 is entry
    // 4, row 10.
    const int r = y % kLayerEntryHeight;
    for (const ControlBox& b : kControls) {
        if (x >= b.x1 && x <= b.x2 && r >= b.r1 && r <= b.r2) {
            hit.control = b.control;
            break;
        }
    }
    if (hit.control == LayerControl::Opacity) hit.value = OpacityAtX(x);
    return hit;
}

int OpacityAtX(int x) {
    return static_cast<int>((x - kOpacityBarX) * (128.0 / kOpacityBarSpan) + 0.5);
}

int OpacityBarLength(int opacity) { return static_cast<int>(opacity * kOpacityBarSpan * 0.0078125 + 0.5); }

int VisibleRowsFor(int height, int edge) {
    return std::max(1, (height - 2 * edge + kLayerEntryHeight - 1) / kLayerEntryHeight);
}

int ScrollLimit(int count, int visibleRows) { return std::max(0, count - visibleRows + 1); }

int DragGap(int y, int scroll, int current, int count) {
    const int b = EntryAt(y, scroll);
    // Shifting by half an entry towards the current one switches the gap at an entry's middle:
    // with current 5 and scroll 0, y 90 becomes 107 and gives gap 3.
    const int d = b == current ? 0 : (b < current ? 17 : -17);
    int g = EntryAt(y + d, scroll);
    // Below the current entry the gap lies under the entry found, hence one more.
    if (g > current) ++g;
    return std::clamp(g, 0, count);
}

}  // namespace nibora
