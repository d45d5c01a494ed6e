/*
 * Keeps one 24-bit value, colour_, as the meeting point of the colour controls: sliders, number
 * fields, picker and palette write it through SetColour, which also updates the preview.
 * SyncChannels works the other way and refills the sliders and fields from colour_ in the current
 * mode. Those controls also report changes made by code, so syncing_ and signal blockers keep a
 * refill from being taken for user input. Name, opacity and frame fields have no such link; Result
 * reads them on demand.
 */
#include "layer_settings_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/builtin_texts.h"
#include "app/dialog_texts.h"
#include "app/edit_box_menu.h"
#include "app/text_table.h"
#include "colour_palette_widget.h"
#include "colour_picker_widget.h"
#include "dialogs.h"
#include "image/colour_hsv.h"
#include "up_down.h"

namespace nibora::ui {

namespace {

using namespace layer_settings_dialog;

constexpr int kPickerSide = 128;
constexpr int kPaletteCell = 18;
constexpr int kNameUnits = 24;  // the layer record keeps 24 units and the terminating zero
constexpr int kFrameKindsText = 42001;

// The colour preview: filled with the chosen colour.
class ColourSwatch : public QWidget {
public:
    using QWidget::QWidget;
    void SetColour(uint32_t colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(colour_ & 0xFFFFFFu)); }

private:
    uint32_t colour_ = 0;
};

// Copy and paste only, labelled by the user's locale.
void ShowEditBoxMenu(QLineEdit* edit, const QPoint& at) {
    QMenu menu(edit);
    // Only the language part of the system locale counts: pt_BR gives pt.
    const std::string language = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toStdString();
    for (const EditBoxMenuItem& item : EditBoxMenu(language)) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size())));
        action->setObjectName(QString::number(item.id));
        if (item.id == kEditBoxCopy) QObject::connect(action, &QAction::triggered, edit, &QLineEdit::copy);
        if (item.id == kEditBoxPaste) QObject::connect(action, &QAction::triggered, edit, &QLineEdit::paste);
    }
    menu.exec(edit->mapToGlobal(at));
}

// Stores the numeric control id as the Qt object name, so a control can be found by its number.
// Returning the same typed pointer lets the call wrap the creation.
template <class W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

QLabel* Label(QWidget* parent, const Dialogs& dialogs, int id) {
    return Named(new QLabel(dialogs.Text(kDialog, id), parent), id);
}

// No validator is set here; the limits are applied where NumberIn reads the field.
QLineEdit* NumberEdit(QWidget* parent, int id, int value) {
    auto* edit = Named(new QLineEdit(QString::number(value), parent), id);
    edit->setMaximumWidth(56);
    return edit;
}

}  // namespace

// The colour is cut to 24 bits before BuildControls hands it to the preview and picker. The
// channel controls are built holding 0, so SyncChannels(true) must follow to give them their
// letters, ranges and first values.
LayerSettingsDialog::LayerSettingsDialog(QWidget* parent, const Dialogs& dialogs, const LayerSettings& settings,
                                         std::array<uint32_t, 24>& palette)
    : QDialog(parent), initial_(settings), palette_(palette), colour_(settings.colour & 0xFFFFFFu) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    BuildControls(dialogs);
    SyncChannels(true);
    name_->setFocus();
    name_->selectAll();
}

void LayerSettingsDialog::BuildControls(const Dialogs& dialogs) {
    auto* top = new QVBoxLayout(this);

    auto* fields = new QGridLayout;
    top->addLayout(fields);
    name_ = Named(new QLineEdit(QString::fromStdU16String(initial_.name), this), kName);
    // With this policy Qt emits a signal instead of opening its standard edit menu.
    name_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(name_, &QLineEdit::customContextMenuRequested, this, [this](const QPoint& at) { ShowEditBoxMenu(name_, at); });
    fields->addWidget(Label(this, dialogs, kNameLabel), 0, 0);
    fields->addWidget(name_, 0, 1, 1, 3);
    opacity_ = NumberEdit(this, kOpacity, initial_.opacityPercent);
    fields->addWidget(Label(this, dialogs, kOpacityLabel), 1, 0);
    fields->addWidget(opacity_, 1, 1);
    fields->addWidget(Named(new UpDown(opacity_, 0, 100, this), kOpacityUpDown), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("[0-100]"), this), 1, 3);

    auto* animation = Named(new QGroupBox(dialogs.Text(kDialog, kAnimationGroup), this), kAnimationGroup);
    top->addWidget(animation);
    auto* animationGrid = new QGridLayout(animation);
    frameKind_ = Named(new QComboBox(animation), kFrameKind);
    frameKind_->addItems(dialogs.ListEntries(kDialog, kFrameKind, kFrameKindsText));
    // The list position is the stored value itself, here and in Result, so reordering the entries
    // would change what existing layers mean.
    frameKind_->setCurrentIndex(initial_.frameKind);
    animationGrid->addWidget(Label(animation, dialogs, kFrameKindLabel), 0, 0);
    animationGrid->addWidget(frameKind_, 0, 1, 1, 2);
    frameTicks_ = NumberEdit(animation, kFrameTicks, initial_.frameTicks);
    animationGrid->addWidget(Label(animation, dialogs, kFrameTicksLabel), 1, 0);
    animationGrid->addWidget(frameTicks_, 1, 1);
    animationGrid->addWidget(Named(new UpDown(frameTicks_, 1, 1000, animation), kFrameTicksUpDown), 1, 2);

    auto* colour = Named(new QGroupBox(dialogs.Text(kDialog, kColourGroup), this), kColourGroup);
    top->addWidget(colour);
    auto* colourGrid = new QGridLayout(colour);
    auto* swatch = Named(new ColourSwatch(colour), kPreview);
    swatch->setFixedSize(48, 32);
    swatch->SetColour(colour_);
    preview_ = swatch;
    rgb_ = Named(new QRadioButton(dialogs.Text(kDialog, kRgb), colour), kRgb);
    hsv_ = Named(new QRadioButton(dialogs.Text(kDialog, kHsv), colour), kHsv);
    hsv_->setChecked(true);
    // clicked comes from the user, not from setChecked, so checking HSV above does not run
    // ChooseMode; it agrees with hsvMode_, which starts true.
    connect(rgb_, &QRadioButton::clicked, this, [this] { ChooseMode(false); });
    connect(hsv_, &QRadioButton::clicked, this, [this] { ChooseMode(true); });
    auto* modes = new QHBoxLayout;
    modes->addWidget(swatch);
    modes->addWidget(rgb_);
    modes->addWidget(hsv_);
    modes->addStretch();
    colourGrid->addLayout(modes, 0, 0, 1, 4);
    for (int i = 0; i < 3; ++i) {
        channelLabels_[i] = Named(new QLabel(colour), kChannelLabelFirst + i);
        sliders_[i] = Named(new QSlider(Qt::Horizontal, colour), kSliderFirst + i);
        sliders_[i]->setRange(0, 255);
        sliders_[i]->setValue(0);
        channelEdits_[i] = NumberEdit(colour, kChannelEditFirst + i, 0);
        channelUpDowns_[i] = Named(new UpDown(channelEdits_[i], 0, 255, colour), kChannelUpDownFirst + i);
        connect(sliders_[i], &QSlider::valueChanged, this, [this, i] { SliderChanged(i); });
        connect(channelEdits_[i], &QLineEdit::textChanged, this, [this, i] { ChannelEdited(i); });
        colourGrid->addWidget(channelLabels_[i], i + 1, 0);
        colourGrid->addWidget(sliders_[i], i + 1, 1);
        colourGrid->addWidget(channelEdits_[i], i + 1, 2);
        colourGrid->addWidget(channelUpDowns_[i], i + 1, 3);
    }
    picker_ = Named(new ColourPickerWidget(kPickerSide, colour_, colour), kPicker);
    // The picker is the source of this change, so only the preview and channels are updated. A
    // palette choice below must also be passed on to the picker.
    connect(picker_, &ColourPickerWidget::ColourPicked, this, [this](uint32_t c) {
        SetColour(c);
        SyncChannels(false);
    });
    colourGrid->addWidget(picker_, 4, 0, 1, 4);
    paletteView_ = Named(new ColourPaletteWidget(kPaletteCell, palette_, colour), kPalette);
    connect(paletteView_, &ColourPaletteWidget::ColourChosen, this, [this](uint32_t c) {
        SetColour(c);
        SyncChannels(false);
        picker_->SetColour(c);
    });
    connect(paletteView_, &ColourPaletteWidget::RegisterRequested, this,
            [this](int cell) { palette_[static_cast<size_t>(cell)] = colour_; });
    colourGrid->addWidget(paletteView_, 5, 0, 1, 3);
    colourGrid->addWidget(Label(colour, dialogs, kPaletteLabel), 5, 3);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    buttons->addStretch();
    auto* ok = Named(new QPushButton(dialogs.Text(kDialog, kOk), this), kOk);
    auto* cancel = Named(new QPushButton(dialogs.Text(kDialog, kCancel), this), kCancel);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
}

// Starts from the incoming settings, so a field not overwritten here keeps its value. The limits
// for opacity and ticks match those given to their up-down controls and should be changed
// together.
LayerSettings LayerSettingsDialog::Result() const {
    LayerSettings out = initial_;
    out.name = name_->text().left(kNameUnits).toStdU16String();
    out.opacityPercent = NumberIn(opacity_, 0, 100);
    out.colour = colour_;
    out.frameTicks = NumberIn(frameTicks_, 1, 1000);
    out.frameKind = frameKind_->currentIndex();
    return out;
}

void LayerSettingsDialog::SetColour(uint32_t colour) {
    colour_ = colour & 0xFFFFFFu;
    // The cast relies on BuildControls storing a ColourSwatch in preview_, so this must not run
    // before that.
    static_cast<ColourSwatch*>(preview_)->SetColour(colour_);
}

// Fills the channel controls from colour_ without changing it. With syncing_ false, the text
// changes made here return early from ChannelEdited; otherwise the first field filled would
// compute a colour from one new and two old channels. withRanges is needed when the mode changes,
// as letters and limits then differ.
void LayerSettingsDialog::SyncChannels(bool withRanges) {
    static constexpr char kLetters[2][3] = {{'R', 'G', 'B'}, {'H', 'S', 'V'}};
    std::array<int, 3> values{};
    if (hsvMode_) {
        const Hsv hsv = RgbToHsv(colour_);
        values = {hsv.h, hsv.s, hsv.v};
    } else {
        // The top byte needs no mask because colour_ never holds more than 24 bits: 0x12AB34 gives
        // 18, 171 and 52.
        values = {static_cast<int>(colour_ >> 16), static_cast<int>((colour_ >> 8) & 0xFF), static_cast<int>(colour_ & 0xFF)};
    }
    syncing_ = false;
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker quiet(sliders_[i]);  // a slider set here sends no change notice
        if (withRanges) {
            // The range goes before the value: a slider still limited to 255 would cut a hue of
            // 300 down to 255.
            sliders_[i]->setRange(0, ChannelHigh(i));
            channelUpDowns_[i]->SetRange(0, ChannelHigh(i));
            channelLabels_[i]->setText(QString(QLatin1Char(kLetters[hsvMode_ ? 1 : 0][i])));
        }
        sliders_[i]->setValue(values[i]);
        channelEdits_[i]->setText(QString::number(values[i]));
    }
    syncing_ = true;
}

// Reads the sliders, not the number fields, so callers must have the slider up to date first. In
// RGB mode 255, 128 and 0 give 0xFF8000.
void LayerSettingsDialog::PreviewFromChannels() {
    const int s0 = sliders_[0]->value(), s1 = sliders_[1]->value(), s2 = sliders_[2]->value();
    SetColour(hsvMode_ ? HsvToRgb(s0, s1, s2) : static_cast<uint32_t>((s0 << 16) | (s1 << 8) | s2));
}

// Copies the slider to its field with syncing_ off, so the text change does not come back through
// ChannelEdited, then computes the colour once.
void LayerSettingsDialog::SliderChanged(int channel) {
    syncing_ = false;
    channelEdits_[channel]->setText(QString::number(sliders_[channel]->value()));
    syncing_ = true;
    PreviewFromChannels();
}

void LayerSettingsDialog::ChannelEdited(int channel) {
    if (!syncing_) return;
    {
        // Without the blocker, SliderChanged would rewrite the field while the user types and move
        // the cursor to its end.
        const QSignalBlocker quiet(sliders_[channel]);
        sliders_[channel]->setValue(NumberIn(channelEdits_[channel], 0, ChannelHigh(channel)));
    }
    PreviewFromChannels();
}

// The colour stays as it is; only its split into channels changes, so switching back and forth
// loses nothing by itself.
void LayerSettingsDialog::ChooseMode(bool hsv) {
    hsvMode_ = hsv;
    SyncChannels(true);
}

}  // namespace nibora::ui
