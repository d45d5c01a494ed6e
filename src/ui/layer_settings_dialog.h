#pragma once
// The layer settings dialog: name, opacity, frame kind and frame ticks of one layer, and
// its colour chosen with three channel sliders (RGB or HSV), the saturation-value square
// with hue bar and the shared 24-colour palette. It edits a copy; the caller writes the
// result to the layer on OK. A right click on a palette cell registers the current colour
// in the shared palette at once, so it stays even when the dialog is cancelled.
#include <QDialog>
#include <array>
#include <cstdint>

#include "doc/layer_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace nibora::ui {

class ColourPaletteWidget;
class ColourPickerWidget;
class Dialogs;
class UpDown;

class LayerSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // dialogs gives the texts of the chosen language; palette must outlive the dialog.
    LayerSettingsDialog(QWidget* parent, const Dialogs& dialogs, const LayerSettings& settings,
                        std::array<uint32_t, 24>& palette);

    // The edited settings as OK takes them from the controls.
    LayerSettings Result() const;
    uint32_t Colour() const { return colour_; }

private:
    void BuildControls(const Dialogs& dialogs);
    void SetColour(uint32_t colour);
    void SyncChannels(bool withRanges);
    void PreviewFromChannels();
    void SliderChanged(int channel);
    void ChannelEdited(int channel);
    void ChooseMode(bool hsv);
    int ChannelHigh(int channel) const { return hsvMode_ && channel == 0 ? 359 : 255; }

    LayerSettings initial_;
    std::array<uint32_t, 24>& palette_;
    uint32_t colour_;
    bool hsvMode_ = true;
    bool syncing_ = true;  // false while the controls are filled from the colour

    QLineEdit* name_ = nullptr;
    QLineEdit* opacity_ = nullptr;
    QComboBox* frameKind_ = nullptr;
    QLineEdit* frameTicks_ = nullptr;
    QWidget* preview_ = nullptr;
    QRadioButton* rgb_ = nullptr;
    QRadioButton* hsv_ = nullptr;
    std::array<QLabel*, 3> channelLabels_{};
    std::array<QSlider*, 3> sliders_{};
    std::array<QLineEdit*, 3> channelEdits_{};
    std::array<UpDown*, 3> channelUpDowns_{};
    ColourPickerWidget* picker_ = nullptr;
    ColourPaletteWidget* paletteView_ = nullptr;
};

}  // namespace nibora::ui
