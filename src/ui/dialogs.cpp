#include "dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>

namespace nibora::ui {

QString Dialogs::AskOpenPath(QWidget* parent, const QString& filter, const QString& dir) {
    QFileDialog dialog(parent, QString(), dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString Dialogs::AskSavePath(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                             const QString& dir, const QString& name, int* pngLevel, int* jpegQuality) {
    QFileDialog dialog(parent, QString(), dir, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!name.isEmpty()) dialog.selectFile(name);
    // The format fields: PNG level and JPEG quality, enabled when the flow offers them.
    QSpinBox* level = nullptr;
    QSpinBox* quality = nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        level = new QSpinBox(&dialog);
        level->setObjectName(QStringLiteral("1001"));
        level->setRange(0, 9);
        level->setValue(pngLevel ? *pngLevel : 6);
        level->setEnabled(pngLevel != nullptr);
        quality = new QSpinBox(&dialog);
        quality->setObjectName(QStringLiteral("1004"));
        quality->setRange(1, 100);
        quality->setValue(jpegQuality ? *jpegQuality : 85);
        quality->setEnabled(jpegQuality != nullptr);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("PNG圧縮率 [0-9]"), &dialog), row, 0);
        grid->addWidget(level, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("JPEG品質 [1-100]"), &dialog), row + 1, 0);
        grid->addWidget(quality, row + 1, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (pngLevel && level) *pngLevel = level->value();
    if (jpegQuality && quality) *jpegQuality = quality->value();
    return dialog.selectedFiles().first();
}

int Dialogs::Question(QWidget* parent, const QString& text, bool withCancel) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("message"), text,
                    withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                               : (QMessageBox::Yes | QMessageBox::No),
                    parent);
    box.setDefaultButton(withCancel ? QMessageBox::Cancel : QMessageBox::Yes);
    return box.exec();
}

void Dialogs::Error(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

void Dialogs::Warning(QWidget* parent, const QString& text) { Error(parent, text); }

bool Dialogs::AskNewImage(QWidget* parent, int& width, int& height, int& dpi) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("新規作成"));
    auto* form = new QFormLayout(&dialog);
    auto* w = new QSpinBox(&dialog);
    auto* h = new QSpinBox(&dialog);
    auto* d = new QSpinBox(&dialog);
    w->setRange(1, 9999);
    h->setRange(1, 9999);
    d->setRange(1, 9999);
    w->setValue(width);
    h->setValue(height);
    d->setValue(dpi);
    form->addRow(QStringLiteral("幅"), w);
    form->addRow(QStringLiteral("高さ"), h);
    form->addRow(QStringLiteral("DPI"), d);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    width = w->value();
    height = h->value();
    dpi = d->value();
    return true;
}

}  // namespace nibora::ui
