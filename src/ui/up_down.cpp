/*
 * Builds two stacked arrow buttons and watches the edit's key presses. Clicks and keys both end in
 * Step, which reads the number through NumberIn and writes the limited result back as text. The
 * number is not stored here: it lives in the edit and is parsed anew for each step.
 */
#include "up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nibora::ui {

UpDown::UpDown(QLineEdit* buddy, int low, int high, QWidget* parent)
    : QWidget(parent), buddy_(buddy), low_(low), high_(high) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(16, 11);
        arrow->setFocusPolicy(Qt::NoFocus);
        connect(arrow, &QToolButton::clicked, this, [this, up] { Step(up ? 1 : -1); });
        layout->addWidget(arrow);
    }
    buddy_->installEventFilter(this);
}

void UpDown::SetRange(int low, int high) {
    // The edit's text stays as it is; a number now outside the range is limited at the next step.
    low_ = low;
    high_ = high;
}

void UpDown::Step(int delta) {
    // With a range of 1 to 30, the text "abc" reads as 0, is raised to 1, and a step up writes 2.
    const int value = std::clamp(NumberIn(buddy_, low_, high_) + delta, low_, high_);
    buddy_->setText(QString::number(value));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int NumberIn(const QLineEdit* edit, int low, int high) {
    bool ok = false;
    qulonglong n = edit->text().trimmed().toULongLong(&ok);
    if (!ok) n = 0;
    // The ranges are never negative; a huge number is limited before it narrows.
    n = std::min<qulonglong>(n, static_cast<qulonglong>(std::max(high, 0)));
    return std::max(static_cast<int>(n), low);
}

}  // namespace nibora::ui
