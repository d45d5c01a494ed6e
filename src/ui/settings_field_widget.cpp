/*
 * Carries a settings field into a widget and back. MakeFieldWidget fills the widget from the
 * settings; AcceptFieldWidgets checks the values on OK and StoreFieldWidget writes them. Both read
 * through FieldWidgetValue, so the check and the store start from the same number.
 */
#include "settings_field_widget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>

#include "app/environment_fields.h"
#include "dialogs.h"

namespace nibora::ui {

QWidget* MakeFieldWidget(QWidget* parent, const Dialogs& dialogs, const SettingsField& field,
                         const Settings& settings) {
    QWidget* widget = nullptr;
    if (field.kind == SettingsFieldKind::List) {
        auto* combo = new QComboBox(parent);
        combo->addItems(dialogs.ListEntries(field.dialog, field.control));
        combo->setCurrentIndex(ReadField(settings, field));
        widget = combo;
    } else {
        auto* edit = new QLineEdit(QString::fromStdString(FieldText(field, ReadField(settings, field))), parent);
        edit->setMaximumWidth(80);
        widget = edit;
    }
    widget->setObjectName(QString::number(field.control));
    return widget;
}

int FieldWidgetValue(const SettingsField& field, const QWidget* widget) {
    // A list with nothing chosen has index -1, which counts as its first entry, 0.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return std::max(0, combo->currentIndex());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return ParseFieldText(field, edit->text().toStdString());
    return field.low;
}

void StoreFieldWidget(Settings& settings, const SettingsField& field, const QWidget* widget) {
    StoreField(settings, field, FieldWidgetValue(field, widget));
}

bool AcceptFieldWidgets(QWidget* dialog, Dialogs& dialogs, const std::map<const SettingsField*, QWidget*>& fields) {
    // The map is ordered by the address of the field, so entries of one table come in table order
    // and the earliest refusal is the one reported.
    for (const auto& [field, widget] : fields) {
        const int message = FieldMessage(*field, FieldWidgetValue(*field, widget));
        if (message == 0) continue;
        dialogs.Error(dialog, dialogs.ErrorText(message));
        // The page holding the field comes forward (a field on a hidden tab).
        for (QWidget* page = widget; page && page != dialog; page = page->parentWidget()) {
            // A tab widget keeps its pages in an inner stack, so it is not the page's direct
            // parent; each ancestor is therefore tried against the tab widgets further up. Nested
            // tabs are brought forward too.
            for (QWidget* up = page->parentWidget(); up && up != dialog->parentWidget(); up = up->parentWidget()) {
                if (auto* tabs = qobject_cast<QTabWidget*>(up); tabs && tabs->indexOf(page) >= 0) {
                    tabs->setCurrentWidget(page);
                }
            }
        }
        widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
        return false;
    }
    return true;
}

}  // namespace nibora::ui
