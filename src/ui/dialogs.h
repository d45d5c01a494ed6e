#pragma once
// The questions the program asks the user: file names, yes/no questions, error boxes and
// the new-image size. The program uses the Qt dialogs; tests put answers of their own.
// The dialogs' texts come from the language table by dialog and control id
// (app/dialog_texts.h), each control named by its id.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string_view>

#include "app/anim_gif_export.h"
#include "app/numbered_output.h"
#include "doc/layer_settings.h"

class QWidget;

namespace nibora {
class KeyTable;
class TextTable;
struct Settings;
struct FilterDialogSpec;
struct FilterValues;
struct ReducedSaveRequest;
class ScaleRotatePreview;
}

namespace nibora::ui {

struct FilterDialogSetup;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The language table the dialogs take their texts from; null: the built-in texts.
    void UseTexts(const TextTable* texts) { texts_ = texts; }
    const TextTable* Texts() const { return texts_; }
    // The error message box text of a text number.
    QString ErrorText(int textId) const;
    // The text of a dialog's caption or control.
    QString Text(int dialog, int control) const;
    // The same for a control whose built-in text is given (dialogs built from a description).
    QString Text(int dialog, int control, std::string_view builtin) const;
    // The entries of a list control filled from the built-in list text textId: each entry
    // replaced by the language's entry for that control when it has one.
    QStringList ListEntries(int dialog, int control, int textId) const;
    // The same for the list text whose language place is that dialog and control.
    QStringList ListEntries(int dialog, int control) const;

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
    // The merged-PSD dialog: 1-bit black and white or 8-bit grey; false when cancelled.
    virtual bool AskMergedPsd(QWidget* parent, bool& eightBit);
    // The new image dialog on the recent and registered sizes and LastDPI; on OK the size
    // is recent entry 0 and the DPI LastDPI. False when cancelled.
    virtual bool AskNewImage(QWidget* parent, Settings& settings);
    // The environment settings dialog; on OK its values are stored in settings. cursors:
    // the cursor files offered after the built-in one. False when cancelled.
    virtual bool AskEnvironment(QWidget* parent, Settings& settings, const QStringList& cursors);
    // The key settings dialog on a copy of table; on OK the copy replaces it and is marked
    // modified. False when cancelled.
    virtual bool AskKeys(QWidget* parent, KeyTable& table);
    // The grid settings dialog; on OK its values are stored in settings ("<- set" changes
    // the registered sizes at once). False when cancelled.
    virtual bool AskGrid(QWidget* parent, Settings& settings);
    // The canvas size: width and height 1..9999 and one of nine anchors (0 top-left ..
    // 8 bottom-right, row by row); false when cancelled.
    virtual bool AskCanvasSize(QWidget* parent, int& width, int& height, int& anchor);
    // The canvas scale from oldW x oldH at oldDpi: the new size, the method (0 Lanczos2,
    // 1 Lanczos3) and a new dpi (0 unless "change DPI" was checked); false when cancelled.
    virtual bool AskCanvasScale(QWidget* parent, int oldW, int oldH, int oldDpi, int& width, int& height,
                                int& method, int& dpi);
    // Scale and rotate, previewed through preview (whose options the dialog changes): the
    // scale (1 = 100 %, from 0.1 % to 1000 %) and the angle (radians, clockwise), entered
    // in percent and degrees with one decimal; false when cancelled.
    virtual bool AskScaleRotate(QWidget* parent, ScaleRotatePreview& preview, double& scale, double& angle);
    // The document resolution 1..10000; false when cancelled.
    virtual bool AskDpi(QWidget* parent, int& dpi);
    // The layer settings dialog on a copy of one layer's settings; palette is the shared
    // 24-colour LayerPal (right clicks may register colours in it). False when cancelled.
    virtual bool AskLayerSettings(QWidget* parent, LayerSettings& settings, std::array<uint32_t, 24>& palette);
    // A filter's dialog built from its description, with its live preview; values hold the
    // initial values and receive the confirmed ones. False when cancelled.
    virtual bool AskFilterValues(QWidget* parent, const FilterDialogSpec& spec, const FilterDialogSetup& setup,
                                 FilterValues& values);

    // The colour chooser on rgb (0x00RRGGBB); false when cancelled.
    virtual bool AskColour(QWidget* parent, uint32_t& rgb);
    // A one-line text dialog (the brush name, the preset values); false when cancelled.
    virtual bool AskText(QWidget* parent, int dialog, QString& text);

    // The save-reduced dialog over the canvas size: request holds the initial kernel and
    // format and receives the confirmed size (each side within 1..its canvas side), kernel
    // and format. False when cancelled.
    virtual bool AskSaveReduced(QWidget* parent, int canvasW, int canvasH, ReducedSaveRequest& request);
    // The animated GIF export dialog over the canvas size; false when cancelled.
    virtual bool AskAnimGif(QWidget* parent, AnimGifOptions& options, int canvasW, int canvasH);
    // The numbered output dialog: formats are the format list's entries, noFolder the
    // message for a folder that does not exist. False when cancelled.
    virtual bool AskNumberedOutput(QWidget* parent, NumberedOutputOptions& options, const QStringList& formats,
                                   const QString& noFolder);

private:
    const TextTable* texts_ = nullptr;
};

}  // namespace nibora::ui
