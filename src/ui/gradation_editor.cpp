/*
 * Lets the user edit a private copy of the current gradation, edited_, through a bar of markers
 * and a density slider. The bar keeps no points of its own: it changes the editor's copy through
 * Edited(), moves the selection with SetCurrent and then calls Changed, which brings the slider,
 * the position text and the bar up to date. Run writes the copy back only after OK and only if it
 * is valid.
 */
#include "gradation_editor.h"

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "application.h"
#include "dialogs.h"
#include "draw/gradation_edit.h"

namespace nibora::ui {

namespace {

constexpr int kDialog = 526;
// Height of the strip under the ramp that holds the markers; each triangle has its tip at the top
// of the strip and its base on the widget's last row.
constexpr int kMarkerRows = 11;

}  // namespace

GradationBar::GradationBar(GradationEditor& editor) : QWidget(&editor), editor_(editor) {
    setObjectName(QStringLiteral("1001"));
    setMinimumSize(sizeHint());
}

void GradationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Gradation& g = editor_.Edited();
    const int w = width(), h = height();
    const int rampBottom = h - kMarkerRows;
    p.fillRect(rect(), palette().window());
    // The ramp: density as black on white, as the gradation draws on paper.
    for (int x = 5; x <= w - 6; ++x) {
        // The ramp leaves 5 pixels free on either side, so that a marker, which reaches 5 pixels
        // to each side of its point, fits at the ends. At a width of 268 it fills columns 5 to
        // 262, and the outline below runs around it at 4 and 263.
        const int pos = std::clamp(GradPositionFromX(x, w), 0, 1024);
        const int grey = 255 - GradationDensityAt(g, pos);
        p.setPen(QColor(grey, grey, grey));
        p.drawLine(x, 1, x, rampBottom - 2);
    }
    p.setPen(Qt::black);
    p.drawRect(4, 0, w - 9, rampBottom - 1);
    for (int i = 0; i < g.count; ++i) {
        const int x = GradPointX(g.points[i].position, w);
        const QPolygon marker({QPoint(x, rampBottom), QPoint(x + 5, h - 1), QPoint(x - 5, h - 1)});
        p.setBrush(i == editor_.Current() ? QColor(0xD0, 0x30, 0x30) : QColor(Qt::white));
        p.drawPolygon(marker);
    }
}

// A press on a marker selects it, spaces points or deletes, depending on the modifier; a press
// elsewhere inserts a point. Ctrl takes the current point and the pressed one as the two ends and
// leaves the selection alone.
void GradationBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Gradation& g = editor_.Edited();
    const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
    const int w = width();
    const int hit = HitGradPoint(g, editor_.Current(), x, y, w, height());
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (hit >= 0) {
        if (mods & Qt::ControlModifier) {
            SpaceGradPoints(g, editor_.Current(), hit);
        } else if (mods & Qt::AltModifier) {
            // After a deletion the current index may lie one past the end, so it is brought back
            // to the last point.
            if (DeleteGradPoint(g, hit)) editor_.SetCurrent(std::min(editor_.Current(), g.count - 1));
        } else {
            editor_.SetCurrent(hit);
            // The first and last points can be selected but not dragged.
            if (hit > 0 && hit < g.count - 1) dragging_ = hit;
        }
        editor_.Changed();
        return;
    }
    if ((mods & Qt::AltModifier) || !GradInsertAllowed(x, w)) return;
    int index = 0;
    // A new point becomes the current one but is not picked up for dragging. If the gradation is
    // full an error is shown, and if the place is taken the press has no effect.
    switch (InsertGradPoint(g, GradPositionFromX(x, w), index)) {
        case GradInsert::Inserted:
            editor_.SetCurrent(index);
            editor_.Changed();
            break;
        case GradInsert::Full: editor_.Full(); break;
        case GradInsert::Taken: break;
    }
}

void GradationBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ < 0) return;
    MoveGradPoint(editor_.Edited(), dragging_, GradPositionFromX(event->position().toPoint().x(), width()));
    editor_.Changed();
}

void GradationBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = -1; }

GradationEditor::GradationEditor(Application& app, QWidget* parent)
    : QDialog(parent), app_(app), edited_(app.Gradations().current) {
    setObjectName(QString::number(kDialog));
    const Dialogs& texts = app.Ui();
    setWindowTitle(texts.Text(kDialog, 0));
    auto* grid = new QGridLayout(this);
    bar_ = new GradationBar(*this);
    grid->addWidget(bar_, 0, 0, 1, 4);
    auto* label = new QLabel(texts.Text(kDialog, 1101), this);
    label->setObjectName(QStringLiteral("1101"));
    density_ = new QSlider(Qt::Horizontal, this);
    density_->setObjectName(QStringLiteral("1002"));
    density_->setRange(0, 255);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("1003"));
    grid->addWidget(label, 1, 0);
    grid->addWidget(density_, 1, 1, 1, 2);
    grid->addWidget(position_, 1, 3);
    auto* buttons = new QHBoxLayout();
    const auto button = [&](int id) {
        auto* b = new QPushButton(texts.Text(kDialog, id), this);
        b->setObjectName(QString::number(id));
        // Without this QDialog would let Enter press one of these buttons, and so delete a point
        // or close the dialog by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* previous = button(1051);
    QPushButton* next = button(1052);
    QPushButton* remove = button(1053);
    buttons->addStretch(1);
    QPushButton* ok = button(1);
    QPushButton* cancel = button(2);
    grid->addLayout(buttons, 2, 0, 1, 4);
    connect(previous, &QPushButton::clicked, this, [this] {
        SetCurrent(current_ - 1);
        Changed();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        SetCurrent(current_ + 1);
        Changed();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The index stays the same, so the selection passes to the point that followed; if the
        // last one was deleted, SetCurrent clamps it to the new end.
        if (DeleteGradPoint(edited_, current_)) SetCurrent(current_);
        Changed();
    });
    connect(density_, &QSlider::valueChanged, this, [this](int v) {
        if (syncing_) return;
        edited_.points[current_].value = static_cast<uint8_t>(v);
        bar_->update();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the slider and the position text for point 0; it needs all the widgets above to exist.
    Changed();
}

bool GradationEditor::Run(Application& app, QWidget* parent) {
    GradationEditor editor(app, parent);
    if (editor.exec() != QDialog::Accepted) return false;
    if (!editor.edited_.IsValid()) return false;
    app.Gradations().SetCurrent(editor.edited_);
    return true;
}

// Needs at least one point, as std::clamp must not get an upper limit below 0. Clamping also makes
// the previous and next buttons stop at the ends. Nothing is redrawn here, so callers follow up
// with Changed.
void GradationEditor::SetCurrent(int index) { current_ = std::clamp(index, 0, edited_.count - 1); }

void GradationEditor::Changed() {
    // Setting the slider emits valueChanged; the flag keeps that from being handled as an edit by
    // the user.
    syncing_ = true;
    density_->setValue(edited_.points[current_].value);
    syncing_ = false;
    position_->setText(QString::fromStdString(GradPositionText(edited_.points[current_].position)));
    bar_->update();
}

void GradationEditor::Full() { app_.ShowError(41009); }

}  // namespace nibora::ui
