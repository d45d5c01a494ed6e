#include "settings_field_widget.h"

#include <QComboBox>
#include <QLineEdit>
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

void StoreFieldWidget(Settings& settings, const SettingsField& field, const QWidget* widget) {
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        StoreField(settings, field, std::max(0, combo->currentIndex()));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        StoreField(settings, field, ParseFieldText(field, edit->text().toStdString()));
    }
}

}  // namespace nibora::ui
