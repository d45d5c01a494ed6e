#pragma once
// The text tool's modeless dialog: the font, size and spacing, the five switches, the
// preview switch, the text field, "描画" and "ｷｬﾝｾﾙ". It edits the text settings and the
// text while a text is being placed; every change re-renders the preview (text edits once
// no change came for 20 ms), Alt + an arrow key in the text field moves the text by one
// pixel, and either button ends the placing.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace nibora::ui {

class Application;
class CanvasWidget;

class TextDialog : public QDialog {
    Q_OBJECT
public:
    TextDialog(Application& app, CanvasWidget& canvas, QWidget* parent);

    // Shows the dialog for a new placing, its controls from the settings; the focus goes
    // to the preview switch instead of the text field when focusPreview.
    void Open(bool focusPreview);
    // The family the chosen face resolves to (a missing face falls back).
    QString UsedFamily() const;

    // Ends the placing: draws the text (ok) or discards it, stores the settings and the
    // dialog's position, and hides.
    void Finish(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FillFromSettings();
    // A control changed a setting; rebuildFont for the face, size, bold, italic, vertical.
    void SettingChanged(bool rebuildFont);
    void FontChosen(int index);
    void UpdateVerticalSwitches();
    void UpdateUsedFamily();
    void DebounceTick();

    Application& app_;
    CanvasWidget& canvas_;
    QComboBox* font_ = nullptr;
    QLabel* used_ = nullptr;
    QSpinBox* size_ = nullptr;
    QSpinBox* charSpace_ = nullptr;
    QSpinBox* lineSpace_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* vertical_ = nullptr;
    QCheckBox* antiAlias_ = nullptr;
    QCheckBox* halfWidth_ = nullptr;
    QCheckBox* preview_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QPushButton* draw_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer debounce_;
    QElapsedTimer sinceEdit_;
    bool textPending_ = false;
    bool filling_ = false;
};

}  // namespace nibora::ui
