#pragma once
// Width, height and (when given) percent spin boxes that follow each other in the
// proportions of a base size, as the size dialogs have them: editing one sets the others
// by the rules of session/canvas_transform.h (ScaleFromWidth and its siblings). A guard
// stops those settings from echoing back.
#include <QObject>

#include "session/canvas_transform.h"

class QSpinBox;

namespace nibora::ui {

class LinkedSizeFields : public QObject {
    Q_OBJECT
public:
    // The fields stay owned by their dialog; this object is its child.
    LinkedSizeFields(QObject* parent, int baseW, int baseH, QSpinBox* width, QSpinBox* height,
                     QSpinBox* percent = nullptr);
    // Shows all fields at once without one setting the others (each within its range).
    void Show(const ScaleFields& fields);

private:
    int baseW_, baseH_;
    QSpinBox* width_;
    QSpinBox* height_;
    QSpinBox* percent_;
    bool showing_ = false;
};

}  // namespace nibora::ui
