#pragma once
// Choosing in the popup menus a dialog opens from its buttons: the next popup that shows
// is answered with a real click on the item, once the popup is up.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace nibora::ui {

// A plain menu: the item whose data is id (or whose text is text when id is 0).
inline void ClickNextMenuItem(int id, const QString& text = QString()) {
    QTimer::singleShot(0, [id, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) qFatal("no popup menu");
        for (QAction* a : menu->actions()) {
            if ((id != 0 && a->data().toInt() == id) || (id == 0 && a->text() == text)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        }
        qFatal("no menu item %d", id);
    });
}

// A two-column popup (two_column_menu.h): the item named id.
inline void ClickNextColumnItem(int id) {
    QTimer::singleShot(0, [id] {
        QWidget* popup = QApplication::activePopupWidget();
        auto* item = popup ? popup->findChild<QToolButton*>(QString::number(id)) : nullptr;
        if (!item) qFatal("no column item %d", id);
        QTest::mouseClick(item, Qt::LeftButton);
    });
}

}  // namespace nibora::ui
