#pragma once
// The list of the layer window: one 35-pixel entry per layer, topmost first, drawn into a
// picture of its own (view/layer_entry_picture.h) and copied to the screen on paint. Clicks
// on an entry's controls change that layer's flags or opacity, a press selects the layer
// and a drag moves it to another place (one undo step), a double click opens the layer
// settings, a right click the entry's menu. Hit-testing and the drag arithmetic are the
// core's (view/layer_pane_layout.h).
#include <QFont>
#include <QWidget>
#include <cstdint>

#include "image/rgb_image.h"

class QScrollBar;

namespace nibora::ui {

class Application;
class LayerWindow;

class LayerListPane : public QWidget {
    Q_OBJECT
public:
    // The scroll bar is made as a child of parent, for the window to place beside the list.
    LayerListPane(Application& app, LayerWindow& window, QWidget* parent);

    QScrollBar* ScrollBar() const { return bar_; }
    // The list's picture (what paint copies to the screen).
    const RgbImage& Picture() const { return picture_; }
    int VisibleRows() const { return visibleRows_; }

    // resetRange: the scroll range follows the layer count. Redraws every visible entry.
    void Refresh(bool resetRange);
    // Redraws parts of one entry; false when it is not among the visible rows or has no layer.
    bool DrawEntry(int index, bool withThumbnail, bool withInfo, bool repaint);
    void RedrawCurrentEntry();
    // Rebuilds the layer's thumbnail when forced or stale, and shows it.
    void RefreshThumbnail(int index, bool force);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Pressed, Reordering, Opacity };
    enum class GapMark { Move, Draw, Erase };

    int ScrollPos() const;
    int Count() const;
    void ResizeList(int height);
    void SetScrollRange();
    void RedrawWhole();
    void DrawTexts(int index, int y);
    // A click on a control of an entry (alternative: Shift, or the second click of a
    // double click). Returns false when the point is on no control.
    bool ClickControl(int x, int y, bool alternative);
    void PressBody(int index, bool ctrl);
    void DrawGapMark(int gap, GapMark mode);
    void ShowEntryMenu(QPoint pos);

    Application& app_;
    LayerWindow& window_;
    QScrollBar* bar_ = nullptr;
    RgbImage picture_;
    QFont nameFont_;
    int allocatedRows_ = 0;
    int visibleRows_ = 1;
    Drag drag_ = Drag::None;
    int targetIndex_ = 0;
    uint32_t savedLine1_ = 0, savedLine2_ = 0;
};

}  // namespace nibora::ui
