#pragma once
// The widget of one settings field (app/environment_fields.h): a line edit for numbers,
// which takes any typed text so that OK can clamp or refuse it, or a list. Named by the
// control id.
#include <map>

namespace nibora {
struct Settings;
struct SettingsField;
}

class QWidget;

namespace nibora::ui {

class Dialogs;

QWidget* MakeFieldWidget(QWidget* parent, const Dialogs& dialogs, const SettingsField& field,
                         const Settings& settings);
// The value the widget stands for (before clamping).
int FieldWidgetValue(const SettingsField& field, const QWidget* widget);
// Stores what the widget shows, clamped to the field's range.
void StoreFieldWidget(Settings& settings, const SettingsField& field, const QWidget* widget);

// OK of a dialog with these fields (in table order): the first field whose value OK
// refuses gets its message shown, its page brought forward and the focus with its text
// selected, and false is returned. True when every value can be stored.
bool AcceptFieldWidgets(QWidget* dialog, Dialogs& dialogs, const std::map<const SettingsField*, QWidget*>& fields);

}  // namespace nibora::ui
