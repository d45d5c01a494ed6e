#pragma once
// Where the floating windows go: a saved place is kept on a screen that exists (a screen
// may have been removed or made smaller since it was saved), and the first places, when
// the user never placed a window, keep the windows apart and inside the main window's
// screen.
#include <cstdint>
#include <span>

namespace nibora {

struct PlaceRect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool operator==(const PlaceRect&) const = default;
};

// r on the work area it overlaps most (the first one, the primary screen's, when it
// overlaps none): moved inside it, and when it is larger, shrunk to it if resizable,
// else with its top-left corner (the caption) inside.
PlaceRect KeepOnScreen(PlaceRect r, std::span<const PlaceRect> workAreas, bool resizable);

// The first place of the brush window, of size brush, under the layer window (its frame
// rectangle) in the work area: below it when at least minHeight is left there (the
// height shrunk to what is left), else beside it to the right, from the layer window's top.
PlaceRect FirstBrushPlace(PlaceRect layer, PlaceRect brush, PlaceRect work, int minHeight);

}  // namespace nibora
