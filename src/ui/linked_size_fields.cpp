/*
 * Keeps a group of size fields in proportion: a change in one box is turned into a full
 * ScaleFields by the matching ScaleFrom function, and Show writes the result to all of them.
 */
#include "linked_size_fields.h"

#include <QSpinBox>
#include <algorithm>

namespace nibora::ui {

// A base side below 1 is raised to 1, so the proportions cannot rest on zero.
LinkedSizeFields::LinkedSizeFields(QObject* parent, int baseW, int baseH, QSpinBox* width, QSpinBox* height,
                                   QSpinBox* percent)
    : QObject(parent), baseW_(std::max(baseW, 1)), baseH_(std::max(baseH, 1)), width_(width), height_(height),
      percent_(percent) {
    connect(width_, &QSpinBox::valueChanged, this, [this](int w) {
        if (!showing_) Show(ScaleFromWidth(baseW_, baseH_, w));
    });
    connect(height_, &QSpinBox::valueChanged, this, [this](int h) {
        if (!showing_) Show(ScaleFromHeight(baseW_, baseH_, h));
    });
    if (percent_) {
        connect(percent_, &QSpinBox::valueChanged, this, [this](int p) {
            if (!showing_) Show(ScaleFromPercent(baseW_, baseH_, p));
        });
    }
}

void LinkedSizeFields::Show(const ScaleFields& fields) {
    // setValue emits valueChanged, so without this flag the first setter would start another Show.
    showing_ = true;
    width_->setValue(fields.width);
    height_->setValue(fields.height);
    if (percent_) percent_->setValue(fields.percent);
    showing_ = false;
}

}  // namespace nibora::ui
