#pragma once
// The grid settings dialog: the grid's period, colour and density, the split lines'
// counts, colour and density (app/environment_fields.h, GridFields), and six registered
// grid sizes, of which "<- set" changes one at once.
#include <QDialog>
#include <map>

namespace nibora {
struct Settings;
struct SettingsField;
}

class QPushButton;

namespace nibora::ui {

class ColourButton;
class Dialogs;

class GridDialog : public QDialog {
    Q_OBJECT
public:
    GridDialog(QWidget* parent, Dialogs& dialogs, Settings& settings);

    // Every field clamped to its range, with the colours.
    void Store(Settings& settings) const;
    // OK is refused while a field holds a value its row refuses (app/environment_fields.h).
    void accept() override;

private:
    void ShowList();
    QWidget* Field(int control) const;

    Dialogs& dialogs_;
    Settings& settings_;
    std::map<const SettingsField*, QWidget*> fields_;
    ColourButton* gridColour_ = nullptr;
    ColourButton* splitColour_ = nullptr;
    QPushButton* list_ = nullptr;
};

}  // namespace nibora::ui
