#pragma once
// The pictures of the tool window, the option window's ruler page and the brush window,
// drawn by the program in a logical square and rendered for scale 1 and 2 so they stay
// sharp on high-density screens.
#include <QIcon>

namespace nibora::ui {

// Main tool bar image 0..19: the 15 tools, a placeholder, undo, redo, mirror, animation.
QIcon ToolBarIcon(int image);
// Button i of sub-type bar k (0..4).
QIcon SubTypeIcon(int bar, int i);
// The view panel: 0 zoom, 1 angle; buttons 1051..1056 as 2..7.
QIcon ViewPanelIcon(int image);
// The brush window's tabs 0..4 (15 pixels).
QIcon BrushTabIcon(int tab);
// The ruler types 0..5.
QIcon RulerTypeIcon(int type);

}  // namespace nibora::ui
