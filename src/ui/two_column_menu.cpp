/*
 * Shows a popup menu with two columns of text buttons, waits until it closes, and returns the
 * number of the clicked entry, or 0 if none was clicked.
 */
#include "two_column_menu.h"

#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace nibora::ui {

int ExecTwoColumnMenu(QWidget* parent, QPoint pos, const QStringList& left, int leftFirst, const QStringList& right,
                      int rightFirst) {
    QMenu menu(parent);
    auto* action = new QWidgetAction(&menu);
    auto* panel = new QWidget(&menu);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    // Stays 0 when the menu is dismissed, so an entry numbered 0 could not be told from no choice.
    int chosen = 0;
    const auto add = [&](const QStringList& texts, int first, int column) {
        for (int i = 0; i < texts.size(); ++i) {
            auto* item = new QToolButton(panel);
            item->setObjectName(QString::number(first + i));
            item->setText(texts[i]);
            item->setAutoRaise(true);
            item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            item->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // The references to chosen and menu stay valid because exec blocks until the menu
            // closes; id is copied for each button.
            QObject::connect(item, &QToolButton::clicked, &menu, [&chosen, &menu, id = first + i] {
                chosen = id;
                menu.close();
            });
            grid->addWidget(item, i, column);
        }
    };
    add(left, leftFirst, 0);
    add(right, rightFirst, 1);
    action->setDefaultWidget(panel);
    menu.addAction(action);
    menu.exec(pos);
    return chosen;
}

}  // namespace nibora::ui
