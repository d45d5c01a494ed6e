/*
 * Gathers Qt's screen and window geometry, hands it to the placing rules as plain rectangles and
 * applies the answer. The rules work on whole windows including the frame, but setGeometry takes
 * the client area, so the frame margins are added on the way in and taken off on the way out.
 */
#include "screen_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "app/window_placement.h"

namespace nibora::ui {

namespace {

PlaceRect ToPlace(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The screens' work areas, the primary screen's first.
std::vector<PlaceRect> WorkAreas() {
    std::vector<PlaceRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas.push_back(ToPlace(primary->availableGeometry()));
    for (QScreen* s : QGuiApplication::screens()) {
        if (s != QGuiApplication::primaryScreen()) areas.push_back(ToPlace(s->availableGeometry()));
    }
    return areas;
}

// The window's frame margins: what its frame adds around its client area.
QMargins Frame(const QWidget* w) {
    const QRect frame = w->frameGeometry(), client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// A window neither shown nor given a size yet has no useful size(), so its size hint stands in, at
// least the minimum size.
QSize CurrentSize(const QWidget* w) {
    return w->testAttribute(Qt::WA_Resized) || w->isVisible() ? w->size() : w->sizeHint().expandedTo(w->minimumSize());
}

void SetFrameRect(QWidget* w, const PlaceRect& r) {
    const QMargins m = Frame(w);
    // With margins of 8, 30, 8 and 8, a frame of 300 x 200 at (0, 0) becomes a client area of 284
    // x 162 at (8, 30).
    w->setGeometry(QRect(r.x + m.left(), r.y + m.top(), r.w - m.left() - m.right(), r.h - m.top() - m.bottom()));
}

}  // namespace

void KeepOnScreen(QWidget* window, bool resizable) {
    const std::vector<PlaceRect> areas = WorkAreas();
    const QMargins m = Frame(window);
    const QSize size = CurrentSize(window);
    const PlaceRect frame{window->x(), window->y(), size.width() + m.left() + m.right(),
                          size.height() + m.top() + m.bottom()};
    const PlaceRect kept = nibora::KeepOnScreen(frame, areas, resizable);
    // An unchanged rectangle leaves the window's geometry untouched.
    if (kept == frame) return;
    SetFrameRect(window, kept);
}

void PlaceBrushBesideLayers(QWidget* brush, const QWidget* layers) {
    QScreen* screen = QGuiApplication::screenAt(layers->frameGeometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QMargins m = Frame(brush);
    const QSize size = CurrentSize(brush);
    // The least height is the brush window's minimum hint but not under 200, with the frame added
    // below.
    const QSize least = brush->minimumSizeHint().expandedTo(QSize(0, 200));
    const PlaceRect placed =
        FirstBrushPlace(ToPlace(layers->frameGeometry()),
                        {0, 0, size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom()},
                        ToPlace(screen->availableGeometry()), least.height() + m.top() + m.bottom());
    SetFrameRect(brush, placed);
}

}  // namespace nibora::ui
