#pragma once
// The rectangle-edit tool's scale-and-rotate dialog: the angle by dial or typed in degrees,
// the scale by slider or typed in percent, and the preview switches and colour. The
// preview follows at once for the dial, the slider, the switches and the colour, and 300 ms
// after the last keystroke in a field.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QSlider;

namespace nibora {
class ScaleRotatePreview;
}

namespace nibora::ui {

class AngleDial;
class ColourButton;
class Dialogs;

class ScaleRotateDialog : public QDialog {
    Q_OBJECT
public:
    ScaleRotateDialog(QWidget* parent, Dialogs& dialogs, ScaleRotatePreview& preview);

    double Scale() const;  // factor, 1 = 100 %
    double Angle() const;  // radians, clockwise

    // A field edit waits this long after the last keystroke, checked this often.
    static constexpr int kEditDelayMs = 300;
    static constexpr int kEditTickMs = 100;

private:
    void FieldEdited();
    void Tick();
    // The preview made again now (when it is shown, or always when its switches changed).
    void Rebuild(bool switched);

    ScaleRotatePreview& preview_;
    uint32_t options_;
    AngleDial* dial_;
    QLineEdit* angle_;
    QLineEdit* scale_;
    QSlider* slider_;
    QCheckBox* show_;
    QCheckBox* smooth_;
    ColourButton* colour_;
    QTimer tick_;
    QElapsedTimer sinceEdit_;
};

}  // namespace nibora::ui
