#pragma once
// The environment settings dialog: four tabbed pages (general values, option switches,
// animation colours, tablet) bound to the rows of app/environment_fields.h. It edits
// copies; Store writes every page's values (each clamped to its range) on OK.
#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>

#include "session/settings.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QTabWidget;
class QTreeWidget;

namespace nibora {
struct SettingsField;
}

namespace nibora::ui {

class ColourButton;
class Dialogs;

class EnvironmentDialog : public QDialog {
    Q_OBJECT
public:
    // cursors: the cursor files offered after the built-in cursor.
    EnvironmentDialog(QWidget* parent, Dialogs& dialogs, const Settings& settings, const QStringList& cursors);

    // OptFlag is rebuilt from the boxes; every other setting the pages show is stored.
    void Store(Settings& settings) const;
    // OK is refused while a field holds a value its row refuses (app/environment_fields.h).
    void accept() override;

private:
    QWidget* GeneralPage(const Settings& settings, const QStringList& cursors);
    QWidget* OptionPage(const Settings& settings);
    QWidget* AnimPage(const Settings& settings);
    QWidget* TabletPage(const Settings& settings);
    // The fields of page, added to its form; labelAfter puts each label after its field.
    void AddFields(QWidget* page, int pageId, QFormLayout* form, const Settings& settings, bool labelAfter = false);
    void AnimRowChosen();
    void ShowAnimRow(int row);

    Dialogs& dialogs_;
    QTabWidget* tabs_ = nullptr;
    std::map<const SettingsField*, QWidget*> fields_;
    ColourButton* background_ = nullptr;
    QComboBox* cursor_ = nullptr;
    std::array<QCheckBox*, 9> optionBoxes_ = {};
    QCheckBox* mouseBox_ = nullptr;
    QTreeWidget* animList_ = nullptr;
    ColourButton* animColour_ = nullptr;
    QLineEdit* animOpacity_ = nullptr;
    std::array<uint32_t, 8> animColours_ = {};
    bool showingRow_ = false;
};

}  // namespace nibora::ui
