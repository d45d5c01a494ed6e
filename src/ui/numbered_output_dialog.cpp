/*
 * Fills a form from a set of output options and reads the widgets back into a new set on request.
 * The options passed in are not changed; the caller takes Result() after the dialog was accepted.
 * Closing with OK passes through done(), which holds the dialog open until the folder is usable.
 */
#include "numbered_output_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "app/dialog_texts.h"
#include "dialogs.h"

namespace nibora::ui {

namespace {

using namespace numbered_output_dialog;

// Gives a widget its control id as object name and returns it with its own type, so it can wrap a
// new expression.
template <class W>
W* Named(W* w, int id) {
    w->setObjectName(QString::number(id));
    return w;
}

}  // namespace

NumberedOutputDialog::NumberedOutputDialog(QWidget* parent, Dialogs& dialogs, const NumberedOutputOptions& o,
                                           const QStringList& formats, const QString& noFolder)
    : QDialog(parent), dialogs_(dialogs), noFolder_(noFolder) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    auto* form = new QFormLayout(this);
    auto label = [&](int id) { return Named(new QLabel(dialogs.Text(kDialog, id), this), id); };

    auto* folderRow = new QHBoxLayout;
    folder_ = Named(new QLineEdit(QString::fromStdString(o.folder.string()), this), kFolder);
    auto* browse = Named(new QPushButton(dialogs.Text(kDialog, kBrowse), this), kBrowse);
    folderRow->addWidget(folder_);
    folderRow->addWidget(browse);
    form->addRow(label(kFolderLabel), folderRow);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The chooser starts from the folder in the edit. Cancelling it returns an empty string,
        // and the edit then keeps its text.
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), folder_->text(),
                                                              QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (!dir.isEmpty()) folder_->setText(dir);
    });

    prefix_ = Named(new QLineEdit(QString::fromStdString(o.prefix), this), kPrefix);
    form->addRow(label(kPrefixLabel), prefix_);
    first_ = Named(new QSpinBox(this), kFirst);
    first_->setRange(0, 9999);
    first_->setValue(std::clamp(o.firstNumber, 0, 9999));
    form->addRow(label(kFirstLabel), first_);

    // The list index is itself the digit count: entry 0 is a text from the dialog table and
    // entries 1 to 4 show their own number. A stored value of 3 thus selects "3", and Result()
    // reads the index straight back.
    digits_ = Named(new QComboBox(this), kDigits);
    digits_->addItem(dialogs.Text(kDialog, kDigits));
    for (int n = 1; n <= 4; ++n) digits_->addItem(QString::number(n));
    digits_->setCurrentIndex(std::clamp(o.digits, 0, 4));
    form->addRow(label(kDigitsLabel), digits_);

    format_ = Named(new QComboBox(this), kFormat);
    format_->addItems(formats);
    // The index is the enum value, so formats has to list its entries in the order of
    // NumberedFormat.
    format_->setCurrentIndex(static_cast<int>(o.format));
    form->addRow(label(kFormatLabel), format_);

    overwrite_ = Named(new QCheckBox(dialogs.Text(kDialog, kOverwrite), this), kOverwrite);
    overwrite_->setChecked(o.overwrite);
    frames_ = Named(new QCheckBox(dialogs.Text(kDialog, kAnimationFrames), this), kAnimationFrames);
    frames_->setChecked(o.animationFrames);
    frameCount_ = Named(new QCheckBox(dialogs.Text(kDialog, kFrameCount), this), kFrameCount);
    frameCount_->setChecked(o.appendFrameCount);
    form->addRow(overwrite_);
    form->addRow(frames_);
    form->addRow(frameCount_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// QDialog::accept and reject both end here, so one override covers OK and Cancel. Only an accepted
// result is checked; Cancel closes whatever the folder says.
void NumberedOutputDialog::done(int result) {
    if (result == QDialog::Accepted) {
        const QString folder = folder_->text().trimmed();
        if (folder.isEmpty()) return;
        if (!QFileInfo(folder).isDir()) {
            dialogs_.Error(this, noFolder_);
            return;
        }
    }
    QDialog::done(result);
}

NumberedOutputOptions NumberedOutputDialog::Result() const {
    NumberedOutputOptions o;
    // Trimmed in the same way as in done(), so the folder returned is the one that was checked.
    o.folder = folder_->text().trimmed().toStdString();
    // The prefix is cleaned when it is read; the edit keeps what was typed.
    o.prefix = CleanPrefix(prefix_->text().toStdString());
    o.firstNumber = first_->value();
    o.digits = digits_->currentIndex();
    // An empty combo box has index -1, which becomes the first format.
    o.format = static_cast<NumberedFormat>(std::max(format_->currentIndex(), 0));
    o.overwrite = overwrite_->isChecked();
    o.animationFrames = frames_->isChecked();
    o.appendFrameCount = frameCount_->isChecked();
    return o;
}

}  // namespace nibora::ui
