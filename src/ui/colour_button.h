#pragma once
// A push button showing a colour (0xRRGGBB) that opens the colour chooser on it; the
// settings dialogs use it for their colour fields.
#include <QPushButton>
#include <cstdint>

namespace nibora::ui {

class Dialogs;

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    ColourButton(QWidget* parent, Dialogs& dialogs, int control, const QString& text);

    uint32_t Colour() const { return colour_; }
    void SetColour(uint32_t rgb);

signals:
    // A colour was chosen in the chooser.
    void ColourChosen(uint32_t rgb);

private:
    Dialogs& dialogs_;
    uint32_t colour_ = 0;
};

}  // namespace nibora::ui
