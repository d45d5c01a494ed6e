/*
 * Shows the bindable commands as a two-level tree and changes their keys in table_, a copy owned
 * by the dialog. Leaves store the command and its plain text in data roles, and UpdateLabels
 * builds the visible text from these and the table. Key presses are caught by an event filter on
 * the tree before the tree handles them. Any change to table_ has to be followed by UpdateLabels,
 * or the tree shows old keys.
 */
#include "key_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialog_texts.h"
#include "app/key_dialog_items.h"
#include "app/text_table.h"
#include "dialogs.h"
#include "input/virtual_key.h"

namespace nibora::ui {

using namespace key_dialog;

namespace {

constexpr int kCommandRole = Qt::UserRole;
constexpr int kTextRole = Qt::UserRole + 1;

}  // namespace

KeyDialog::KeyDialog(QWidget* parent, Dialogs& dialogs, const KeyTable& table) : QDialog(parent), table_(table) {
    setObjectName(QString::number(kDialog));
    setWindowTitle(dialogs.Text(kDialog, kDialogCaption));
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(kTree));
    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(360, 400);
    // Stands in when the dialogs have no text table, so the tree can still be built.
    const TextTable none;
    for (const KeyDialogGroup& g : KeyDialogTree(dialogs.Texts() ? *dialogs.Texts() : none)) {
        auto* branch = new QTreeWidgetItem(tree_, {QString::fromStdString(g.name)});
        for (const KeyDialogItem& item : g.items) {
            auto* leaf = new QTreeWidgetItem(branch);
            leaf->setData(0, kCommandRole, item.command);
            // The plain text is kept apart because the visible label is replaced whenever a key
            // changes.
            leaf->setData(0, kTextRole, QString::fromStdString(item.text));
        }
    }
    // Leaves have no visible text until this call.
    UpdateLabels();
    tree_->installEventFilter(this);
    layout->addWidget(tree_);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* clear = box->addButton(dialogs.Text(kDialog, kClearAll), QDialogButtonBox::ResetRole);
    clear->setObjectName(QString::number(kClearAll));
    clear->setAutoDefault(false);
    layout->addWidget(box);
    connect(clear, &QPushButton::clicked, this, [this] {
        table_.ClearAll();
        UpdateLabels();
    });
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Searches the leaves of each branch and returns the first match; branches themselves carry no
// command.
QTreeWidgetItem* KeyDialog::Item(int command) const {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* branch = tree_->topLevelItem(i);
        for (int j = 0; j < branch->childCount(); ++j) {
            if (branch->child(j)->data(0, kCommandRole).toInt() == command) return branch->child(j);
        }
    }
    return nullptr;
}

// Rebuilds the labels of the whole tree, since binding a key can also take it from a command in
// another branch.
void KeyDialog::UpdateLabels() {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* branch = tree_->topLevelItem(i);
        for (int j = 0; j < branch->childCount(); ++j) {
            QTreeWidgetItem* leaf = branch->child(j);
            const KeyDialogItem item{leaf->data(0, kCommandRole).toInt(), leaf->data(0, kTextRole).toString().toStdString()};
            leaf->setText(0, QString::fromStdString(KeyItemLabel(item, table_)));
        }
    }
}

bool KeyDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tree_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The dialog's own keys keep their meaning: Enter, Escape and Tab.
    switch (key->key()) {
        // Returning false passes the key on, so the dialog can still be closed and left by
        // keyboard.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return false;
        default: break;
    }
    QTreeWidgetItem* current = tree_->currentItem();
    if (!current || !current->parent()) return false;  // a branch: the tree's own keys
    const int command = current->data(0, kCommandRole).toInt();
    // The keypad flag goes along so that the conversion can tell a keypad key from the same key
    // elsewhere.
    const int code = VirtualKeyFromQtKey(key->key(), (key->modifiers() & Qt::KeypadModifier) != 0);
    if (KeyTable::IsBindableKey(code)) {
        table_.Bind(command, code);
    } else {
        table_.ClearCommand(command);
    }
    UpdateLabels();
    // The key is consumed, so with a command selected even the arrow keys bind or clear and do not
    // move the selection.
    return true;
}

}  // namespace nibora::ui
