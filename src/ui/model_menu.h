#pragma once
// A popup menu of the menu model (app/menu_model.h) run at a point: the items of the
// model's one popup, their texts through the language table (the shortcut after a tab
// shown at the right), check marks and enabled states asked per item. Each action is
// named by its id.
#include <QPoint>
#include <functional>

class QWidget;

namespace nibora {
class TextTable;
}

namespace nibora::ui {

// The chosen item's id, or 0 when the menu was closed without a choice.
int RunModelMenu(QWidget* parent, const TextTable& texts, int menuId, QPoint globalPos,
                 const std::function<bool(int)>& checked, const std::function<bool(int)>& enabled = {});

}  // namespace nibora::ui
