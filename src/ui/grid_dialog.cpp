/*
 * Builds the dialog for the grid and split-line settings from a table of field rows, and writes
 * the edited values back on request. The constructor makes one widget per row and keeps it in
 * fields_, which the lookup, the check on OK and Store then share. Edits stay in the widgets until
 * Store is called. The size list is the exception: it writes to the settings the dialog was opened
 * with as soon as a "set" entry is chosen.
 */
#include "grid_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_texts.h"
#include "app/environment_fields.h"
#include "colour_button.h"
#include "dialogs.h"
#include "settings_field_widget.h"
#include "two_column_menu.h"

namespace nibora::ui {

using namespace grid_dialog;

GridDialog::GridDialog(QWidget* parent, Dialogs& dialogs, Settings& settings) : QDialog(parent), dialogs_(dialogs), settings_(settings) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    auto* layout = new QVBoxLayout(this);
    const auto label = [&](QWidget* parent, int control) {
        auto* l = new QLabel(dialogs.Text(kDialog, control), parent);
        l->setObjectName(QString::number(control));
        return l;
    };
    // Appends the box to the dialog's layout at once, so the order of the calls is the order on
    // screen.
    const auto group = [&](int control) {
        auto* g = new QGroupBox(dialogs.Text(kDialog, control), this);
        g->setObjectName(QString::number(control));
        layout->addWidget(g);
        return g;
    };
    QGroupBox* grid = group(kGridGroup);
    QGroupBox* split = group(kSplitGroup);
    auto* gridLayout = new QGridLayout(grid);
    auto* splitLayout = new QGridLayout(split);
    int gridRow = 0, splitRow = 0, labelWidth = 0;
    for (const SettingsField& f : GridFields()) {
        // Control numbers up to 1203 belong to the grid group and higher ones to the split group;
        // a new row's number therefore decides its box.
        const bool inGrid = f.control <= 1203;
        QGroupBox* box = inGrid ? grid : split;
        QGridLayout* l = inGrid ? gridLayout : splitLayout;
        // A reference, so the increment at the end of the loop advances the chosen group's own
        // counter. After the loop each counter is its group's first free row, where the colour
        // button goes.
        int& row = inGrid ? gridRow : splitRow;
        QWidget* widget = MakeFieldWidget(box, dialogs, f, settings);
        // The key is the row's address, so the table behind GridFields must outlive the dialog.
        fields_[&f] = widget;
        QLabel* text = label(box, f.label);
        labelWidth = std::max(labelWidth, text->sizeHint().width());
        l->addWidget(text, row, 0);
        l->addWidget(widget, row, 1);
        ++row;
    }
    // The fields of both groups in one column.
    for (QGridLayout* l : {gridLayout, splitLayout}) {
        l->setColumnMinimumWidth(0, labelWidth);
        l->setColumnStretch(2, 1);
    }
    list_ = new QPushButton(QStringLiteral("..."), grid);
    list_->setObjectName(QString::number(kListButton));
    // Keeps Enter in a field from pressing this button instead of OK.
    list_->setAutoDefault(false);
    gridLayout->addWidget(list_, 0, 2);
    gridColour_ = new ColourButton(grid, dialogs, kGridColour, dialogs.Text(kDialog, kColourLabel));
    gridColour_->SetColour(settings.env.gridCol);
    gridLayout->addWidget(gridColour_, gridRow, 1);
    splitColour_ = new ColourButton(split, dialogs, kSplitColour, dialogs.Text(kDialog, kColourLabel));
    splitColour_->SetColour(settings.env.gridCouCol);
    splitLayout->addWidget(splitColour_, splitRow, 1);
    connect(list_, &QPushButton::clicked, this, &GridDialog::ShowList);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    // The call is virtual, so OK runs GridDialog::accept with its field check.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QWidget* GridDialog::Field(int control) const {
    for (const auto& [field, widget] : fields_) {
        if (field->control == control) return widget;
    }
    return nullptr;
}

// Offers the registered sizes in two columns: the left one copies a size into the width and height
// fields, the right one registers the fields' present values in that slot.
void GridDialog::ShowList() {
    QStringList sizes, sets;
    for (const uint32_t size : settings_.gridList) {
        // A size packs the width in the upper 16 bits and the height in the lower: 0x00400030
        // reads "64 x 48".
        sizes << QStringLiteral("%1 x %2").arg(size >> 16).arg(size & 0xFFFF);
        sets << QStringLiteral("<- set");
    }
    const int id =
        ExecTwoColumnMenu(this, list_->mapToGlobal(list_->rect().bottomLeft()), sizes, kListFirst, sets, kSetFirst);
    auto* width = static_cast<QLineEdit*>(Field(1201));
    auto* height = static_cast<QLineEdit*>(Field(1202));
    // The higher id range is tested first, since a "set" id also passes the kListFirst test. An id
    // below both ranges changes nothing.
    if (id >= kSetFirst) {
        RegisterGridSize(settings_.gridList, id - kSetFirst, width->text().toInt(), height->text().toInt());
    } else if (id >= kListFirst) {
        const uint32_t size = settings_.gridList[static_cast<size_t>(id - kListFirst)];
        width->setText(QString::number(size >> 16));
        height->setText(QString::number(size & 0xFFFF));
    }
}

void GridDialog::accept() {
    if (AcceptFieldWidgets(this, dialogs_, fields_)) QDialog::accept();
}

void GridDialog::Store(Settings& settings) const {
    // The colours first: the density fields then put their byte on top.
    settings.env.gridCol = (settings.env.gridCol & 0xFF000000u) | gridColour_->Colour();
    // The colour fills the low 24 bits and the top byte is kept: 0x80112233 with colour 0x445566
    // becomes 0x80445566.
    settings.env.gridCouCol = (settings.env.gridCouCol & 0xFF000000u) | splitColour_->Colour();
    for (const auto& [field, widget] : fields_) StoreFieldWidget(settings, *field, widget);
}

}  // namespace nibora::ui
