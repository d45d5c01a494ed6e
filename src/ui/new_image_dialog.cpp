/*
 * Keeps two views of one image size, pixels and centimetres, in step at the DPI in the combo box.
 * An edit on one side recomputes the other through SetField, whose updating_ flag stops the answer
 * from coming back as a new edit. The three popup menus feed the same fields, either through the
 * normal change handlers or, when a DPI comes along, under the flag. On OK the fields are checked
 * first and the size is then confirmed against the settings; the dialog closes when both succeed.
 */
#include "new_image_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/dialog_texts.h"
#include "app/environment_fields.h"
#include "app/menu_model.h"
#include "app/new_image_size.h"
#include "app/text_table.h"
#include "dialogs.h"
#include "session/settings.h"
#include "settings_field_widget.h"
#include "two_column_menu.h"

namespace nibora::ui {

using namespace new_image_dialog;

namespace {

// The validator allows up to five digits and also an empty field, which later reads as 0. Fields
// with digitsOnly false take free text, since centimetres need a decimal separator.
QLineEdit* Edit(QWidget* parent, int control, bool digitsOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(control));
    if (digitsOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edit));
    edit->setMaximumWidth(80);
    return edit;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

NewImageDialog::NewImageDialog(QWidget* parent, Dialogs& dialogs, Settings& settings)
    : QDialog(parent), dialogs_(dialogs), settings_(settings) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    auto* grid = new QGridLayout(this);
    const auto label = [&](int control) {
        auto* l = new QLabel(dialogs.Text(kDialog, control), this);
        l->setObjectName(QString::number(control));
        return l;
    };
    width_ = Edit(this, kWidth, true);
    height_ = Edit(this, kHeight, true);
    // Pairs the field descriptions with their edits for the check in accept(). Entry 0 has to
    // describe the width and entry 1 the height.
    fields_ = {{&NewImageFields()[0], width_}, {&NewImageFields()[1], height_}};
    widthCm_ = Edit(this, kWidthCm, false);
    heightCm_ = Edit(this, kHeightCm, false);
    grid->addWidget(label(kWidthLabel), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("px"), this), 0, 2);
    grid->addWidget(widthCm_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("cm"), this), 0, 4);
    grid->addWidget(label(kHeightLabel), 1, 0);
    grid->addWidget(height_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("px"), this), 1, 2);
    grid->addWidget(heightCm_, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("cm"), this), 1, 4);

    dpi_ = new QComboBox(this);
    dpi_->setObjectName(QString::number(kDpi));
    dpi_->setEditable(true);
    // An editable combo box would otherwise add typed text to its list when Enter is pressed.
    dpi_->setInsertPolicy(QComboBox::NoInsert);
    dpi_->addItems(dialogs.ListEntries(kDialog, kDpi));
    grid->addWidget(label(kDpiLabel), 2, 0);
    grid->addWidget(dpi_, 2, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](int control) {
        auto* b = new QPushButton(dialogs.Text(kDialog, control), this);
        b->setObjectName(QString::number(control));
        // Push buttons in a QDialog are auto-default, so Enter could open one of these menus
        // instead of pressing OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    paper_ = button(kPaperButton);
    recent_ = button(kRecentButton);
    registered_ = button(kRegisteredButton);
    grid->addLayout(buttons, 3, 0, 1, 5);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(box, 4, 0, 1, 5);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Opening: the pixels of recent entry 0, the DPI, the centimetres from the pixels.
    updating_ = true;
    width_->setText(QString::number(SizeWidth(settings.recentNew[0])));
    height_->setText(QString::number(SizeHeight(settings.recentNew[0])));
    dpi_->setEditText(QString::number(settings.env.lastDpi));
    updating_ = false;
    // The centimetres come last: PixelsEdited returns at once while updating_ is set, and it reads
    // the DPI that was filled in just above.
    PixelsEdited(width_, widthCm_);
    PixelsEdited(height_, heightCm_);

    connect(width_, &QLineEdit::textChanged, this, [this] { PixelsEdited(width_, widthCm_); });
    connect(height_, &QLineEdit::textChanged, this, [this] { PixelsEdited(height_, heightCm_); });
    connect(widthCm_, &QLineEdit::textChanged, this, [this] { CentimetresEdited(widthCm_, width_); });
    connect(heightCm_, &QLineEdit::textChanged, this, [this] { CentimetresEdited(heightCm_, height_); });
    // Picking a list item can reach DpiChanged through both signals. The second run gives the same
    // pixels, because it starts from the centimetres, which DpiChanged leaves alone.
    connect(dpi_, &QComboBox::textActivated, this, &NewImageDialog::DpiChanged);
    connect(dpi_, &QComboBox::editTextChanged, this, &NewImageDialog::DpiChanged);
    connect(paper_, &QPushButton::clicked, this, &NewImageDialog::ShowPaperMenu);
    connect(recent_, &QPushButton::clicked, this, &NewImageDialog::ShowRecentMenu);
    connect(registered_, &QPushButton::clicked, this, &NewImageDialog::ShowRegisteredMenu);
}

// The limits are those for a DPI being edited; where the value is stored, kMaxStoredDpi is the
// upper limit instead.
int NewImageDialog::Dpi() const { return ClampedNumber(Utf8(dpi_->currentText()), 1, kMaxLiveDpi); }

// Writes a field without setting off the opposite conversion, which would rewrite the field the
// user is typing in. It ends by clearing updating_ instead of restoring it, so a caller that holds
// the flag itself has to set it again afterwards.
void NewImageDialog::SetField(QLineEdit* field, const QString& text) {
    updating_ = true;
    field->setText(text);
    updating_ = false;
}

// An empty field counts as 0 pixels. The length passes through hundredths of a centimetre: 300 px
// at 300 dpi is one inch, 2.54 cm, or 254 hundredths.
void NewImageDialog::PixelsEdited(QLineEdit* from, QLineEdit* to) {
    if (updating_) return;
    const int px = from->text().toInt();
    SetField(to, QString::fromStdString(FormatCentimetres(PixelsToCentimetreHundredths(px, Dpi()))));
}

// Only the pixel field is written, so the centimetre text stays exactly as typed, half-finished or
// not.
void NewImageDialog::CentimetresEdited(QLineEdit* from, QLineEdit* to) {
    if (updating_) return;
    SetField(to, QString::number(CentimetresToPixels(Utf8(from->text()), Dpi())));
}

void NewImageDialog::DpiChanged(const QString& text) {
    if (updating_) return;
    // The picked item's text or the typed text: the physical size stays, the pixels follow.
    const int dpi = ClampedNumber(Utf8(text), 1, kMaxLiveDpi);
    // Working from the centimetre texts keeps typing harmless: entering 300 passes through 3 and
    // 30, yet the last step still starts from the same length. At 2.54 cm it ends at 300 px.
    SetField(width_, QString::number(CentimetresToPixels(Utf8(widthCm_->text()), dpi)));
    SetField(height_, QString::number(CentimetresToPixels(Utf8(heightCm_->text()), dpi)));
}

void NewImageDialog::ShowPaperMenu() {
    QMenu menu(this);
    menu.setObjectName(QString::number(kPaperSizeMenu));
    // An empty table stands in when no language table is loaded. It has to outlive texts, which
    // may refer to it.
    const TextTable none;
    const TextTable& texts = dialogs_.Texts() ? *dialogs_.Texts() : none;
    const std::vector<MenuItem> items = BuildMenu(kPaperSizeMenu);
    for (const MenuItem& item : items.empty() ? std::vector<MenuItem>{} : items.front().items) {
        if (item.kind == MenuItemKind::Separator) {
            menu.addSeparator();
        } else if (item.kind == MenuItemKind::Command) {
            QAction* a = menu.addAction(QString::fromStdString(MenuItemText(texts, kPaperSizeMenu, item)));
            a->setData(item.id);
        }
    }
    const QAction* chosen = menu.exec(paper_->mapToGlobal(paper_->rect().bottomLeft()));
    if (!chosen) return;
    for (const PaperSize& p : PaperSizes()) {
        if (p.command != chosen->data().toInt()) continue;
        // These writes leave updating_ clear on purpose, so textChanged runs CentimetresEdited and
        // the pixels follow at the current DPI.
        widthCm_->setText(QString::fromStdString(FormatCentimetres(p.width)));
        heightCm_->setText(QString::fromStdString(FormatCentimetres(p.height)));
    }
}

void NewImageDialog::ShowRecentMenu() {
    QMenu menu(this);
    for (size_t i = 0; i < settings_.recentNew.size(); ++i) {
        const uint32_t size = settings_.recentNew[i];
        QAction* a = menu.addAction(QStringLiteral("%1 x %2 px").arg(SizeWidth(size)).arg(SizeHeight(size)));
        // The action carries the index of the entry, which is looked up again after the choice.
        a->setData(static_cast<int>(i));
    }
    const QAction* chosen = menu.exec(recent_->mapToGlobal(recent_->rect().bottomLeft()));
    if (!chosen) return;
    const uint32_t size = settings_.recentNew[static_cast<size_t>(chosen->data().toInt())];
    // Written without the flag, so the centimetres follow through PixelsEdited.
    width_->setText(QString::number(SizeWidth(size)));
    height_->setText(QString::number(SizeHeight(size)));
}

void NewImageDialog::ShowRegisteredMenu() {
    QStringList entries, sets;
    for (const NewListEntry& e : settings_.newList) {
        entries << QStringLiteral("%1 x %2 px : %3dpi").arg(SizeWidth(e.size)).arg(SizeHeight(e.size)).arg(e.dpi);
        sets << QStringLiteral("<- set");
    }
    const int id = ExecTwoColumnMenu(this, registered_->mapToGlobal(registered_->rect().bottomLeft()), entries,
                                     kRegisteredFirst, sets, kRegisterFirst);
    // The "<- set" ids lie above the recall ids, so the higher range is tested first; an id of
    // kRegisterFirst + 2 stores the present fields in slot 2. An id below both ranges changes
    // nothing.
    if (id >= kRegisterFirst) {
        RegisterNewImageSize(settings_.newList, id - kRegisterFirst, width_->text().toInt(), height_->text().toInt(),
                             ClampedNumber(Utf8(dpi_->currentText()), 1, kMaxStoredDpi));
    } else if (id >= kRegisteredFirst) {
        const NewListEntry& e = settings_.newList[static_cast<size_t>(id - kRegisteredFirst)];
        // Pixels and DPI are both written under the flag. A live DPI change would recompute the
        // pixels from the old centimetres and lose the registered size, so the centimetres are
        // derived at the end, once both values are in place.
        SetField(width_, QString::number(SizeWidth(e.size)));
        SetField(height_, QString::number(SizeHeight(e.size)));
        updating_ = true;
        dpi_->setEditText(QString::number(e.dpi));
        updating_ = false;
        PixelsEdited(width_, widthCm_);
        PixelsEdited(height_, heightCm_);
    }
}

// Each failing step returns before QDialog::accept, which leaves the dialog open with its fields
// intact. ConfirmNewImage answers with a message number, 0 meaning that the size was accepted.
void NewImageDialog::accept() {
    if (!AcceptFieldWidgets(this, dialogs_, fields_)) return;
    const int message = ConfirmNewImage(settings_, width_->text().toInt(), height_->text().toInt(),
                                        ClampedNumber(Utf8(dpi_->currentText()), 1, kMaxStoredDpi));
    if (message != 0) {
        dialogs_.Error(this, dialogs_.ErrorText(message));
        return;
    }
    QDialog::accept();
}

}  // namespace nibora::ui
