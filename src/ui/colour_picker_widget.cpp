/*
 * Passes mouse input to the picker, which keeps the state and the image, then repaints and reports
 * what was picked.
 */
#include "colour_picker_widget.h"

#include "rgb_image_view.h"
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace nibora::ui {

ColourPickerWidget::ColourPickerWidget(int side, uint32_t colour, QWidget* parent) : QWidget(parent) {
    const QColor face = palette().color(QPalette::Button);
    // The picker gets the button face colour without its alpha byte, as 0xRRGGBB.
    picker_.SetUp(side, face.rgb() & 0xFFFFFFu, colour);
    setFixedSize(side + ColourPicker::kExtraWidth, side);
}

// Emits no ColourPicked, so a receiver of that signal can call this without starting a loop.
void ColourPickerWidget::SetColour(uint32_t colour) {
    picker_.SetFromColour(colour);
    update();
}

void ColourPickerWidget::paintEvent(QPaintEvent*) {
    const RgbImage& image = picker_.Image();
    if (image.Empty()) return;
    const QImage view = ImageOver(image);
    QPainter(this).drawImage(0, 0, view);
}

// Repaints in either case, but signals only when the picker returned a colour.
void ColourPickerWidget::Report(std::optional<uint32_t> colour) {
    update();
    if (colour) emit ColourPicked(*colour);
}

void ColourPickerWidget::mousePressEvent(QMouseEvent* event) {
    // Qt keeps the mouse grabbed by this control while the button is down.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    Report(picker_.Press(p.x(), p.y()));
}

void ColourPickerWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Without mouse tracking, Qt sends moves only while a button is held.
    Report(picker_.Move(p.x(), p.y()));
}

void ColourPickerWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) picker_.Release();
}

}  // namespace nibora::ui
