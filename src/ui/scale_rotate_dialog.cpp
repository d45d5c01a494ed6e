/*
 * Turns an angle and a scale, each with a graphic control and a text field, into calls of
 * preview_.Show. The two text fields hold the values: Scale() and Angle() read them, while the
 * dial and the slider write into them or follow them. Direct controls rebuild at once; typing
 * starts a timer that rebuilds after a pause. options_ packs the preview switches and the colour
 * in one word and goes along with each Show.
 */
#include "scale_rotate_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "angle_dial.h"
#include "app/dialog_texts.h"
#include "colour_button.h"
#include "dialogs.h"
#include "session/scale_rotate_preview.h"

namespace nibora::ui {

namespace {

using namespace scale_rotate_dialog;

// The slider's range in tenths of a percent.
constexpr int kSliderLow = 1, kSliderHigh = 5000;

template <class W>
W* Named(W* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
}

QString OneDecimal(double v) { return QString::number(v, 'f', 1); }

}  // namespace

ScaleRotateDialog::ScaleRotateDialog(QWidget* parent, Dialogs& dialogs, ScaleRotatePreview& preview)
    : QDialog(parent), preview_(preview), options_(preview.Options()) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    const auto label = [&](int id) { return Named(new QLabel(dialogs.Text(kDialog, id), this), id); };

    dial_ = Named(new AngleDial(this), kDial);
    angle_ = Named(new QLineEdit(QStringLiteral("0.0"), this), kAngle);
    scale_ = Named(new QLineEdit(QStringLiteral("100.0"), this), kScale);
    slider_ = Named(new QSlider(Qt::Horizontal, this), kSlider);
    slider_->setRange(kSliderLow, kSliderHigh);
    // 1000 tenths of a percent is the 100.0 the scale field starts with; the connections come
    // later, so nothing is rebuilt yet.
    slider_->setValue(1000);
    show_ = Named(new QCheckBox(dialogs.Text(kDialog, kPreview), this), kPreview);
    show_->setChecked(options_ & kScaleRotPreview);
    smooth_ = Named(new QCheckBox(dialogs.Text(kDialog, kSmooth), this), kSmooth);
    smooth_->setChecked(options_ & kScaleRotSmoothPreview);
    colour_ = new ColourButton(this, dialogs, kColour, dialogs.Text(kDialog, kColour));
    colour_->SetColour(options_ & kScaleRotColourMask);

    auto* fields = new QGridLayout;
    fields->addWidget(dial_, 0, 0, 3, 1);
    fields->addWidget(label(kAngleLabel), 0, 1);
    fields->addWidget(angle_, 0, 2);
    fields->addWidget(label(kScaleLabel), 1, 1);
    fields->addWidget(scale_, 1, 2);
    fields->addWidget(slider_, 2, 1, 1, 2);
    auto* switches = new QHBoxLayout;
    switches->addWidget(show_);
    switches->addWidget(smooth_);
    switches->addWidget(colour_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(dialogs.Text(kDialog, kOk));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(kOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(dialogs.Text(kDialog, kCancel));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(kCancel));
    auto* top = new QVBoxLayout(this);
    top->addLayout(fields);
    top->addLayout(switches);
    top->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One radian gives 572.95, cut to 572 and shown as 57.2. setText does not emit textEdited, so
    // the dial is not set again from the shortened text.
    connect(dial_, &AngleDial::Turned, this, [this](double radians) {
        // The field shows whole tenths of a degree.
        angle_->setText(OneDecimal(std::trunc(radians * 572.9577951308232) / 10));
        Rebuild(false);
    });
    connect(angle_, &QLineEdit::textEdited, this, [this] {
        dial_->SetAngle(Angle());
        FieldEdited();
    });
    connect(scale_, &QLineEdit::textEdited, this, [this] {
        // Without the blocker the slider's valueChanged would rewrite the field under the user's
        // typing. Typed 123.45 puts the slider at 1234, and 600 leaves it at its end of 5000,
        // while the field keeps the typed text that Scale() reads.
        const QSignalBlocker quiet(slider_);
        const double tenths = std::clamp(scale_->text().toDouble() * 10, double{kSliderLow}, double{kSliderHigh});
        slider_->setValue(static_cast<int>(tenths));
        FieldEdited();
    });
    connect(slider_, &QSlider::valueChanged, this, [this](int tenths) {
        scale_->setText(OneDecimal(tenths / 10.0));
        Rebuild(false);
    });
    connect(show_, &QCheckBox::toggled, this, [this](bool on) {
        options_ = on ? options_ | kScaleRotPreview : options_ & ~kScaleRotPreview;
        // True is needed here: switching the preview off clears the bit that Rebuild(false) tests,
        // and Show would not hear of it.
        Rebuild(true);
    });
    connect(smooth_, &QCheckBox::toggled, this, [this](bool on) {
        options_ = on ? options_ | kScaleRotSmoothPreview : options_ & ~kScaleRotSmoothPreview;
        Rebuild(true);
    });
    connect(colour_, &ColourButton::ColourChosen, this, [this](uint32_t rgb) {
        // Only the bits under the mask are replaced, so the rest of options_ stays.
        options_ = (options_ & ~kScaleRotColourMask) | (rgb & kScaleRotColourMask);
        Rebuild(true);
    });
    tick_.setInterval(kEditTickMs);
    connect(&tick_, &QTimer::timeout, this, &ScaleRotateDialog::Tick);
}

// Text that is not a number reads as 0, and ScaleRotateFactor is given that 0.
double ScaleRotateDialog::Scale() const { return ScaleRotateFactor(scale_->text().toDouble()); }

double ScaleRotateDialog::Angle() const { return ScaleRotateAngle(angle_->text().toDouble()); }

void ScaleRotateDialog::FieldEdited() {
    // Each keystroke restarts the clock but not the timer, so the ticks keep their pace while the
    // quiet time begins again.
    sinceEdit_.start();
    if (!tick_.isActive()) tick_.start();
}

void ScaleRotateDialog::Tick() {
    // With a tick each 100 ms, the rebuild comes about 300 to 400 ms after the last keystroke.
    if (sinceEdit_.elapsed() < kEditDelayMs) return;
    tick_.stop();
    Rebuild(false);
}

void ScaleRotateDialog::Rebuild(bool switched) {
    // With the preview off, changed values just stay in the fields until a switch or the colour
    // passes them to Show.
    if (!switched && !(options_ & kScaleRotPreview)) return;
    tick_.stop();  // what a pending field edit would show is shown now
    QApplication::setOverrideCursor(Qt::WaitCursor);
    preview_.Show(options_, Scale(), Angle());
    QApplication::restoreOverrideCursor();
}

}  // namespace nibora::ui
