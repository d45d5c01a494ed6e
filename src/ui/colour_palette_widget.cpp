/*
 * Draws the palette image and turns presses into signals, reading the colours from the list it
 * shares with its owner.
 */
#include "colour_palette_widget.h"

#include "rgb_image_view.h"
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace nibora::ui {

ColourPaletteWidget::ColourPaletteWidget(int cellSide, Colours& colours, QWidget* parent)
    : QWidget(parent), colours_(colours) {
    palette_.SetUp(cellSide * ColourPalette::kColumns, cellSide * ColourPalette::kRows, colours_);
    setFixedSize(palette_.Image().Width(), palette_.Image().Height());
}

void ColourPaletteWidget::paintEvent(QPaintEvent*) {
    const RgbImage& image = palette_.Image();
    if (image.Empty()) return;
    const QImage view = ImageOver(image);
    QPainter(this).drawImage(0, 0, view);
}

void ColourPaletteWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const int cell = palette_.CellAt(p.x(), p.y());
    if (event->button() == Qt::LeftButton) {
        emit ColourChosen(colours_[cell]);
    } else if (event->button() == Qt::RightButton) {
        // The signal goes out before the cell is drawn: a directly connected receiver has by then
        // stored the new colour in the shared list, and the redraw picks it up from there.
        emit RegisterRequested(cell);
        palette_.DrawCell(cell, colours_[cell]);
        update();
    }
}

}  // namespace nibora::ui
