/*
 * Holds one colour, shows it as the button's icon and lets a click change it through the chooser,
 * which works on a copy so that cancelling keeps the old colour.
 */
#include "colour_button.h"

#include <QPixmap>

#include "dialogs.h"

namespace nibora::ui {

ColourButton::ColourButton(QWidget* parent, Dialogs& dialogs, int control, const QString& text)
    : QPushButton(text, parent), dialogs_(dialogs) {
    setObjectName(QString::number(control));
    setAutoDefault(false);
    SetColour(0);
    connect(this, &QPushButton::clicked, this, [this] {
        uint32_t rgb = colour_;
        if (!dialogs_.AskColour(this, rgb)) return;
        // Stored first, so the signal carries the masked value.
        SetColour(rgb);
        emit ColourChosen(colour_);
    });
}

void ColourButton::SetColour(uint32_t rgb) {
    colour_ = rgb & 0xFFFFFFu;
    QPixmap swatch(24, 14);
    swatch.fill(QColor::fromRgb(colour_));
    setIcon(swatch);
    setIconSize(swatch.size());
}

}  // namespace nibora::ui
