/*
 * Picks the work area with the largest overlap and fits a window into it one axis at a time; the
 * first place of the brush window goes through the same fitting only when there is too little room
 * below the layer window.
 */
#include "app/window_placement.h"

#include <algorithm>

namespace nibora {

namespace {

int64_t Overlap(const PlaceRect& a, const PlaceRect& b) {
    const int w = std::min(a.Right(), b.Right()) - std::max(a.x, b.x);
    const int h = std::min(a.Bottom(), b.Bottom()) - std::max(a.y, b.y);
    // Both sides must be positive: two negative ones would multiply to a positive area.
    return w > 0 && h > 0 ? int64_t{w} * h : 0;
}

// Moves an axis [pos, pos + size) into [low, low + room).
void Fit(int& pos, int& size, int low, int room, bool resizable) {
    if (size > room) {
        if (resizable) size = room;
        pos = low;
        return;
    }
    // size is at most room here, so the upper bound is not below low, as std::clamp requires.
    pos = std::clamp(pos, low, low + room - size);
}

}  // namespace

PlaceRect KeepOnScreen(PlaceRect r, std::span<const PlaceRect> workAreas, bool resizable) {
    if (workAreas.empty()) return r;
    const PlaceRect* best = &workAreas[0];
    int64_t most = 0;
    for (const PlaceRect& w : workAreas) {
        if (Overlap(r, w) > most) {
            most = Overlap(r, w);
            best = &w;
        }
    }
    r.w = std::max(r.w, 1);
    r.h = std::max(r.h, 1);
    Fit(r.x, r.w, best->x, best->w, resizable);
    Fit(r.y, r.h, best->y, best->h, resizable);
    return r;
}

PlaceRect FirstBrushPlace(PlaceRect layer, PlaceRect brush, PlaceRect work, int minHeight) {
    constexpr int kGap = 8;
    const int below = layer.Bottom() + kGap;
    const int left = work.Bottom() - below;
    if (left >= minHeight) return {layer.x, below, brush.w, std::min(brush.h, left)};
    return KeepOnScreen({layer.Right() + kGap, layer.y, brush.w, brush.h}, std::span(&work, 1), true);
}

}  // namespace nibora
