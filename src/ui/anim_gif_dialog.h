#pragma once
// The animated GIF export dialog: frame rate, line and background colours (each from the
// colour chooser), colour count and the output size, whose width and height follow each
// other in the canvas's proportions.
#include <QDialog>

#include "app/anim_gif_export.h"

class QComboBox;
class QPushButton;
class QSpinBox;

namespace nibora::ui {

class Dialogs;

class AnimGifDialog : public QDialog {
    Q_OBJECT
public:
    AnimGifDialog(QWidget* parent, Dialogs& dialogs, const AnimGifOptions& options, int canvasW, int canvasH);
    // The options as OK takes them, each side clamped to 1..its canvas side.
    AnimGifOptions Result() const;

private:
    void ChooseColour(bool line);
    void ShowColours();

    Dialogs& dialogs_;
    AnimGifOptions options_;
    int canvasW_, canvasH_;
    QSpinBox* fps_ = nullptr;
    QComboBox* colours_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QPushButton* line_ = nullptr;
    QPushButton* background_ = nullptr;
};

}  // namespace nibora::ui
