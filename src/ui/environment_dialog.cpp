/*
 * Builds four tab pages from the settings, lets the user edit widgets and copies, and writes them
 * back in one go. Plain values come from the EnvironmentFields rows: AddFields makes a widget for
 * each row of a page and records it in fields_, which accept checks and Store reads back. The
 * animation colours live in animColours_, changed as the user edits, while the other special
 * controls are read only in Store. Cancelling therefore leaves the caller's settings untouched,
 * and Store is meant to be called after OK.
 */
#include "environment_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/environment_fields.h"
#include "colour_button.h"
#include "dialogs.h"
#include "settings_field_widget.h"

namespace nibora::ui {

using namespace environment_dialog;

namespace {

QLabel* Label(QWidget* page, const Dialogs& dialogs, int pageId, int control) {
    auto* label = new QLabel(dialogs.Text(pageId, control), page);
    label->setObjectName(QString::number(control));
    return label;
}

QCheckBox* Box(QWidget* page, const Dialogs& dialogs, int pageId, int control, bool checked) {
    auto* box = new QCheckBox(dialogs.Text(pageId, control), page);
    box->setObjectName(QString::number(control));
    box->setChecked(checked);
    return box;
}

// The top byte of an animation colour carries its opacity and is masked off, so the swatch shows
// the plain colour. The 40 x 12 size matches the icon size set in AnimPage.
QPixmap Swatch(uint32_t rgb) {
    QPixmap swatch(40, 12);
    swatch.fill(QColor::fromRgb(rgb & 0xFFFFFFu));
    return swatch;
}

}  // namespace

EnvironmentDialog::EnvironmentDialog(QWidget* parent, Dialogs& dialogs, const Settings& settings,
                                     const QStringList& cursors)
    : QDialog(parent), dialogs_(dialogs), animColours_(settings.anim.colours) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, 0));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QString::number(kTabs));
    tabs_->addTab(GeneralPage(settings, cursors), QStringLiteral("1"));
    tabs_->addTab(OptionPage(settings), QStringLiteral("2"));
    tabs_->addTab(AnimPage(settings), QStringLiteral("3"));
    tabs_->addTab(TabletPage(settings), QStringLiteral("4"));
    layout->addWidget(tabs_);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    // accept is virtual, so OK lands in EnvironmentDialog::accept with its field check.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Walks the whole table and takes the rows of one page in table order. A row with label 0 joins
// the line of the field before it: labels 7, 0, 8 give two form rows, the first holding two
// fields. Table order therefore decides the layout.
void EnvironmentDialog::AddFields(QWidget* page, int pageId, QFormLayout* form, const Settings& settings,
                                  bool labelAfter) {
    QHBoxLayout* pending = nullptr;  // a row of fields under one label (the image size)
    for (const SettingsField& f : EnvironmentFields()) {
        if (f.dialog != pageId) continue;
        QWidget* widget = MakeFieldWidget(page, dialogs_, f, settings);
        // The key is the row's own address, so the table must stay in place as long as the dialog
        // lives.
        fields_[&f] = widget;
        if (f.label == 0 && pending) {
            pending->addWidget(widget);
            continue;
        }
        pending = new QHBoxLayout;
        pending->addWidget(widget);
        if (labelAfter) {
            pending->addWidget(Label(page, dialogs_, pageId, f.label));
            pending->addStretch();
            form->addRow(pending);
        } else {
            form->addRow(Label(page, dialogs_, pageId, f.label), pending);
        }
    }
}

QWidget* EnvironmentDialog::GeneralPage(const Settings& settings, const QStringList& cursors) {
    // Made without a parent; addTab in the constructor hands the page to the tab widget, which
    // then owns it.
    auto* page = new QWidget;
    page->setObjectName(QString::number(kGeneralPage));
    auto* form = new QFormLayout(page);
    AddFields(page, kGeneralPage, form, settings);
    background_ = new ColourButton(page, dialogs_, kColourButton, QString());
    background_->SetColour(settings.env.canvasBkCol);
    auto* background = new QHBoxLayout;
    background->addWidget(Label(page, dialogs_, kGeneralPage, kCanvasLabel));
    background->addWidget(background_);
    background->addStretch();
    form->addRow(Label(page, dialogs_, kGeneralPage, kBackgroundLabel), background);
    cursor_ = new QComboBox(page);
    cursor_->setObjectName(QString::number(kCursorList));
    cursor_->addItem(dialogs_.Text(kGeneralPage, kCursorList));
    cursor_->addItems(cursors);
    const QString current = QString::fromStdString(settings.env.cursorName);
    // Entry 0 is the built-in cursor, so file i sits at index i + 1. A name that matches no file
    // leaves entry 0 selected.
    for (int i = 0; i < cursors.size(); ++i) {
        if (cursors[i].compare(current, Qt::CaseInsensitive) == 0) cursor_->setCurrentIndex(i + 1);
    }
    form->addRow(Label(page, dialogs_, kGeneralPage, kCursorLabel), cursor_);
    return page;
}

QWidget* EnvironmentDialog::OptionPage(const Settings& settings) {
    auto* page = new QWidget;
    page->setObjectName(QString::number(kOptionPage));
    auto* form = new QFormLayout(page);
    // Box i shows bit i of optFlag: a value of 5 checks boxes 0 and 2. kOptionBoxCount must not
    // exceed the size of optionBoxes_.
    for (int i = 0; i < kOptionBoxCount; ++i) {
        optionBoxes_[static_cast<size_t>(i)] =
            Box(page, dialogs_, kOptionPage, kFirstOptionBox + i, (settings.env.optFlag >> i) & 1u);
        form->addRow(optionBoxes_[static_cast<size_t>(i)]);
    }
    // The circle size reads "[15] px or more".
    AddFields(page, kOptionPage, form, settings, true);
    return page;
}

// Works on animColours_, which the constructor has already copied from the settings, so that copy
// must be made before this page is built.
QWidget* EnvironmentDialog::AnimPage(const Settings& settings) {
    (void)settings;
    auto* page = new QWidget;
    page->setObjectName(QString::number(kAnimPage));
    auto* layout = new QVBoxLayout(page);
    animList_ = new QTreeWidget(page);
    animList_->setObjectName(QString::number(kAnimList));
    animList_->setColumnCount(3);
    animList_->setHeaderHidden(true);
    animList_->setRootIsDecorated(false);
    animList_->setIconSize(QSize(40, 12));
    animList_->setColumnWidth(0, 145);
    animList_->setColumnWidth(1, 55);
    animList_->setColumnWidth(2, 53);
    const QStringList labels = dialogs_.ListEntries(kAnimPage, kAnimList);
    for (size_t i = 0; i < animColours_.size(); ++i) {
        auto* item = new QTreeWidgetItem(animList_);
        // A row without a label in the list text stays blank but can still be edited.
        item->setText(0, i < static_cast<size_t>(labels.size()) ? labels[static_cast<int>(i)] : QString());
    }
    layout->addWidget(animList_);
    auto* row = new QHBoxLayout;
    animColour_ = new ColourButton(page, dialogs_, kColourButton, dialogs_.Text(kAnimPage, kColourButton));
    animOpacity_ = new QLineEdit(page);
    animOpacity_->setObjectName(QString::number(kAnimOpacity));
    animOpacity_->setMaximumWidth(60);
    row->addWidget(animColour_);
    row->addWidget(Label(page, dialogs_, kAnimPage, kAnimOpacityLabel));
    row->addWidget(animOpacity_);
    row->addStretch();
    layout->addLayout(row);
    for (int i = 0; i < static_cast<int>(animColours_.size()); ++i) ShowAnimRow(i);
    connect(animList_, &QTreeWidget::currentItemChanged, this, &EnvironmentDialog::AnimRowChosen);
    connect(animColour_, &ColourButton::ColourChosen, this, [this](uint32_t rgb) {
        const int row = animList_->indexOfTopLevelItem(animList_->currentItem());
        if (row < 0) return;
        uint32_t& c = animColours_[static_cast<size_t>(row)];
        // Replaces the colour and keeps the opacity byte: 0x80112233 with 0x00445566 becomes
        // 0x80445566. rgb is ORed in whole, so its top byte has to be 0.
        c = (c & 0xFF000000u) | rgb;
        ShowAnimRow(row);
    });
    connect(animOpacity_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const int row = animList_->indexOfTopLevelItem(animList_->currentItem());
        // textChanged also fires when AnimRowChosen fills the field. Without this check, merely
        // selecting a row would send its displayed percentage back through AnimColour and could
        // alter the stored opacity.
        if (showingRow_ || row < 0) return;
        uint32_t& c = animColours_[static_cast<size_t>(row)];
        // toInt gives 0 for text that is not a number, so an emptied field counts as 0.
        c = AnimColour(c, text.toInt());
        ShowAnimRow(row);
    });
    // Selected after the connections are made, so that AnimRowChosen runs and fills the colour
    // button and opacity field for the first row.
    animList_->setCurrentItem(animList_->topLevelItem(0));
    return page;
}

// Redraws the row from animColours_, so callers change the array first.
void EnvironmentDialog::ShowAnimRow(int row) {
    QTreeWidgetItem* item = animList_->topLevelItem(row);
    const uint32_t c = animColours_[static_cast<size_t>(row)];
    item->setIcon(1, Swatch(c));
    item->setText(2, QString::number(AnimOpacityPercent(c)));
}

void EnvironmentDialog::AnimRowChosen() {
    const int row = animList_->indexOfTopLevelItem(animList_->currentItem());
    if (row < 0) return;
    const uint32_t c = animColours_[static_cast<size_t>(row)];
    // Guards the setText below, whose textChanged signal arrives before the call returns.
    showingRow_ = true;
    animColour_->SetColour(c);
    animOpacity_->setText(QString::number(AnimOpacityPercent(c)));
    showingRow_ = false;
}

QWidget* EnvironmentDialog::TabletPage(const Settings& settings) {
    auto* page = new QWidget;
    page->setObjectName(QString::number(kTabletPage));
    auto* form = new QFormLayout(page);
    // This switch shares optFlag with the option page's boxes; Store joins the two again.
    mouseBox_ = Box(page, dialogs_, kTabletPage, kMouseBox, (settings.env.optFlag & kOptUseMousePosition) != 0);
    form->addRow(mouseBox_);
    AddFields(page, kTabletPage, form, settings);
    return page;
}

// When a field is refused the dialog stays open, and the base accept, which closes it, is not
// reached.
void EnvironmentDialog::accept() {
    if (AcceptFieldWidgets(this, dialogs_, fields_)) QDialog::accept();
}

void EnvironmentDialog::Store(Settings& settings) const {
    for (const auto& [field, widget] : fields_) StoreFieldWidget(settings, *field, widget);
    settings.env.canvasBkCol = background_->Colour();
    // Index 0, the built-in cursor, is stored as an empty name; its display text is never saved.
    settings.env.cursorName = cursor_->currentIndex() > 0 ? cursor_->currentText().toStdString() : std::string();
    // Collects the boxes in the bit order OptionPage used: boxes 0 and 3 checked give 9.
    uint32_t boxes = 0;
    for (int i = 0; i < kOptionBoxCount; ++i) {
        if (optionBoxes_[static_cast<size_t>(i)]->isChecked()) boxes |= 1u << i;
    }
    settings.env.optFlag = OptFlagFromBoxes(boxes, mouseBox_->isChecked());
    settings.anim.colours = animColours_;
}

}  // namespace nibora::ui
