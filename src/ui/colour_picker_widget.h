#pragma once
// The colour chooser's saturation-value square with hue bar (view/colour_picker.h) as a
// control: a press or drag with the left button picks, and the picked colour is reported.
#include <QWidget>
#include <cstdint>

#include "view/colour_picker.h"

namespace nibora::ui {

class ColourPickerWidget : public QWidget {
    Q_OBJECT
public:
    // side: the height of the square, the control is side + 26 wide.
    ColourPickerWidget(int side, uint32_t colour, QWidget* parent);

    void SetColour(uint32_t colour);
    const ColourPicker& Picker() const { return picker_; }

signals:
    void ColourPicked(uint32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Report(std::optional<uint32_t> colour);

    ColourPicker picker_;
};

}  // namespace nibora::ui
