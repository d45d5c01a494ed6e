#pragma once
// A popup of two columns of items: the list entries on the left and, beside them, the
// "<- set" items that store the current values as that entry. The new image and grid
// dialogs' list buttons open it. Each item is a flat button named by its id.
#include <QPoint>
#include <QStringList>

class QWidget;

namespace nibora::ui {

// Shows the popup at pos (global) and returns the id of the chosen item: leftFirst + i
// for left[i], rightFirst + i for right[i]; 0 when it was closed without a choice.
int ExecTwoColumnMenu(QWidget* parent, QPoint pos, const QStringList& left, int leftFirst, const QStringList& right,
                      int rightFirst);

}  // namespace nibora::ui
