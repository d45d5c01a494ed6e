#pragma once
// The widget of one settings field (app/environment_fields.h): a line edit for numbers,
// which takes any typed text so that OK can clamp it, or a list. Named by the control id.
namespace nibora {
struct Settings;
struct SettingsField;
}

class QWidget;

namespace nibora::ui {

class Dialogs;

QWidget* MakeFieldWidget(QWidget* parent, const Dialogs& dialogs, const SettingsField& field,
                         const Settings& settings);
// Stores what the widget shows, clamped to the field's range.
void StoreFieldWidget(Settings& settings, const SettingsField& field, const QWidget* widget);

}  // namespace nibora::ui
