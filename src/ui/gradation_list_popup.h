#pragma once
// The gradation list popup of the gradation page: one row per saved gradation with its
// picture, a store mark and a delete mark, and an empty row at the end. The empty row
// appends the current gradation, the store mark overwrites its row with it, the delete
// mark removes the row, and the picture loads the row as the current gradation.
#include <QImage>

class QWidget;

namespace nibora {
struct Gradation;
}

namespace nibora::ui {

class Application;

// The picture of a gradation, w x h, density as black on white.
QImage GradationPicture(const Gradation& g, int w, int h);
// Shows the popup under anchor; returns when it closed.
void ShowGradationListPopup(Application& app, QWidget* anchor);

}  // namespace nibora::ui
