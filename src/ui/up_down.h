#pragma once
// An up-down control beside a number edit: its arrows (and the Up and Down keys in the
// edit) step the edit's number within the range. The edit itself takes any text; its
// readers limit the number they read (NumberIn).
#include <QWidget>

class QLineEdit;

namespace nibora::ui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int low, int high, QWidget* parent);

    void SetRange(int low, int high);
    int Low() const { return low_; }
    int High() const { return high_; }
    // Steps the buddy's number by delta, limited to the range.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_;
    int low_;
    int high_;
};

// The edit's text as an unsigned number (0 when it is not one), limited to low..high.
int NumberIn(const QLineEdit* edit, int low, int high);

}  // namespace nibora::ui
