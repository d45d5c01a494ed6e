/*
 * Draws the rows of the layer list into an off-screen picture and turns mouse input on them into
 * layer changes. Drawing goes through DrawEntry into picture_, and paintEvent just copies that
 * picture to the screen. A press is hit-tested and either acts at once or starts a drag, whose
 * state lives in drag_ and targetIndex_ until the release. targetIndex_ has several uses: the row
 * of an opacity drag, the gap of a reorder, or the row of the entry menu. Changes that affect the
 * composed image are passed to the window's Recompose.
 */
#include "layer_list_pane.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/layer_entry_menu.h"
#include "app/menu_model.h"
#include "application.h"
#include "doc/document_ops.h"
#include "layer_window.h"
#include "rgb_image_view.h"
#include "view/layer_entry_picture.h"
#include "view/layer_pane_layout.h"
#include "view/view_flags.h"

namespace nibora::ui {

namespace {

constexpr uint32_t kListBackground = 0xAAAAAA;
constexpr uint32_t kGapMarkColour = 0xFF0000;

QColor Colour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }

// A palette item of the entry menu: the colour framed, inset 4 pixels left and right and
// 2 top and bottom within 30 x 17.
QIcon PaletteIcon(uint32_t colour) {
    QPixmap pixmap(30, 17);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // With a one-pixel pen the frame covers x 4 to 25 and y 2 to 14; the fill below covers 5 to 24
    // and 3 to 13, exactly its inside.
    p.drawRect(4, 2, 21, 12);
    p.fillRect(5, 3, 20, 11, Colour(colour));
    return QIcon(pixmap);
}

}  // namespace

LayerListPane::LayerListPane(Application& app, LayerWindow& window, QWidget* parent)
    : QWidget(parent), app_(app), window_(window) {
    setObjectName(QStringLiteral("LayerListPane"));
    setFixedWidth(kLayerListWidth);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bar is a child of the pane's parent, not of the pane, so it lies beside the list and has
    // to be placed from outside.
    bar_ = new QScrollBar(Qt::Vertical, parent);
    bar_->setObjectName(QStringLiteral("LayerListScrollBar"));
    connect(bar_, &QScrollBar::valueChanged, this, [this] { RedrawWhole(); });
    nameFont_ = QFont(QStringLiteral("Tahoma"));
    nameFont_.setPixelSize(13);
    nameFont_.setWeight(QFont::Normal);
    // Gives the pane a picture and a scroll range before the first resize event. It needs bar_, so
    // it comes after the bar is made.
    ResizeList(100);
}

int LayerListPane::ScrollPos() const { return bar_->value(); }

int LayerListPane::Count() const { return app_.State().doc.layers.Count(); }

void LayerListPane::ResizeList(int height) {
    const int rows = VisibleRowsFor(height, 0);
    // The picture only grows: with 10 rows allocated, a height for 8 lowers visibleRows_ and keeps
    // the memory. allocatedRows_ changes only when Create succeeds, so a failed attempt is
    // repeated at the next resize.
    if (rows > allocatedRows_ && picture_.Create(kLayerListWidth, rows * kLayerEntryHeight)) allocatedRows_ = rows;
    visibleRows_ = rows;
    SetScrollRange();
    RedrawWhole();
}

void LayerListPane::SetScrollRange() {
    const int limit = ScrollLimit(Count(), visibleRows_);
    // Changing the range can move the bar's value, which would trigger a redraw halfway through.
    // Both callers redraw the list themselves afterwards.
    const QSignalBlocker block(bar_);
    bar_->setRange(0, limit);
    bar_->setPageStep(visibleRows_);
    bar_->setEnabled(limit > 0);
}

void LayerListPane::Refresh(bool resetRange) {
    // The range comes first because it can change the scroll position that the redraw starts from.
    // Pass true when the number of layers may have changed.
    if (resetRange) SetScrollRange();
    RedrawWhole();
}

void LayerListPane::RedrawWhole() {
    picture_.Fill(kListBackground);
    for (int i = 0; i < visibleRows_; ++i) {
        // Stops at the first row past the last layer; what is left below keeps the background
        // colour. The rows ask for no repaint of their own, as one update follows the loop.
        if (!DrawEntry(ScrollPos() + i, true, true, false)) break;
    }
    update();
}

bool LayerListPane::DrawEntry(int index, bool withThumbnail, bool withInfo, bool repaint) {
    const int scroll = ScrollPos();
    // Rejects rows that are scrolled out or do not exist, so callers may pass any index. With a
    // scroll position of 3 and 5 visible rows, 3 to 7 can be drawn.
    if (index < scroll || index >= scroll + visibleRows_ || index >= Count()) return false;
    const Document& doc = app_.State().doc;
    const Layer* layer = doc.layers.LayerAt(index);
    const int y = EntryTop(index, scroll);
    DrawLayerEntry(picture_, y, *layer, index == doc.currentIndex, withThumbnail, withInfo);
    // The texts go on top of the row, so they must follow DrawLayerEntry.
    if (withInfo) DrawTexts(index, y);
    if (repaint) update(QRect(0, y, width(), kLayerEntryHeight));
    return true;
}

void LayerListPane::DrawTexts(int index, int y) {
    if (picture_.Empty()) return;
    const Document& doc = app_.State().doc;
    const Layer* layer = doc.layers.LayerAt(index);
    // The image wraps the picture's own memory without a copy, so the text lands directly in
    // picture_. The picture must not be created anew while this image exists.
    QImage image(reinterpret_cast<uchar*>(picture_.Bits()), picture_.Width(), picture_.Height(),
                 picture_.StrideBytes(), QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(nameFont_);
    const TextBox name = LayerNameBox(y, index == doc.currentIndex);
    // The box ends are exclusive but QRect's corner points are inclusive, hence the - 1: x1 = 10
    // and x2 = 50 cover pixels 10 to 49.
    const QRect nameRect(QPoint(name.x1, name.y1), QPoint(name.x2 - 1, name.y2 - 1));
    p.setPen(Colour(name.colour));
    // Cuts a long name at its box, so that it does not run into the rest of the row.
    p.setClipRect(nameRect);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdU16String(layer->name));
    const TextBox percent = LayerPercentBox(y);
    const QRect percentRect(QPoint(percent.x1, percent.y1), QPoint(percent.x2 - 1, percent.y2 - 1));
    p.setPen(Colour(percent.colour));
    // Replaces the clip of the name; otherwise the percentage would be cut to the name's box.
    p.setClipRect(percentRect);
    p.drawText(percentRect, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
               QString::number(LayerPercent(layer->opacity)));
}

void LayerListPane::RedrawCurrentEntry() { DrawEntry(app_.State().doc.currentIndex, false, true, true); }

void LayerListPane::RefreshThumbnail(int index, bool force) {
    Document& doc = app_.State().doc;
    if (index < 0 || index >= doc.layers.Count()) return;
    Layer* layer = doc.layers.LayerAt(index);
    // Built anew only when stale or forced, as this works from the whole layer. A row that is
    // scrolled out is still updated; DrawEntry then simply draws nothing.
    if (force || layer->thumbnailStale) BuildThumbnail(*layer, doc.width, doc.height);
    layer->thumbnailStale = 0;
    DrawEntry(index, true, false, true);
}

// --- painting ---

void LayerListPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_.Empty()) {
        p.fillRect(rect(), Colour(kListBackground));
        return;
    }
    const QImage image = ImageOver(picture_);
    p.drawImage(0, 0, image);
}

void LayerListPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Adapts the number of rows, the scroll range and the picture to the new height.
    ResizeList(height());
}

// --- mouse ---

bool LayerListPane::ClickControl(int x, int y, bool alternative) {
    // Handles the small controls of a row and returns whether one was hit. Visibility and mask
    // mode end in Recompose, while the other three marks redraw just their row. The alternative
    // form matters for mask and group, where it selects mode 1 instead of 0.
    Document& doc = app_.State().doc;
    const LayerHit hit = HitTestLayerList(x, y, ScrollPos(), Count());
    const int i = hit.index;
    switch (hit.control) {
        case LayerControl::Visible:
            ToggleVisible(doc, i);
            window_.Recompose();
            return true;
        case LayerControl::Mask:
            SetMaskMode(doc, i, alternative ? 1 : 0);
            window_.Recompose();
            return true;
        case LayerControl::FillReference: ToggleFillReference(doc, i); break;
        case LayerControl::Group: SetGroupMode(doc, i, alternative ? 1 : 0); break;
        case LayerControl::Check: ToggleCheckMark(doc, i); break;
        default: return false;
    }
    DrawEntry(i, false, true, true);
    return true;
}

void LayerListPane::PressBody(int index, bool ctrl) {
    Document& doc = app_.State().doc;
    if (index == doc.currentIndex) {
        // Pressing the row that is already current is the moment when a stale thumbnail is brought
        // up to date.
        RefreshThumbnail(index, false);
    } else {
        // Kept before SetCurrent changes it, because the old row must be redrawn too to lose its
        // highlight.
        const int old = doc.currentIndex;
        SetCurrent(doc, index, true);
        // With this view flag set, a change of the current layer alone already calls for a new
        // composition.
        if (app_.Config().env.etcViewFlag & kViewFlagAnimEdit) window_.Recompose();
        DrawEntry(old, true, true, true);
        DrawEntry(index, true, true, true);
    }
    if (ctrl) {
        ShowOnlyCurrent(doc);
        window_.Recompose();
    }
    // Prepares a reorder only if the pressed row really is the current one now, since the drag
    // moves the current layer.
    if (index == doc.currentIndex) drag_ = Drag::Pressed;
}

void LayerListPane::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        ShowEntryMenu(pos);
        return;
    }
    // A left press during a running drag is ignored, so it cannot replace the drag's state.
    if (event->button() != Qt::LeftButton || drag_ != Drag::None) return;
    const LayerHit hit = HitTestLayerList(pos.x(), pos.y(), ScrollPos(), Count());
    switch (hit.control) {
        case LayerControl::None: return;
        case LayerControl::Body: PressBody(hit.index, event->modifiers() & Qt::ControlModifier); return;
        case LayerControl::Opacity:
            // The press already sets the value under the pointer, and moves go on from there.
            // Until the release only this row is redrawn; the image is composed once at the end.
            SetOpacity(app_.State().doc, hit.index, hit.value);
            DrawEntry(hit.index, false, true, true);
            drag_ = Drag::Opacity;
            targetIndex_ = hit.index;
            return;
        default: ClickControl(pos.x(), pos.y(), event->modifiers() & Qt::ShiftModifier); return;
    }
}

void LayerListPane::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    Document& doc = app_.State().doc;
    if (drag_ == Drag::Opacity) {
        // Uses the stored row and just the x position, so the pointer may leave the row during the
        // drag.
        SetOpacity(doc, targetIndex_, OpacityAtX(pos.x()));
        DrawEntry(targetIndex_, false, true, true);
        return;
    }
    if (drag_ != Drag::Pressed && drag_ != Drag::Reordering) return;
    const int gap = DragGap(pos.y(), ScrollPos(), doc.currentIndex, Count());
    if (drag_ == Drag::Pressed) {
        // The gap at the layer's own place means no move, so the press does not become a drag yet.
        // A plain click therefore shows no mark.
        if (gap == doc.currentIndex) return;
        DrawGapMark(gap, GapMark::Draw);
        targetIndex_ = gap;
        setCursor(Qt::DragMoveCursor);
        drag_ = Drag::Reordering;
    } else {
        // Must run before targetIndex_ is updated: it erases the old mark at the stored gap and
        // compares the new gap with it.
        DrawGapMark(gap, GapMark::Move);
        targetIndex_ = gap;
    }
}

void LayerListPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Drag drag = drag_;
    // Cleared before the work below, with the old state kept in a local to choose the branch.
    drag_ = Drag::None;
    if (drag == Drag::Reordering) {
        unsetCursor();
        // The mark is part of the picture, so it is removed even if MoveTo then reports that
        // nothing moved.
        DrawGapMark(targetIndex_, GapMark::Erase);
        if (MoveTo(app_.State().doc, targetIndex_, true)) window_.Recompose();
    } else if (drag == Drag::Opacity) {
        window_.Recompose();
    }
}

// The first click of a double click acted as a press; the second one acts again on an
// icon, in its alternative form, and opens the settings from the entry's body.
void LayerListPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const LayerHit hit = HitTestLayerList(pos.x(), pos.y(), ScrollPos(), Count());
    // Opacity is left out, so a double click there changes nothing further. On the mask control
    // the first click sets mode 0 and this one mode 1.
    if (hit.control == LayerControl::Body) window_.Command(kLayerSettingsCommand);
    else if (hit.control != LayerControl::Opacity) ClickControl(pos.x(), pos.y(), true);
}

void LayerListPane::DrawGapMark(int gap, GapMark mode) {
    // Still the same gap: the mark is already in place and the saved colours stay valid.
    if (mode == GapMark::Move && gap == targetIndex_) return;
    const int scroll = ScrollPos();
    const int right = picture_.Width() - 1;
    // Move and Erase first restore the two pixel lines at the stored gap. This has to happen
    // before the saved colours are overwritten for the new gap.
    if (mode != GapMark::Draw) {
        const int row = EntryTop(targetIndex_, scroll);
        picture_.Line(0, row, right, row, savedLine1_);
        picture_.Line(0, row - 1, right, row - 1, savedLine2_);
    }
    if (mode != GapMark::Erase) {
        const int y = EntryTop(gap, scroll);
        // One pixel per line is saved and later drawn over the full width, which relies on both
        // lines having a single colour from edge to edge. They must be read before the mark is
        // painted.
        savedLine1_ = picture_.GetPixel(0, y);
        savedLine2_ = picture_.GetPixel(0, y - 1);
        picture_.Line(0, y, right, y, kGapMarkColour);
        picture_.Line(0, y - 1, right, y - 1, kGapMarkColour);
    }
    update();
}

void LayerListPane::ShowEntryMenu(QPoint pos) {
    Document& doc = app_.State().doc;
    // The menu belongs to the row under the pointer, which need not be the current layer. Below
    // the last layer no menu opens.
    const int index = EntryAt(pos.y(), ScrollPos());
    if (index < 0 || index >= Count()) return;
    targetIndex_ = index;
    const Layer* layer = doc.layers.LayerAt(index);
    const auto& palette = app_.Config().layerPal;
    QMenu menu(this);
    menu.setObjectName(QString::number(kLayerEntryMenu));
    // Stays 0 when the menu is dismissed, so 0 cannot serve as the id of a menu entry.
    int chosen = 0;
    const auto text = [this](const MenuItem& item) {
        return QString::fromStdString(MenuItemText(app_.Texts(), kLayerEntryMenu, item));
    };
    const auto addItem = [&](QMenu* to, const MenuItem& item) {
        QAction* action = to->addAction(text(item));
        action->setObjectName(QString::number(item.id));
        // The id is copied into the lambda; chosen can be captured by reference because exec
        // returns before this function does.
        const int id = item.id;
        connect(action, &QAction::triggered, &menu, [&chosen, id] { chosen = id; });
        // Palette entries show their colour, the rest show a check mark. The offset from the first
        // palette id is the index into the palette: kLayerPaletteFirst + 2 takes palette[2].
        if (item.id >= kLayerPaletteFirst && item.id < kLayerPaletteFirst + kLayerPaletteCount) {
            action->setIcon(PaletteIcon(palette[item.id - kLayerPaletteFirst]));
        } else {
            action->setCheckable(true);
            action->setChecked(LayerEntryItemChecked(*layer, item.id));
        }
    };
    for (const MenuItem& item : BuildLayerEntryMenu()) {
        if (item.kind == MenuItemKind::Separator) {
            menu.addSeparator();
        } else if (item.kind == MenuItemKind::Popup) {
            QMenu* sub = menu.addMenu(text(item));
            sub->setObjectName(QString::number(item.id));
            for (const MenuItem& child : item.items) addItem(sub, child);
        } else {
            addItem(&menu, item);
        }
    }
    menu.exec(mapToGlobal(pos));
    if (chosen == 0) return;
    const bool animEdit = app_.Config().env.etcViewFlag & kViewFlagAnimEdit;
    // The result tells how much to redraw: the whole composition, just this row's marks and texts,
    // or nothing.
    switch (RunLayerEntryItem(doc, targetIndex_, chosen, palette, animEdit)) {
        case LayerEntryEffect::Recompose: window_.Recompose(); break;
        case LayerEntryEffect::Entry: DrawEntry(targetIndex_, false, true, true); break;
        case LayerEntryEffect::None: break;
    }
}

}  // namespace nibora::ui
