#pragma once
// The floating windows on the screens that exist (app/window_placement.h in Qt terms).
class QWidget;

namespace nibora::ui {

// Moves the window (frame included) onto the screen it overlaps most, or the primary
// screen when it overlaps none, shrinking a resizable window that is larger than it.
void KeepOnScreen(QWidget* window, bool resizable);
// The brush window's first place: under the layer window on its screen, or beside it.
void PlaceBrushBesideLayers(QWidget* brush, const QWidget* layers);

}  // namespace nibora::ui
