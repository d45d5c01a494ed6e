/*
 * Edits the text tool's settings and text in place while the text is being placed on the canvas.
 * Open fills the widgets from the settings, with filling_ silencing their handlers; after that a
 * change is written to app_.TextPlacing() first and then SettingChanged passes it to the tool.
 * Typing is held back by a short timer, so a burst of keys gives one update. Draw, Cancel and
 * reject() all end in Finish, which hides the dialog and tells the tool which way it ended.
 */
#include "text_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialog_texts.h"
#include "application.h"
#include "dialogs.h"
#include "canvas_widget.h"
#include "draw/text_render.h"
#include "input/text_placing.h"
#include "input/virtual_key.h"
#include "session/text_tool.h"

namespace nibora::ui {
namespace {

// The timer ticks each 10 ms, but an update waits until 20 ms have passed without an edit.
constexpr int kDebounceTickMs = 10;
constexpr int kQuietMs = 20;

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The face name as kept in the settings: at most 31 bytes, whole characters.
std::string FaceName(const QString& name) {
    // Eleven characters of three bytes make 33; one chop leaves ten, 30 bytes.
    QString n = name;
    while (n.toUtf8().size() > 31) n.chop(1);
    return n.toStdString();
}

using namespace text_dialog;

QSpinBox* SpinBox(QWidget* parent, int id, int lo, int hi) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::number(id));
    s->setRange(lo, hi);
    return s;
}

QCheckBox* Switch(QWidget* parent, const Dialogs& texts, int id) {
    auto* c = new QCheckBox(texts.Text(kDialog, id), parent);
    c->setObjectName(QString::number(id));
    return c;
}

QLabel* Label(QWidget* parent, const Dialogs& texts, int id) {
    auto* l = new QLabel(texts.Text(kDialog, id), parent);
    l->setObjectName(QString::number(id));
    return l;
}

}  // namespace

TextDialog::TextDialog(Application& app, CanvasWidget& canvas, QWidget* parent)
    : QDialog(parent), app_(app), canvas_(canvas) {
    const Dialogs& texts = app_.Ui();
    setObjectName(QString::number(kDialog));
    setWindowTitle(texts.Text(kDialog, kDialogCaption));
    setModal(false);

    font_ = new QComboBox(this);
    font_->setObjectName(QString::number(kFont));
    font_->setEditable(true);  // a face not installed is kept and shown
    for (const FontEntry& e : app_.FontList()) font_->addItem(FromUtf8(e.name));
    used_ = new QLabel(this);
    used_->setObjectName(QString::number(kUsedFont));
    size_ = SpinBox(this, kSize, kTextMinSize, kTextMaxSize);
    charSpace_ = SpinBox(this, kCharSpace, kTextMinSpace, kTextMaxSpace);
    lineSpace_ = SpinBox(this, kLineSpace, kTextMinSpace, kTextMaxSpace);
    bold_ = Switch(this, texts, kBold);
    italic_ = Switch(this, texts, kItalic);
    vertical_ = Switch(this, texts, kVertical);
    antiAlias_ = Switch(this, texts, kAntiAlias);
    halfWidth_ = Switch(this, texts, kHalfWidth);
    preview_ = Switch(this, texts, kPreview);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QString::number(kText));
    // The filter sees Alt with an arrow key before the editor does (eventFilter).
    text_->installEventFilter(this);
    draw_ = new QPushButton(texts.Text(kDialog, kDraw), this);
    draw_->setObjectName(QString::number(kDraw));
    cancel_ = new QPushButton(texts.Text(kDialog, kCancel), this);
    cancel_->setObjectName(QString::number(kCancel));
    // Otherwise Enter in a spin box or the font box could press Draw.
    draw_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    auto* form = new QFormLayout;
    auto* fontRow = new QVBoxLayout;
    fontRow->addWidget(font_);
    fontRow->addWidget(used_);
    form->addRow(Label(this, texts, kFontLabel), fontRow);
    form->addRow(Label(this, texts, kSizeLabel), size_);
    form->addRow(Label(this, texts, kCharSpaceLabel), charSpace_);
    form->addRow(Label(this, texts, kLineSpaceLabel), lineSpace_);
    auto* switches = new QGridLayout;
    switches->addWidget(bold_, 0, 0);
    switches->addWidget(italic_, 0, 1);
    switches->addWidget(antiAlias_, 0, 2);
    switches->addWidget(vertical_, 1, 0);
    switches->addWidget(halfWidth_, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview_);
    buttons->addStretch();
    buttons->addWidget(draw_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(switches);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
    resize(420, 320);

    // activated comes from the user's choice alone, not from setCurrentIndex, so FontChosen needs
    // no filling_ test.
    connect(font_, &QComboBox::activated, this, &TextDialog::FontChosen);
    connect(font_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (filling_) return;
        // A typed name that is in the list is treated as chosen from it, with its character set
        // and vertical flag. Another name is kept as typed, up to the byte limit, and resolved
        // before the switches read the flags.
        const int i = font_->findText(font_->currentText());
        if (i >= 0) {
            FontChosen(i);
        } else if (TextSettings* s = app_.TextPlacing().settings) {
            s->name = FaceName(font_->currentText());
            if (app_.TextPlacing().glyphs) ResolveTextFace(*s, app_.FontList(), *app_.TextPlacing().glyphs);
            UpdateVerticalSwitches();
            SettingChanged(true);
        }
    });
    // The member pointer names the setting a box writes. Only the size asks for a new font; the
    // two spacings do not.
    const auto spin = [this](QSpinBox* box, int32_t TextSettings::*field) {
        connect(box, &QSpinBox::valueChanged, this, [this, field, box](int v) {
            if (filling_ || !app_.TextPlacing().settings) return;
            app_.TextPlacing().settings->*field = v;
            SettingChanged(box == size_);
        });
    };
    spin(size_, &TextSettings::size);
    spin(charSpace_, &TextSettings::charSpace);
    spin(lineSpace_, &TextSettings::lineSpace);
    const auto flag = [this](QCheckBox* box, int32_t bit, bool rebuild) {
        connect(box, &QCheckBox::toggled, this, [this, bit, rebuild](bool on) {
            TextSettings* s = app_.TextPlacing().settings;
            if (filling_ || !s) return;
            s->flag = on ? (s->flag | bit) : (s->flag & ~bit);
            if (bit == kTextVertical) UpdateVerticalSwitches();
            SettingChanged(rebuild);
        });
    };
    flag(bold_, kTextBold, true);
    flag(italic_, kTextItalic, true);
    flag(vertical_, kTextVertical, true);
    flag(antiAlias_, kTextAntiAlias, false);
    flag(halfWidth_, kTextHalfWidthHorizontal, false);
    flag(preview_, kTextPreview, false);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_) return;
        app_.TextPlacing().text = text_->toPlainText().toStdU16String();
        textPending_ = true;
        sinceEdit_.restart();
        if (!debounce_.isActive()) debounce_.start();
    });
    debounce_.setInterval(kDebounceTickMs);
    connect(&debounce_, &QTimer::timeout, this, &TextDialog::DebounceTick);
    connect(draw_, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Finish(false); });
}

void TextDialog::FillFromSettings() {
    const TextTool& t = app_.TextPlacing();
    if (!t.settings) return;
    const TextSettings& s = *t.settings;
    // The spin box, switch and text setters below emit the same signals as the user's edits;
    // without this flag they would write back half-filled values and start updates.
    filling_ = true;
    const QString face = FromUtf8(s.name);
    const int i = font_->findText(face);
    if (i >= 0)
        font_->setCurrentIndex(i);
    else
        font_->setEditText(face);
    // A stored value outside the range is clamped in the box alone; the setting keeps it until the
    // user changes the box.
    size_->setValue(std::clamp(s.size, kTextMinSize, kTextMaxSize));
    charSpace_->setValue(std::clamp(s.charSpace, kTextMinSpace, kTextMaxSpace));
    lineSpace_->setValue(std::clamp(s.lineSpace, kTextMinSpace, kTextMaxSpace));
    bold_->setChecked(s.flag & kTextBold);
    italic_->setChecked(s.flag & kTextItalic);
    vertical_->setChecked(s.flag & kTextVertical);
    antiAlias_->setChecked(s.flag & kTextAntiAlias);
    halfWidth_->setChecked(s.flag & kTextHalfWidthHorizontal);
    preview_->setChecked(s.flag & kTextPreview);
    text_->setPlainText(QString::fromStdU16String(t.text));
    filling_ = false;
    UpdateVerticalSwitches();
    UpdateUsedFamily();
}

void TextDialog::Open(bool focusPreview) {
    FillFromSettings();
    const WindowLayout& l = app_.Layout();
    // -1000 in textX means no stored place, so the dialog is centred on its parent; without a
    // parent it moves to the stored numbers as they are.
    if (l.textX == -1000 && parentWidget()) {
        const QRect p = parentWidget()->frameGeometry();
        move(p.center() - QPoint(width() / 2, height() / 2));
    } else {
        move(l.textX, l.textY);
    }
    show();
    raise();
    activateWindow();
    if (focusPreview)
        preview_->setFocus();
    else
        text_->setFocus();
}

// The rows were added in FontList order, so the index picks the same entry there; an index outside
// the list changes nothing.
void TextDialog::FontChosen(int index) {
    TextSettings* s = app_.TextPlacing().settings;
    const auto& fonts = app_.FontList();
    if (!s || index < 0 || index >= static_cast<int>(fonts.size())) return;
    const FontEntry& e = fonts[static_cast<size_t>(index)];
    s->name = FaceName(FromUtf8(e.name));
    s->charSet = e.charSet;
    s->flag = e.vertical ? (s->flag | kTextFontHasVertical) : (s->flag & ~kTextFontHasVertical);
    UpdateVerticalSwitches();
    SettingChanged(true);
}

// Changes only what can be clicked: the check marks and stored flags stay, so a vertical setting
// survives a face that lacks the vertical flag.
void TextDialog::UpdateVerticalSwitches() {
    const TextSettings* s = app_.TextPlacing().settings;
    const bool hasVertical = s && (s->flag & kTextFontHasVertical);
    vertical_->setEnabled(hasVertical);
    halfWidth_->setEnabled(hasVertical && (s->flag & kTextVertical));
}

QString TextDialog::UsedFamily() const { return used_->text(); }

// Makes a font just to ask which family it uses, which may differ from the name in the settings;
// the label is empty without glyphs, settings or a font.
void TextDialog::UpdateUsedFamily() {
    const TextTool& t = app_.TextPlacing();
    QString family;
    if (t.glyphs && t.settings)
        if (const auto font = MakeFont(*t.glyphs, *t.settings)) family = FromUtf8(font->FamilyUsed());
    used_->setText(family);
}

// The change must already be in the settings or the text when this is called, as only the rebuild
// flag is passed on.
void TextDialog::SettingChanged(bool rebuildFont) {
    ToolEnv env = canvas_.Env();
    TextChanged(env, rebuildFont);
    if (rebuildFont) UpdateUsedFamily();
}

// With edits at 0 and 15 ms, the tick at 30 finds 15 ms of quiet and waits; the one at 40 finds 25
// and updates once.
void TextDialog::DebounceTick() {
    if (!textPending_) {
        debounce_.stop();
        return;
    }
    if (sinceEdit_.elapsed() < kQuietMs) return;
    textPending_ = false;
    debounce_.stop();
    SettingChanged(false);
}

// The timer stops first so that no late tick updates a text already finished. The text is read
// from the editor again and the position kept for the next Open, on Cancel as well as on Draw. The
// tool is told last, when the dialog is hidden.
void TextDialog::Finish(bool ok) {
    debounce_.stop();
    textPending_ = false;
    TextTool& t = app_.TextPlacing();
    t.text = text_->toPlainText().toStdU16String();
    WindowLayout& l = app_.Layout();
    l.textX = x();
    l.textY = y();
    hide();
    ToolEnv env = canvas_.Env();
    FinishTextPlacing(env, ok);
}

// Escape and the close box reach QDialog through reject, so they cancel like the button instead of
// just hiding the dialog.
void TextDialog::reject() { Finish(false); }

// Alt with an arrow key nudges the text being placed; returning true keeps the key from the
// editor, so its caret stays. Other keys, with Alt or not, go on to the editor.
bool TextDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & Qt::AltModifier) {
            int code = 0;
            switch (k->key()) {
                case Qt::Key_Left: code = vk::kLeft; break;
                case Qt::Key_Up: code = vk::kUp; break;
                case Qt::Key_Right: code = vk::kRight; break;
                case Qt::Key_Down: code = vk::kDown; break;
                default: break;
            }
            if (code) {
                ToolEnv env = canvas_.Env();
                NudgeTextPlacing(env, code);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace nibora::ui
