#pragma once
// Reaching a dialog's controls as a user does: by the control id each widget is named
// after, typing over a field's text, and closing with the OK or Cancel button.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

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

}  // namespace nibora::ui
