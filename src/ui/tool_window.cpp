/*
 * Builds a tool palette from three stacked parts and keeps it in step with the application's
 * settings and view. Each button carries a number as its object name, and Button finds it again by
 * that name for tool tips, check marks and enabling. Clicks travel to the main window as command
 * numbers, while the sliders change the view directly and then notify the canvas. Sync and
 * SyncView carry state the other way, from settings and view into the controls. The parts must be
 * built before either of them or ApplyLanguage runs.
 */
#include "tool_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/builtin_texts.h"
#include "app/sub_type_bars.h"
#include "application.h"
#include "canvas_widget.h"
#include "input/tool_state.h"
#include "main_window.h"
#include "saved_rect.h"
#include "session/settings.h"
#include "tool_icons.h"
#include "view/view_commands.h"
#include "view/view_flags.h"

namespace nibora::ui {

namespace {

constexpr int kToolsPerRow = 10;
// The buttons after the tools: a placeholder, undo, redo, mirror, animation edit mode.
constexpr int kPlaceholder = 0;
// The order must match the pictures that follow the tools in ToolBarIcon, because BuildToolBar
// counts the image number up along this list.
constexpr int kOtherButtons[] = {kPlaceholder, 10100, 10101, 10413, 10414};
// The view panel's step buttons and the commands (assigned-key groups) they run: zoom in,
// zoom out, 100 %, angle + step, angle - step, angle 0.
constexpr int kViewButtons[][2] = {{1051, 1300}, {1052, 1301}, {1053, 1302},
                                   {1054, 1308}, {1055, 1307}, {1056, 1303}};

}  // namespace

ToolWindow::ToolWindow(Application& app, MainWindow& main) : QWidget(&main, Qt::Tool), app_(app), main_(main) {
    setObjectName(QStringLiteral("Tool"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->addWidget(BuildToolBar());
    // All bars are created once and start hidden; Sync later shows the one that fits the tool.
    for (int bar = 0; bar < kSubTypeBarCount; ++bar) column->addWidget(BuildSubTypeBar(bar));
    column->addWidget(BuildViewPanel());
    column->addStretch(1);
    // Ties the window's size to the layout's size hint, so it follows when Sync swaps one sub-type
    // bar for another.
    column->setSizeConstraint(QLayout::SetFixedSize);
    ApplyLanguage();
    Sync();
    SyncView();
}

QToolButton* ToolWindow::AddButton(QWidget* parent, int command, const QIcon& icon, bool checkable) {
    auto* button = new QToolButton(parent);
    // This name is the key that Button searches for, so it must be unique within the window.
    button->setObjectName(QString::number(command));
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    // Keeps the keyboard focus where it was when a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* ToolWindow::BuildToolBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("5000"));
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(true);
    for (int t = 0; t < kToolCount; ++t) {
        QToolButton* b = AddButton(bar, 2000 + t, ToolBarIcon(t), true);
        // The id is the tool number, which lets Sync fetch the button with tools_->button(tool).
        tools_->addButton(b, t);
        grid->addWidget(b, t / kToolsPerRow, t % kToolsPerRow);
        connect(b, &QToolButton::clicked, this, [this, t] { main_.Dispatch(2000 + t); });
    }
    // The remaining buttons continue the second row after the last tool: with 15 tools they start
    // at column 5 and image 15.
    int column = kToolCount % kToolsPerRow;
    int image = kToolCount;
    for (int command : kOtherButtons) {
        QToolButton* b = AddButton(bar, command, ToolBarIcon(image++), command == 10413 || command == 10414);
        grid->addWidget(b, 1, column++);
        if (command == kPlaceholder) {
            // Replaces the name "0" that AddButton gave it. The placeholder is disabled and gets
            // no click handler.
            b->setObjectName(QStringLiteral("placeholder"));
            b->setEnabled(false);
            continue;
        }
        connect(b, &QToolButton::clicked, this, [this, command] {
            main_.Dispatch(command);
            // A click flips a checkable button by itself; Sync sets it back to what the stored
            // flags say and refreshes whether undo and redo are enabled.
            Sync();
        });
    }
    return bar;
}

// Builds the row for bar k and stores it in bars_ and barGroups_, which have five entries, so k
// must be 0 to 4. The group is exclusive by default, so one button at most is checked.
QWidget* ToolWindow::BuildSubTypeBar(int k) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QString::number(5001 + k));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    barGroups_[k] = new QButtonGroup(bar);
    for (int i = 0; i < SubTypeButtonCount(k); ++i) {
        const int command = SubTypeButtonCommand(k, i);
        QToolButton* b = AddButton(bar, command, SubTypeIcon(k, i), true);
        barGroups_[k]->addButton(b, i);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, command] { main_.Dispatch(command); });
    }
    row->addStretch(1);
    bars_[k] = bar;
    bar->hide();
    return bar;
}

QWidget* ToolWindow::BuildViewPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("500"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setSpacing(2);
    const auto icon = [panel](int id, int image) {
        auto* label = new QLabel(panel);
        label->setObjectName(QString::number(id));
        label->setPixmap(ViewPanelIcon(image).pixmap(QSize(20, 20)));
        return label;
    };
    const auto slider = [panel](int id, int low, int high) {
        auto* s = new QSlider(Qt::Horizontal, panel);
        s->setObjectName(QString::number(id));
        s->setRange(low, high);
        s->setFocusPolicy(Qt::NoFocus);
        return s;
    };
    zoom_ = slider(1002, kMinZoom, kMaxZoom);
    angle_ = slider(1004, -180, 180);
    grid->addWidget(icon(1001, 0), 0, 0);
    grid->addWidget(zoom_, 0, 1);
    grid->addWidget(icon(1003, 1), 1, 0);
    grid->addWidget(angle_, 1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    // Images 0 and 1 are the labels beside the sliders, so the step buttons start at 2.
    int image = 2;
    for (const auto& [id, command] : kViewButtons) {
        QToolButton* b = AddButton(panel, id, ViewPanelIcon(image++), false);
        b->setIconSize(QSize(16, 16));
        buttons->addWidget(b);
        // A plain copy for the lambda, since capturing a structured binding is not allowed before
        // C++20.
        const int run = command;
        connect(b, &QToolButton::clicked, this, [this, run] { main_.Dispatch(run); });
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Moving a slider sets the zoom or the angle; the view writes its value back.
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) {
        // setValue in SyncView also emits valueChanged; this stops such a change from being
        // written back to the view.
        if (syncing_) return;
        SetZoom(app_.View(), app_.State().canvasImage, value, true, false);
        main_.Canvas()->ViewChanged();
    });
    connect(angle_, &QSlider::valueChanged, this, [this](int value) {
        if (syncing_) return;
        // The view's angle has 100 units per slider step, so slider position 45 becomes 4500.
        SetAngle(app_.View(), app_.State().canvasImage, value * 100, true, false);
        main_.Canvas()->ViewChanged();
    });
    return panel;
}

// Sets the title and tool tips from the application's texts, at fixed offsets: tool 3, command
// 2003, uses text 40203. Every command used here must belong to a button that is already built.
// Only texts change, so it can be called again.
void ToolWindow::ApplyLanguage() {
    setWindowTitle(app_.Text(40100));
    for (int t = 0; t < kToolCount; ++t) Button(2000 + t)->setToolTip(app_.Text(40200 + t));
    const int otherTexts[][2] = {{10100, 40230}, {10101, 40231}, {10413, 40232}, {10414, 40233}};
    for (const auto& [command, text] : otherTexts) Button(command)->setToolTip(app_.Text(text));
    for (int i = 0; i < SubTypeButtonCount(0); ++i) Button(SubTypeButtonCommand(0, i))->setToolTip(app_.Text(40250 + i));
    for (int i = 0; i < SubTypeButtonCount(4); ++i) Button(SubTypeButtonCommand(4, i))->setToolTip(app_.Text(40350 + i));
}

// Searches all nested children and returns null when no button has that name. The view panel's
// step buttons are found by their ids, 1051 to 1056, not by the commands they run.
QToolButton* ToolWindow::Button(int command) const { return findChild<QToolButton*>(QString::number(command)); }

void ToolWindow::Sync() {
    const DrawSettings& tools = app_.State().tools;
    // A tool number past the last tool is shown as tool 0; the setting itself is not changed.
    const int tool = tools.toolNo < kToolCount ? tools.toolNo : 0;
    // setChecked does not emit clicked, so showing the state here runs no command.
    if (QAbstractButton* b = tools_->button(tool)) b->setChecked(true);
    // The qualified name is needed because the member function SubTypeBar hides the free function.
    // A result that matches no bar leaves all of them hidden.
    const int shown = nibora::SubTypeBar(tool);
    for (int k = 0; k < kSubTypeBarCount; ++k) {
        if (k == shown) {
            if (QAbstractButton* b = barGroups_[k]->button(tools.toolDrawType[tool])) b->setChecked(true);
        }
        bars_[k]->setVisible(k == shown);
    }
    const uint16_t flags = app_.Config().env.etcViewFlag;
    Button(10413)->setChecked(flags & kViewFlagMirror);
    Button(10414)->setChecked(flags & kViewFlagAnimEdit);
    for (int command : {10100, 10101, 10413, 10414}) Button(command)->setEnabled(main_.IsEnabled(command));
}

void ToolWindow::SyncView() {
    syncing_ = true;
    zoom_->setValue(app_.View().zoom);
    // The fraction is dropped: 4550 shows as 45. If the slider then wrote back, the view would
    // jump to 4500, which is why syncing_ is set around both calls.
    angle_->setValue(app_.View().angle / 100);
    syncing_ = false;
}

void ToolWindow::PlaceFromLayout(const WindowLayout& layout) {
    // toolX alone marks a layout without a stored place. The window then goes inside the main
    // window's right edge, 8 pixels in and 60 down: with the edge at x = 1099 and a width of 220
    // it lands at x = 871.
    if (layout.toolX == kUnplaced) move(main_.geometry().topRight() + QPoint(-width() - 8, 60));
    else move(layout.toolX, layout.toolY);
}

void ToolWindow::StoreLayout(WindowLayout& layout) const {
    // pos() includes the window frame, as move() does, so storing and placing again does not shift
    // the window.
    layout.toolX = pos().x();
    layout.toolY = pos().y();
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // The window does not close itself; it passes the request on as a command and leaves the
    // outcome to the main window.
    event->ignore();
    main_.Dispatch(10400);
}

}  // namespace nibora::ui
