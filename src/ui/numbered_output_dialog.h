#pragma once
// The numbered output dialog: the folder (typed or browsed), the file-name prefix, first
// number, digit count, format and the three switches. OK with an empty folder does
// nothing; a folder that does not exist is reported and the dialog stays.
#include <QDialog>

#include "app/numbered_output.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace nibora::ui {

class Dialogs;

class NumberedOutputDialog : public QDialog {
    Q_OBJECT
public:
    // formats: the entries of the format list; noFolder: the message for a folder that
    // does not exist.
    NumberedOutputDialog(QWidget* parent, Dialogs& dialogs, const NumberedOutputOptions& options,
                         const QStringList& formats, const QString& noFolder);
    NumberedOutputOptions Result() const;

    void done(int result) override;

private:
    Dialogs& dialogs_;
    QString noFolder_;
    QLineEdit* folder_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QSpinBox* first_ = nullptr;
    QComboBox* digits_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* overwrite_ = nullptr;
    QCheckBox* frames_ = nullptr;
    QCheckBox* frameCount_ = nullptr;
};

}  // namespace nibora::ui
