#pragma once
// The questions the program asks the user: file names, yes/no questions, error boxes and
// the new-image size. The program uses the Qt dialogs; tests put answers of their own.
#include <QString>

class QWidget;

namespace nibora::ui {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Empty when cancelled. filter is in Qt's form ("NBD (*.nbd);;All file(*.*) (*)").
    virtual QString AskOpenPath(QWidget* parent, const QString& filter, const QString& dir);
    // pngLevel / jpegQuality: in and out (the save dialog's format fields); null when the
    // flow offers no format options.
    virtual QString AskSavePath(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                const QString& dir, const QString& name, int* pngLevel, int* jpegQuality);
    // QMessageBox::Yes, No or Cancel.
    virtual int Question(QWidget* parent, const QString& text, bool withCancel);
    virtual void Error(QWidget* parent, const QString& text);
    virtual void Warning(QWidget* parent, const QString& text);
    // The new-image dialog: size and DPI; false when cancelled.
    virtual bool AskNewImage(QWidget* parent, int& width, int& height, int& dpi);
};

}  // namespace nibora::ui
