#pragma once
// Reaching a dialog's controls as a user does: by the control id each widget is named
// after, typing over a field's text, and closing with the OK or Cancel button.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace nibora::ui {

// The control named id, of type W; stops the test when it is missing.
template <class W>
W* Control(QWidget& dialog, int id) {
    W* w = dialog.findChild<W*>(QString::number(id));
    if (!w) qFatal("no control %d", id);
    return w;
}

// Selects the field's text and types text over it.
inline void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks OK (ok) or Cancel.
inline void Finish(QWidget& dialog, bool ok) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                      Qt::LeftButton);
}

// Runs script on the next modal dialog of type D once the event loop shows it (opened by
// what the test does after this call); a dialog the script left open is cancelled.
template <class D = QDialog>
void WhenShown(std::function<void(D&)> script, int triesLeft = 500) {
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [script = std::move(script), triesLeft]() mutable {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            if (triesLeft == 0) qFatal("no modal dialog came up");
            WhenShown<D>(std::move(script), triesLeft - 1);
            return;
        }
        script(*d);
        if (d->isVisible()) d->reject();
    });
}

}  // namespace nibora::ui
