/*
 * Turns the first popup of the menu model into a QMenu, runs it modally and returns the id of the
 * item that was triggered.
 */
#include "model_menu.h"

#include <QAction>
#include <QMenu>

#include "app/menu_model.h"

namespace nibora::ui {

int RunModelMenu(QWidget* parent, const TextTable& texts, int menuId, QPoint globalPos,
                 const std::function<bool(int)>& checked, const std::function<bool(int)>& enabled) {
    QMenu menu(parent);
    menu.setObjectName(QString::number(menuId));
    // The triggered handlers write here by reference, which holds because exec returns before
    // chosen goes out of scope. A dismissed menu leaves it at 0.
    int chosen = 0;
    const std::vector<MenuItem> model = BuildMenu(menuId);
    if (model.empty()) return 0;
    for (const MenuItem& item : model.front().items) {
        if (item.kind == MenuItemKind::Separator) {
            menu.addSeparator();
            continue;
        }
        // Kinds other than separators and commands get no entry.
        if (item.kind != MenuItemKind::Command) continue;
        QAction* action = menu.addAction(QString::fromStdString(MenuItemText(texts, menuId, item)));
        action->setObjectName(QString::number(item.id));
        action->setData(item.id);
        if (item.checkable) {
            action->setCheckable(true);
            // Without a checked callback a checkable item is shown unchecked.
            action->setChecked(checked && checked(item.id));
        }
        if (enabled) action->setEnabled(enabled(item.id));
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, &menu, [&chosen, id] { chosen = id; });
    }
    menu.exec(globalPos);
    return chosen;
}

}  // namespace nibora::ui
