#pragma once
// The new image dialog: the size in pixels or in centimetres at a DPI, the paper sizes,
// the recent sizes and the registered sizes (app/new_image_size.h does the arithmetic).
// OK leaves the size as recent entry 0 and the DPI in LastDPI; "<- set" stores a
// registered size at once.
#include <QDialog>
#include <map>

namespace nibora {
struct Settings;
struct SettingsField;
}

class QComboBox;
class QLineEdit;
class QPushButton;

namespace nibora::ui {

class Dialogs;

class NewImageDialog : public QDialog {
    Q_OBJECT
public:
    NewImageDialog(QWidget* parent, Dialogs& dialogs, Settings& settings);

    void accept() override;

private:
    int Dpi() const;
    void PixelsEdited(QLineEdit* from, QLineEdit* to);
    void CentimetresEdited(QLineEdit* from, QLineEdit* to);
    void DpiChanged(const QString& text);
    void SetField(QLineEdit* field, const QString& text);
    void ShowPaperMenu();
    void ShowRecentMenu();
    void ShowRegisteredMenu();

    Dialogs& dialogs_;
    Settings& settings_;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QLineEdit* widthCm_ = nullptr;
    QLineEdit* heightCm_ = nullptr;
    QComboBox* dpi_ = nullptr;
    QPushButton* paper_ = nullptr;
    QPushButton* recent_ = nullptr;
    QPushButton* registered_ = nullptr;
    std::map<const SettingsField*, QWidget*> fields_;  // width and height
    bool updating_ = false;  // the dialog writes its own fields: no change handling
};

}  // namespace nibora::ui
