/*
 * Asks the user for paths, answers, sizes, colours and options in modal dialogs. Most methods take
 * the caller's values by reference, show them, wait in exec and write the result back only after
 * OK, so a cancelled dialog returns false and leaves them alone. Small forms are put together here
 * from Label, Field and RunForm, while larger ones are classes of their own that are run and then
 * read out. Labels and captions are looked up by dialog and control number through Text, which
 * uses the built-in wording when there is no text table.
 */
#include "dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/builtin_texts.h"
#include "app/dialog_texts.h"
#include "app/export_jobs.h"
#include "app/save_options.h"
#include "app/text_table.h"
#include "anim_gif_dialog.h"
#include "filter_dialog.h"
#include "layer_settings_dialog.h"
#include "environment_dialog.h"
#include "grid_dialog.h"
#include "key_dialog.h"
#include "linked_size_fields.h"
#include "new_image_dialog.h"
#include "numbered_output_dialog.h"
#include "scale_rotate_dialog.h"
#include "session/canvas_transform.h"
#include "session/settings.h"

namespace nibora::ui {

namespace {

// The control number serves twice: it selects the text and becomes the object name, by which the
// widget can be found.
QLabel* Label(QWidget* parent, const Dialogs& dialogs, int dialog, int control) {
    auto* label = new QLabel(dialogs.Text(dialog, control), parent);
    label->setObjectName(QString::number(control));
    return label;
}

QSpinBox* Field(QWidget* parent, int control, int low, int high, int value) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::number(control));
    // The range has to be set before the value, because a spin box clamps to its current range and
    // starts with 0 to 99: a width of 640 set first would end up as 99.
    field->setRange(low, high);
    field->setValue(value);
    return field;
}

// OK and Cancel under a form; true when accepted.
bool RunForm(QDialog& dialog, QFormLayout* form) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Closing the window or pressing Escape counts as a rejection, the same as Cancel.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

QString Dialogs::Text(int dialog, int control) const {
    const std::string_view builtin = BuiltinDialogText(dialog, control);
    // A string_view need not end in a zero byte, so its length is passed along.
    if (!texts_) return QString::fromUtf8(builtin.data(), static_cast<qsizetype>(builtin.size()));
    // The built-in text goes along as the fallback for the table's lookup.
    return QString::fromStdString(texts_->Text(dialog, control, builtin));
}

// For callers that bring their own fallback text instead of having it looked up by dialog and
// control.
QString Dialogs::Text(int dialog, int control, std::string_view builtin) const {
    if (!texts_) return QString::fromUtf8(builtin.data(), static_cast<qsizetype>(builtin.size()));
    return QString::fromStdString(texts_->Text(dialog, control, builtin));
}

QString Dialogs::ErrorText(int textId) const {
    if (texts_) return QString::fromStdString(texts_->ErrorText(textId));
    const std::string_view text = BuiltinText(textId);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The built-in list fixes the number and order of the entries, and a translation replaces them by
// position. With three built-in entries and two translated ones, the third stays built-in; a
// fourth translated entry would be ignored. Code that uses the index of an entry therefore works
// under any translation.
QStringList Dialogs::ListEntries(int dialog, int control, int textId) const {
    // The namespace is spelled out because the member functions of the same name hide the free
    // function here.
    const std::vector<std::string> builtin = nibora::ListEntries(BuiltinText(textId));
    const std::vector<std::string> translated = TerminatedSegments(Text(dialog, control).toStdString());
    QStringList entries;
    for (size_t i = 0; i < builtin.size(); ++i) {
        entries << QString::fromStdString(i < translated.size() ? translated[i] : builtin[i]);
    }
    return entries;
}

// Finds the text id for the control in the table of built-in places and uses the first match; a
// control that is not listed there gives an empty list.
QStringList Dialogs::ListEntries(int dialog, int control) const {
    for (const TextPlace& p : BuiltinTextPlaces()) {
        if (p.section == dialog && p.firstItem == control) return ListEntries(dialog, control, p.textId);
    }
    return {};
}

// Returns an empty string when the user cancels, so callers test for that instead of a flag.
QString Dialogs::AskOpenPath(QWidget* parent, const QString& filter, const QString& dir) {
    QFileDialog dialog(parent, QString(), dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// pngLevel and jpegQuality may each be null, which shows the field disabled and writes nothing
// back. The path is empty on cancel, and the two values are then unchanged.
QString Dialogs::AskSavePath(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                             const QString& dir, const QString& name, int* pngLevel, int* jpegQuality) {
    QFileDialog dialog(parent, QString(), dir, filter);
    // The extra fields below need Qt's own dialog, since a native one has no Qt layout to add them
    // to.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!name.isEmpty()) dialog.selectFile(name);
    // The format fields: PNG level and JPEG quality, enabled when the flow offers them,
    // else showing the values of the default SaveOpt.
    QSpinBox* level = nullptr;
    QSpinBox* quality = nullptr;
    // If the dialog's layout is not a grid, both field pointers stay null, the dialog works
    // without the fields and the caller's values are kept.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        using namespace save_dialog;
        const SaveFormatFields defaults = UnpackSaveOpt(EnvSettings{}.saveOpt);
        level = Field(&dialog, kPngLevel, 0, 9, pngLevel ? *pngLevel : defaults.pngLevel);
        level->setEnabled(pngLevel != nullptr);
        quality = Field(&dialog, kJpegQuality, 1, 100, jpegQuality ? *jpegQuality : defaults.jpegQuality);
        quality->setEnabled(jpegQuality != nullptr);
        // Read once before anything is added, because each addWidget below the last row raises the
        // count. With 4 existing rows, the PNG field goes to row 4 and the JPEG field to row 5.
        const int row = grid->rowCount();
        grid->addWidget(Label(&dialog, *this, kDialog, kPngLevelLabel), row, 0);
        grid->addWidget(level, row, 1);
        grid->addWidget(Label(&dialog, *this, kDialog, kJpegQualityLabel), row + 1, 0);
        grid->addWidget(quality, row + 1, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (pngLevel && level) *pngLevel = level->value();
    if (jpegQuality && quality) *jpegQuality = quality->value();
    return dialog.selectedFiles().first();
}

// Returns the QMessageBox::StandardButton that was pressed as an int, so callers compare it with
// Yes, No or Cancel.
int Dialogs::Question(QWidget* parent, const QString& text, bool withCancel) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("message"), text,
                    withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                               : (QMessageBox::Yes | QMessageBox::No),
                    parent);
    // Enter picks the default button: Cancel where it is offered, otherwise Yes.
    box.setDefaultButton(withCancel ? QMessageBox::Cancel : QMessageBox::Yes);
    return box.exec();
}

void Dialogs::Error(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

void Dialogs::Warning(QWidget* parent, const QString& text) { Error(parent, text); }

// Unlike in the dialogs below, nothing is stored here after OK; the dialog is handed the settings
// themselves.
bool Dialogs::AskNewImage(QWidget* parent, Settings& settings) {
    NewImageDialog dialog(parent, *this, settings);
    return dialog.exec() == QDialog::Accepted;
}

bool Dialogs::AskEnvironment(QWidget* parent, Settings& settings, const QStringList& cursors) {
    EnvironmentDialog dialog(parent, *this, settings, cursors);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The settings are written only here, after OK, so edits in a cancelled dialog are lost with
    // it.
    dialog.Store(settings);
    return true;
}

bool Dialogs::AskKeys(QWidget* parent, KeyTable& table) {
    KeyDialog dialog(parent, *this, table);
    if (dialog.exec() != QDialog::Accepted) return false;
    table = dialog.Table();
    // The flag is set after the assignment, which replaces the whole table and could otherwise
    // overwrite it. OK marks the table as modified even if no key was changed.
    table.SetModified(true);
    return true;
}

bool Dialogs::AskGrid(QWidget* parent, Settings& settings) {
    GridDialog dialog(parent, *this, settings);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Store(settings);
    return true;
}

// The anchor is one of nine positions numbered row by row from the top left, 0 to 8. All three
// values are read from the controls only after OK.
bool Dialogs::AskCanvasSize(QWidget* parent, int& width, int& height, int& anchor) {
    using namespace canvas_size_dialog;
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kDialog));
    dialog.setWindowTitle(Text(kDialog, kDialogCaption));
    auto* form = new QFormLayout(&dialog);
    QSpinBox* w = Field(&dialog, kWidth, 1, 9999, width);
    QSpinBox* h = Field(&dialog, kHeight, 1, 9999, height);
    form->addRow(Label(&dialog, *this, kDialog, kWidthLabel), w);
    form->addRow(Label(&dialog, *this, kDialog, kHeightLabel), h);
    auto* anchors = new QWidget(&dialog);
    auto* grid = new QGridLayout(anchors);
    auto* group = new QButtonGroup(&dialog);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(anchors);
        b->setObjectName(QString::number(kFirstAnchor + i));
        b->setCheckable(true);
        b->setFixedSize(24, 24);
        // Clamping makes sure that exactly one button starts out checked: an anchor of 12 checks
        // button 8, and -1 checks button 0.
        b->setChecked(i == std::clamp(anchor, 0, 8));
        // The group is exclusive by default, so checking one button releases the others, and the
        // id given here is the anchor number read back at the end.
        group->addButton(b, i);
        // Button 5, for example, goes to row 1, column 2.
        grid->addWidget(b, i / 3, i % 3);
    }
    form->addRow(Label(&dialog, *this, kDialog, kAnchorLabel), anchors);
    if (!RunForm(dialog, form)) return false;
    width = w->value();
    height = h->value();
    // checkedId is -1 when no button is checked, which becomes anchor 0.
    anchor = std::max(0, group->checkedId());
    return true;
}

// Width, height and percent are kept in step with each other by LinkedSizeFields, or all follow
// from a new resolution when the check box is on. On OK, dpi receives that resolution, or 0 when
// the box is off, so 0 tells the caller that the size was entered directly.
bool Dialogs::AskCanvasScale(QWidget* parent, int oldW, int oldH, int oldDpi, int& width, int& height, int& method,
                             int& dpi) {
    using namespace canvas_scale_dialog;
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kDialog));
    dialog.setWindowTitle(Text(kDialog, kDialogCaption));
    auto* form = new QFormLayout(&dialog);
    QSpinBox* w = Field(&dialog, kWidth, 1, 9999, oldW);
    QSpinBox* h = Field(&dialog, kHeight, 1, 9999, oldH);
    QSpinBox* p = Field(&dialog, kPercent, 1, 2000, 100);
    QSpinBox* d = Field(&dialog, kDpi, 1, 2400, std::clamp(oldDpi, 1, 2400));
    // Starts disabled to match the unchecked box; the toggled handler below switches it from then
    // on.
    d->setEnabled(false);
    auto* useDpi = new QCheckBox(Text(kDialog, kUseDpi), &dialog);
    useDpi->setObjectName(QString::number(kUseDpi));
    auto* m = new QComboBox(&dialog);
    m->setObjectName(QString::number(kMethod));
    // The position in this list is what goes back to the caller as method, so the order matters: 0
    // is Lanczos2 and 1 is Lanczos3.
    m->addItems({QStringLiteral("Lanczos2"), QStringLiteral("Lanczos3")});
    m->setCurrentIndex(method ? 1 : 0);
    form->addRow(Label(&dialog, *this, kDialog, kWidthLabel), w);
    form->addRow(Label(&dialog, *this, kDialog, kHeightLabel), h);
    form->addRow(Label(&dialog, *this, kDialog, kPercentLabel), p);
    form->addRow(useDpi, d);
    form->addRow(Label(&dialog, *this, kDialog, kMethodLabel), m);
    auto* linked = new LinkedSizeFields(&dialog, oldW, oldH, w, h, p);
    // The handlers capture locals and parameters by reference. That holds because they run while
    // the dialog is open, and the dialog is modal and ends with this function.
    QObject::connect(d, &QSpinBox::valueChanged, &dialog,
                     [&](int v) { linked->Show(ScaleFromDpi(oldW, oldH, oldDpi, v)); });
    // Either the three size fields or the resolution field can be edited, never both. Switching on
    // recomputes the size at once from the resolution shown; switching off leaves the last size in
    // place as the starting point for editing.
    QObject::connect(useDpi, &QCheckBox::toggled, &dialog, [&](bool on) {
        w->setEnabled(!on);
        h->setEnabled(!on);
        p->setEnabled(!on);
        d->setEnabled(on);
        if (on) linked->Show(ScaleFromDpi(oldW, oldH, oldDpi, d->value()));
    });
    if (!RunForm(dialog, form)) return false;
    width = w->value();
    height = h->value();
    method = m->currentIndex();
    dpi = useDpi->isChecked() ? d->value() : 0;
    return true;
}

bool Dialogs::AskScaleRotate(QWidget* parent, ScaleRotatePreview& preview, double& scale, double& angle) {
    ScaleRotateDialog dialog(parent, *this, preview);
    if (parent) {
        // Centred across the canvas window, its bottom 20 pixels above the window's.
        dialog.adjustSize();
        const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
        // With the canvas at (100, 50) on screen and 800 by 600 in size, a dialog of 300 by 200
        // goes to x = 100 + 250 = 350 and y = 50 + 600 - 20 - 200 = 430.
        dialog.move(origin.x() + (parent->width() - dialog.width()) / 2,
                    origin.y() + parent->height() - 20 - dialog.height());
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    scale = dialog.Scale();
    angle = dialog.Angle();
    return true;
}

bool Dialogs::AskDpi(QWidget* parent, int& dpi) {
    using namespace dpi_dialog;
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kDialog));
    dialog.setWindowTitle(Text(kDialog, kDialogCaption));
    auto* form = new QFormLayout(&dialog);
    // A value outside the range is shown clamped, so a dpi of 0 appears as 1, and OK then stores
    // the 1.
    QSpinBox* d = Field(&dialog, kDpi, 1, 10000, dpi);
    form->addRow(Label(&dialog, *this, kDialog, kDpiLabel), d);
    if (!RunForm(dialog, form)) return false;
    dpi = d->value();
    return true;
}

bool Dialogs::AskMergedPsd(QWidget* parent, bool& eightBit) {
    using namespace merged_psd_dialog;
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kDialog));
    dialog.setWindowTitle(Text(kDialog, kDialogCaption));
    // This dialog uses a plain vertical layout, which RunForm does not take, so the buttons are
    // added and connected by hand.
    auto* layout = new QVBoxLayout(&dialog);
    QLabel* note = Label(&dialog, *this, kDialog, kNote);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* oneBit = new QRadioButton(Text(kDialog, kOneBit), &dialog);
    oneBit->setObjectName(QString::number(kOneBit));
    auto* eight = new QRadioButton(Text(kDialog, kEightBit), &dialog);
    eight->setObjectName(QString::number(kEightBit));
    (eightBit ? eight : oneBit)->setChecked(true);
    layout->addWidget(oneBit);
    layout->addWidget(eight);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The two radio buttons share a parent and so exclude each other; looking at one of them is
    // enough.
    eightBit = eight->isChecked();
    return true;
}

// Settings are replaced only on OK. The palette goes to the dialog by reference and is not copied
// back here.
bool Dialogs::AskLayerSettings(QWidget* parent, LayerSettings& settings, std::array<uint32_t, 24>& palette) {
    LayerSettingsDialog dialog(parent, *this, settings, palette);
    if (dialog.exec() != QDialog::Accepted) return false;
    settings = dialog.Result();
    return true;
}

bool Dialogs::AskFilterValues(QWidget* parent, const FilterDialogSpec& spec, const FilterDialogSetup& setup,
                              FilterValues& values) {
    FilterDialog dialog(parent, *this, spec, setup, values);
    // Placed 16 pixels right of and 32 below the parent's top left corner, converted to screen
    // coordinates because a dialog is a window of its own.
    if (parent) dialog.move(parent->mapToGlobal(QPoint(16, 32)));
    if (dialog.exec() != QDialog::Accepted) return false;
    values = dialog.Values();
    return true;
}

bool Dialogs::AskColour(QWidget* parent, uint32_t& rgb) {
    // The current colour is also the first custom colour, the other custom colours white.
    QColorDialog::setCustomColor(0, QColor::fromRgb(rgb & 0xFFFFFFu));
    // Starts at 1 because slot 0 has just been given the current colour. The custom colours are
    // shared by all colour dialogs of the program, so they are set again on each call.
    for (int i = 1; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(rgb & 0xFFFFFFu), parent);
    // Qt reports a cancelled chooser as an invalid colour.
    if (!chosen.isValid()) return false;
    // QColor::rgb sets the alpha byte, so 0xFF3366CC is cut to 0x3366CC.
    rgb = chosen.rgb() & 0xFFFFFFu;
    return true;
}

// Asks for one line of text, with the caption and label of the given dialog number. An empty line
// is accepted too: OK then returns true with empty text.
bool Dialogs::AskText(QWidget* parent, int dialog, QString& text) {
    QDialog box(parent);
    box.setObjectName(QString::number(dialog));
    box.setWindowTitle(Text(dialog, 0));
    auto* form = new QFormLayout(&box);
    auto* edit = new QLineEdit(text, &box);
    edit->setObjectName(QStringLiteral("1201"));
    const QString label = Text(dialog, 1101);
    // Without a label text, the edit field takes the whole row.
    if (label.isEmpty()) form->addRow(edit);
    else form->addRow(Label(&box, *this, dialog, 1101), edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    if (box.exec() != QDialog::Accepted) return false;
    text = edit->text();
    return true;
}

bool Dialogs::AskSaveReduced(QWidget* parent, int canvasW, int canvasH, ReducedSaveRequest& request) {
    using namespace save_reduced_dialog;
    // At least 1 by 1, so that the field ranges and the clamps below never have an upper limit
    // under their lower one.
    canvasW = std::max(canvasW, 1);
    canvasH = std::max(canvasH, 1);
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kDialog));
    dialog.setWindowTitle(Text(kDialog, kDialogCaption));
    auto* form = new QFormLayout(&dialog);
    QSpinBox* p = Field(&dialog, kPercent, 1, 100, 100);
    // The canvas size is the upper limit of the fields, so the picture can be saved smaller or at
    // full size, but not enlarged.
    QSpinBox* w = Field(&dialog, kWidth, 1, canvasW, canvasW);
    QSpinBox* h = Field(&dialog, kHeight, 1, canvasH, canvasH);
    new LinkedSizeFields(&dialog, canvasW, canvasH, w, h, p);
    auto* m = new QComboBox(&dialog);
    m->setObjectName(QString::number(kMethod));
    // The list order must follow the values of LanczosKernel, because the index is cast to and
    // from that type; the format list below depends on PictureFormat in the same way.
    m->addItems({QStringLiteral("Lanczos2"), QStringLiteral("Lanczos3")});
    m->setCurrentIndex(static_cast<int>(request.kernel));
    auto* f = new QComboBox(&dialog);
    f->setObjectName(QString::number(kFormat));
    f->addItems({QStringLiteral("BMP"), QStringLiteral("PNG"), QStringLiteral("JPEG")});
    f->setCurrentIndex(static_cast<int>(request.format));
    form->addRow(Label(&dialog, *this, kDialog, kPercentLabel), p);
    form->addRow(Label(&dialog, *this, kDialog, kWidthLabel), w);
    form->addRow(Label(&dialog, *this, kDialog, kHeightLabel), h);
    form->addRow(Label(&dialog, *this, kDialog, kMethodLabel), m);
    form->addRow(Label(&dialog, *this, kDialog, kFormatLabel), f);
    if (!RunForm(dialog, form)) return false;
    request.width = std::clamp(w->value(), 1, canvasW);
    request.height = std::clamp(h->value(), 1, canvasH);
    request.kernel = static_cast<LanczosKernel>(m->currentIndex());
    request.format = static_cast<PictureFormat>(f->currentIndex());
    return true;
}

// The dialog starts from the caller's options, which are replaced as a whole on OK.
bool Dialogs::AskAnimGif(QWidget* parent, AnimGifOptions& options, int canvasW, int canvasH) {
    AnimGifDialog dialog(parent, *this, options, canvasW, canvasH);
    if (dialog.exec() != QDialog::Accepted) return false;
    options = dialog.Result();
    return true;
}

bool Dialogs::AskNumberedOutput(QWidget* parent, NumberedOutputOptions& options, const QStringList& formats,
                                const QString& noFolder) {
    NumberedOutputDialog dialog(parent, *this, options, formats, noFolder);
    if (dialog.exec() != QDialog::Accepted) return false;
    options = dialog.Result();
    return true;
}

}  // namespace nibora::ui
