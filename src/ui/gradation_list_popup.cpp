/*
 * Renders gradations as small greyscale strips and offers the saved ones in a menu whose rows hold
 * buttons. Each button applies one operation to the application's gradation list and closes the
 * menu, so a popup makes at most one change and is built afresh the next time.
 */
#include "gradation_list_popup.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

#include "application.h"
#include "draw/gradation_edit.h"
#include "draw/gradation_list.h"

namespace nibora::ui {

// Spreads positions 0 to 1024 over the width, so the first and last columns show the two ends: at
// a width of 120, column 60 is position 516 and column 119 is 1024. Sizes below 1 become 1, and a
// single column shows position 0, which avoids dividing by zero.
QImage GradationPicture(const Gradation& g, int w, int h) {
    QImage picture(std::max(w, 1), std::max(h, 1), QImage::Format_Grayscale8);
    for (int x = 0; x < picture.width(); ++x) {
        const int density = GradationDensityAt(g, picture.width() > 1 ? x * 1024 / (picture.width() - 1) : 0);
        for (int y = 0; y < picture.height(); ++y) picture.scanLine(y)[x] = static_cast<uchar>(255 - density);
    }
    return picture;
}

void ShowGradationListPopup(Application& app, QWidget* anchor) {
    GradationList& list = app.Gradations();
    QMenu menu(anchor);
    menu.setObjectName(QStringLiteral("gradationList"));
    const auto row = [&menu](int index, QWidget* content) {
        // The action takes ownership of the content widget, and the menu owns the action.
        auto* action = new QWidgetAction(&menu);
        action->setObjectName(QStringLiteral("row%1").arg(index));
        action->setDefaultWidget(content);
        menu.addAction(action);
    };
    for (int i = 0; i < static_cast<int>(list.Saved().size()); ++i) {
        auto* line = new QWidget(&menu);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(2, 1, 2, 1);
        auto* picture = new QToolButton(line);
        picture->setObjectName(QStringLiteral("load"));
        picture->setIcon(QPixmap::fromImage(GradationPicture(list.Saved()[i], 120, 12)));
        picture->setIconSize(QSize(120, 12));
        picture->setAutoRaise(true);
        auto* store = new QToolButton(line);
        store->setObjectName(QStringLiteral("store"));
        store->setText(QStringLiteral("<-"));
        auto* remove = new QToolButton(line);
        remove->setObjectName(QStringLiteral("delete"));
        remove->setText(QStringLiteral("x"));
        layout->addWidget(picture);
        layout->addWidget(store);
        layout->addWidget(remove);
        // The row number is captured by value, while list and menu can be captured by reference
        // because exec below does not return until the menu has closed.
        QObject::connect(picture, &QToolButton::clicked, &menu, [&list, &menu, i] {
            list.LoadRow(i);
            menu.close();
        });
        QObject::connect(store, &QToolButton::clicked, &menu, [&list, &menu, i] {
            list.StoreAt(i);
            menu.close();
        });
        QObject::connect(remove, &QToolButton::clicked, &menu, [&list, &menu, i] {
            list.DeleteAt(i);
            // A click on a button inside a widget action does not close the menu by itself. Left
            // open, it would show rows whose numbers no longer match the list.
            menu.close();
        });
        row(i, line);
    }
    auto* append = new QToolButton(&menu);
    append->setObjectName(QStringLiteral("append"));
    append->setText(QStringLiteral("+"));
    append->setMinimumWidth(150);
    append->setAutoRaise(true);
    QObject::connect(append, &QToolButton::clicked, &menu, [&list, &menu] {
        list.AppendCurrent();
        menu.close();
    });
    row(static_cast<int>(list.Saved().size()), append);
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace nibora::ui
