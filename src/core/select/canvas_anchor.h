#pragma once
// Where the old canvas lands in a resized one: the nine anchors of the canvas-size dialog,
// row by row from the top-left (0) to the bottom-right (8).
namespace nibora {

struct CanvasShift {
    int dx = 0;
    int dy = 0;
    bool operator==(const CanvasShift&) const = default;
};

// Column c = anchor % 3 gives dx = 0, (w - oldW) / 2 or w - oldW; row r = anchor / 3 gives
// dy likewise from the heights. An anchor outside 0..8 counts as the top-left.
inline CanvasShift AnchorShift(int anchor, int oldW, int oldH, int w, int h) {
    if (anchor < 0 || anchor > 8) anchor = 0;
    const int c = anchor % 3, r = anchor / 3;
    const auto part = [](int k, int grow) { return k == 0 ? 0 : k == 1 ? grow / 2 : grow; };
    return CanvasShift{part(c, w - oldW), part(r, h - oldH)};
}

}  // namespace nibora
