#pragma once
// The colour chooser's 24-colour palette (view/colour_palette.h) as a control on a shared
// colour list: a left press offers the cell's colour, a right press asks for the cell to
// be registered (the dialog stores its colour in the list) and redraws the cell.
#include <QWidget>
#include <array>
#include <cstdint>

#include "view/colour_palette.h"

namespace nibora::ui {

class ColourPaletteWidget : public QWidget {
    Q_OBJECT
public:
    using Colours = std::array<uint32_t, ColourPalette::kCells>;

    // cellSide: the side of one cell; colours must outlive the control.
    ColourPaletteWidget(int cellSide, Colours& colours, QWidget* parent);

    const ColourPalette& Palette() const { return palette_; }

signals:
    void ColourChosen(uint32_t colour);
    void RegisterRequested(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Colours& colours_;
    ColourPalette palette_;
};

}  // namespace nibora::ui
