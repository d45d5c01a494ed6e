#include "anim_gif_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "app/dialog_texts.h"
#include "dialogs.h"
#include "linked_size_fields.h"

namespace nibora::ui {

namespace {

using namespace anim_gif_dialog;

QSpinBox* Spin(QWidget* parent, int id, int low, int high, int value) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::number(id));
    s->setRange(low, high);
    s->setValue(std::clamp(value, low, high));
    return s;
}

QLabel* Label(QWidget* parent, const Dialogs& dialogs, int id) {
    auto* l = new QLabel(dialogs.Text(kDialog, id), parent);
    l->setObjectName(QString::number(id));
    return l;
}

}  // namespace

AnimGifDialog::AnimGifDialog(QWidget* parent, Dialogs& dialogs, const AnimGifOptions& options, int canvasW,
                             int canvasH)
    : QDialog(parent),
      dialogs_(dialogs),
      options_(options),
      canvasW_(std::max(canvasW, 1)),
      canvasH_(std::max(canvasH, 1)) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    auto* form = new QFormLayout(this);
    fps_ = Spin(this, kFps, 1, 30, options.fps);
    form->addRow(Label(this, dialogs, kFpsLabel), fps_);

    auto* colourRow = new QHBoxLayout;
    line_ = new QPushButton(dialogs.Text(kDialog, kLineColour), this);
    line_->setObjectName(QString::number(kLineColour));
    background_ = new QPushButton(dialogs.Text(kDialog, kBackground), this);
    background_->setObjectName(QString::number(kBackground));
    colourRow->addWidget(line_);
    colourRow->addWidget(background_);
    form->addRow(colourRow);
    connect(line_, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(background_, &QPushButton::clicked, this, [this] { ChooseColour(false); });

    colours_ = new QComboBox(this);
    colours_->setObjectName(QString::number(kColours));
    for (int k = 0; k < 8; ++k) colours_->addItem(QString::number(2 << k));
    colours_->setCurrentIndex(std::clamp(options.colourBits, 0, 7));
    form->addRow(Label(this, dialogs, kColoursLabel), colours_);

    auto* sizeRow = new QHBoxLayout;
    width_ = Spin(this, kWidth, 1, canvasW_, options.width);
    height_ = Spin(this, kHeight, 1, canvasH_, options.height);
    sizeRow->addWidget(width_);
    sizeRow->addWidget(new QLabel(QStringLiteral("x"), this));
    sizeRow->addWidget(height_);
    form->addRow(Label(this, dialogs, kSizeLabel), sizeRow);
    new LinkedSizeFields(this, canvasW_, canvasH_, width_, height_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowColours();
}

void AnimGifDialog::ChooseColour(bool line) {
    uint32_t& colour = line ? options_.line : options_.background;
    uint32_t chosen = colour & 0xFFFFFF;
    if (!dialogs_.AskColour(this, chosen)) return;
    colour = chosen;
    ShowColours();
}

void AnimGifDialog::ShowColours() {
    auto swatch = [](QPushButton* b, uint32_t colour) {
        QPixmap p(12, 12);
        p.fill(QColor::fromRgb(colour & 0xFFFFFF));
        b->setIcon(QIcon(p));
    };
    swatch(line_, options_.line);
    swatch(background_, options_.background);
}

AnimGifOptions AnimGifDialog::Result() const {
    AnimGifOptions o = options_;
    o.fps = fps_->value();
    o.colourBits = colours_->currentIndex();
    o.width = std::clamp(width_->value(), 1, canvasW_);
    o.height = std::clamp(height_->value(), 1, canvasH_);
    return o;
}

}  // namespace nibora::ui
