/*
 * Shows the options of the current tool, and pages for the ruler, texture, head and tail and
 * window settings, as a stack behind a set of tabs. Tool pages are generated from option tables
 * and the others are built by hand; both name their widgets by control id, which is how the
 * refresh code finds them again. A user's change goes straight into the application's state or
 * settings, often followed by Refresh, which reads the state back into the widgets. During that
 * read syncing_ keeps the widgets' signals from being taken as edits. The pages have to exist
 * before the first Refresh.
 */
#include "option_window.h"

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/builtin_texts.h"
#include "app/option_controls.h"
#include "app/option_texture.h"
#include "app/text_table.h"
#include "application.h"
#include "canvas_widget.h"
#include "dialogs.h"
#include "file_name_box.h"
#include "gradation_editor.h"
#include "gradation_list_popup.h"
#include "image_file_chooser.h"
#include "input/tool_state.h"
#include "main_window.h"
#include "saved_rect.h"
#include "tool_icons.h"
#include "two_column_menu.h"
#include "up_down.h"
#include "view/view_flags.h"

namespace nibora::ui {

namespace {

constexpr int kTabTexts = 40330;
constexpr int kRulerNames = 42002;
constexpr int kHeadTailRows = 42003;
constexpr int kNoneTexts = 42016;
// The button indexes 0 to 5 are cast straight to RulerType, so they have to match the values of
// that enum.
constexpr int kRulerTypes = 6;

template <class W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// A slider with its value shown beside it.
QSlider* ValueSlider(QWidget* page, int id, int low, int high, QLabel*& value) {
    // The label goes back through value and is named "value" plus the slider's id, the name
    // RefreshToolPage looks up. It follows the slider by itself from then on.
    auto* slider = Named(new QSlider(Qt::Horizontal, page), id);
    slider->setRange(low, high);
    // Keeps a click on the slider from taking the keyboard focus.
    slider->setFocusPolicy(Qt::NoFocus);
    value = new QLabel(page);
    value->setObjectName(QStringLiteral("value%1").arg(id));
    value->setMinimumWidth(28);
    QObject::connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setText(QString::number(v)); });
    return slider;
}

// A swatch of a colour for buttons and lists.
QIcon Swatch(uint32_t rgb, int w = 28, int h = 14) {
    QPixmap pixmap(w, h);
    // Only the low 24 bits are the colour; toolSel keeps other data in its top byte.
    pixmap.fill(QColor::fromRgb(rgb & 0xFFFFFFu));
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return QIcon(pixmap);
}

}  // namespace

OptionWindow::OptionWindow(Application& app, MainWindow& main) : QWidget(&main, Qt::Tool), app_(app), main_(main) {
    setObjectName(QStringLiteral("Option"));
    // Showing the window leaves the activation, and with it the keyboard, where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    tabBar_ = Named(new QWidget(this), 5000);
    tabGrid_ = new QGridLayout(tabBar_);
    tabGrid_->setContentsMargins(0, 0, 0, 0);
    tabGrid_->setSpacing(0);
    tabs_ = new QButtonGroup(this);
    for (int t = 0; t < kOptionTabCount; ++t) {
        auto* tab = new QToolButton(tabBar_);
        tab->setObjectName(QStringLiteral("tab%1").arg(t));
        tab->setCheckable(true);
        tab->setAutoRaise(true);
        tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id is its tab index, which idClicked hands to SelectTab.
        tabs_->addButton(tab, t);
    }
    connect(tabs_, &QButtonGroup::idClicked, this, [this](int tab) { SelectTab(tab); });
    column->addWidget(tabBar_);
    pages_ = new QStackedWidget(this);
    // A blank page for the case that the current tab and tool have no page of their own.
    empty_ = new QWidget(pages_);
    empty_->setObjectName(QStringLiteral("none"));
    pages_->addWidget(empty_);
    for (int page : {option_page::kDotPen, option_page::kShape, option_page::kFill, option_page::kOpaqueErase,
                     option_page::kClosedFill, option_page::kGradation, option_page::kMove, option_page::kSelection}) {
        pageById_[page] = BuildToolPage(page);
    }
    // RefreshFixedPages uses these pages and their widgets without a null check, so they have to
    // be built before Refresh runs below.
    pageById_[option_page::kRuler] = BuildRulerPage();
    pageById_[option_page::kTexture] = BuildTexturePage();
    pageById_[option_page::kHeadTail] = BuildHeadTailPage();
    pageById_[option_page::kSettings] = BuildSettingsPage();
    for (auto& [id, page] : pageById_) pages_->addWidget(page);
    column->addWidget(pages_, 1);
    LayoutTabs();
    ApplyLanguage();
    resize(240, 200);
    Refresh();
    ShowPage();
}

int OptionWindow::Tool() const { return app_.State().tools.toolNo; }

QWidget* OptionWindow::Page(int templateId) const {
    const auto it = pageById_.find(templateId);
    return it == pageById_.end() ? nullptr : it->second;
}

QAbstractButton* OptionWindow::Tab(int tab) const { return tabs_->button(tab); }

// The setting is an unsigned byte, so only the upper end needs a limit; a stored index past the
// last tab selects the last one.
int OptionWindow::CurrentTab() const { return std::min<int>(app_.Config().env.optTabSel, kOptionTabCount - 1); }

// The blank page is reported as null, so callers see a real page or nothing.
QWidget* OptionWindow::ShownPage() const { return pages_->currentWidget() == empty_ ? nullptr : pages_->currentWidget(); }

// --- tool pages ---

QWidget* OptionWindow::BuildToolPage(int pageId) {
    // The object name carries the page id, which RefreshToolPage turns back into a number.
    auto* page = Named(new QWidget(pages_), pageId);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    const Dialogs& texts = app_.Ui();
    if (pageId == option_page::kSelection) AddSelectionColour(page, grid, row);
    for (const OptionControl& c : PageOptionControls(pageId)) {
        // The handlers keep this pointer as long as the page lives, so the table behind
        // PageOptionControls has to outlast the page.
        const OptionControl* control = &c;
        // Shared by the control kinds below. Tool() is read when the edit happens, not when the
        // page is built, so one page can serve several tools. The Refresh after a successful write
        // matters because one option can change whether others are enabled.
        const auto write = [this, control](int value) {
            if (syncing_) return;
            if (WriteOption(app_.State().tools, Tool(), *control, value)) {
                // The selection word affects what the canvas view draws, so the view is redrawn at
                // once.
                if (control->word == ToolWord::Sel) main_.Canvas()->RedrawView();
                Refresh();
            }
        };
        switch (c.kind) {
            case OptionKind::Check: {
                auto* box = Named(new QCheckBox(texts.Text(pageId, c.control), page), c.control);
                connect(box, &QCheckBox::toggled, this, [write](bool on) { write(on ? 1 : 0); });
                grid->addWidget(box, row++, 0, 1, 3);
                break;
            }
            case OptionKind::Radio: {
                auto* radio = Named(new QRadioButton(texts.Text(pageId, c.control), page), c.control);
                // A radio button also emits toggled when it goes off. Only the one going on writes
                // its value, so a change of choice gives one write.
                connect(radio, &QRadioButton::toggled, this, [write](bool on) {
                    if (on) write(1);
                });
                grid->addWidget(radio, row++, 0, 1, 3);
                break;
            }
            case OptionKind::Slider:
            case OptionKind::Percent: {
                // For a plain slider the table's value field is the lower limit; a percent slider
                // starts at 0.
                QLabel* value = nullptr;
                QSlider* slider = ValueSlider(page, c.control, c.kind == OptionKind::Percent ? 0 : c.value,
                                              c.high, value);
                connect(slider, &QSlider::valueChanged, this, write);
                grid->addWidget(Named(new QLabel(texts.Text(pageId, c.label), page), c.label), row, 0);
                grid->addWidget(slider, row, 1);
                grid->addWidget(value, row++, 2);
                break;
            }
            case OptionKind::Combo: {
                auto* combo = Named(new QComboBox(page), c.control);
                combo->addItems(texts.ListEntries(pageId, c.control));
                // Emitted for choices by the user only, so setCurrentIndex during a refresh does
                // not come back here.
                connect(combo, &QComboBox::activated, this, write);
                grid->addWidget(combo, row++, 0, 1, 3);
                break;
            }
        }
    }
    if (pageId == option_page::kGradation) AddGradationControls(page, grid, row);
    // The unused row below the last control takes the spare height and keeps the controls at the
    // top.
    grid->setRowStretch(row, 1);
    return page;
}

void OptionWindow::AddGradationControls(QWidget* page, QGridLayout* grid, int& row) {
    // Stays null until the gradation page is built, which ShowGradationPreview allows for.
    gradPreview_ = Named(new QLabel(page), 1002);
    gradPreview_->setFixedHeight(14);
    gradPreview_->setFrameStyle(QFrame::Box);
    grid->addWidget(gradPreview_, row++, 0, 1, 3);
    auto* edit = Named(new QPushButton(app_.Ui().Text(option_page::kGradation, 1051), page), 1051);
    auto* list = Named(new QPushButton(app_.Ui().Text(option_page::kGradation, 1052), page), 1052);
    grid->addWidget(edit, row, 0);
    grid->addWidget(list, row++, 1);
    // The editor and the list can change the current gradation, so the preview is drawn again
    // after either returns.
    connect(edit, &QPushButton::clicked, this, [this] {
        GradationEditor::Run(app_, this);
        ShowGradationPreview();
    });
    connect(list, &QPushButton::clicked, this, [this, list] {
        ShowGradationListPopup(app_, list);
        ShowGradationPreview();
    });
}

void OptionWindow::AddSelectionColour(QWidget* page, QGridLayout* grid, int& row) {
    const Dialogs& texts = app_.Ui();
    grid->addWidget(Named(new QLabel(texts.Text(option_page::kSelection, 1102), page), 1102), row, 0);
    auto* colour = Named(new QToolButton(page), 1051);
    colour->setIconSize(QSize(28, 14));
    grid->addWidget(colour, row++, 1);
    connect(colour, &QToolButton::clicked, this, [this] {
        uint32_t& sel = app_.State().tools.toolSel;
        uint32_t rgb = sel & 0xFFFFFFu;
        // A cancelled colour dialog leaves the word untouched.
        if (!app_.Ui().AskColour(this, rgb)) return;
        // Replaces the colour and keeps the top byte: 0x80112233 with the choice 0x445566 becomes
        // 0x80445566.
        sel = (sel & 0xFF000000u) | (rgb & 0xFFFFFFu);
        main_.Canvas()->RedrawView();
        Refresh();
    });
}

// Brings one generated page into line with the tool state, finding each widget by its control id.
// It is meant to run from Refresh, since the setters here emit the same signals as a user's edit.
void OptionWindow::RefreshToolPage(QWidget* page) {
    const int pageId = page->objectName().toInt();
    const DrawSettings& tools = app_.State().tools;
    const uint32_t optFlag = app_.Config().env.optFlag;
    for (const OptionControl& c : PageOptionControls(pageId)) {
        QWidget* w = page->findChild<QWidget*>(QString::number(c.control));
        if (!w) continue;
        const int value = ReadOption(tools, Tool(), c);
        w->setEnabled(OptionEnabled(tools, optFlag, Tool(), c));
        // Covers check boxes and radio buttons alike. Qt ignores setChecked(false) on the checked
        // button of an exclusive group; that button goes off when the loop checks another one.
        if (auto* box = qobject_cast<QAbstractButton*>(w)) box->setChecked(value != 0);
        if (auto* slider = qobject_cast<QSlider*>(w)) {
            slider->setValue(value);
            if (auto* label = page->findChild<QLabel*>(QStringLiteral("value%1").arg(c.control))) {
                // Written directly because setValue emits nothing when the value is unchanged,
                // which would leave the label blank at first. Reading slider->value() shows the
                // number after the slider has limited it to its range.
                label->setText(QString::number(slider->value()));
            }
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(value);
    }
    if (pageId == option_page::kSelection) {
        if (auto* colour = page->findChild<QToolButton*>(QStringLiteral("1051"))) colour->setIcon(Swatch(tools.toolSel));
    }
}

void OptionWindow::ShowGradationPreview() {
    if (!gradPreview_) return;
    // Two pixels of width go to the frame, so a 200-pixel label gets a 198-pixel picture. The
    // minimum of 40 covers a label that has no proper width yet. The height of 12 is the fixed 14
    // less the frame.
    const int w = std::max(gradPreview_->width() - 2, 40);
    gradPreview_->setPixmap(QPixmap::fromImage(GradationPicture(app_.Gradations().current, w, 12)));
}

// --- fixed pages ---

QWidget* OptionWindow::BuildRulerPage() {
    auto* page = Named(new QWidget(pages_), option_page::kRuler);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* strip = Named(new QWidget(page), 1001);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* types = new QButtonGroup(strip);
    for (int t = 0; t < kRulerTypes; ++t) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QStringLiteral("ruler%1").arg(t));
        b->setIcon(RulerTypeIcon(t));
        b->setIconSize(QSize(20, 20));
        b->setCheckable(true);
        types->addButton(b, t);
        row->addWidget(b);
    }
    row->addStretch(1);
    // idClicked answers to clicks, not to setChecked, so RefreshFixedPages can mark the current
    // type without writing it again.
    connect(types, &QButtonGroup::idClicked, this, [this](int t) {
        app_.Tool().ruler.rulerType = static_cast<RulerType>(t);
        Refresh();
    });
    grid->addWidget(strip, 0, 0, 1, 2);
    auto* name = Named(new QLabel(page), 1101);
    grid->addWidget(name, 1, 0, 1, 2);
    auto* angles = Named(new QPushButton(app_.Ui().Text(option_page::kRuler, 1051), page), 1051);
    auto* centres = Named(new QPushButton(app_.Ui().Text(option_page::kRuler, 1052), page), 1052);
    connect(angles, &QPushButton::clicked, this, [this, angles] { ShowRulerMemory(angles, true); });
    connect(centres, &QPushButton::clicked, this, [this, centres] { ShowRulerMemory(centres, false); });
    grid->addWidget(angles, 2, 0);
    grid->addWidget(centres, 2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

// The angle ("角度") or centre ("中心位置") memories: the six kept values beside six
// "<- set" items; a value goes into the current ruler, "<- set" keeps the ruler's own.
void OptionWindow::ShowRulerMemory(QPushButton* anchor, bool angles) {
    EnvSettings& env = app_.Config().env;
    RulerState& ruler = app_.Tool().ruler;
    QStringList values, sets;
    for (size_t i = 0; i < static_cast<size_t>(kRulerMemories); ++i) {
        if (angles) {
            const int v = RulerAngleHundredths(env.ruleSaveAngle[i]);
            // The angle is held in hundredths: 4530 is shown as 045.30.
            values << QString::asprintf("%03d.%02d", v / 100, v % 100);
        } else {
            // Centres are stored as pairs in one flat array; memory 2 has its x at index 4 and its
            // y at index 5.
            values << QStringLiteral("(%1, %2)").arg(env.ruleSavePos[2 * i]).arg(env.ruleSavePos[2 * i + 1]);
        }
        sets << QStringLiteral("<- set");
    }
    const int id = ExecTwoColumnMenu(this, anchor->mapToGlobal(anchor->rect().bottomLeft()), values,
                                     kRulerRecallFirst, sets, kRulerStoreFirst);
    // The store ids lie above the recall ids and are tested first. Subtracting the start of the
    // range gives the memory index, and an id below both ranges means that nothing was picked.
    if (id >= kRulerStoreFirst) {
        if (angles)
            StoreRulerAngle(ruler, env.ruleSaveAngle, id - kRulerStoreFirst);
        else
            StoreRulerCentre(ruler, env.ruleSavePos, id - kRulerStoreFirst);
    } else if (id >= kRulerRecallFirst) {
        if (angles)
            RecallRulerAngle(ruler, env.ruleSaveAngle, id - kRulerRecallFirst);
        else
            RecallRulerCentre(ruler, env.ruleSavePos, id - kRulerRecallFirst);
    }
}

QWidget* OptionWindow::BuildTexturePage() {
    auto* page = Named(new QWidget(pages_), option_page::kTexture);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    textureName_ = new FileNameBox(1002, page);
    texturePreview_ = Named(new QLabel(page), 1001);
    texturePreview_->setFixedSize(64, 64);
    texturePreview_->setFrameStyle(QFrame::Box);
    grid->addWidget(textureName_, 0, 0);
    grid->addWidget(texturePreview_, 1, 0, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    // A right click clears the texture, another click opens the chooser.
    connect(textureName_, &FileNameBox::Clicked, this, [this](bool right) { ChooseTexture(right); });
    return page;
}

void OptionWindow::ChooseTexture(bool clear) {
    // A reference into the settings, so both branches below change the stored name itself.
    std::string& name = app_.Config().env.texSel;
    if (clear) {
        name.clear();
    } else {
        const auto choice = ImageFileChooser::Choose(app_, ImageFileChooser::Mode::OptionTexture, name, textureName_);
        // Cancelling returns before anything is loaded; name and texture stay as they were.
        if (!choice) return;
        name = *choice;
    }
    // Runs with an empty name too, after a clear. It has to come before ShowTexture, which draws
    // from the image held in the state.
    LoadOptionTexture(app_.State(), app_.Paths(), name);
    ShowTexture();
}

void OptionWindow::ShowTexture() {
    const std::string& name = app_.Config().env.texSel;
    // With no texture chosen, the box shows the first segment of the "none" text instead of a file
    // name.
    textureName_->SetText(name.empty() ? QString::fromStdString(TextSegment(
                                             app_.Texts().Text(option_page::kTexture, 100, kNoneTexts), 0))
                                       : QString::fromStdString(name));
    QImage preview(64, 64, QImage::Format_Grayscale8);
    const GreyImage& texture = app_.State().textureImage;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The sample is inverted for display: 0 is drawn white and 255 black. Without a
            // texture the whole preview is mid grey.
            preview.scanLine(y)[x] = texture.Empty() ? 0x80 : static_cast<uchar>(255 - texture.SampleWrapped(x, y));
        }
    }
    texturePreview_->setPixmap(QPixmap::fromImage(preview));
}

QWidget* OptionWindow::BuildHeadTailPage() {
    auto* page = Named(new QWidget(pages_), option_page::kHeadTail);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    const Dialogs& texts = app_.Ui();
    auto* rows = Named(new QComboBox(page), 1301);
    rows->addItems(texts.ListEntries(option_page::kHeadTail, 1301, kHeadTailRows));
    grid->addWidget(rows, 0, 0, 1, 3);
    connect(rows, &QComboBox::activated, this, [this](int i) {
        // The choice selects which row the two edits work on; Refresh then loads that row's pair
        // into them.
        app_.Config().env.optHtType = static_cast<uint8_t>(i);
        Refresh();
    });
    // Pass 0 builds the head line and pass 1 the tail line, with ids one apart: the edits are 1201
    // and 1202, the arrows 1251 and 1252.
    for (int k = 0; k < 2; ++k) {
        const int editId = 1201 + k;
        grid->addWidget(Named(new QLabel(texts.Text(option_page::kHeadTail, 1101 + k), page), 1101 + k), 1 + k, 0);
        auto* edit = Named(new QLineEdit(page), editId);
        edit->setMaximumWidth(48);
        auto* upDown = new UpDown(edit, 0, 100, page);
        upDown->setObjectName(QString::number(1251 + k));
        grid->addWidget(edit, 1 + k, 1);
        grid->addWidget(upDown, 1 + k, 2, Qt::AlignLeft);
        // Each edit writes its byte at once, limited to 0..100: head high, tail low.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, k] {
            // Showing a row sets the edit texts too; without this check that alone could rewrite a
            // stored value, limited to the range.
            if (syncing_) return;
            // The row is looked up at the time of the edit, since the combo box may have changed
            // it, and is capped at the last index, 3.
            const int row = std::min<int>(app_.Config().env.optHtType, 3);
            uint16_t& word = app_.State().headTail[row];
            const int v = NumberIn(edit, 0, 100);
            // One byte is replaced and the other kept. From 0x1E0A, head 30 and tail 10, a head of
            // 50 gives 0x320A, while a tail of 20 gives 0x1E14.
            word = k == 0 ? static_cast<uint16_t>((v << 8) | (word & 0xFF)) : static_cast<uint16_t>((word & 0xFF00) | v);
        });
    }
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget* OptionWindow::BuildSettingsPage() {
    auto* page = Named(new QWidget(pages_), option_page::kSettings);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    const Dialogs& texts = app_.Ui();
    grid->addWidget(Named(new QLabel(texts.Text(option_page::kSettings, 1101), page), 1101), 0, 0, 1, 2);
    auto* swatches = Named(new QComboBox(page), 1301);
    swatches->setIconSize(QSize(40, 14));
    // The entries have no text; RefreshFixedPages gives them their colour icons.
    for (int i = 0; i < 5; ++i) swatches->addItem(QString());
    grid->addWidget(swatches, 1, 0);
    auto* more = Named(new QPushButton(texts.Text(option_page::kSettings, 1051), page), 1051);
    more->setMaximumWidth(32);
    grid->addWidget(more, 1, 1);
    auto* rows = Named(new QCheckBox(texts.Text(option_page::kSettings, 1401), page), 1401);
    grid->addWidget(rows, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    connect(swatches, &QComboBox::activated, this, [this](int i) {
        EnvSettings& env = app_.Config().env;
        env.colImgBkSel = static_cast<uint8_t>(i);
        // The document holds its own copy of the paper colour, so it is set again before the whole
        // canvas is recomposed.
        app_.State().doc.paperColour = PaperColour(env);
        main_.RefreshAll();
        Refresh();
    });
    connect(more, &QPushButton::clicked, this, [this] {
        EnvSettings& env = app_.Config().env;
        uint32_t rgb = PaperColour(env);
        if (!app_.Ui().AskColour(this, rgb)) return;
        // A stored selection above 4 falls back to entry 0, as it does where the combo box is
        // refreshed, so the colour edited is the one shown as selected.
        env.colImgBkReg[env.colImgBkSel > 4 ? 0 : env.colImgBkSel] = rgb;
        app_.State().doc.paperColour = PaperColour(env);
        main_.RefreshAll();
        Refresh();
    });
    connect(rows, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires when RefreshFixedPages sets the box, and that must not count as a
        // change.
        if (syncing_) return;
        uint16_t& flags = app_.Config().env.etcViewFlag;
        // Touches this one bit; the other view flags in the word keep their state.
        flags = on ? (flags | kViewFlagOptionTabRows) : (flags & ~kViewFlagOptionTabRows);
        LayoutTabs();
    });
    return page;
}

// Fills the pages that have no option table. It relies on Refresh having set syncing_, because
// setting the edits and check boxes emits the signals their handlers listen to. The names looked
// up here have to match the ids used in the Build methods, as the results are used directly.
void OptionWindow::RefreshFixedPages() {
    QWidget* ruler = Page(option_page::kRuler);
    const int type = static_cast<int>(app_.Tool().ruler.rulerType);
    if (auto* b = ruler->findChild<QToolButton*>(QStringLiteral("ruler%1").arg(type))) b->setChecked(true);
    const QStringList names = app_.Ui().ListEntries(option_page::kRuler, 3000, kRulerNames);
    // A language list with too few names gives an empty label instead of an index past its end.
    ruler->findChild<QLabel*>(QStringLiteral("1101"))->setText(type < names.size() ? names[type] : QString());
    // Types 1 and 2 can use the angle memories, types 3 to 5 the centre memories, and type 0
    // neither.
    ruler->findChild<QPushButton*>(QStringLiteral("1051"))->setEnabled(type == 1 || type == 2);
    ruler->findChild<QPushButton*>(QStringLiteral("1052"))->setEnabled(type >= 3 && type <= 5);

    ShowTexture();

    QWidget* headTail = Page(option_page::kHeadTail);
    const int row = std::min<int>(app_.Config().env.optHtType, 3);
    headTail->findChild<QComboBox*>(QStringLiteral("1301"))->setCurrentIndex(row);
    // A copy of the row's word, split into its high byte for the head and its low byte for the
    // tail.
    const uint16_t word = app_.State().headTail[row];
    headTail->findChild<QLineEdit*>(QStringLiteral("1201"))->setText(QString::number(word >> 8));
    headTail->findChild<QLineEdit*>(QStringLiteral("1202"))->setText(QString::number(word & 0xFF));

    QWidget* settings = Page(option_page::kSettings);
    const EnvSettings& env = app_.Config().env;
    auto* swatches = settings->findChild<QComboBox*>(QStringLiteral("1301"));
    for (int i = 0; i < 5; ++i) swatches->setItemIcon(i, Swatch(env.colImgBkReg[i], 40, 14));
    swatches->setCurrentIndex(env.colImgBkSel > 4 ? 0 : env.colImgBkSel);
    settings->findChild<QCheckBox*>(QStringLiteral("1401"))->setChecked(env.etcViewFlag & kViewFlagOptionTabRows);
}

// --- tabs and pages ---

void OptionWindow::LayoutTabs() {
    // One row, or rows of three when the tabs wrap.
    const int perRow = (app_.Config().env.etcViewFlag & kViewFlagOptionTabRows) ? 3 : kOptionTabCount;
    // Each button leaves its old cell before it is placed again, so this can run whenever the
    // wrapping changes. With three to a row, tab 4 lands in row 1, column 1; otherwise every tab
    // is in row 0.
    for (int t = 0; t < kOptionTabCount; ++t) {
        tabGrid_->removeWidget(tabs_->button(t));
        tabGrid_->addWidget(tabs_->button(t), t / perRow, t % perRow);
    }
}

void OptionWindow::ApplyLanguage() {
    setWindowTitle(app_.Text(40102));
    const std::string builtin(BuiltinText(kTabTexts));
    for (int t = 0; t < kOptionTabCount; ++t) {
        // The built-in text holds the tab names as segments, and segment t is passed as the
        // default for tab t.
        std::string label = app_.Texts().Text(text_section::kOptionTabs, t, TextSegment(builtin, t));
        tabs_->button(t)->setText(QString::fromStdString(label));
    }
}

void OptionWindow::SelectTab(int tab) {
    // Limited before the cast, since a negative index would wrap round in an unsigned byte.
    app_.Config().env.optTabSel = static_cast<uint8_t>(std::clamp(tab, 0, kOptionTabCount - 1));
    ShowPage();
}

void OptionWindow::ShowPage() {
    const int tab = CurrentTab();
    tabs_->button(tab)->setChecked(true);
    // Tab 0 follows the current tool, while the other tabs lead to a fixed page. Either lookup may
    // give null, in which case the blank page is shown and there is nothing to refresh.
    QWidget* page = tab == 0 ? Page(OptionPageForTool(Tool())) : Page(FixedOptionPage(tab));
    pages_->setCurrentWidget(page ? page : empty_);
    if (page) Refresh();
}

void OptionWindow::ToolChanged() {
    // The other tabs do not depend on the tool, so their page stays.
    if (CurrentTab() == 0) ShowPage();
}

// Updates the hidden pages as well as the shown one. syncing_ covers the whole pass: without it
// the setters would reach the write handlers, which call Refresh again. The flag is cleared at the
// end, not restored, so this must not be nested in another guarded section.
void OptionWindow::Refresh() {
    syncing_ = true;
    for (auto& [id, page] : pageById_) {
        // The hand-built pages have no option controls and are handled by RefreshFixedPages.
        if (!PageOptionControls(id).empty()) RefreshToolPage(page);
    }
    RefreshFixedPages();
    ShowGradationPreview();
    syncing_ = false;
}

// --- window ---

void OptionWindow::PlaceFromLayout(const WindowLayout& l) {
    if (l.optLeft == kUnplaced) {
        // Without a stored place the window goes inside the main window's right edge, 8 pixels
        // clear of it and 260 down. With that edge at x = 1000 and a width of 240, it starts at x
        // = 752.
        move(main_.geometry().topRight() + QPoint(-width() - 8, 260));
        return;
    }
    setGeometry(LoadRect(l.optLeft, l.optTop, l.optRight, l.optBottom));
}

void OptionWindow::StoreLayout(WindowLayout& l) const {
    // geometry() leaves out the window frame, as setGeometry in PlaceFromLayout does, so saving
    // and loading do not shift the window.
    StoreRect(geometry(), l.optLeft, l.optTop, l.optRight, l.optBottom);
}

void OptionWindow::closeEvent(QCloseEvent* event) {
    // The event is refused, so Qt does not close the window itself; the outcome is left to the
    // main window's command.
    event->ignore();
    main_.Dispatch(10402);
}

}  // namespace nibora::ui
