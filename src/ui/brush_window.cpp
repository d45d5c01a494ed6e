/*
 * Builds the window for picking and tuning brushes and keeps it in step with the application's
 * brush list. The pages are generated from the control table, and each widget carries its id as
 * object name so that a refresh can find it again. A user's change runs through the control's
 * write callback into Edit, which stores a new record in the working copy and reads all controls
 * back from it. The flag syncing_ is up during that read-back, so the signals it causes are not
 * taken for edits. Menu items call the brush list and then refresh what may have changed.
 */
#include "brush_window.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/brush_controls.h"
#include "app/builtin_texts.h"
#include "app/menu_model.h"
#include "app/text_table.h"
#include "application.h"
#include "brush_list_view.h"
#include "dialogs.h"
#include "draw/brush_list.h"
#include "file_name_box.h"
#include "image_file_chooser.h"
#include "main_window.h"
#include "preset_pane.h"
#include "pressure_curve_box.h"
#include "saved_rect.h"
#include "tool_icons.h"
#include "up_down.h"

namespace nibora::ui {

namespace {

constexpr int kNoneTexts = 42016;  // "-- none --;-- no texture (forced) --;-- use option --;-- default --;"
constexpr int kNameDialog = 514;
constexpr int kPresetDialog = 515;

template <class W>
W* Named(W* widget, int id) {
    // Control() searches for the same decimal string, so id 1101 is found as "1101". Renaming a
    // widget cuts it off from RefreshControls.
    widget->setObjectName(QString::number(id));
    return widget;
}

// How a slider shows its value: tenths and per mille with one decimal, the rest whole.
QString SliderText(const BrushControl& c, int v) {
    switch (c.field) {
        case BrushField::Size:
        case BrushField::MinSize:
        case BrushField::MinDensity:
        case BrushField::RandomSizeMin:
        case BrushField::Scatter:
            return QString::fromStdString(SizeText(v));
        default:
            return QString::number(v);
    }
}

}  // namespace

// The order of construction matters: the final Refresh uses the list, the presets, the pages and
// both file name boxes, so all of them must exist by then.
BrushWindow::BrushWindow(Application& app, MainWindow& main) : QWidget(&main, Qt::Tool), app_(app), main_(main) {
    setObjectName(QStringLiteral("Brush"));
    // Showing the window leaves the keyboard focus with the canvas, whose focusOutEvent would
    // otherwise drop the held keys and cancel a running drag.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("split"));
    splitter_->setChildrenCollapsible(false);

    auto* listPane = new QWidget(splitter_);
    auto* listRow = new QHBoxLayout(listPane);
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(0);
    list_ = new BrushListView(app, *this, listPane);
    listRow->addWidget(list_, 1);
    listRow->addWidget(list_->ScrollBar());

    auto* presetRow = new QWidget(splitter_);
    auto* presetLayout = new QHBoxLayout(presetRow);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->setSpacing(0);
    presets_ = new PresetPane(app, *this, presetRow);
    presetLayout->addWidget(presets_, 1);
    presetLayout->addWidget(presets_->ScrollBar());

    // The brush's pages scroll when the window is lower than they are, so the list and
    // preset panes keep their heights.
    auto* settingsScroll = new QScrollArea(splitter_);
    settingsScroll->setObjectName(QStringLiteral("settings"));
    // The settings follow the width of the scroll area, which is what lets the horizontal bar stay
    // off.
    settingsScroll->setWidgetResizable(true);
    settingsScroll->setFrameShape(QFrame::NoFrame);
    settingsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* settings = new QWidget(settingsScroll);
    auto* settingsColumn = new QVBoxLayout(settings);
    settingsColumn->setContentsMargins(0, 0, 0, 0);
    settingsColumn->setSpacing(2);
    mainPage_ = BuildPage(brush_page::kMain);
    settingsColumn->addWidget(mainPage_);
    tabs_ = new QTabBar(settings);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setIconSize(QSize(15, 15));
    tabs_->setExpanding(false);
    tabPages_ = new QStackedWidget(settings);
    // A tab and its stacked page get the same index; Control and SelectTab depend on that.
    for (int t = 0; t < kBrushTabCount; ++t) {
        tabs_->addTab(BrushTabIcon(t), QString());
        tabPages_->addWidget(BuildPage(BrushTabPage(t)));
    }
    settingsColumn->addWidget(tabs_);
    settingsColumn->addWidget(tabPages_);
    settingsColumn->addStretch(1);
    // Connected after the tabs are added, because the first addTab makes tab 0 current and emits
    // currentChanged. SelectTab would then overwrite the saved tab in the configuration with 0.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int t) {
        if (!syncing_) SelectTab(t);
    });

    // This order fixes the splitter indexes: 0 the list, 1 the presets, 2 the settings. The
    // stretch factor below, ApplyPaneHeights and StoreLayout use them by number.
    splitter_->addWidget(listPane);
    splitter_->addWidget(presetRow);
    settingsScroll->setWidget(settings);
    splitter_->addWidget(settingsScroll);
    splitter_->setStretchFactor(2, 1);
    column->addWidget(splitter_);
    resize(250, 560);
    ApplyLanguage();
    Refresh();
}

// Returns null for an unknown page or an id that the page lacks. The search stays inside one page,
// so an id needs to be unique only there.
QWidget* BrushWindow::Control(int page, int id) const {
    QWidget* root = page == brush_page::kMain ? mainPage_ : nullptr;
    for (int t = 0; !root && t < kBrushTabCount; ++t) {
        if (BrushTabPage(t) == page) root = tabPages_->widget(t);
    }
    return root ? root->findChild<QWidget*>(QString::number(id)) : nullptr;
}

// --- pages ---

QWidget* BrushWindow::BuildPage(int pageId) {
    // The page's id is stored as its object name, and AddControl reads it back from there to look
    // up texts. The window is just a first parent: the layout or the stack that receives the page
    // takes it over.
    auto* page = Named(new QWidget(this), pageId);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setVerticalSpacing(2);
    int row = 0;
    const Dialogs& texts = app_.Ui();
    // The tip and texture boxes are kept in members because RefreshControls fills them by hand. It
    // uses both without a null test, so these two pages must be among the tabs.
    if (pageId == brush_page::kTip) {
        tipName_ = new FileNameBox(brush_control::kTipName, page);
        grid->addWidget(tipName_, row++, 0, 1, 3);
        // A right click arrives as the clear argument of ChooseImage: it empties the name without
        // opening the chooser.
        connect(tipName_, &FileNameBox::Clicked, this, [this](bool right) { ChooseImage(true, right); });
    }
    if (pageId == brush_page::kTexture) {
        grid->addWidget(Named(new QLabel(texts.Text(pageId, 1101), page), 1101), row++, 0, 1, 3);
        textureName_ = new FileNameBox(brush_control::kTextureName, page);
        grid->addWidget(textureName_, row++, 0, 1, 3);
        connect(textureName_, &FileNameBox::Clicked, this, [this](bool right) { ChooseImage(false, right); });
    }
    for (const BrushControl& c : PageBrushControls(pageId)) AddControl(page, c, grid, row);
    if (pageId == brush_page::kCurves) {
        grid->addWidget(Named(new QLabel(texts.Text(pageId, 1103), page), 1103), row++, 0, 1, 3);
    }
    grid->setColumnStretch(1, 1);
    return page;
}

// Adds the widgets of one table entry at the given grid row, connects them, and moves row on to
// the next free line for the caller.
void BrushWindow::AddControl(QWidget* page, const BrushControl& c, QGridLayout* grid, int& row) {
    const int pageId = page->objectName().toInt();
    const Dialogs& texts = app_.Ui();
    // The slots hold this pointer as long as the widgets live, so c must refer to a table entry
    // that outlives the window.
    const BrushControl* control = &c;
    const auto write = [this, control](int value) {
        // Setters called by RefreshControls emit the same signals as the user does; without the
        // flag they would write half-refreshed values back into the record.
        if (syncing_ || !app_.Brushes().Current()) return;
        Edit(WriteBrushControl(app_.Brushes().Working().record, *control, value));
    };
    const auto label = [&] {
        if (c.label) grid->addWidget(Named(new QLabel(texts.Text(pageId, c.label), page), c.label), row++, 0, 1, 3);
    };
    switch (c.kind) {
        case BrushControlKind::Slider: {
            label();
            auto* slider = Named(new QSlider(Qt::Horizontal, page), c.control);
            slider->setRange(c.low, c.high);
            slider->setFocusPolicy(Qt::NoFocus);
            auto* value = new QLabel(page);
            value->setObjectName(QStringLiteral("value%1").arg(c.control));
            value->setMinimumWidth(40);
            // Slots run in the order they were connected, so the text is set before write triggers
            // a refresh. Unlike write, this slot also works while syncing_ is up.
            connect(slider, &QSlider::valueChanged, this, [value, control](int v) { value->setText(SliderText(*control, v)); });
            connect(slider, &QSlider::valueChanged, this, write);
            grid->addWidget(slider, row, 0, 1, 2);
            grid->addWidget(value, row, 2);
            if (c.field == BrushField::Size) {
                auto* maxima = Named(new QPushButton(texts.Text(pageId, brush_control::kSizeMaxMenu), page),
                                     brush_control::kSizeMaxMenu);
                maxima->setMaximumWidth(24);
                grid->addWidget(maxima, row, 3);
                connect(maxima, &QPushButton::clicked, this, &BrushWindow::ShowSizeMaxMenu);
            }
            ++row;
            break;
        }
        case BrushControlKind::Combo: {
            auto* combo = Named(new QComboBox(page), c.control);
            // The value handed to write is the entry's index, not the number shown: choosing "15"
            // passes 14, and RefreshControls sets the index the same way.
            if (c.field == BrushField::SmoothingCount) {
                for (int n = 1; n <= 50; ++n) combo->addItem(QString::number(n));
            } else {
                combo->addItems(texts.ListEntries(pageId, c.control));
            }
            // The signal activated comes only from a user's choice, not from setCurrentIndex.
            connect(combo, &QComboBox::activated, this, write);
            if (c.label) grid->addWidget(Named(new QLabel(texts.Text(pageId, c.label), page), c.label), row, 0);
            // The row is deliberately not advanced here. The point count must come right after the
            // smoothing kind in the table, where it takes columns 2 and 3 and then ends the row.
            if (c.field == BrushField::Smoothing) {
                // The smoothing kind and its point count share a row.
                grid->addWidget(combo, row, 1);
                break;
            }
            if (c.field == BrushField::SmoothingCount) {
                grid->addWidget(combo, row++, 2, 1, 2);
                break;
            }
            // The save mode gives up two columns to the store button beside it.
            grid->addWidget(combo, row, 1, 1, c.field == BrushField::SaveMode ? 1 : 3);
            if (c.field == BrushField::SaveMode) {
                auto* store = Named(new QPushButton(texts.Text(pageId, brush_control::kStore), page), brush_control::kStore);
                grid->addWidget(store, row, 2, 1, 2);
                connect(store, &QPushButton::clicked, this, [this] {
                    app_.Brushes().StoreWorking();
                    Changed();
                });
            }
            ++row;
            break;
        }
        case BrushControlKind::Check:
        case BrushControlKind::Radio: {
            QAbstractButton* button = nullptr;
            if (c.kind == BrushControlKind::Check) button = new QCheckBox(texts.Text(pageId, c.control), page);
            else button = new QRadioButton(texts.Text(pageId, c.control), page);
            Named(button, c.control);
            // The signal clicked is not emitted by setChecked, and a radio button that loses its
            // mark to a sibling does not emit it either, so one click causes one write.
            connect(button, &QAbstractButton::clicked, this, [write, button] { write(button->isChecked() ? 1 : 0); });
            grid->addWidget(button, row++, 0, 1, 3);
            break;
        }
        case BrushControlKind::Curve: {
            label();
            auto* box = new PressureCurveBox(c.control, page);
            // The number field's id is derived from the curve's: curve 1003 gets field 1203.
            // RefreshControls repeats this formula, so the two must change together.
            auto* edit = Named(new QLineEdit(page), 1201 + (c.control - 1001));
            edit->setMaximumWidth(48);
            auto* upDown = new UpDown(edit, c.low, c.high, page);
            connect(box, &PressureCurveBox::Changed, this, write);
            // Each change of the text writes at once, and the refresh inside Edit then puts the
            // stored value back into this same field.
            connect(edit, &QLineEdit::textChanged, this, [this, write, edit, control] {
                if (!syncing_) write(NumberIn(edit, control->low, control->high));
            });
            grid->addWidget(box, row, 0, 2, 1);
            grid->addWidget(edit, row, 1, Qt::AlignLeft);
            grid->addWidget(upDown, row + 1, 1, Qt::AlignLeft | Qt::AlignTop);
            // The curve box spans two rows, with the number field beside the first and its arrows
            // beside the second.
            row += 2;
            break;
        }
    }
}

// --- edits ---

void BrushWindow::Edit(const BrushRecord& r) {
    // All controls are read back, not just the edited one, because a slider's upper limit can
    // depend on the record. The number of rows is unchanged, so the list needs only a repaint and
    // no new scroll range.
    app_.Brushes().EditWorking(r);
    RefreshControls();
    list_->update();
}

// Goes through the density's table entry so that the value is converted as for the slider. Without
// a current brush nothing happens.
void BrushWindow::SetDensity(int density) {
    const BrushControl* c = nullptr;
    for (const BrushControl& control : BrushControls()) {
        if (control.field == BrushField::Density) {
            c = &control;
            break;
        }
    }
    if (!c || !app_.Brushes().Current()) return;
    Edit(WriteBrushControl(app_.Brushes().Working().record, *c, density));
}

void BrushWindow::Changed() {
    list_->Refresh();
    presets_->Refresh();
    RefreshControls();
}

void BrushWindow::Refresh() { Changed(); }

void BrushWindow::RefreshControls() {
    // Raised before the first setter, since setRange alone can clamp a slider and emit
    // valueChanged.
    syncing_ = true;
    const BrushList& brushes = app_.Brushes();
    const bool any = brushes.Current() != nullptr;
    // One operand is a temporary, so r is bound to a copy that lives until the function ends.
    // Without a brush it is a default record, whose values the controls then show.
    const BrushRecord& r = any ? brushes.Working().record : BrushRecord();
    for (const BrushControl& c : BrushControls()) {
        QWidget* w = Control(c.page, c.control);
        if (!w) continue;
        const bool saveMode = c.field == BrushField::SaveMode;
        w->setEnabled(any || saveMode);
        const int value = ReadBrushControl(r, c);
        if (auto* slider = qobject_cast<QSlider*>(w)) {
            // The range must come first because setValue clamps to it. If the old limit were 1000
            // and the record held 1600 under a new limit of 2000, the reverse order would leave
            // the slider at 1000.
            slider->setRange(c.low, BrushControlHigh(r, c));
            slider->setValue(value);
            if (auto* label = w->parentWidget()->findChild<QLabel*>(QStringLiteral("value%1").arg(c.control))) {
                // Set here as well because an unchanged value emits no signal, and read from the
                // slider so that the text matches the clamped position.
                label->setText(SliderText(c, slider->value()));
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setCurrentIndex(value);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Qt ignores setChecked(false) on the checked button of an exclusive group; a radio
            // button goes off when its sibling with a non-zero value is set.
            button->setChecked(value != 0);
        } else if (auto* box = qobject_cast<PressureCurveBox*>(w)) {
            box->SetExponent(value);
            if (auto* edit = w->parentWidget()->findChild<QLineEdit*>(QString::number(1201 + (c.control - 1001)))) {
                edit->setText(QString::number(value));
                edit->setEnabled(any);
            }
        }
    }
    // AddControl makes these two buttons along with the save mode and size controls, so both
    // entries must be on the main page for the lookups to succeed.
    Control(brush_page::kMain, brush_control::kStore)->setEnabled(any && r.saveMode == 1);
    Control(brush_page::kMain, brush_control::kSizeMaxMenu)->setEnabled(any);
    const std::string none = app_.Texts().Text(brush_page::kTip, 100, kNoneTexts);
    const std::string tip = r.TipName();
    tipName_->SetText(QString::fromStdString(tip.empty() ? TextSegment(none, 3) : tip));
    const std::string texture = r.TextureName();
    // An empty name, or one starting with '?', is a state and not a file, so a text from the list
    // is shown. The first character is read only after the empty test.
    textureName_->SetText(QString::fromStdString(texture.empty() ? TextSegment(none, 1)
                                                 : texture[0] == '?' ? TextSegment(none, 2)
                                                                     : texture));
    tipName_->setEnabled(any);
    textureName_->setEnabled(any);
    syncing_ = false;
}

void BrushWindow::ChooseImage(bool tip, bool clear) {
    BrushList& brushes = app_.Brushes();
    if (!brushes.Current()) return;
    const BrushRecord& r = brushes.Working().record;
    std::string name;
    if (!clear) {
        const auto choice = ImageFileChooser::Choose(
            app_, tip ? ImageFileChooser::Mode::BrushTip : ImageFileChooser::Mode::BrushTexture,
            tip ? r.TipName() : r.TextureName(), tip ? tipName_ : textureName_);
        // A cancelled chooser leaves the brush as it was; this differs from an empty name, which
        // is passed on.
        if (!choice) return;
        name = *choice;
    }
    // A non-zero result is the id of an error text. The refresh below runs in that case too, so
    // the boxes show what the record holds.
    if (const int message = ChooseBrushImage(brushes, tip ? BrushImageKind::Tip : BrushImageKind::Texture, name)) {
        app_.ShowError(message);
    }
    RefreshControls();
}

void BrushWindow::ShowSizeMaxMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("sizeMax"));
    for (int m : kSizeMaxima) {
        // The maxima are in tenths: 500 is shown as "- 50.0".
        QAction* a = menu.addAction(QStringLiteral("- %1.%2").arg(m / 10).arg(m % 10));
        a->setObjectName(QString::number(m));
        connect(a, &QAction::triggered, this, [this, m] { Edit(WithSizeMax(app_.Brushes().Working().record, m)); });
    }
    QWidget* button = Control(brush_page::kMain, brush_control::kSizeMaxMenu);
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

// --- the list ---

void BrushWindow::SelectBrush(int row) {
    if (app_.Brushes().SelectBrush(row)) Changed();
}

void BrushWindow::MoveCurrentBrush(int to) {
    BrushList& brushes = app_.Brushes();
    // MoveBrush works on rows, so the current entry is first turned into its index.
    if (brushes.MoveBrush(brushes.IndexOf(brushes.Current()), to)) Changed();
}

void BrushWindow::ShowListMenu(int row, QPoint globalPos) {
    QMenu menu(this);
    menu.setObjectName(QString::number(kBrushListMenu));
    for (const MenuItem& popup : BuildMenu(kBrushListMenu)) {
        // The popups of the menu model are flattened into one context menu.
        for (const MenuItem& item : popup.items) {
            if (item.kind == MenuItemKind::Separator) {
                menu.addSeparator();
                continue;
            }
            QAction* a = menu.addAction(QString::fromStdString(MenuItemText(app_.Texts(), kBrushListMenu, item)));
            a->setObjectName(QString::number(item.id));
            // Below the last row (-1) only adding and pasting stay enabled, as the other items act
            // on an existing entry.
            const bool needsEntry = item.id != brush_menu::kAdd && item.id != brush_menu::kPasteText;
            a->setEnabled(row >= 0 || !needsEntry);
            const int id = item.id;
            connect(a, &QAction::triggered, this, [this, id, row] { RunListItem(id, row); });
        }
    }
    menu.exec(globalPos);
}

// Items that break out of the switch end in a full refresh. Those that return have left the list
// unchanged: a copy, a cancelled rename, or a rename of a missing row.
void BrushWindow::RunListItem(int item, int row) {
    BrushList& brushes = app_.Brushes();
    switch (item) {
        case brush_menu::kAdd: brushes.AddBrush(); break;
        case brush_menu::kInsert: brushes.InsertBrush(row); break;
        case brush_menu::kDuplicate: brushes.DuplicateBrush(row); break;
        case brush_menu::kDelete: brushes.DeleteBrush(row); break;
        case brush_menu::kRename: {
            const BrushEntry* e = brushes.At(row);
            if (!e) return;
            QString name = QString::fromStdU16String(e->record.Name());
            if (!app_.Ui().AskText(this, kNameDialog, name)) return;
            brushes.RenameBrush(row, name.toStdU16String());
            break;
        }
        case brush_menu::kCopyText: {
            const std::string text = brushes.CopyBrushText(row);
            // When there is no text to copy, the clipboard keeps its contents.
            if (!text.empty()) QApplication::clipboard()->setText(QString::fromStdString(text));
            return;
        }
        case brush_menu::kPasteText:
            brushes.PasteBrushText(QApplication::clipboard()->text().toStdString());
            break;
        case brush_menu::kUnregister: brushes.SetRegistered(row, -1); break;
        default:
            // The slot is the distance from the first register item: 112 gives slot 2, the third
            // one. Slot -1 above takes the brush out of its slot.
            if (item >= brush_menu::kRegisterFirst && item < brush_menu::kRegisterFirst + BrushList::kSlots) {
                brushes.SetRegistered(row, item - brush_menu::kRegisterFirst);
            }
            break;
    }
    Changed();
}

// --- presets ---

void BrushWindow::ShowPresetMenu(int cell, QPoint globalPos) {
    QMenu menu(this);
    menu.setObjectName(QString::number(kPresetMenu));
    for (const MenuItem& popup : BuildMenu(kPresetMenu)) {
        for (const MenuItem& item : popup.items) {
            QAction* a = menu.addAction(QString::fromStdString(MenuItemText(app_.Texts(), kPresetMenu, item)));
            a->setObjectName(QString::number(item.id));
            // Removing needs a cell under the pointer; the adding items work anywhere in the pane.
            a->setEnabled(item.id != brush_menu::kRemovePreset || cell >= 0);
            const int id = item.id;
            connect(a, &QAction::triggered, this, [this, id, cell] { RunPresetItem(id, cell); });
        }
    }
    menu.exec(globalPos);
}

void BrushWindow::RunPresetItem(int item, int cell) {
    BrushList& brushes = app_.Brushes();
    if (item == brush_menu::kRemovePreset) {
        RemovePreset(cell);
        return;
    }
    QString text;
    if (!app_.Ui().AskText(this, kPresetDialog, text)) return;
    // The flag tells sizes from densities, so any item other than the size one adds densities. The
    // brushes stay as they are, and only the preset pane is refreshed.
    brushes.AddPresets(text.toStdString(), item == brush_menu::kAddSizes);
    presets_->Refresh();
}

void BrushWindow::ApplyPreset(int cell) {
    // A preset changes values of the current brush but not the number of rows, so a repaint of the
    // list is enough.
    if (app_.Brushes().ApplyPreset(cell)) {
        RefreshControls();
        list_->update();
    }
}

void BrushWindow::RemovePreset(int cell) {
    if (app_.Brushes().RemovePreset(cell)) presets_->Refresh();
}

void BrushWindow::SelectTab(int tab) {
    // Clamped before the cast: -1 becomes 0, where a bare cast to uint8_t would give 255.
    app_.Config().env.brushTabSel = static_cast<uint8_t>(std::clamp(tab, 0, kBrushTabCount - 1));
    // Keeps currentChanged from calling SelectTab again when the tab is set from the saved
    // configuration and not by a click.
    syncing_ = true;
    tabs_->setCurrentIndex(app_.Config().env.brushTabSel);
    syncing_ = false;
    tabPages_->setCurrentIndex(app_.Config().env.brushTabSel);
}

// --- window ---

void BrushWindow::ApplyLanguage() { setWindowTitle(app_.Text(40103)); }

void BrushWindow::PlaceFromLayout(const WindowLayout& l) {
    SelectTab(app_.Config().env.brushTabSel);
    if (l.brushLeft != kUnplaced) {
        setGeometry(LoadRect(l.brushLeft, l.brushTop, l.brushRight, l.brushBottom));
    } else {
        // Without a saved place the window keeps its size and goes to an offset from the main
        // window: a main window at (100, 50) puts it at (108, 410).
        move(main_.geometry().topLeft() + QPoint(8, 360));
    }
    // The lower bounds keep a row and a cell visible and also make both heights non-zero, which
    // marks them as waiting to be applied. A hidden window applies them in showEvent.
    paneH1_ = std::max(kBrushRowHeight, static_cast<int>(l.brushH1));
    paneH2_ = std::max(PresetPane::kCellHeight, static_cast<int>(l.brushH2));
    if (isVisible()) ApplyPaneHeights();
}

void BrushWindow::ApplyPaneHeights() {
    if (!paneH1_) return;
    // The splitter keeps its total: the settings pane takes what the two others leave.
    const QList<int> now = splitter_->sizes();
    int total = 0;
    for (int h : now) total += h;
    // With a total of 540 and panes of 150 and 100, the settings get 290. With a total of 260 only
    // 10 would be left, so 60 is asked for and Qt spreads the shortage over the panes.
    const int rest = std::max(60, total - paneH1_ - paneH2_);
    splitter_->setSizes({paneH1_, paneH2_, rest});
    // Zero means applied, so showing the window again keeps the heights the user has dragged
    // since.
    paneH1_ = paneH2_ = 0;
}

void BrushWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Put off to the next turn of the event loop, when the splitter has been laid out and its
    // sizes add up to the real total.
    if (paneH1_) QTimer::singleShot(0, this, [this] { ApplyPaneHeights(); });
}

void BrushWindow::StoreLayout(WindowLayout& l) const {
    StoreRect(geometry(), l.brushLeft, l.brushTop, l.brushRight, l.brushBottom);
    const QList<int> sizes = splitter_->sizes();
    if (paneH1_) {  // never shown: the heights it was given
        l.brushH1 = paneH1_;
        // A zero first height means there is nothing real to save; the layout then keeps the
        // heights it had.
        l.brushH2 = paneH2_;
    } else if (sizes.size() >= 2 && sizes[0] > 0) {
        l.brushH1 = sizes[0];
        l.brushH2 = sizes[1];
    }
}

void BrushWindow::closeEvent(QCloseEvent* event) {
    // Qt must not close the window by itself: the event is refused and the request goes to the
    // main window as a command.
    event->ignore();
    main_.Dispatch(10403);
}

}  // namespace nibora::ui
