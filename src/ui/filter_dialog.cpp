/*
 * Builds a filter's dialog from its description, keeps sliders and number edits in step, and
 * returns the control states as one FilterValues. Changes that ask for a preview go through
 * RequestPreview, which restarts a short timer; when it runs out, UpdatePreview hands Values() and
 * the area's corner to setup_.makePreview. Dragging in the preview box goes through MovePreview,
 * which shows the source layer with two frames until the release. Both paths draw into
 * previewImage_, so the box shows whichever wrote last. The constructor already draws the first
 * picture, so setup.source must be valid by then and outlive the dialog.
 */
#include "filter_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "app/dialog_texts.h"
#include "app/text_table.h"
#include "dialogs.h"
#include "filter/filter_run.h"
#include "image/tile_image.h"
#include "rgb_image_view.h"
#include "up_down.h"

namespace nibora::ui {

// The preview window: the preview image inside a sunken edge; pressing the mouse in it
// moves the previewed area while the canvas is larger than the preview box.
class FilterPreviewBox : public QWidget {
public:
    // Width of the border on each side. Build adds it twice to the box size, and the mouse
    // handlers subtract it so that MovePreview gets coordinates within the image.
    static constexpr int kEdge = 2;
    FilterPreviewBox(FilterDialog* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().dark().color());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const RgbImage& img = dialog_->previewImage_;
        if (img.Empty()) return;
        const QImage view = ImageOver(img);
        p.drawImage(kEdge, kEdge, view);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !Movable()) return;
        dragging_ = true;
        dialog_->MovePreview(e->position().toPoint() - QPoint(kEdge, kEdge));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_) dialog_->MovePreview(e->position().toPoint() - QPoint(kEdge, kEdge));
    }
    // The drag has drawn its frames into the preview image itself, so the release must replace
    // that image: with a filter run at the new position, or with the plain source area when the
    // preview is switched off.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragging_ || e->button() != Qt::LeftButton) return;
        dragging_ = false;
        if (dialog_->previewCheck_->isChecked()) {
            dialog_->UpdatePreview();
        } else {
            dialog_->ShowSourceArea();
        }
    }

private:
    // One larger dimension is enough to allow dragging; MovePreview then clamps the other
    // coordinate to 0.
    bool Movable() const {
        const FilterDialogSetup& s = dialog_->setup_;
        return s.canvasWidth > s.previewWidth || s.canvasHeight > s.previewHeight;
    }
    FilterDialog* dialog_;
    bool dragging_ = false;
};

namespace {

template <class W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Copies the spec, the setup and the initial values, so the caller's objects need not stay alive,
// except what setup.source points to. With kFilterNoSource the filter is not run on opening; the
// box starts with the source area, or white if there is none.
FilterDialog::FilterDialog(QWidget* parent, const Dialogs& dialogs, const FilterDialogSpec& spec,
                           const FilterDialogSetup& setup, const FilterValues& initial)
    : QDialog(parent), spec_(spec), setup_(setup), initial_(initial) {
    setObjectName(QString::number(setup.resource));
    setWindowTitle(dialogs.Text(setup.resource, kDialogCaption, spec.title));
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, &FilterDialog::UpdatePreview);
    Build(dialogs);
    if (HasPreview()) {
        if (setup.flags & kFilterNoSource) {
            ShowSourceArea();
        } else {
            UpdatePreview();
        }
    }
}

// Lays the controls out by hand in one column, to the right of the preview if there is one. Sizes
// are given in dialog units, where 4 units are an average character's width and 8 units the font's
// height: with 6 pixels and 16 pixels, dx(120) is 180 and dy(10) is 20. Each control gets its
// initial value before its signal is connected, so building the dialog requests no preview.
void FilterDialog::Build(const Dialogs& dialogs) {
    const QFontMetrics fm(font());
    const double unitX = fm.averageCharWidth() / 4.0, unitY = fm.height() / 8.0;
    auto dx = [&](int du) { return static_cast<int>(std::lround(du * unitX)); };
    auto dy = [&](int du) { return static_cast<int>(std::lround(du * unitY)); };
    const bool withPreview = (setup_.flags & kFilterHasPreview) && setup_.previewWidth > 0 && setup_.previewHeight > 0;
    int x = 16;
    int previewBottom = 0;
    if (withPreview) {
        const int edge = FilterPreviewBox::kEdge;
        previewBox_ = Named(new FilterPreviewBox(this, this), kPreviewWindow);
        previewBox_->setGeometry(10, 14, setup_.previewWidth + 2 * edge, setup_.previewHeight + 2 * edge);
        // The box starts at 10, so this leaves a gap of 16 pixels between it and the controls.
        x = previewBox_->width() + 26;
        previewBottom = previewBox_->geometry().bottom() + 1;
    }
    int y = 14;
    int right = x;
    int labelId = 1101;
    for (size_t i = 0; i < spec_.items.size(); ++i) {
        const FilterDialogItem& item = spec_.items[i];
        int height = 0;
        // Every item but a check box has a label above its control; a check box's label is
        // its own text.
        if (item.type != FilterItemType::Checkbox) {
            // Label ids count only the items that have a label: with a slider, a check box and a
            // list, the labels are 1101 and 1102. The ids of the controls count separately for
            // each kind, starting from the size of that kind's vector.
            Named(new QLabel(dialogs.Text(setup_.resource, labelId, item.label), this), labelId)
                ->setGeometry(x, y, dx(120), dy(11));
            ++labelId;
        }
        const int row = y + dy(10);
        switch (item.type) {
            case FilterItemType::Slider: {
                const int n = static_cast<int>(sliders_.size());
                SliderRow r;
                r.places = item.places;
                r.slider = Named(new QSlider(Qt::Horizontal, this), 1001 + n);
                r.slider->setRange(item.minimum, item.maximum);
                // The distance from the minimum to the mark becomes the tick interval, so a range
                // of -100 to 100 with the mark at 0 gets ticks at -100, 0 and 100. A mark at or
                // below the minimum gives no ticks.
                if (item.mark > item.minimum) {
                    r.slider->setTickPosition(QSlider::TicksBelow);
                    r.slider->setTickInterval(item.mark - item.minimum);
                }
                r.slider->setGeometry(x, row, dx(item.width), dy(10));
                r.edit = Named(new QLineEdit(this), 1201 + n);
                r.edit->setGeometry(x + dx(item.width) + 8, row, dx(34), dy(13));
                right = std::max(right, r.edit->geometry().right() + 1);
                // Only whole-number sliders get the up/down arrows.
                if (item.places == 0) {
                    auto* upDown = Named(new UpDown(r.edit, item.minimum, item.maximum, this), 1251 + n);
                    upDown->setGeometry(r.edit->geometry().right() + 1, row, 16, dy(13));
                    right = std::max(right, upDown->geometry().right() + 1);
                }
                // The handlers capture the row's index, not its address, because sliders_ can move
                // its elements when later rows are added.
                const size_t index = sliders_.size();
                sliders_.push_back(r);
                // FilterValues carries five slider values; further sliders start at the default
                // from the description. Check boxes and lists do the same after two, and value
                // fields start at 0 after four.
                const int value = n < 5 ? initial_.slider[static_cast<size_t>(n)] : item.defaultValue;
                r.slider->setValue(value);
                // The text is made from the slider's own value, since setValue has already forced
                // an initial value outside the range to the nearest limit.
                r.edit->setText(FromUtf8(FormatScaledValue(r.slider->value(), r.places)));
                connect(r.edit, &QLineEdit::textChanged, this, [this, index] { EditChanged(index); });
                connect(r.slider, &QSlider::valueChanged, this, [this, index] { SliderMoved(index); });
                connect(r.slider, &QSlider::sliderReleased, this, &FilterDialog::RequestPreview);
                height = dy(10 + 13);
                break;
            }
            case FilterItemType::Checkbox: {
                const int n = static_cast<int>(checks_.size());
                auto* box = Named(new QCheckBox(dialogs.Text(setup_.resource, 1401 + n, item.label), this), 1401 + n);
                box->setGeometry(x, y, dx(item.width), dy(13));
                box->setChecked(n < 2 ? initial_.check[static_cast<size_t>(n)] != 0 : item.checked);
                connect(box, &QCheckBox::toggled, this, &FilterDialog::RequestPreview);
                checks_.push_back(box);
                right = std::max(right, box->geometry().right() + 1);
                height = dy(13);
                break;
            }
            case FilterItemType::List:
            case FilterItemType::LayerList: {
                const int n = static_cast<int>(lists_.size());
                auto* list = Named(new QComboBox(this), 1301 + n);
                if (item.type == FilterItemType::LayerList) {
                    for (const QString& name : setup_.layerNames) list->addItem(name);
                } else {
                    // A language file gives the entries as "a;b;...;" under the list's id.
                    const std::vector<std::string> translated =
                        TerminatedSegments(dialogs.Text(setup_.resource, 1301 + n, std::string_view()).toStdString());
                    // The description decides how many entries there are. A translation with fewer
                    // entries leaves the rest in the description's wording, and surplus ones are
                    // ignored, so the meaning of an index does not depend on the language.
                    for (size_t e = 0; e < item.entries.size(); ++e)
                        list->addItem(FromUtf8(e < translated.size() ? translated[e] : item.entries[e]));
                }
                // With an empty list count() - 1 is -1; the inner max keeps the upper limit from
                // falling below the lower one, which std::clamp requires.
                list->setCurrentIndex(std::clamp(n < 2 ? initial_.list[static_cast<size_t>(n)] : item.selected, 0,
                                                 std::max(list->count() - 1, 0)));
                list->setGeometry(x, row, dx(item.width), list->sizeHint().height());
                connect(list, &QComboBox::currentIndexChanged, this, &FilterDialog::RequestPreview);
                lists_.push_back(list);
                right = std::max(right, list->geometry().right() + 1);
                height = dy(10) + list->height();
                break;
            }
            case FilterItemType::ValueField: {
                const int n = static_cast<int>(fields_.size());
                FieldRow f;
                f.places = item.places;
                f.edit = Named(new QLineEdit(this), 1151 + n);
                f.edit->setGeometry(x, row, dx(60), dy(13));
                f.edit->setText(FromUtf8(FormatScaledValue(n < 4 ? initial_.field[static_cast<size_t>(n)] : 0, f.places)));
                // In a kFilterNoSource dialog typing in a value field does not start the filter;
                // the update button does that.
                if (!(setup_.flags & kFilterNoSource)) connect(f.edit, &QLineEdit::textChanged, this, &FilterDialog::RequestPreview);
                fields_.push_back(f);
                right = std::max(right, f.edit->geometry().right() + 1);
                height = dy(10 + 13);
                break;
            }
        }
        y += height + 6;
    }
    if (setup_.flags & kFilterNoSource && withPreview) {
        updateButton_ = Named(new QPushButton(dialogs.Text(kBaseDialog, kUpdateButton), this), kUpdateButton);
        updateButton_->setGeometry(x, y, dx(70), dy(17));
        connect(updateButton_, &QPushButton::clicked, this, &FilterDialog::UpdatePreview);
        y = updateButton_->geometry().bottom() + 1;
    }
    auto* ok = Named(new QPushButton(dialogs.Text(kBaseDialog, filter_dialog::kOk), this), 1);
    auto* cancel = Named(new QPushButton(dialogs.Text(kBaseDialog, filter_dialog::kCancel), this), 2);
    previewCheck_ = Named(new QCheckBox(dialogs.Text(kBaseDialog, kPreviewCheck), this), kPreviewCheck);
    // The buttons go below the taller of the two columns, preview or controls.
    const int buttonsY = std::max(y, previewBottom) + 20;
    const QSize button(std::max(ok->sizeHint().width(), dx(50)), ok->sizeHint().height());
    previewCheck_->setGeometry(10, buttonsY, previewCheck_->sizeHint().width(), button.height());
    // Cancel ends at the right edge of the controls, or further right if the check box and both
    // buttons need more room. In that case OK starts 10 pixels after the check box's right().
    cancel->setGeometry(std::max(right, previewCheck_->geometry().right() + 2 * button.width() + 16) - button.width(),
                        buttonsY, button.width(), button.height());
    ok->setGeometry(cancel->x() - button.width() - 6, buttonsY, button.width(), button.height());
    setFixedSize(std::max(right, cancel->geometry().right() + 1) + 14, buttonsY + button.height() + 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Set before the connection below, so that the constructor alone decides what is shown first.
    previewCheck_->setChecked(withPreview);
    previewCheck_->setEnabled(withPreview);
    connect(previewCheck_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            RequestPreview();
        } else {
            ShowSourceArea();
        }
    });
    if (updateButton_) updateButton_->setFocus();
}

// Carries a typed number over to the slider without rewriting the text, so typing is not
// disturbed. In a range of 0 to 100 a parsed 250 moves the slider to 100 while the edit keeps its
// text; Values() applies the same limits. syncing_ stops the slider's valueChanged from coming
// back through SliderMoved and reformatting the edit.
void FilterDialog::EditChanged(size_t row) {
    if (syncing_) return;
    const SliderRow& r = sliders_[row];
    const int value = ParseScaledValue(r.edit->text().toStdString(), r.places);
    syncing_ = true;
    r.slider->setValue(std::clamp(value, r.slider->minimum(), r.slider->maximum()));
    syncing_ = false;
    RequestPreview();
}

// The reverse of EditChanged, with the same guard: setText emits textChanged, which would
// otherwise set the slider again and request a preview even while the slider is held.
void FilterDialog::SliderMoved(size_t row) {
    if (syncing_) return;
    const SliderRow& r = sliders_[row];
    syncing_ = true;
    r.edit->setText(FromUtf8(FormatScaledValue(r.slider->value(), r.places)));
    syncing_ = false;
    // While the slider is held the preview waits for its release.
    if (!r.slider->isSliderDown()) RequestPreview();
}

// Reads the controls in the order they were built, each kind into its own array. Controls beyond
// an array's size are left out, and slots without a control keep FilterValues' own defaults. A
// list without a selection reports -1, which becomes 0.
FilterValues FilterDialog::Values() const {
    FilterValues v;
    for (size_t i = 0; i < sliders_.size() && i < v.slider.size(); ++i) {
        // The value is the edit's number, brought into the slider's range.
        const SliderRow& r = sliders_[i];
        v.slider[i] = std::clamp(ParseScaledValue(r.edit->text().toStdString(), r.places), r.slider->minimum(),
                                 r.slider->maximum());
    }
    for (size_t i = 0; i < checks_.size() && i < v.check.size(); ++i) v.check[i] = checks_[i]->isChecked() ? 1 : 0;
    for (size_t i = 0; i < lists_.size() && i < v.list.size(); ++i) v.list[i] = std::max(lists_[i]->currentIndex(), 0);
    for (size_t i = 0; i < fields_.size() && i < v.field.size(); ++i)
        v.field[i] = ParseScaledValue(fields_[i].edit->text().toStdString(), fields_[i].places);
    return v;
}

// Starting a running timer again resets it, so the preview comes kDebounceMs after the last
// request of a series. Without a preview box or with the check box off nothing is scheduled.
void FilterDialog::RequestPreview() {
    if (HasPreview() && previewCheck_ && previewCheck_->isChecked()) debounce_.start();
}

void FilterDialog::UpdatePreview() {
    // A direct call, from the update button or the end of a drag, also covers a request still
    // waiting; without this the timer would run the filter a second time.
    debounce_.stop();
    if (!HasPreview() || !previewCheck_->isChecked() || !setup_.makePreview) return;
    setCursor(Qt::WaitCursor);
    // Runs within this call, so the dialog does not react until it returns. Only successful runs
    // are counted.
    if (setup_.makePreview(Values(), previewX_, previewY_, previewImage_)) ++previewRuns_;
    unsetCursor();
    previewBox_->update();
}

void FilterDialog::ShowSourceArea() {
    if (!HasPreview()) return;
    // A filter run is handed this same image, so its size is checked before the source is drawn
    // into it.
    if (previewImage_.Width() != setup_.previewWidth || previewImage_.Height() != setup_.previewHeight)
        previewImage_.Create(setup_.previewWidth, setup_.previewHeight);
    if (setup_.source) {
        setup_.source->GreyOnWhite(previewImage_, Rect{previewX_, previewY_, setup_.previewWidth, setup_.previewHeight});
    } else {
        previewImage_.Fill(0xFFFFFF);
    }
    previewBox_->update();
}

// Treats the preview window as a small map of the canvas and centres the previewed area on the
// pointer. For a 1000 x 500 canvas and a 200 x 200 window the scale is 0.2, the map is 200 x 100
// starting at (0, 50), and the area's frame is 40 x 40. A pointer at (100, 100) gives x = (100 -
// 20) * 5 = 400 and y = (100 - 20 - 50) * 5 = 150.
void FilterDialog::MovePreview(const QPoint& at) {
    const int cw = setup_.canvasWidth, ch = setup_.canvasHeight;
    const int pw = setup_.previewWidth, ph = setup_.previewHeight;
    if (cw <= 0 || ch <= 0) return;
    // The canvas fitted into the preview window, and the preview box scaled with it.
    const double scale = std::min(static_cast<double>(pw) / cw, static_cast<double>(ph) / ch);
    const double fw = cw * scale, fh = ch * scale;
    const double fl = (pw - fw) / 2, ft = (ph - fh) / 2;
    const double mw = pw * scale, mh = ph * scale;
    // The limits keep the area on the canvas, here x up to 800 and y up to 300. Where the canvas
    // is smaller than the window the upper limit is 0, so the coordinate stays 0.
    previewX_ = std::clamp(static_cast<int>((at.x() - mw / 2 - fl) * cw / fw + 0.5), 0, std::max(cw - pw, 0));
    previewY_ = std::clamp(static_cast<int>((at.y() - mh / 2 - ft) * ch / fh + 0.5), 0, std::max(ch - ph, 0));
    // Redrawing the source first wipes the frames of the previous mouse position. The first frame
    // then outlines the whole canvas and the second the previewed area, at least one pixel in
    // size.
    ShowSourceArea();
    previewImage_.Frame(static_cast<int>(fl), static_cast<int>(ft), static_cast<int>(fw), static_cast<int>(fh), 0xFF0000);
    previewImage_.Frame(static_cast<int>(fl + previewX_ * scale), static_cast<int>(ft + previewY_ * scale),
                        std::max(static_cast<int>(mw), 1), std::max(static_cast<int>(mh), 1), 0x00FF00);
    previewBox_->update();
}

}  // namespace nibora::ui
