/*
 * Holds a tool bar above the layer list and passes actions on to the main window and the document.
 * Button clicks enter through Command, which opens the menu or the settings itself and dispatches
 * other ids to the main window. Changes to layers made here, by settings or dropped files, end in
 * Recompose, which refreshes the main window. LayerEdited, LayersChanged and the redraw calls go
 * the other way and bring the list up to date.
 */
#include "layer_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/layer_from_file.h"
#include "app/menu_model.h"
#include "application.h"
#include "canvas_widget.h"
#include "dialogs.h"
#include "doc/layer_settings.h"
#include "layer_list_pane.h"
#include "main_window.h"
#include "saved_rect.h"
#include "session/settings.h"
#include "view/layer_pane_layout.h"

namespace nibora::ui {

namespace {

// The tool bar's buttons in order; button i has icon i and tooltip text 40300 + i.
constexpr int kButtons[] = {12000, 12002, 12003, 12004, 12005, 12015, 12008, 12009, kLayerMenuCommand};
constexpr int kMinHeight = 200;

// The 13 x 13 pictures of the buttons: new, duplicate, delete, merge down and move, merge
// down, clear, up, down, menu.
QIcon ButtonIcon(int i) {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink(Qt::black), page(Qt::white), mark(0xD1, 0x4C, 0x4C);
    switch (i) {
        case 0:
            p.fillRect(2, 1, 9, 11, page);
            p.setPen(ink);
            // drawRect with a one-pixel pen covers one pixel more than its size each way, so 8 by
            // 10 outlines the 9 by 11 page filled above.
            p.drawRect(2, 1, 8, 10);
            break;
        case 1:
            p.setPen(ink);
            p.fillRect(1, 1, 7, 8, page);
            p.drawRect(1, 1, 6, 7);
            p.fillRect(5, 4, 7, 8, page);
            p.drawRect(5, 4, 6, 7);
            break;
        case 2:
            p.setPen(QPen(mark, 2));
            p.drawLine(2, 2, 10, 10);
            p.drawLine(10, 2, 2, 10);
            break;
        case 3:
        case 4:
            p.fillRect(1, 9, 11, 3, ink);
            p.setPen(ink);
            p.drawLine(6, 1, 6, 7);
            p.drawLine(3, 4, 6, 7);
            p.drawLine(9, 4, 6, 7);
            if (i == 3) p.fillRect(1, 1, 3, 3, mark);
            break;
        case 5:
            p.fillRect(2, 1, 9, 11, page);
            p.setPen(ink);
            p.drawRect(2, 1, 8, 10);
            p.setPen(mark);
            p.drawLine(4, 8, 8, 4);
            break;
        case 6:
        case 7: {
            p.setBrush(ink);
            p.setPen(Qt::NoPen);
            const QPolygon up({QPoint(6, 2), QPoint(11, 9), QPoint(1, 9)});
            // The up arrow mirrored within rows 0 to 12: y becomes 12 - y, so 2 turns into 10 and
            // 9 into 3.
            const QPolygon down({QPoint(6, 10), QPoint(11, 3), QPoint(1, 3)});
            p.drawPolygon(i == 6 ? up : down);
            break;
        }
        default:
            // Bars two pixels high at rows 3, 6 and 9 leave one empty row between them.
            for (int y : {3, 6, 9}) p.fillRect(2, y, 9, 2, ink);
            break;
    }
    return QIcon(pixmap);
}

}  // namespace

// As a tool window with a parent it stays above the main window and is destroyed with it, and
// showing it does not take the focus. The width is fixed to list plus scroll bar, so only the
// height can vary. ApplyLanguage needs the finished tool bar and comes last.
LayerWindow::LayerWindow(Application& app, MainWindow& main)
    : QWidget(&main, Qt::Tool), app_(app), main_(main) {
    setObjectName(QStringLiteral("Layer"));
    setAcceptDrops(true);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildToolBar();
    column->addWidget(toolBar_);
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    list_ = new LayerListPane(app_, *this, body);
    row->addWidget(list_);
    row->addWidget(list_->ScrollBar());
    column->addWidget(body, 1);
    setFixedWidth(kLayerListWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setMinimumHeight(kMinHeight);
    resize(width(), kMinHeight);
    ApplyLanguage();
}

void LayerWindow::BuildToolBar() {
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("5000"));
    toolBar_->setIconSize(QSize(13, 13));
    toolBar_->setMovable(false);
    int i = 0;
    for (int id : kButtons) {
        QAction* action = toolBar_->addAction(ButtonIcon(i++), QString());
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { Command(id); });
    }
}

// Texts are matched to buttons by position, from 40300 for the first to 40308 for the ninth. A
// separator added to the tool bar would count as an action and shift the later tooltips.
void LayerWindow::ApplyLanguage() {
    setWindowTitle(app_.Text(40101));
    int i = 0;
    for (QAction* action : toolBar_->actions()) {
        const std::string text = app_.Text(40300 + i++).toStdString();
        action->setToolTip(QString::fromStdString(std::string(MenuLabel(text))));
    }
}

void LayerWindow::Refresh(bool resetRange) { list_->Refresh(resetRange); }

void LayerWindow::RedrawCurrentEntry() { list_->RedrawCurrentEntry(); }

void LayerWindow::LayerEdited(int index) { list_->RefreshThumbnail(index, true); }

void LayerWindow::LayersChanged() {
    // The current layer's thumbnail is rebuilt if stale before the list is redrawn with a new
    // scroll range.
    list_->RefreshThumbnail(app_.State().doc.currentIndex, false);
    list_->Refresh(true);
}

void LayerWindow::Recompose() { main_.RefreshAll(); }

void LayerWindow::Command(int id) {
    if (id == kLayerMenuCommand) ShowLayerMenu();
    else if (id == kLayerSettingsCommand) ShowSettings();
    else main_.Dispatch(id);
}

// Menu 104 under the menu button, right-aligned with it.
void LayerWindow::ShowLayerMenu() {
    QMenu menu(this);
    menu.setObjectName(QString::number(kLayerMenu));
    for (const MenuItem& popup : BuildMenu(kLayerMenu)) {
        // The items of each popup go straight into one flat menu, without submenus.
        for (const MenuItem& item : popup.items) {
            if (item.kind == MenuItemKind::Separator) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(QString::fromStdString(MenuItemText(app_.Texts(), kLayerMenu, item)));
            action->setObjectName(QString::number(item.id));
            action->setEnabled(main_.IsEnabled(item.id));
            // Copied because the action fires during exec below, when the loop is over and item no
            // longer exists.
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { main_.Dispatch(id); });
        }
    }
    // Fallback position, used if the tool bar has no widget for its last action, the menu button.
    QPoint at = mapToGlobal(toolBar_->geometry().bottomRight());
    if (QWidget* button = toolBar_->widgetForAction(toolBar_->actions().last())) {
        at = button->mapToGlobal(QPoint(button->width(), button->height()));
    }
    // exec takes the top left corner, so the menu's width is subtracted: a right edge at 300 and a
    // width of 120 put it at 180.
    menu.exec(at - QPoint(menu.sizeHint().width(), 0));
}

// Does nothing without a current layer. The dialog works on a copy, and the document is written
// only after it is confirmed; the refresh then depends on ApplyLayerSettings returning true.
void LayerWindow::ShowSettings() {
    Document& doc = app_.State().doc;
    if (!doc.currentLayer) return;
    const int index = doc.currentIndex;
    LayerSettings settings = ReadLayerSettings(doc, index);
    if (!app_.Ui().AskLayerSettings(this, settings, app_.Config().layerPal)) return;
    if (ApplyLayerSettings(doc, index, settings)) Recompose();
}

// Stops at the first file that fails but keeps the layers already added: if the second of three
// fails, the first stays, the third is not tried and the result is false. The refresh runs in
// either case.
bool LayerWindow::AddFiles(const QStringList& paths) {
    bool all = true;
    for (const QString& path : paths) {
        if (!NewLayerFromFile(app_.State().doc, path.toStdString(), *main_.Canvas())) {
            all = false;
            break;
        }
    }
    Recompose();
    raise();
    return all;
}

// --- window ---

void LayerWindow::PlaceFromLayout(const WindowLayout& layout) {
    const int height = std::max(kMinHeight, static_cast<int>(layout.layerH));
    resize(width(), height);
    if (layout.layerX == kUnplaced) move(main_.geometry().topLeft() + QPoint(8, 60));
    else move(layout.layerX, layout.layerY);
}

void LayerWindow::StoreLayout(WindowLayout& layout) const {
    layout.layerX = pos().x();
    layout.layerY = pos().y();
    layout.layerH = height();
}

void LayerWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from hiding the window itself; the dispatched command decides
    // what happens.
    event->ignore();
    main_.Dispatch(10401);
}

void LayerWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !QApplication::activeModalWidget()) event->acceptProposedAction();
}

void LayerWindow::dropEvent(QDropEvent* event) {
    // Checked again because a modal dialog may have opened since the drag entered. Links that are
    // not local files are dropped from the list, and nothing is added if none remain.
    if (QApplication::activeModalWidget()) return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    if (paths.isEmpty()) return;
    AddFiles(paths);
    activateWindow();
}

}  // namespace nibora::ui
