#pragma once
// The key settings dialog: a tree of the command groups (app/key_dialog_items.h); with an
// item selected, a key press binds that key to its command (taking it from the command
// that had it), a key that cannot be bound clears the item's key. It edits a copy of the
// key table; the caller takes Table() on OK.
#include <QDialog>

#include "input/key_table.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace nibora::ui {

class Dialogs;

class KeyDialog : public QDialog {
    Q_OBJECT
public:
    KeyDialog(QWidget* parent, Dialogs& dialogs, const KeyTable& table);

    const KeyTable& Table() const { return table_; }
    // The tree item of a command (null when the tree has none).
    QTreeWidgetItem* Item(int command) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateLabels();

    KeyTable table_;
    QTreeWidget* tree_ = nullptr;
};

}  // namespace nibora::ui
